// The multiple-change sheet: several selected entries changed in one go. Each field has a Change
// box beside it and only the ticked fields are written into every entry; a field the selection
// cannot share (the type and amount of deposits and debits together, the amount of split or
// reconciled entries, the to/from of transfers to different accounts or with reconciled other
// halves) keeps its Change box off and disabled. Cleared and tax-deductible are three-state boxes
// whose mixed state leaves each entry's flag as it is. The to/from can also make every entry a
// transfer to one account, or a plain entry again, making or removing the other halves.
//
// Controls keep the layout's names ("multipleChangeSheet_Amount_Field", ...). OK stores the change
// all or nothing (TLMMultipleChangeSheetStore.cpp): a failed write puts the database and every
// entry, other half, account and category back and leaves the sheet open.
#pragma once

#include "entries/TLMEntryCompletingCells.h"
#include "entries/TLMMultipleChangeSheetScan.h"
#include "entries/TLMMultipleChangeSheetServices.h"
#include "model/completion/TLMCompletionCandidatesSource.h"
#include "model/completion/TLMEntrySheetCompletionLists.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCellEditingDelegate.h"
#include "widgets/windows/ZARNWindow.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVComboBox;
class QVComboBoxCell;
class QVEnableControlsButton;
class QVAlert;
class QVPopUpButton;
class ZARNChiseledTextPopUpButton;
class QVSegmentedControl;
class TLMAccount;
class TLMAccountsDocument;
class TLMAmountFieldEditor;
class TLMAmountFieldFormatter;
class TLMEntryWriteGuard;
class ZARNSpeakingTextField;
class ZARNTabView;
class ZARNTabViewItem;
class ZARNTextDatePicker;

class TLMMultipleChangeSheet : public ZARNWindow,
                               public TLMMultipleChangeSheetInterface,
                               public TLMEntryCompletingCells,
                               public TLMEntryDetailComboBoxCellEditingDelegate,
                               private TLMCompletionCandidatesSource
{
    Q_OBJECT
public:
    // The tags that tie each Change box to the controls of its field.
    enum ChangeTag {
        dateTag = 10,
        typeTag = 11,
        amountTag = 12,
        toFromTag = 13,
        descriptionTag = 14,
        categoryTag = 15
    };
    // The transfer-account view's heights without and with the exchanged row.
    static constexpr int oneCurrencyHeight = 25;
    static constexpr int twoCurrencyHeight = 55;
    // How long after the label pop-up's choice its layout follows.
    static constexpr int labelSyncDelayMilliseconds = 1;

    // Both are the window's: the services outlive the sheet, the edit state is shared with the
    // entry sheets.
    TLMMultipleChangeSheet(TLMMultipleChangeSheetServices &services, TLMEntryEditState &state,
                           QWidget *parent = nullptr);
    ~TLMMultipleChangeSheet() override;

    ZARNWindow *sheetWindow() override { return this; }
    TLMEntryEditState &editState() const { return state; }
    // What Populate found of the selection.
    const TLMMultipleChangeFacts &facts() const { return scanFacts; }
    // The account the working dictionary was filled for.
    TLMAccount *dictionaryAccount() const { return account; }

    // MultipleChangeSheet_Populate: the controls and the working dictionary from `editEntries`.
    void Populate() override;
    // MultipleChangeSheet_Open: shows the sheet on the document window.
    void Open() override;
    // MultipleChangeSheet_OK: ends editing, stores, closes, refreshes, lowers the counter.
    bool OK() override;
    // MultipleChangeSheet_Cancel: closes without storing and lowers the counter.
    void Cancel() override;
    // MultipleChangeSheet_Close: hides the sheet and drops the working state.
    void Close() override;
    bool isOpen() const override { return open; }

    // MultipleChangeSheet_SaveValuesToEditEntries: the ticked fields into every entry, the other
    // halves made, kept or removed, and every changed row written, each change recorded in `guard`
    // first; false at the first failed write.
    [[nodiscard]] bool SaveValuesToEditEntries(TLMEntryWriteGuard &guard);

    // A Change box's action: the controls of its field follow it, and the first of them takes the
    // keyboard when it is on. The to/from box's group holds the transfer controls wherever they are.
    void Change_Button(QVEnableControlsButton *box);
    // The to/from label pop-up's action with the item of `tag` (1: transfer account); the layout
    // follows a moment later.
    void ToFromLabel_Button(int tag);
    // The transfer-account pop-up's action: its account becomes the transfer account.
    void ToFromAccount_Accounts_Button();
    // The whole amount through the installed currency exchange helper; nothing without one.
    void ToFromAccount_ExchangeHelper_Button();
    // The to/from box's end of editing: an empty category takes the payee's last one, while the
    // category is being changed.
    void ToFrom_Box();
    // Shows the payee box or the transfer view to match the working dictionary.
    void ToFrom_SyncInterface();

    // The boxes' completion (TLMMultipleChangeSheetCompletion.cpp): the lists of the first entry's
    // account for the kinds selected, and the document's categories.
    void resetEntrySheetToFroms();
    void resetEntrySheetDescriptions();
    void resetEntrySheetCategories();
    QStringList completionList(QVComboBoxCell *cell, const std::optional<QString> &text) override;
    std::optional<TLMCompletionDetail> completionDetailOfCell(QVComboBoxCell *cell) const override;
    void completingTextDidEndEditing(QVComboBoxCell *cell, int movement);

    // The offer to unify the letter case of a payee or description typed in the to/from or
    // description box (TLMMultipleChangeSheetCaseVariant.cpp), as the entry sheets make it. It looks
    // at, and the replace respells, the account of the first selected entry: the account whose
    // words the boxes complete from, also in All Accounts, so that the button never reaches into
    // spellings the list did not show.
    std::optional<TLMCompletionDetail> fieldKindOfCell(TLMEntryDetailComboBoxCell *cell) const;
    TLMAccount *caseVariantAccount() const;
    std::optional<bool> shouldPresentReplaceOptionForString(const QString &string,
                                                            TLMEntryDetailComboBoxCell *cell) override;
    std::optional<QString> replaceMessageForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *cell,
                                                                    const QString &editingString) override;
    std::optional<QString>
    replaceButtonToolTipForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *cell,
                                                   const QString &editingString) override;
    void entryDetailComboBoxCellDidReplaceWithString(TLMEntryDetailComboBoxCell *cell,
                                                     const QString &string) override;
    // The confirmation while it runs; null otherwise.
    QVAlert *runningCaseVariantAlert() const { return caseVariantAlert; }

    std::optional<qint64> numberOfItemsInComboBoxCell(QVComboBoxCell *cell) override;
    std::optional<QVariant> comboBoxCellObjectValueForItemAtIndex(QVComboBoxCell *cell,
                                                                  qint64 index) override;
    std::optional<QString> comboBoxCellCompletedString(QVComboBoxCell *cell, const QString &typed) override;

    // The controls, by the layout's names.
    QVSegmentedControl *Mode_Control() const { return modeControl; }
    ZARNTabView *TabView() const { return tabView; }
    ZARNTabViewItem *Multiple_Tab() const { return multipleItem; }
    QWidget *Multiple_View() const { return multipleView; }
    ZARNTextDatePicker *DatePicker() const { return datePicker; }
    QLabel *Date_Label_Field() const { return dateLabel; }
    QVPopUpButton *Type_Button() const { return typeButton; }
    QLabel *AmountLabel_Field() const { return amountLabel; }
    ZARNSpeakingTextField *Amount_Field() const { return amountField; }
    ZARNChiseledTextPopUpButton *ToFromLabel_Button_() const { return toFromLabelButton; }
    QLabel *ToFromLabel_Field() const { return toFromLabelField; }
    QVComboBox *ToFrom_Box_() const { return toFromBox; }
    QWidget *ToFromAccount_View() const { return accountView; }
    QVPopUpButton *ToFromAccount_Accounts_Button_() const { return accountsButton; }
    QLineEdit *ToFromAccount_Exchanged_Field() const { return exchangedField; }
    QLabel *ToFromAccount_Exchanged_Label_Field() const { return exchangedLabel; }
    QPushButton *ToFromAccount_ExchangeHelper_Button_() const { return exchangeHelperButton; }
    QVComboBox *Description_Box() const { return descriptionBox; }
    QVComboBox *Category_Box() const { return categoryBox; }
    QCheckBox *Cleared_Button() const { return clearedButton; }
    QLabel *ClearedLabel_Field() const { return clearedLabel; }
    QCheckBox *TaxDeductible_Button() const { return taxDeductibleButton; }
    QVEnableControlsButton *Date_Change_Button() const { return dateChange; }
    QVEnableControlsButton *Type_Change_Button() const { return typeChange; }
    QVEnableControlsButton *Amount_Change_Button() const { return amountChange; }
    QVEnableControlsButton *ToFrom_Change_Button() const { return toFromChange; }
    QVEnableControlsButton *Description_Change_Button() const { return descriptionChange; }
    QVEnableControlsButton *Category_Change_Button() const { return categoryChange; }
    QPushButton *OK_Button() const { return okButton; }
    QPushButton *Cancel_Button() const { return cancelButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Tells how the edit of a completing box ended.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template <typename T> T *control(const char *suffix) const;
    void connectControls();
    void connectCompletion();
    void populateTypes(const TLMAccountEntry &reference);
    void populateTransferAccounts(const TLMAccountEntry &reference, TLMAccountsDocument &document);
    // The controls of a Change box's group.
    QList<QWidget *> groupOf(const QVEnableControlsButton *box) const;
    TLMAccount *selectedTransferAccount() const;
    // Whether a transfer between two currencies shows its exchanged amount.
    bool exchangedRowShown() const;
    // The working dictionary's account, or in All Accounts the reference entry's.
    TLMAccount *ownAccount() const;
    QString agent(const char *method) const;
    // The amount a field's text reads as through `formatter`, "=" arithmetic worked out; an empty
    // field reads as 0, a text that reads as no number as nothing.
    static std::optional<double> readAmount(const QLineEdit *field, const TLMAmountFieldFormatter *formatter);
    // The category of a full name, found or added; the null identifier for an empty text; nothing
    // when it had to be added and could not be stored.
    std::optional<QVUIID> categoryForFullName(const QString &fullName);
    QVComboBox *boxOfCell(const QVComboBoxCell *cell) const;
    bool isBeingEdited(const QVComboBoxCell *cell) const override;
    // TLMCompletionCandidatesSource.
    bool completionIsEditing() override;
    QStringList completionSharedCandidates(TLMCompletionDetail detail) override;
    QStringList completionSheetCandidates(TLMCompletionDetail detail) override;
    void resetCompletion(TLMCompletionDetail detail);
    void connectCaseVariants();
    // No cell keeps asking the offer's answers once the sheet goes.
    void detachCaseVariants();

    TLMMultipleChangeSheetServices &services;
    TLMEntryEditState &state;
    bool open = false;
    // The working dictionary's "account": the window's account when the sheet was filled.
    TLMAccount *account = nullptr;
    TLMMultipleChangeFacts scanFacts;
    // Whether the last stored change shows in the changed entries' own rows alone: no date or
    // amount (the balances), no to/from and no other half changed.
    bool storedInOwnRows = false;
    QList<TLMEntryTypeMenuItem> typeItems;
    std::unique_ptr<TLMAmountFieldFormatter> amountFormatter;
    std::unique_ptr<TLMAmountFieldFormatter> exchangedFormatter;
    TLMAmountFieldEditor *amountEditor = nullptr;
    TLMEntrySheetCompletionLists completionLists{*this};
    QVAlert *caseVariantAlert = nullptr;
    // The buttons under the tabs with their distance from the sheet's bottom.
    QList<std::pair<QWidget *, int>> bottomButtons;

    QVSegmentedControl *modeControl = nullptr;
    ZARNTabView *tabView = nullptr;
    ZARNTabViewItem *multipleItem = nullptr;
    QWidget *multipleView = nullptr;
    ZARNTextDatePicker *datePicker = nullptr;
    QLabel *dateLabel = nullptr;
    QVPopUpButton *typeButton = nullptr;
    QLabel *amountLabel = nullptr;
    ZARNSpeakingTextField *amountField = nullptr;
    ZARNChiseledTextPopUpButton *toFromLabelButton = nullptr;
    QLabel *toFromLabelField = nullptr;
    QVComboBox *toFromBox = nullptr;
    QWidget *accountView = nullptr;
    QVPopUpButton *accountsButton = nullptr;
    QLineEdit *exchangedField = nullptr;
    QLabel *exchangedLabel = nullptr;
    QPushButton *exchangeHelperButton = nullptr;
    QVComboBox *descriptionBox = nullptr;
    QVComboBox *categoryBox = nullptr;
    QCheckBox *clearedButton = nullptr;
    QLabel *clearedLabel = nullptr;
    QCheckBox *taxDeductibleButton = nullptr;
    QVEnableControlsButton *dateChange = nullptr;
    QVEnableControlsButton *typeChange = nullptr;
    QVEnableControlsButton *amountChange = nullptr;
    QVEnableControlsButton *toFromChange = nullptr;
    QVEnableControlsButton *descriptionChange = nullptr;
    QVEnableControlsButton *categoryChange = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
};

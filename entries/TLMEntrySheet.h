// The deposit sheet and the debit sheet: twins with the same controls and steps, one class told
// its kind. The debit sheet adds the check number, shows a debit's negative amounts positive, and
// names its payee the one the money goes to. The sheet never writes into the entry while it is
// open: Populate fills the controls and the working dictionary from the entry, and only OK stores
// them, so Cancel has nothing to undo.
//
// Controls keep the layout's names ("depositSheet_Amount_Field", "debitSheet_Amount_Field", ...),
// so both layouts are read through one set of members.
#pragma once

#include "entries/TLMEntryCompletingCells.h"
#include "entries/TLMEntrySheetFocus.h"
#include "entries/TLMEntrySheetServices.h"
#include "entries/TLMSplitTableDelegate.h"
#include "entries/TLMSplitTableModel.h"
#include "model/completion/TLMCompletionCandidatesSource.h"
#include "model/completion/TLMEntrySheetCompletionLists.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCellEditingDelegate.h"
#include "widgets/windows/ZARNWindow.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QVComboBox;
class QVPopUpButton;
class ZARNChiseledTextPopUpButton;
class QVSegmentedControl;
class QVTextView;
class TLMAccount;
class TLMAccountsDocument;
class TLMAmountFieldEditor;
class TLMAmountFieldFormatter;
class QVAlert;
class TLMEntrySheetServices;
class TLMEntryWriteGuard;
class ZARNSpeakingTextField;
class TLMSplitTableComboBox;
class ZARNTableView;
class ZARNTabView;
class ZARNViewBasedTableView;
class ZARNTabViewItem;
class ZARNTextDatePicker;

class TLMEntrySheet : public ZARNWindow,
                      public TLMEntrySheetInterface,
                      public TLMEntryCompletingCells,
                      public TLMEntryDetailComboBoxCellEditingDelegate,
                      private TLMCompletionCandidatesSource,
                      private TLMSplitTableSource,
                      private TLMSplitTableOwner
{
    Q_OBJECT
public:
    using Kind = TLMEntrySheetKind;
    // Tags of the mode control's segments and of the tabs.
    enum Tab { mainTab = 0, splitTab = 1, notesTab = 2 };
    // Columns of the split table, by their identifiers.
    static const QStringList &splitColumnIdentifiers();

    // Both are the window's: the services outlive the sheet, the edit state is shared by the twins.
    TLMEntrySheet(Kind kind, TLMEntrySheetServices &services, TLMEntryEditState &state,
                  QWidget *parent = nullptr);
    ~TLMEntrySheet() override;

    Kind kind() const { return sheetKind_; }
    TLMEntrySheetKind sheetKind() const override { return sheetKind_; }
    ZARNWindow *sheetWindow() override { return this; }
    bool isDebit() const { return sheetKind_ == Kind::debit; }
    TLMEntryEditState &editState() const { return state; }

    // DepositSheet_Populate / DebitSheet_Populate: the controls and the working dictionary from
    // `editEntry` and the edit state.
    void Populate() override;
    // ..._Open: shows the sheet on the document window.
    void Open() override;
    // ..._Close: ends editing, hides the sheet and resets it to its main tab.
    void Close() override;
    // ..._Cancel: closes without storing, drops a new entry and lowers the save-permission counter.
    void Cancel() override;
    bool isOpen() const override { return open; }

    void focusForNewEntry() override;
    void focusForChangeAndOpen() override;
    // Puts the keyboard on a field (TLMEntrySheetFocus); `unchanged` leaves it.
    void focusField(TLMEntrySheetField field);
    // What the focus table needs to know of the sheet now.
    TLMEntrySheetFocusContext focusContext() const;
    // The split table's row at `row` selected and, once the sheet shows, its cell in the column
    // `identifier` (the first column for none) being edited with its text selected.
    void focusSplitRow(int row, const QString &identifier);

    // ..._OK: ends editing, asks the shown tab, and stores the values with the transfer's mirror,
    // all or nothing (TLMEntrySheetCommit.cpp). True when the entry reached the database and the
    // sheet closed; false keeps the sheet open with the user's values and the counter raised.
    bool OK() override;
    // ..._SaveValuesToEditEntry: the sheet's values into the entry, its split lines, its mirror
    // and both accounts, each change recorded in `guard` first; false at the first failed write.
    [[nodiscard]] bool SaveValuesToEditEntry(TLMEntryWriteGuard &guard);
    // The rapid buttons: OK, and only after a stored entry the next new deposit or debit.
    void Deposit();
    void Debit();

    // The mode control's action: shows the tab of its selected segment unless the shown tab
    // refuses to be left, which puts the segment back.
    void Mode_Control();
    int selectedTab() const;
    // Tab handlers: enter, may-exit (false keeps the tab shown) and exit.
    void MainTab_Enter();
    bool MainTab_CanExit();
    void MainTab_Exit();
    void SplitTab_Enter();
    bool SplitTab_CanExit();
    void SplitTab_Exit();
    void NotesTab_Enter();
    bool NotesTab_CanExit() { return true; }
    void NotesTab_Exit();
    // The debit sheet's check box and type pop-up.
    void CheckNumber_Button_Action();
    void Type_Button_Action();
    // The transfer-account view's heights without and with the exchanged row.
    static constexpr int oneCurrencyHeight = 25;
    static constexpr int twoCurrencyHeight = 55;
    // Shows the payee box or the transfer view to match the working dictionary, with the
    // exchanged row between two currencies, locked while the mirror is reconciled
    // (TLMEntrySheetTransfer.cpp).
    virtual void From_SyncInterface();
    // The transfer-account pop-up's action: its account becomes the transfer account.
    void Account_Accounts_Button_Action();
    // The payee box's end of editing: an empty category takes the payee's last category.
    void Payee_Box_Action();
    // The whole amount through the installed currency exchange helper; nothing without one.
    void Account_ExchangeHelper_Button_Action();
    // The Split tab (TLMEntrySheetSplit.cpp). The lines live in the working dictionary; the
    // sync brings the buttons, the total and the main tab's amount fields up to date with them.
    bool IsSplit() const;
    virtual void Split_SyncUI();
    void Split_UpdateTotal();
    void ClearSplit();
    void Split_AddLineItem();
    void Split_RemoveLineItem();
    // The split table's click: the total, then a plain click on the selected row edits the cell.
    void Split_Table_Field(const QModelIndex &clicked, Qt::KeyboardModifiers modifiers);
    // A double click at `point` of the table's viewport: edits the cell, or below the rows adds a
    // line unless the entry or its mirror is reconciled.
    void Split_Table_DoubleClick(const QPoint &point);
    // The end of editing of a line's to/from: an empty category fills in from the payee.
    void Split_ToFrom_Field(const QString &typed);
    // The exchanged amounts of the lines through the installed currency exchange helper.
    void Split_ExchangeHelper_Button_Action();
    // Whether the remove button may act on Ctrl+Backspace or Ctrl+Delete now: not while a cell
    // with text has the keyboard.
    bool removeButtonShouldPerformKeyEquivalent() const;
    // The split table's to/from and description cells shown now (the case-variant replace
    // attaches to them).
    QList<TLMSplitTableComboBox *> splitEntryDetailCells() const;
    // The exchanged column of a split table, added after the others with its remembered width
    // while `parentView` widens by it and the spacing, and removed again, the width remembered
    // (TLMEntrySheetSplitExchangedColumn.cpp). The schedule sheets share both.
    static constexpr int splitTableIntercellSpacingWidth = 3;
    static void entrySheetRestoreSplitExchangedColumn(ZARNTableView *table, QWidget *parentView);
    static void entrySheetRemoveSplitExchangedColumn(ZARNTableView *table, QWidget *parentView);
    // The payee label pop-up's action with the item of `tag` (1: transfer account).
    void FromLabel_Button(int tag) override;
    // Completion in the payee, description and category boxes and the split table's completing
    // cells (TLMEntrySheetCompletion.cpp). The sheet gathers the candidates (the account's lists,
    // the document's categories, its own boxes and split lines); the lists sort, filter and cache
    // them. Each reset drops one detail's lists, the boxes' and every split line's, and reloads.
    void resetEntrySheetToFroms();
    void resetEntrySheetDescriptions();
    void resetEntrySheetCategories();
    // The list a cell shows for `text` (none: the cached list): its split line's when it edits one,
    // else the sheet's list of its detail.
    QStringList completionList(QVComboBoxCell *cell, const std::optional<QString> &text) override;
    // The detail of a sheet box's cell, or of a split-table cell by its tag (100 to 102).
    std::optional<TLMCompletionDetail> completionDetailOfCell(QVComboBoxCell *cell) const override;
    // The working split line a split-table cell edits; null when its row is not (or no longer) one.
    QVariantMap *splitLineItemDictionaryForComboBoxCell(QVComboBoxCell *cell);
    // Whether leaving a payee (to/from) fills in from it, by the movement that ended the edit
    // (ZARNTableEditingMoves): Tab and Back-Tab always, another movement only while autofill is
    // not held back; Return never in a box, always in the split table (its first movement).
    static bool toFromActionRuns(int movement, bool inSplitTable, bool autofillDisabled);
    // The edit of a completing box or split cell ended by `movement`: a category loses its
    // trailing colons; a payee box runs its action as toFromActionRuns says.
    void completingTextDidEndEditing(QVComboBoxCell *cell, int movement);

    // The offer to unify the letter case of a payee or description (TLMEntrySheetCaseVariant.cpp).
    // The payee and description boxes have it from the start; a split-table cell joins with its
    // tag (100 payee, 101 description). The offer is made while a box's list is open, and with the
    // list closed only when the preferences ask for it, for a text that the edited entry's account
    // spells otherwise; the replace ends the edit, asks for confirmation (unless the user said not
    // to ask again) and respells the account all or nothing; only once that reached the database do
    // the working split lines, the boxes, the completion lists and the register follow.
    static const QString dontShowEntryDetailReplaceWarningKey;
    void attachCaseVariantDelegate(TLMEntryDetailComboBoxCell *cell, int tag);
    // The detail a cell edits: the payee or description box, or a split-table cell by its tag while
    // the sheet shows; none for any other cell.
    std::optional<TLMCompletionDetail> fieldKindOfCell(TLMEntryDetailComboBoxCell *cell) const;
    std::optional<bool> shouldPresentReplaceOptionForString(const QString &string,
                                                            TLMEntryDetailComboBoxCell *cell) override;
    // "Update to \"…\"" and its tooltip, naming a text of several lines by its first and "...".
    std::optional<QString> replaceMessageForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *cell,
                                                                    const QString &editingString) override;
    std::optional<QString>
    replaceButtonToolTipForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *cell,
                                                   const QString &editingString) override;
    void entryDetailComboBoxCellDidReplaceWithString(TLMEntryDetailComboBoxCell *cell,
                                                     const QString &string) override;
    // Runs the confirmation and answers the index of its button; tests put their own answers in
    // (null goes back to running it modally). The confirmation while it runs; null otherwise.
    using CaseVariantAlertRunner = std::function<qint64(QVAlert &alert)>;
    static void setCaseVariantAlertRunner(CaseVariantAlertRunner runner);
    QVAlert *runningCaseVariantAlert() const { return caseVariantAlert; }

    // The boxes' and split cells' data source.
    std::optional<qint64> numberOfItemsInComboBoxCell(QVComboBoxCell *cell) override;
    std::optional<QVariant> comboBoxCellObjectValueForItemAtIndex(QVComboBoxCell *cell,
                                                                  qint64 index) override;
    std::optional<QString> comboBoxCellCompletedString(QVComboBoxCell *cell, const QString &typed) override;

    // The controls, by the layout's names.
    QVSegmentedControl *Mode_Control_() const { return modeControl; }
    ZARNTabView *TabView() const { return tabView; }
    ZARNTabViewItem *MainTabItem() const { return mainItem; }
    QWidget *Main_View() const { return mainView; }
    QWidget *Split_View() const { return splitView; }
    QWidget *Notes_View() const { return notesView; }
    ZARNTextDatePicker *DatePicker() const { return datePicker; }
    QLabel *Date_Label_Field() const { return dateLabel; }
    QVPopUpButton *Type_Button() const { return typeButton; }
    ZARNSpeakingTextField *Amount_Field() const { return amountField; }
    ZARNChiseledTextPopUpButton *PayeeLabel_Button() const { return payeeLabelButton; }
    QLabel *PayeeLabel_Field() const { return payeeLabelField; }
    QVComboBox *Payee_Box() const { return payeeBox; }
    QWidget *Account_View() const { return accountView; }
    QVPopUpButton *Account_Accounts_Button() const { return accountsButton; }
    QLineEdit *Account_Exchanged_Field() const { return exchangedField; }
    QLabel *Account_Exchanged_Label_Field() const { return exchangedLabel; }
    QPushButton *Account_ExchangeHelper_Button() const { return exchangeHelperButton; }
    QVComboBox *Description_Box() const { return descriptionBox; }
    QVComboBox *Category_Box() const { return categoryBox; }
    QCheckBox *Cleared_Button() const { return clearedButton; }
    QCheckBox *TaxDeductible_Button() const { return taxDeductibleButton; }
    QCheckBox *CheckNumber_Button() const { return checkNumberButton; }
    QLineEdit *CheckNumber_Field() const { return checkNumberField; }
    QVTextView *Notes_TextView() const { return notesText; }
    ZARNViewBasedTableView *Split_Table() const;
    TLMSplitTableModel *Split_Model() const { return splitModel; }
    TLMSplitTableDelegate *Split_Delegate() const { return splitDelegate; }
    QPushButton *ClearSplit_Button() const { return clearSplitButton; }
    QPushButton *Split_AddLineItem_Button() const { return addLineItemButton; }
    QPushButton *Split_RemoveLineItem_Button() const { return removeLineItemButton; }
    QPushButton *Split_ExchangeHelper_Button() const { return splitExchangeHelperButton; }
    QLineEdit *Split_Total_Field() const { return splitTotalField; }
    QLabel *Split_Total_Scoop() const { return splitTotalScoop; }
    QPushButton *OK_Button() const { return okButton; }
    QPushButton *Cancel_Button() const { return cancelButton; }
    QPushButton *RapidDeposit_Button() const { return rapidDepositButton; }
    QPushButton *RapidDebit_Button() const { return rapidDebitButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Tells how the edit of a completing box ended.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template <typename T> T *control(const char *suffix) const;
    // The amount a field's text reads as through `formatter`, "=" arithmetic worked out; an empty
    // field reads as 0, a text that reads as no number as nothing.
    static std::optional<double> readAmount(const QLineEdit *field, const TLMAmountFieldFormatter *formatter);
    // The category of a full name, found or added; the null identifier for an empty text; nothing
    // when it had to be added and could not be stored.
    std::optional<QVUIID> categoryForFullName(const QString &fullName);
    // Fills an empty check-number field with the account's next number (0 when checks are not
    // numbered automatically).
    void fillEmptyCheckNumber();
    void connectControls();
    // The boxes take their lists from the sheet (TLMEntrySheetCompletion.cpp).
    void connectCompletion();
    void connectCaseVariants();
    // No cell keeps asking the offer's answers once the sheet goes.
    void detachCaseVariants();
    // Whether the user agreed (and the don't-show box, checked with OK, was stored).
    bool confirmCaseVariantReplace(TLMCompletionDetail detail, const QString &spelling);
    // The working lines, the split table and the box of the detail take the spelling.
    void showCaseVariantSpelling(TLMCompletionDetail detail, const QString &spelling);
    QVComboBox *sheetBoxOfCell(const QVComboBoxCell *cell) const;
    // Whether the box or cell's control has the keyboard.
    bool isBeingEdited(const QVComboBoxCell *cell) const override;
    // TLMCompletionCandidatesSource.
    bool completionIsEditing() override;
    QStringList completionSharedCandidates(TLMCompletionDetail detail) override;
    QStringList completionSheetCandidates(TLMCompletionDetail detail) override;
    void resetCompletion(TLMCompletionDetail detail);
    void connectTransferControls();
    TLMAccount *transferAccount() const;
    bool linkedEntryReconciled() const;
    void populateTypes(const TLMAccountEntry &entry);
    void populateTransferAccounts(const TLMAccountEntry &entry, TLMAccountsDocument *document);
    void populateSplitTable(const TLMAccountEntry &entry, TLMAccountsDocument *document);
    // The exchanged column leaves the split table until a split in another currency needs it.
    void removeSplitExchangedColumn();
    void connectSplitControls();
    // The split table and buttons follow the Split view's size.
    void layOutSplitView();
    bool sheetIsLocked() const;
    bool exchangeIsActive() const;
    void showSplitAlert(const QString &statement, const QString &message);
    // TLMSplitTableSource.
    QList<QVariantMap> *splitTableLines() override;
    bool splitTableIsDebit() const override { return isDebit(); }
    std::shared_ptr<TLMAmountFormatter> splitTableAmountFormatter() const override;
    std::shared_ptr<TLMAmountFormatter> splitTableExchangedFormatter() const override;
    bool splitTableShowsExchangedColumn() const override;
    void splitTableAmountDidChange() override { Split_UpdateTotal(); }
    void splitTableDetailDidChange(const QString &key) override;
    // TLMSplitTableOwner.
    bool splitTableAmountsLocked() const override;
    bool splitTableExchangedAmountsLocked() const override { return linkedEntryReconciled(); }
    bool splitTableExchangeIsActive() const override { return exchangeIsActive(); }
    void splitTableAddLineItem() override { Split_AddLineItem(); }
    void splitTableSelectionDidChange() override { Split_SyncUI(); }
    void splitTableSetUpCompletingCell(QVComboBox *cell) override;
    void splitTableCellDidEndEditing(QWidget *cell, int column, int movement) override;
    TLMAmountFieldEditor *splitTableAmountFieldEditor() override { return amountEditor; }
    // Copy and paste of the split table's rows (TLMEntrySheetSplitCopyPaste.cpp).
    bool splitTableCanCopyRows() const override;
    bool splitTableCopyRows(QMimeData &pasteboard) override;
    bool splitTableCanPasteRows(const QMimeData &pasteboard) const override;
    bool splitTablePasteRows(const QMimeData &pasteboard) override;
    // The split table's selected rows, lowest first; whether it has the keyboard of the key window.
    QList<int> selectedSplitRows() const;
    bool splitTableHasKeyboard() const;
    void selectTab(int tag);
    QString agent(const char *method) const;

    Kind sheetKind_;
    TLMEntrySheetServices &services;
    TLMEntryEditState &state;
    QString prefix;
    bool open = false;
    std::unique_ptr<TLMAmountFieldFormatter> amountFormatter;
    // The buttons under the tabs with their distance from the sheet's bottom.
    QList<std::pair<QWidget *, int>> bottomButtons;
    // The type pop-up's items, one for each of its rows (separators too).
    QList<TLMEntryTypeMenuItem> typeItems;
    TLMAmountFieldEditor *amountEditor = nullptr;
    std::unique_ptr<TLMAmountFieldFormatter> exchangedFormatter;
    TLMEntrySheetCompletionLists completionLists{*this};
    QVAlert *caseVariantAlert = nullptr;

    QVSegmentedControl *modeControl = nullptr;
    ZARNTabView *tabView = nullptr;
    ZARNTabViewItem *mainItem = nullptr;
    QWidget *mainView = nullptr;
    QWidget *splitView = nullptr;
    QWidget *notesView = nullptr;
    ZARNTextDatePicker *datePicker = nullptr;
    QLabel *dateLabel = nullptr;
    QVPopUpButton *typeButton = nullptr;
    ZARNSpeakingTextField *amountField = nullptr;
    ZARNChiseledTextPopUpButton *payeeLabelButton = nullptr;
    QLabel *payeeLabelField = nullptr;
    QVComboBox *payeeBox = nullptr;
    QWidget *accountView = nullptr;
    QVPopUpButton *accountsButton = nullptr;
    QLineEdit *exchangedField = nullptr;
    QLabel *exchangedLabel = nullptr;
    QPushButton *exchangeHelperButton = nullptr;
    QVComboBox *descriptionBox = nullptr;
    QVComboBox *categoryBox = nullptr;
    QCheckBox *clearedButton = nullptr;
    QCheckBox *taxDeductibleButton = nullptr;
    QCheckBox *checkNumberButton = nullptr;
    QLineEdit *checkNumberField = nullptr;
    QVTextView *notesText = nullptr;
    ZARNViewBasedTableView *splitTable = nullptr;
    TLMSplitTableModel *splitModel = nullptr;
    TLMSplitTableDelegate *splitDelegate = nullptr;
    // The Split view's children with their distances to its right and bottom edges.
    struct SplitViewPlacement
    {
        QWidget *widget;
        int fromRight;
        int fromBottom;
    };
    QList<SplitViewPlacement> splitViewPlacements;
    QPushButton *clearSplitButton = nullptr;
    QPushButton *addLineItemButton = nullptr;
    QPushButton *removeLineItemButton = nullptr;
    QPushButton *splitExchangeHelperButton = nullptr;
    QLineEdit *splitTotalField = nullptr;
    QLabel *splitTotalScoop = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *rapidDepositButton = nullptr;
    QPushButton *rapidDebitButton = nullptr;
};

// The import preview's debit and deposit sheets: twins with the same controls and steps, one class
// told its kind. The debit sheet adds the check number and shows a debit's negative amounts
// positive. The sheet changes only the preview entry, and only on OK: nothing reaches the database
// before the import itself, and a split category the user names is added to the preview's working
// copy of the categories, so that Cancel of the whole preview leaves the document as it was.
//
// Its boxes and split cells complete with the register's completion code over the preview's lists,
// its split table is the register's, and its payee and description fields offer to respell a name
// across the account (TLMImportEntrySheetCompletion.cpp, TLMImportEntrySheetSplit.cpp,
// TLMImportEntrySheetCaseVariant.cpp).
#pragma once

#include "entries/TLMEntryCompletionServices.h"
#include "entries/TLMSplitTableServices.h"
#include "model/completion/TLMCompletionCandidatesSource.h"
#include "model/completion/TLMEntrySheetCompletionLists.h"
#include "widgets/comboboxes/TLMEntryDetailComboBox.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCellEditingDelegate.h"
#include "widgets/windows/ZARNWindow.h"

#include <QList>
#include <QSize>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QVComboBox;
class QVAlert;
class TLMAccountEntryType;
class TLMAmountFieldEditor;
class TLMAmountFieldFormatter;
class TLMImportEntry;
class TLMImportPreview;
class ZARNTextDatePicker;
class ZARNViewBasedTableView;

class TLMImportEntrySheet : public ZARNWindow,
                            public TLMEntryCompletingCells,
                            public TLMEntryDetailComboBoxCellEditingDelegate,
                            private TLMCompletionCandidatesSource,
                            private TLMSplitTableSource,
                            private TLMSplitTableOwner
{
    Q_OBJECT
public:
    enum class Kind { deposit, debit };
    enum Tab { mainTab = 0, splitTab = 1, notesTab = 2 };

    TLMImportEntrySheet(Kind kind, TLMImportPreview &preview, QWidget *parent = nullptr);
    ~TLMImportEntrySheet() override;

    bool isDebit() const { return sheetKind == Kind::debit; }
    // The controls and the working split lines from the entry; `splitLine` (-1: none) opens the
    // Split tab on that line.
    void Populate(const std::shared_ptr<TLMImportEntry> &entry, qint64 splitLine = -1);
    void Open();
    // Hides the sheet and puts it back on its main tab.
    void Close();
    void Cancel();
    // Reads every field, asks the shown tab, and stores the values into the preview entry: true
    // when the entry took them and the sheet closed; false keeps the sheet open as the user left it.
    bool OK();
    // The sheet's values into the entry; false (entry untouched) when a field does not read.
    bool SaveValuesToEditEntry();
    // Called after OK stored the entry.
    void setDidStore(std::function<void(TLMImportEntry &)> done) { didStore = std::move(done); }
    // Called after a spelling was replaced in the account and the preview entries.
    void setDidRespell(std::function<void()> done) { didRespell = std::move(done); }

    // The mode control: shows `tab` unless the shown tab refuses to be left.
    bool selectTab(int tab);
    int selectedTab() const;
    void MainTab_Enter();
    void SplitTab_Enter();
    void NotesTab_Enter();
    bool SplitTab_CanExit();

    bool IsSplit() const { return !lines.isEmpty(); }
    void Split_SyncUI();
    void ClearSplit();
    void Split_AddLineItem();
    void Split_RemoveLineItem();
    void CheckNumber_Button_Action();
    // The type pop-up's choice: the check box and field follow a type that is a check or not.
    void Type_Button_Action(int index);
    // Copy puts the selected split lines on `pasteboard` in the register sheets' form; Paste takes
    // lines any entry sheet copied, after the last selected line (or at the end), and selects them.
    // A clipboard that does not pass the register's whole check adds nothing.
    bool copySplitRows(QMimeData &pasteboard) const;
    bool pasteSplitRows(const QMimeData &pasteboard);
    // The payee box left by Tab, Back-Tab or a click (never Return): an empty category takes the
    // category of the latest preview entry, else account entry, with the same payee.
    void Payee_Box_Action();
    // A split line's payee cell left with `typed`: an empty category of the selected line takes that
    // of another line with the payee, else the sheet's own when its payee is the same, else the
    // latest entry's with the payee.
    void Split_ToFrom_Field(const QString &typed);

    // Completion (TLMImportEntrySheetCompletion.cpp). The lists of a detail are dropped whenever
    // what they are made of may have changed.
    QStringList completionList(QVComboBoxCell *cell, const std::optional<QString> &text) override;
    std::optional<TLMCompletionDetail> completionDetailOfCell(QVComboBoxCell *cell) const override;
    std::optional<qint64> numberOfItemsInComboBoxCell(QVComboBoxCell *cell) override;
    std::optional<QVariant> comboBoxCellObjectValueForItemAtIndex(QVComboBoxCell *cell,
                                                                  qint64 index) override;
    std::optional<QString> comboBoxCellCompletedString(QVComboBoxCell *cell, const QString &typed) override;
    void resetEntrySheetToFroms() { resetCompletion(TLMCompletionDetail::toFrom); }
    void resetEntrySheetDescriptions() { resetCompletion(TLMCompletionDetail::description); }
    void resetEntrySheetCategories() { resetCompletion(TLMCompletionDetail::category); }
    // Whether leaving a payee field by `movement` fills its category.
    static bool toFromActionRuns(int movement, bool inSplitTable, bool autofillDisabled);

    // Respelling a payee or description across the account (TLMImportEntrySheetCaseVariant.cpp):
    // offered when the account, its schedules, the preview or the sheet's lines hold it in another
    // letter case. The account's part is written all or nothing; the preview and the sheet follow
    // only when it was.
    std::optional<bool> shouldPresentReplaceOptionForString(const QString &string,
                                                            TLMEntryDetailComboBoxCell *cell) override;
    std::optional<QString> replaceMessageForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *cell,
                                                                    const QString &editingString) override;
    std::optional<QString>
    replaceButtonToolTipForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *cell,
                                                   const QString &editingString) override;
    void entryDetailComboBoxCellDidReplaceWithString(TLMEntryDetailComboBoxCell *cell,
                                                     const QString &string) override;
    // The cells of the split table's payee and description columns.
    QList<TLMEntryDetailComboBoxCell *> splitEntryDetailCells() const;

    QTabWidget *Mode_Control() const { return tabs; }
    // "L" in it gives the last entry date the preview keeps.
    ZARNTextDatePicker *DatePicker() const { return datePicker; }
    QLineEdit *Amount_Field() const { return amountField; }
    // The entry's kind of types, then "None" after a separator.
    QComboBox *Type_Button() const { return typeButton; }
    QVComboBox *Payee_Box() const { return payeeBox; }
    QVComboBox *Description_Box() const { return descriptionBox; }
    QVComboBox *Category_Box() const { return categoryBox; }
    QCheckBox *Cleared_Button() const { return clearedButton; }
    QCheckBox *TaxDeductible_Button() const { return taxDeductibleButton; }
    QCheckBox *CheckNumber_Button() const { return checkNumberButton; }
    QLineEdit *CheckNumber_Field() const { return checkNumberField; }
    QPlainTextEdit *Notes_TextView() const { return notesText; }
    ZARNViewBasedTableView *Split_Table() const { return splitTable; }
    TLMSplitTableModel *Split_Model() const { return splitModel; }
    TLMSplitTableDelegate *Split_Delegate() const { return splitDelegate; }
    QLineEdit *Split_Total_Field() const { return splitTotalField; }
    // The total's badge, tinted by the total's sign when balances are coloured.
    QLabel *Split_Total_Scoop() const { return splitTotalScoop; }
    QPushButton *ClearSplit_Button() const { return clearSplitButton; }
    QPushButton *Split_AddLineItem_Button() const { return addLineItemButton; }
    QPushButton *Split_RemoveLineItem_Button() const { return removeLineItemButton; }
    QPushButton *OK_Button() const { return okButton; }
    QPushButton *Cancel_Button() const { return cancelButton; }
    // The working split lines, as the split table edits them.
    const QList<QVariantMap> &splitLines() const { return lines; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // TLMSplitTableSource.
    QList<QVariantMap> *splitTableLines() override { return editEntry ? &lines : nullptr; }
    bool splitTableIsDebit() const override { return isDebit(); }
    std::shared_ptr<TLMAmountFormatter> splitTableAmountFormatter() const override;
    std::shared_ptr<TLMAmountFormatter> splitTableExchangedFormatter() const override { return nullptr; }
    bool splitTableShowsExchangedColumn() const override { return false; }
    void splitTableAmountDidChange() override { Split_SyncUI(); }
    void splitTableDetailDidChange(const QString &key) override;
    // TLMSplitTableOwner (TLMImportEntrySheetSplit.cpp). Preview entries are never reconciled.
    bool splitTableAmountsLocked() const override { return false; }
    bool splitTableExchangedAmountsLocked() const override { return false; }
    bool splitTableExchangeIsActive() const override { return false; }
    void splitTableAddLineItem() override { Split_AddLineItem(); }
    void splitTableSelectionDidChange() override { Split_SyncUI(); }
    void splitTableSetUpCompletingCell(QVComboBox *cell) override;
    void splitTableCellDidEndEditing(QWidget *cell, int column, int movement) override;
    TLMAmountFieldEditor *splitTableAmountFieldEditor() override { return amountEditor; }
    bool splitTableCanCopyRows() const override;
    bool splitTableCopyRows(QMimeData &pasteboard) override { return copySplitRows(pasteboard); }
    bool splitTableCanPasteRows(const QMimeData &pasteboard) const override;
    bool splitTablePasteRows(const QMimeData &pasteboard) override { return pasteSplitRows(pasteboard); }
    bool splitTableHasKeyboard() const;
    // Ctrl+Delete removes lines unless the keyboard is in a field that holds text.
    bool removeButtonShouldPerformKeyEquivalent() const;
    void Split_Table_DoubleClick(const QPoint &point);
    void Split_UpdateTotal();

    // TLMCompletionCandidatesSource.
    bool completionIsEditing() override { return editEntry != nullptr; }
    QStringList completionSharedCandidates(TLMCompletionDetail detail) override;
    QStringList completionSheetCandidates(TLMCompletionDetail detail) override;
    bool isBeingEdited(const QVComboBoxCell *cell) const override;
    void resetCompletion(TLMCompletionDetail detail);
    void resetAllCompletion();
    void connectCompletion();
    void completingTextDidEndEditing(QVComboBoxCell *cell, int movement);
    QVComboBox *sheetBoxOfCell(const QVComboBoxCell *cell) const;
    QVariantMap *splitLineOfCell(QVComboBoxCell *cell);
    // Which detail a cell may respell: payee and description fields while the sheet is up.
    std::optional<TLMCompletionDetail> fieldKindOfCell(TLMEntryDetailComboBoxCell *cell) const;
    void attachCaseVariantDelegate(TLMEntryDetailComboBoxCell *cell);
    void detachCaseVariants();
    // The preview's entries and the sheet's lines and boxes take the spelling.
    void showCaseVariantSpelling(TLMCompletionDetail detail, const QString &spelling);

    void build();
    // The sheet's size limits for a tab, and the Split or Notes tab's size kept as it is left.
    void sizeForTab(int tab);
    void exitTab(int tab);
    static TLMAmountFieldEditor *sharedAmountEditor();
    // The category of the latest preview entry, else account entry, with the payee; empty for none.
    QString suggestedCategoryForPayee(const QString &payee) const;
    double splitTotal() const;
    // An empty check number field takes the next available number, or 0 without automatic numbering.
    void fillEmptyCheckNumber();
    QList<int> selectedSplitRows() const;
    QString amountText(double value) const;
    void showSplitAlert(const QString &statement, const QString &message);

    Kind sheetKind;
    TLMImportPreview &preview;
    std::shared_ptr<TLMImportEntry> editEntry;
    QList<QVariantMap> lines;
    std::unique_ptr<TLMAmountFieldFormatter> amountFormatter;
    std::function<void(TLMImportEntry &)> didStore;
    std::function<void()> didRespell;
    QVAlert *caseVariantAlert = nullptr;
    int shownTab = mainTab;
    static constexpr QSize mainSheetSize{520, 360};
    // Set while tabs switch, OK runs and the sheet is closed: leaving the payee by a click then
    // fills no category.
    bool autofillDisabled = true;
    TLMEntrySheetCompletionLists completionLists{*this};
    TLMAmountFieldEditor *amountEditor = nullptr;

    QTabWidget *tabs = nullptr;
    ZARNTextDatePicker *datePicker = nullptr;
    QLineEdit *amountField = nullptr;
    QComboBox *typeButton = nullptr;
    QList<std::shared_ptr<TLMAccountEntryType>> typeChoices;
    int populatedTypeIndex = -1;
    TLMEntryDetailComboBox *payeeBox = nullptr;
    TLMEntryDetailComboBox *descriptionBox = nullptr;
    QVComboBox *categoryBox = nullptr;
    QCheckBox *clearedButton = nullptr;
    QCheckBox *taxDeductibleButton = nullptr;
    QCheckBox *checkNumberButton = nullptr;
    QLineEdit *checkNumberField = nullptr;
    QPlainTextEdit *notesText = nullptr;
    ZARNViewBasedTableView *splitTable = nullptr;
    TLMSplitTableModel *splitModel = nullptr;
    TLMSplitTableDelegate *splitDelegate = nullptr;
    QLineEdit *splitTotalField = nullptr;
    QLabel *splitTotalScoop = nullptr;
    QPushButton *clearSplitButton = nullptr;
    QPushButton *addLineItemButton = nullptr;
    QPushButton *removeLineItemButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
};

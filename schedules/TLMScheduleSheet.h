// The schedule deposit sheet and the schedule debit sheet: twins with the same controls and steps,
// one class told its kind. Four tabs chosen by the mode control: the main tab (start date, type,
// amount, payee or transfer account, description, category, cleared and tax-deductible boxes),
// Split (the register's split table over the working lines, with their total), Notes, and Schedule (repeat,
// end and weekend rules, with the sentence of a custom rule). The sheet edits a copy of the schedule: the
// repeat code, interval and custom rule go into the copy at once, everything else only at OK, which stores
// the copy and the categories it makes all or nothing. Cancel drops the copy.
//
// Controls are named "schedule_DepositSheet_..." and "schedule_DebitSheet_...".
#pragma once

#include "entries/TLMEntrySheetServices.h"
#include "entries/TLMSplitTableServices.h"
#include "mainwindow/services/TLMScheduleSheetServices.h"
#include "widgets/windows/ZARNWindow.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVAlert;
class QVComboBox;
class QVPopUpButton;
class QVSegmentedControl;
class QVTextView;
class TLMAccount;
class TLMAccountSchedule;
class TLMAmountFieldEditor;
class TLMAmountFieldFormatter;
class TLMEntryWriteGuard;
class TLMScheduleSheetWindowServices;
class ZARNSpeakingTextField;
class ZARNTabView;
class ZARNTextDatePicker;
class ZARNViewBasedTableView;

class TLMScheduleSheet : public ZARNWindow, private TLMSplitTableSource, private TLMSplitTableOwner
{
    Q_OBJECT
public:
    using Kind = TLMEntrySheetKind;
    // Tags of the mode control's segments.
    enum Tab { mainTab = 0, splitTab = 1, notesTab = 2, scheduleTab = 5 };

    TLMScheduleSheet(Kind kind, TLMScheduleSheetWindowServices &window, TLMScheduleEditState &state,
                     QWidget *parent = nullptr);
    ~TLMScheduleSheet() override;

    Kind kind() const { return sheetKind; }
    bool isDebit() const { return sheetKind == Kind::debit; }
    bool isOpen() const { return open; }
    // The working dictionary: the split lines kept as stored and the custom rule of each unit
    // ("customWeeksSchedule", "customMonthsSchedule", "customQuartersSchedule",
    // "customYearsSchedule"), from Populate to Close.
    const std::optional<QVariantMap> &editScheduleDictionary() const { return dictionary; }

    // The controls and the working dictionary from the edit state's schedule.
    void Populate();
    // Shows the sheet on the window with the keyboard where the edit state asks.
    void Open();
    // Ends editing, hides the sheet and drops the working dictionary.
    void Close();
    // Closes without storing, drops the copy and gives saving back.
    void Cancel();
    // Checks, stores the copy and the categories it makes all or nothing, closes and hands the
    // copy to the window: true once it reached the database. False keeps the sheet open with the
    // user's values, saving still held back; a failed write shows its errors.
    bool OK();
    // The sheet's values into the copy and the copy into the database, inside `guard`.
    [[nodiscard]] bool SaveValuesToEditSchedule(TLMEntryWriteGuard &guard);

    // The tab switch: leaves the shown tab when it agrees, else puts the mode control back.
    void Mode_Control();
    int selectedTab() const;
    void MainTab_Enter();
    bool MainTab_CanExit();
    void NotesTab_Enter();
    void NotesTab_Exit();
    void ScheduleTab_Enter();

    // The repeat, end and weekend controls (TLMScheduleSheetRepeat.cpp).
    void RepeatInterval_Preset_Button();
    void RepeatInterval_Custom_Button();
    void RepeatInterval_Preset_PopUp();
    void RepeatInterval_Custom_PopUp();
    void RepeatInterval_Custom_Field();
    void RepeatUntil_Button(int code);
    void AlternateDayStyle_Button();
    // The custom rule between the copy and the working dictionary, by the copy's repeat code.
    void syncCustomScheduleToEditScheduleDictionary();
    void syncEditScheduleDictionaryToCustomSchedule();
    void syncScheduleAlternateDayStyleUI();
    void syncScheduleCustomizeButton();
    // The sentence of the rule; the sheet grows or shrinks by the field's new height, its top
    // edge kept.
    void syncScheduleDescriptionField();
    void resetScheduleView();
    // The Customize button: until the custom panels come it only refreshes what depends on the rule.
    void CustomSchedule_Button();
    // The questions OK asks: true to go on with a start date moved into the past; true when the
    // user cancelled over a rule that skips short months.
    bool alertIfSchedulePastEntryDatesWillChange();
    bool alertIfScheduleMayNotRepeatAsExpected();
    // Runs the sheet's questions; tests put their own answers in (null: the window runs them).
    // The runner may tick the alert's check box before answering.
    using AlertRunner = std::function<qint64(QVAlert &alert)>;
    static void setAlertRunner(AlertRunner runner);

    // The payee or the other account of a transfer (TLMScheduleSheetTransfer.cpp). The label
    // pop-up's item tag 0 chooses a payee, tag 1 a transfer; a transfer without an account yet takes
    // the account's last one (deposit: its last To account, debit: its last From account) while the
    // document has it, else the first other account by name. The sync shows the pop-up only with
    // two accounts or more, the account pop-up in the payee box's place for a transfer, and the
    // exchanged amount only between two currencies.
    void FromLabel_Button(int tag);
    void FromAccount_Accounts_Button();
    void From_SyncInterface();

    // The Split tab (TLMScheduleSheetSplit.cpp). A schedule is split while it has a line; its
    // amount is then the lines' total and may not be typed. The tab cannot be left while a
    // deposit's lines (a debit's with their sign turned) total below zero, nor, between two
    // currencies, while a line's amount and exchanged amount have opposite signs or the exchanged
    // amounts total below zero.
    bool IsSplit() const { return !lines.isEmpty(); }
    void Split_SyncUI();
    void Split_UpdateTotal();
    // A click: the total again; a plain click on the one selected row edits the clicked cell.
    void Split_Table_Field(const QModelIndex &clicked, Qt::KeyboardModifiers modifiers);
    void Split_AddLineItem();
    void Split_RemoveLineItem();
    void ClearSplit();
    void SplitTab_Enter();
    bool SplitTab_CanExit();
    void SplitTab_Exit();
    // A split line's payee cell left with `typed`: an empty category of the selected line takes that
    // of another line with the same payee, else the main category when the main payee matches,
    // else the one the account last gave that payee.
    void Split_ToFrom_Field(const QString &typed);
    // The payee box left: an empty category takes the one the account last gave that payee.
    void From_Box();
    // The exchange helper over the amount, and over the split lines.
    void FromAccount_ExchangeHelper_Button();
    void Split_ExchangeHelper_Button();
    const QList<QVariantMap> &splitLines() const { return lines; }

    // The controls.
    ZARNViewBasedTableView *Split_Table() const { return splitTable; }
    QLineEdit *Split_Total_Field() const { return splitTotalField; }
    QLabel *Split_Total_Scoop() const { return splitTotalScoop; }
    QPushButton *Split_AddLineItem_Button() const { return addLineItemButton; }
    QPushButton *Split_RemoveLineItem_Button() const { return removeLineItemButton; }
    QPushButton *ClearSplit_Button() const { return clearSplitButton; }
    QPushButton *Split_ExchangeHelper_Button_() const { return splitExchangeHelperButton; }
    QPushButton *FromAccount_ExchangeHelper_Button_() const { return exchangeHelperButton; }
    QVPopUpButton *FromLabel_Button_() const { return payeeLabelButton; }
    QLabel *FromLabel_Field() const { return payeeLabel; }
    QWidget *FromAccount_View() const { return accountView; }
    QVPopUpButton *FromAccount_Accounts_Button_() const { return accountsButton; }
    QLineEdit *FromAccount_Exchanged_Field() const { return exchangedField; }
    QVSegmentedControl *Mode_Control_() const { return modeControl; }
    ZARNTabView *TabView() const { return tabView; }
    ZARNTextDatePicker *DatePicker() const { return datePicker; }
    QVPopUpButton *Type_Button() const { return typeButton; }
    ZARNSpeakingTextField *Amount_Field() const { return amountField; }
    QVComboBox *Payee_Box() const { return payeeBox; }
    QVComboBox *Description_Box() const { return descriptionBox; }
    QVComboBox *Category_Box() const { return categoryBox; }
    QCheckBox *Cleared_Button() const { return clearedButton; }
    QCheckBox *TaxDeductible_Button() const { return taxDeductibleButton; }
    QVTextView *Notes_TextView() const { return notesText; }
    QRadioButton *RepeatInterval_Preset_Button_() const { return presetButton; }
    QRadioButton *RepeatInterval_Custom_Button_() const { return customButton; }
    QVPopUpButton *RepeatInterval_Preset_PopUp_() const { return presetPopUp; }
    QVPopUpButton *RepeatInterval_Custom_PopUp_() const { return customPopUp; }
    QLineEdit *RepeatInterval_Custom_Field_() const { return customField; }
    QRadioButton *RepeatUntil_Forever_Button() const { return foreverButton; }
    QRadioButton *RepeatUntil_Count_Button() const { return countButton; }
    QRadioButton *RepeatUntil_Date_Button() const { return dateButton; }
    QLineEdit *RepeatUntil_Count_Field() const { return countField; }
    ZARNTextDatePicker *RepeatUntil_DatePicker() const { return endDatePicker; }
    QCheckBox *AlternateDayStyle_Button_() const { return weekendButton; }
    QVPopUpButton *AlternateDayStyle_PopUp() const { return weekendPopUp; }
    QPushButton *CustomizeSchedule_Button() const { return customizeButton; }
    QLabel *ScheduleDescription_Field() const { return descriptionField; }
    QPushButton *OK_Button() const { return okButton; }
    QPushButton *Cancel_Button() const { return cancelButton; }

private:
    // TLMSplitTableSource.
    QList<QVariantMap> *splitTableLines() override { return dictionary ? &lines : nullptr; }
    bool splitTableIsDebit() const override { return isDebit(); }
    std::shared_ptr<TLMAmountFormatter> splitTableAmountFormatter() const override;
    std::shared_ptr<TLMAmountFormatter> splitTableExchangedFormatter() const override;
    bool splitTableShowsExchangedColumn() const override;
    void splitTableAmountDidChange() override { Split_UpdateTotal(); }
    void splitTableDetailDidChange(const QString &) override {}
    // TLMSplitTableOwner. A schedule has no reconciled lines.
    bool splitTableAmountsLocked() const override { return false; }
    bool splitTableExchangedAmountsLocked() const override { return false; }
    bool splitTableExchangeIsActive() const override { return splitTableShowsExchangedColumn(); }
    void splitTableAddLineItem() override { Split_AddLineItem(); }
    void splitTableSelectionDidChange() override { Split_SyncUI(); }
    void splitTableSetUpCompletingCell(QVComboBox *) override {}
    void splitTableCellDidEndEditing(QWidget *cell, int column, int movement) override;
    TLMAmountFieldEditor *splitTableAmountFieldEditor() override { return amountEditor; }
    bool splitTableCanCopyRows() const override { return false; }
    bool splitTableCopyRows(QMimeData &) override { return false; }
    bool splitTableCanPasteRows(const QMimeData &) const override { return false; }
    bool splitTablePasteRows(const QMimeData &) override { return false; }

    void buildSplitTab(QWidget *view);
    void populateSplit(const TLMAccountSchedule &schedule);
    // Step 8 of the save: the working lines into the copy, categories made by full name.
    [[nodiscard]] bool saveSplit(TLMAccountSchedule &schedule);
    void showSplitAlert(const QString &statement, const QString &message);
    // Whether the schedule moves money to an existing account of another currency.
    bool currenciesDiffer() const;
    QString splitAmountText(double value) const;
    void buildMainTab(QWidget *view);
    void buildScheduleTab(QWidget *view);
    void buildTransferControls(QWidget *view, QGridLayout *grid, int row);
    void populateTransfer(TLMAccountSchedule &schedule);
    // Step 9 of the save: the transfer mark, other account, to/from and linked exchanged amount of
    // the copy from the controls; `amount` is the amount as stored.
    void saveTransfer(TLMAccountSchedule &schedule, double amount);
    TLMAccount *transferAccount() const;
    void connectControls();
    void populateRepeatControls(TLMAccountSchedule &schedule);
    void populateEndControls(const TLMAccountSchedule &schedule);
    void selectTab(int tag);
    bool tabCanExit(int tag);
    void tabExit(int tag);
    void focusFirstField();
    qint64 runAlert(QVAlert &alert);
    QString agent(const char *method) const;
    QString name(const char *suffix) const;
    TLMAccountSchedule *schedule() const;

    Kind sheetKind;
    TLMScheduleSheetWindowServices &window;
    TLMScheduleEditState &state;
    bool open = false;
    // Set from Close to the end of the next Open: a payee that ends editing then fills nothing.
    bool autofillDisabled = true;
    // The payee box's editing ended by Return, which fills no category.
    bool payeeEndedByReturn = false;
    std::optional<QVariantMap> dictionary;
    // The working dictionary's "splitLineItems", as the split table edits them: categories by full
    // name, amounts as stored (a debit's negative).
    QList<QVariantMap> lines;
    QList<TLMEntryTypeMenuItem> typeItems;
    std::unique_ptr<TLMAmountFieldFormatter> amountFormatter;
    TLMAmountFieldEditor *amountEditor = nullptr;

    QVSegmentedControl *modeControl = nullptr;
    ZARNTabView *tabView = nullptr;
    QWidget *mainView = nullptr;
    QWidget *notesView = nullptr;
    QWidget *scheduleView = nullptr;
    ZARNTextDatePicker *datePicker = nullptr;
    QVPopUpButton *typeButton = nullptr;
    ZARNSpeakingTextField *amountField = nullptr;
    QLabel *payeeLabel = nullptr;
    QVPopUpButton *payeeLabelButton = nullptr;
    QWidget *accountView = nullptr;
    QVPopUpButton *accountsButton = nullptr;
    QLineEdit *exchangedField = nullptr;
    QLabel *exchangedLabel = nullptr;
    std::unique_ptr<TLMAmountFieldFormatter> exchangedFormatter;
    QVComboBox *payeeBox = nullptr;
    QVComboBox *descriptionBox = nullptr;
    QVComboBox *categoryBox = nullptr;
    QCheckBox *clearedButton = nullptr;
    QCheckBox *taxDeductibleButton = nullptr;
    QVTextView *notesText = nullptr;
    QRadioButton *presetButton = nullptr;
    QRadioButton *customButton = nullptr;
    QVPopUpButton *presetPopUp = nullptr;
    QVPopUpButton *customPopUp = nullptr;
    QLineEdit *customField = nullptr;
    QRadioButton *foreverButton = nullptr;
    QRadioButton *countButton = nullptr;
    QRadioButton *dateButton = nullptr;
    QLineEdit *countField = nullptr;
    ZARNTextDatePicker *endDatePicker = nullptr;
    QCheckBox *weekendButton = nullptr;
    QVPopUpButton *weekendPopUp = nullptr;
    QPushButton *customizeButton = nullptr;
    QLabel *descriptionField = nullptr;
    QPushButton *exchangeHelperButton = nullptr;
    QWidget *splitView = nullptr;
    ZARNViewBasedTableView *splitTable = nullptr;
    TLMSplitTableModel *splitModel = nullptr;
    TLMSplitTableDelegate *splitDelegate = nullptr;
    QLineEdit *splitTotalField = nullptr;
    QLabel *splitTotalScoop = nullptr;
    QPushButton *addLineItemButton = nullptr;
    QPushButton *removeLineItemButton = nullptr;
    QPushButton *clearSplitButton = nullptr;
    QPushButton *splitExchangeHelperButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
};

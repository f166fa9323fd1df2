// The import preview's debit and deposit sheets: twins with the same controls and steps, one class
// told its kind. The debit sheet adds the check number and shows a debit's negative amounts
// positive. The sheet changes only the preview entry, and only on OK: nothing reaches the database
// before the import itself, and a split category the user names is added to the preview's working
// copy of the categories, so that Cancel of the whole preview leaves the document as it was.
#pragma once

#include "entries/TLMSplitTableServices.h"
#include "widgets/windows/ZARNWindow.h"

#include <QList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QVComboBox;
class TLMAccountEntryType;
class TLMAmountFieldFormatter;
class TLMImportEntry;
class TLMImportPreview;
class ZARNTextDatePicker;

class TLMImportEntrySheet : public ZARNWindow, private TLMSplitTableSource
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
    // Copy puts the selected split lines on `pasteboard` in the register sheets' form; Paste takes
    // lines any entry sheet copied, after the last selected line (or at the end), and selects them.
    // A clipboard that does not pass the register's whole check adds nothing.
    bool copySplitRows(QMimeData &pasteboard) const;
    bool pasteSplitRows(const QMimeData &pasteboard);
    // The payee box left by Tab, Back-Tab or a click (never Return): an empty category takes the
    // category of the latest preview entry, else account entry, with the same payee.
    void Payee_Box_Action();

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
    QTableView *Split_Table() const { return splitTable; }
    TLMSplitTableModel *Split_Model() const { return splitModel; }
    QLineEdit *Split_Total_Field() const { return splitTotalField; }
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
    void splitTableDetailDidChange(const QString &) override {}

    void build();
    double splitTotal() const;
    QList<int> selectedSplitRows() const;
    QString amountText(double value) const;
    void showSplitAlert(const QString &statement, const QString &message);

    Kind sheetKind;
    TLMImportPreview &preview;
    std::shared_ptr<TLMImportEntry> editEntry;
    QList<QVariantMap> lines;
    std::unique_ptr<TLMAmountFieldFormatter> amountFormatter;
    std::function<void(TLMImportEntry &)> didStore;
    int shownTab = mainTab;

    QTabWidget *tabs = nullptr;
    ZARNTextDatePicker *datePicker = nullptr;
    QLineEdit *amountField = nullptr;
    QComboBox *typeButton = nullptr;
    QList<std::shared_ptr<TLMAccountEntryType>> typeChoices;
    int populatedTypeIndex = -1;
    QVComboBox *payeeBox = nullptr;
    QVComboBox *descriptionBox = nullptr;
    QVComboBox *categoryBox = nullptr;
    QCheckBox *clearedButton = nullptr;
    QCheckBox *taxDeductibleButton = nullptr;
    QCheckBox *checkNumberButton = nullptr;
    QLineEdit *checkNumberField = nullptr;
    QPlainTextEdit *notesText = nullptr;
    QTableView *splitTable = nullptr;
    TLMSplitTableModel *splitModel = nullptr;
    QLineEdit *splitTotalField = nullptr;
    QPushButton *clearSplitButton = nullptr;
    QPushButton *addLineItemButton = nullptr;
    QPushButton *removeLineItemButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
};

// The import of a comma- or tab-separated file into one account: the open panel's accessory
// (encoding and data format), the reader of the chosen file, and the options window, which shows
// the file's own rows under one field-kind pop-up per column (the data layout) with the skipped
// rows, the date format, the separators, zero amounts, the entry-kind rule and the duplicate
// options; then the preview. The choices are kept in the account's row and given to the reader;
// "Go Back" in the preview shows the options again with the same reader. One controller serves
// every window; the import command gives it the document and the account each time.
#pragma once

#include "importpreview/TLMImportOptionsRun.h"

#include "interchange/TLMImportFile.h"
#include "platform/QVStringEncoding.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;
class TLMAccount;
class TLMAccountsDocument;
class TLMImport;
class TLMTextImport;
class TLMTextImportTableViewScrollView;
class ZARNTableView;
class ZARNWindow;

namespace Ui {
class TextImport;
}

class TLMTextImportController : public QObject
{
    Q_OBJECT
public:
    TLMTextImportController();
    ~TLMTextImportController() override;

    // The one controller of the program, made on first use.
    static TLMTextImportController &sharedTextImportController();

    // The open panel's accessory: the encoding pop-up and the data format.
    QWidget *accessoryView() const { return accessory; }
    QVStringEncodingNumber encoding() const;
    void setEncoding(QVStringEncodingNumber encoding);
    // 0 comma-separated, 10 tab-separated; another value selects nothing new.
    int32_t dataFormat() const;
    void setDataFormat(int32_t format);
    void setDocument(TLMAccountsDocument *document) { accountsDocument = document; }
    TLMAccountsDocument *document() const { return accountsDocument; }
    void setAccount(TLMAccount *account) { importAccount = account; }
    TLMAccount *account() const { return importAccount; }

    // Reads and splits the file into a new reader and fills the window from the account; false,
    // with the reader's refusal kept, when the file cannot be taken (the window is not shown then).
    [[nodiscard]] bool ImportOptions_InitWithFile(const QString &path, int32_t dataFormat,
                                                  QVStringEncodingNumber encoding);
    const TLMImportFileRefusal &refusal() const { return fileRefusal; }
    TLMTextImport *reader() const { return text.get(); }
    void ImportOptions_Populate();
    void ImportOptions_SyncInterface();
    void ImportOptions_EntryKindRule_Populate();
    // Fills the value pop-up with the values of the rule's column at `fieldIndex`.
    void ImportOptions_EntryKindRule_ValueButton_Populate(int fieldIndex);

    // The options window, then the preview; the reader is dropped when the run ends.
    int Run();
    // 1 after OK, 0 after Cancel or a choice the account could not store.
    int ImportOptions_Run();
    // The preview's answer (2: back to the options).
    int Import_Run();
    // The preview a run shows; replaced by the tests.
    using PreviewRunner = TLMImportPreviewRunner;
    void setPreviewRunner(PreviewRunner runner) { previewRunner = std::move(runner); }
    // Called each time the options window has come up, inside its modal run; for the tests.
    void setWindowShownHook(std::function<void()> hook) { windowShownHook = std::move(hook); }

    void ImportOptions_OK();
    void ImportOptions_Cancel();

    // The field-kind menu's codes in menu order, separators left out.
    static const QList<int> &fieldKindCodes();
    // The code pop-up `column` selects when nothing else chooses: Amount, then each next kind in
    // menu order past the separated ones, round again after Flipped Amount.
    static int defaultFieldKind(int column);
    // Most values the rule's value pop-up offers.
    static constexpr int maximumRuleValues = 200;

    ZARNWindow *importOptions_Window() const { return window; }
    QComboBox *encoding_Button() const;
    QRadioButton *dataFormat_Comma_Radio() const;
    QRadioButton *dataFormat_Tab_Radio() const;
    QCheckBox *importOptions_SkipFirstRows_Button() const;
    QSpinBox *importOptions_SkipFirstRows_Field() const;
    QComboBox *importOptions_DateFormat_Button() const;
    QComboBox *importOptions_DecimalSeparator_ComboBox() const;
    QComboBox *importOptions_ThousandsSeparator_ComboBox() const;
    QRadioButton *importOptions_ZeroAmounts_Deposits_Radio() const;
    QRadioButton *importOptions_ZeroAmounts_Debits_Radio() const;
    QCheckBox *importOptions_EntryKindRule_Button() const;
    QComboBox *importOptions_EntryKindRule_Field_Button() const;
    QComboBox *importOptions_EntryKindRule_Value_Button() const;
    QLabel *importOptions_TallomirLabel_Field() const;
    QLabel *dataLayout_NoData_Field() const;
    TLMTextImportTableViewScrollView *dataLayout_ScrollView() const { return scrollView; }
    ZARNTableView *dataLayout_Table() const { return table; }
    const QList<QComboBox *> &dataLayout_Buttons() const { return layoutButtons; }
    QCheckBox *importOptions_FindDuplicates_Button() const;
    QCheckBox *importOptions_FindDuplicatesOnlyDateAndAmount_Button() const;
    QCheckBox *importOptions_FindDuplicatesOnlyImportedEntries_Button() const;
    QLabel *importOptions_Message_Field() const;
    QPushButton *importOptions_OK_Button() const;
    QPushButton *importOptions_Cancel_Button() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class LinesModel;

    void populateEncodingMenu();
    void ImportOptions_DataLayout_Init();
    void placeLayoutButtons();
    void skipFirstRowsChanged();
    int skipCount() const;
    static int selectedTag(const QComboBox *box);
    static void selectTag(QComboBox *box, int tag);

    std::unique_ptr<Ui::TextImport> form;
    ZARNWindow *window = nullptr;
    QWidget *accessory = nullptr;
    TLMTextImportTableViewScrollView *scrollView = nullptr;
    QWidget *strip = nullptr;
    QWidget *buttonRow = nullptr;
    ZARNTableView *table = nullptr;
    std::unique_ptr<LinesModel> model;
    QList<QComboBox *> layoutButtons;
    TLMAccountsDocument *accountsDocument = nullptr;
    TLMAccount *importAccount = nullptr;
    std::unique_ptr<TLMTextImport> text;
    qsizetype columnCount = 0;
    TLMImportFileRefusal fileRefusal;
    PreviewRunner previewRunner;
    std::function<void()> windowShownHook;
    bool running = false;
};

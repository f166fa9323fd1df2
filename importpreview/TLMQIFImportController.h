// The QIF import into one account: the encoding accessory of the file's open panel, the reader of
// the chosen file, the options window (date format, account of the file, separators, zero amounts,
// categories, where the file's categories, payees and memos go, duplicates), and then the preview.
// The choices are kept in the account's row and given to the reader; "Go Back" in the preview
// shows the options again with the same reader and the choices still shown. One controller serves
// every window; the import command gives it the document and the account each time.
#pragma once

#include "importpreview/TLMImportOptionsRun.h"

#include "interchange/TLMImportFile.h"
#include "platform/QVStringEncoding.h"

#include <QObject>

#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class TLMAccount;
class TLMAccountsDocument;
class TLMImport;
class TLMQIFImport;
class ZARNWindow;

namespace Ui {
class QIFImport;
}

class TLMQIFImportController : public QObject
{
    Q_OBJECT
public:
    TLMQIFImportController();
    ~TLMQIFImportController() override;

    // The one controller of the program, made on first use.
    static TLMQIFImportController &sharedQIFImportController();

    // The open panel's accessory: the encoding pop-up.
    QWidget *accessoryView() const { return accessory; }
    QVStringEncodingNumber encoding() const;
    void setEncoding(QVStringEncodingNumber encoding);
    void setDocument(TLMAccountsDocument *document) { accountsDocument = document; }
    TLMAccountsDocument *document() const { return accountsDocument; }
    void setAccount(TLMAccount *account) { importAccount = account; }
    TLMAccount *account() const { return importAccount; }

    // Reads the file into a new reader and fills the window from the account; false, with the
    // reader's refusal kept, when the file cannot be taken (the window is not shown then).
    [[nodiscard]] bool ImportOptions_InitWithFile(const QString &path, QVStringEncodingNumber encoding);
    const TLMImportFileRefusal &refusal() const { return fileRefusal; }
    TLMQIFImport *reader() const { return qif.get(); }
    void ImportOptions_Populate();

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
    // Keeps the three pop-ups on three different targets after `sender` changed.
    void ImportOptions_SwapOptions(QComboBox *sender);
    void importOptions_FindDuplicates_Button_Changed();

    ZARNWindow *importOptions_Window() const { return window; }
    QComboBox *encoding_Button() const;
    QComboBox *importOptions_DateFormat_Button() const;
    QComboBox *importOptions_Account_Button() const;
    QComboBox *importOptions_DecimalSeparator_ComboBox() const;
    QComboBox *importOptions_ThousandsSeparator_ComboBox() const;
    QRadioButton *importOptions_ZeroAmounts_Deposits_Radio() const;
    QRadioButton *importOptions_ZeroAmounts_Debits_Radio() const;
    QCheckBox *importOptions_ImportAllCategories_Button() const;
    QCheckBox *importOptions_ImportSplitLineItems_Button() const;
    QComboBox *importOptions_Categories_Button() const;
    QComboBox *importOptions_Payees_Button() const;
    QComboBox *importOptions_Memos_Button() const;
    QCheckBox *importOptions_FindDuplicates_Button() const;
    QCheckBox *importOptions_FindDuplicatesOnlyDateAndAmount_Button() const;
    QCheckBox *importOptions_FindDuplicatesOnlyImportedEntries_Button() const;
    QLabel *importOptions_Message_Field() const;
    QPushButton *importOptions_OK_Button() const;
    QPushButton *importOptions_Cancel_Button() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void populateEncodingMenu();
    static int selectedTag(const QComboBox *box);
    static void selectTag(QComboBox *box, int tag);

    std::unique_ptr<Ui::QIFImport> form;
    ZARNWindow *window = nullptr;
    QWidget *accessory = nullptr;
    TLMAccountsDocument *accountsDocument = nullptr;
    TLMAccount *importAccount = nullptr;
    std::unique_ptr<TLMQIFImport> qif;
    QStringList accountNames;
    TLMImportFileRefusal fileRefusal;
    PreviewRunner previewRunner;
    std::function<void()> windowShownHook;
    bool running = false;
};

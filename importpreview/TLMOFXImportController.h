// The OFX import into one account: the reader of the chosen file, whose error statuses are listed
// as errors and end the import; the options window (the statement to import, zero amounts, where
// the name, payee, memo, transaction type and reference number go, duplicates), and then the
// preview. The choices are kept in the account's row and given to the reader; "Go Back" in the
// preview shows the options again with the same reader. One controller serves every window; the
// import command gives it the document and the account each time.
#pragma once

#include "importpreview/TLMImportOptionsRun.h"

#include "interchange/TLMImportFile.h"
#include "platform/QVStringEncoding.h"

#include <QObject>
#include <QVariantList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QWidget;
class TLMAccount;
class TLMAccountsDocument;
class TLMImport;
class TLMOFXImport;
class ZARNWindow;

namespace Ui {
class OFXImport;
}

class TLMOFXImportController : public QObject
{
    Q_OBJECT
public:
    TLMOFXImportController();
    ~TLMOFXImportController() override;

    // The one controller of the program, made on first use.
    static TLMOFXImportController &sharedOFXImportController();

    // The encoding pop-up, kept for an open panel; the reader finds a file's encoding itself.
    QWidget *accessoryView() const { return accessory; }
    QVStringEncodingNumber encoding() const;
    void setEncoding(QVStringEncodingNumber encoding);
    void setDocument(TLMAccountsDocument *document) { accountsDocument = document; }
    TLMAccountsDocument *document() const { return accountsDocument; }
    void setAccount(TLMAccount *account) { importAccount = account; }
    TLMAccount *account() const { return importAccount; }
    void setAccounts(const QVariantList &accounts) { statements = accounts; }
    const QVariantList &accounts() const { return statements; }

    // Reads the file and fills the window from the account. False when the file cannot be taken:
    // a file that is not OFX keeps its refusal; the error statuses a file reports are added to
    // the current error scope, one "unableToImport" each; a file without statements leaves both
    // empty. `encoding` is not used.
    [[nodiscard]] bool ImportOptions_InitWithFile(const QString &path, QVStringEncodingNumber encoding);
    const TLMImportFileRefusal &refusal() const { return fileRefusal; }
    TLMOFXImport *reader() const { return ofx.get(); }
    void ImportOptions_Populate();

    // The options window, then the preview; the reader is dropped when the run ends.
    int Run();
    // 1 after OK, 0 after Cancel or a choice the account could not store.
    int ImportOptions_Run();
    // The preview's answer (2: back to the options).
    int Import_Run();
    using PreviewRunner = TLMImportPreviewRunner;
    void setPreviewRunner(PreviewRunner runner) { previewRunner = std::move(runner); }
    // Called each time the options window has come up, inside its modal run; for the tests.
    void setWindowShownHook(std::function<void()> hook) { windowShownHook = std::move(hook); }

    void ImportOptions_OK();
    void ImportOptions_Cancel();
    // Keeps the five target pop-ups on different targets after `sender` changed; any number of
    // them may ignore their elements.
    void importOptions_SwapOptions_Button(QComboBox *sender);
    void importOptions_FindDuplicates_Button_Changed();

    ZARNWindow *importOptions_Window() const { return window; }
    QComboBox *encoding_Button() const;
    QComboBox *importOptions_Account_Button() const;
    QRadioButton *importOptions_ZeroAmounts_Deposits_Radio() const;
    QRadioButton *importOptions_ZeroAmounts_Debits_Radio() const;
    QComboBox *importOptions_Name_Button() const;
    QComboBox *importOptions_Payee_Button() const;
    QComboBox *importOptions_Memo_Button() const;
    QComboBox *importOptions_TransactionType_Button() const;
    QComboBox *importOptions_ReferenceNumber_Button() const;
    QCheckBox *importOptions_FindDuplicates_Button() const;
    QCheckBox *importOptions_FindDuplicatesOnlyDateAndAmount_Button() const;
    QCheckBox *importOptions_FindDuplicatesOnlyImportedEntries_Button() const;
    QPushButton *importOptions_OK_Button() const;
    QPushButton *importOptions_Cancel_Button() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QComboBox *> targetButtons() const;
    static int selectedTag(const QComboBox *box);
    static void selectTag(QComboBox *box, int tag);

    std::unique_ptr<Ui::OFXImport> form;
    ZARNWindow *window = nullptr;
    QWidget *accessory = nullptr;
    TLMAccountsDocument *accountsDocument = nullptr;
    TLMAccount *importAccount = nullptr;
    QVariantList statements;
    std::unique_ptr<TLMOFXImport> ofx;
    TLMImportFileRefusal fileRefusal;
    PreviewRunner previewRunner;
    std::function<void()> windowShownHook;
    bool running = false;
};

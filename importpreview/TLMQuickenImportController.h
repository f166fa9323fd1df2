// The import of one account of another finance program's document into the window's account: a
// small modal window picks the document's account, what zero amounts are and whether all of the
// document's categories come along; then the preview. "Go Back" in the preview shows the window
// again with the same reader and choices. One class serves both kinds of document, told its
// reader; each kind has one controller for the whole program, made with its own layout.
#pragma once

#include "importpreview/TLMImportOptionsRun.h"

#include <QObject>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class TLMAccount;
class TLMAccountsDocument;
class TLMQEMImport;
class ZARNWindow;

class TLMQuickenImportController : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Essentials, Full };

    explicit TLMQuickenImportController(Kind kind);
    ~TLMQuickenImportController() override;

    static TLMQuickenImportController &sharedQEMImportController();
    static TLMQuickenImportController &sharedQuickenImportController();

    Kind kind() const { return readerKind; }
    void setDocument(TLMAccountsDocument *document) { accountsDocument = document; }
    TLMAccountsDocument *document() const { return accountsDocument; }
    void setAccount(TLMAccount *account) { importAccount = account; }
    TLMAccount *account() const { return importAccount; }
    TLMQEMImport *reader() const { return import.get(); }

    // Makes the reader of the file and fills the window; false when the file cannot be read or
    // holds no named account (the reader's errors stay in the current error scope).
    [[nodiscard]] bool importOptions_InitWithFile(const QString &path);
    void importOptions_Populate();

    // The options window, then the preview; the reader is dropped when the run ends. Answers 0.
    int run();
    int importOptions_Run();
    int import_Run();
    void setPreviewRunner(TLMImportPreviewRunner runner) { previewRunner = std::move(runner); }
    void setWindowShownHook(std::function<void()> hook) { windowShownHook = std::move(hook); }

    void importOptions_OK();
    void importOptions_Cancel();

    ZARNWindow *importOptions_Window() const { return window; }
    QComboBox *importOptions_Account_Button() const { return accountButton; }
    QRadioButton *importOptions_ZeroAmounts_Deposits_Radio() const { return depositsRadio; }
    QRadioButton *importOptions_ZeroAmounts_Debits_Radio() const { return debitsRadio; }
    QCheckBox *importOptions_ImportAllCategories_Button() const { return allCategoriesButton; }
    QPushButton *importOptions_OK_Button() const { return okButton; }
    QPushButton *importOptions_Cancel_Button() const { return cancelButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Kind readerKind;
    ZARNWindow *window = nullptr;
    QComboBox *accountButton = nullptr;
    QRadioButton *depositsRadio = nullptr;
    QRadioButton *debitsRadio = nullptr;
    QCheckBox *allCategoriesButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    TLMAccountsDocument *accountsDocument = nullptr;
    TLMAccount *importAccount = nullptr;
    std::unique_ptr<TLMQEMImport> import;
    TLMImportPreviewRunner previewRunner;
    std::function<void()> windowShownHook;
    bool running = false;
};

using TLMQEMImportController = TLMQuickenImportController;

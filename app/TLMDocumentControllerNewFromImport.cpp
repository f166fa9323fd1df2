// New documents made from other programs' files: the file is chosen and read before anything is
// made, so that a file that does not read leaves no empty document behind; the new document is
// made through the save panel under the file's name and built in one savepoint.

#include "app/TLMDocumentController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "importpreview/TLMQIFImportAccountsController.h"
#include "interchange/TLMImportSteps.h"
#include "interchange/TLMQIFImport.h"
#include "interchange/documents/TLMImportAccounts.h"
#include "interchange/documents/TLMQEMImport.h"
#include "interchange/documents/TLMQuickenImport.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"

#include <QFileInfo>

// Every way out without a new document comes through here or does the same test, so the user is
// not left without a window. A document that is still held keeps the launch window away.
void TLMDocumentController::reopenLaunchWindowWithoutDocument()
{
    if (m_documents.empty() && m_hooks.launchWindowOpen)
        m_hooks.launchWindowOpen();
}

// False means the open document stayed, and nothing else has been touched. The pending quit is
// cancelled only after the closing that may have scheduled it, and before the file panel leaves
// the program without a document window.
bool TLMDocumentController::beginNewDocumentFromFile()
{
    if (!closeOpenDocument())
        return false;
    if (m_hooks.cancelPendingTerminate)
        m_hooks.cancelPendingTerminate();
    if (m_hooks.launchWindowClose)
        m_hooks.launchWindowClose();
    m_openingDocument = nullptr;
    return true;
}

QString TLMDocumentController::chooseFileForNewDocument(const QString &message)
{
    TLMFilePanelRequest request;
    request.kind = TLMFilePanelRequest::Kind::open;
    request.title = message;
    request.prompt = tr("Open");
    const QString path = runFilePanel(request);
    // The launch window is brought back here, so callers only have to return when the path is
    // empty.
    if (path.isEmpty())
        reopenLaunchWindowWithoutDocument();
    return path;
}

// Choosing, reading the options and parsing all come before finishNewDocumentFromFile, so a
// refusal or a cancel on the way leaves nothing to undo but the closed launch window. The previous
// document is already closed by then and is not reopened.
void TLMDocumentController::newDocumentFromQIF()
{
    if (!beginNewDocumentFromFile())
        return;
    const QString path = chooseFileForNewDocument(tr("Choose a QIF or QMTF file"));
    if (path.isEmpty())
        return;
    TLMQIFImportAccountsController options;
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    if (!options.ImportOptions_InitWithFile(path, TLMPreferences::sharedPreferences()->QIFImportEncoding())) {
        errors.addErrorNamed(QStringLiteral("unableToImport"), options.refusal().message());
        // No parent window is given, since the old document's window is closed and the new one
        // does not exist yet.
        errors.displayErrorsForParentWindow(nullptr);
        reopenLaunchWindowWithoutDocument();
        return;
    }
    // Any step other than going on ends the import without a message.
    if (options.ImportOptions_Run() != TLMImportStepNext) {
        reopenLaunchWindowWithoutDocument();
        return;
    }
    finishNewDocumentFromFile(path, options.reader()->parse(),
                              QStringLiteral("-[TLMQIFImportAccountsController ImportAccounts]"));
}

void TLMDocumentController::newDocumentFromQEM()
{
    newDocumentFromForeignDocument(true);
}

void TLMDocumentController::newDocumentFromQuicken()
{
    newDocumentFromForeignDocument(false);
}

void TLMDocumentController::newDocumentFromForeignDocument(bool essentials)
{
    if (!beginNewDocumentFromFile())
        return;
    const QString path =
        chooseFileForNewDocument(essentials ? tr("Choose a Quicken Essentials for Mac document")
                                            : tr("Choose a Quicken for Mac document"));
    if (path.isEmpty())
        return;
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    // Held by the base type, so that both readers share the steps below and differ only in how
    // they are made.
    std::unique_ptr<TLMQEMImport> reader;
    if (essentials)
        reader = TLMQEMImport::initWithFile(path);
    else
        reader = TLMQuickenImport::initWithFile(path);
    // A null reader may come without actual errors; then no alert is shown and the launch window
    // simply returns.
    if (!reader) {
        if (errors.hasActualErrors())
            errors.displayErrorsForParentWindow(nullptr);
        reopenLaunchWindowWithoutDocument();
        return;
    }
    reader->setSourceName(QFileInfo(path).fileName());
    const QVariantMap result = reader->parse();
    // Only the parsed map is needed from here on, so the reader is gone before the save panel
    // opens.
    reader.reset();
    finishNewDocumentFromFile(path, result,
                              essentials
                                  ? QStringLiteral("-[TLMQEMImportAccountsController ImportAccounts]")
                                  : QStringLiteral("-[TLMQuickenImportAccountsController ImportAccounts]"));
}

// Makes the document first and fills it afterwards, with saving and syncing held off during the
// build. It expects the file to be parsed already and no document to be open.
void TLMDocumentController::finishNewDocumentFromFile(const QString &path, const QVariantMap &result,
                                                      const QString &agentName)
{
    // What the reader refused is shown with whatever the making and the build add, not dropped.
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    // Copied out and cleared because making a new document starts with the errors cleared; they
    // are added again once the document exists.
    const QVErrorEntryList readerErrors = errors.actualErrors();
    errors.removeAllErrors();

    // Only the last suffix is dropped, so "Home.2020.qif" suggests "Home.2020". The name is shared
    // by all documents, so it is emptied right after the panel, whether or not a document was
    // made; a later New would otherwise offer it again.
    TLMAccountsDocument::setDefaultSavePanelFileName(QFileInfo(path).completeBaseName());
    TLMAccountsDocument *document = makeUntitledDocumentOfType(accountsDocumentType);
    TLMAccountsDocument::setDefaultSavePanelFileName(QString());
    if (!document) {
        reopenLaunchWindowWithoutDocument();
        return;
    }
    const QString agent = TLMLoggingLevel >= 2 ? agentName : QString();
    // Must be paired with the call after the build, which runs whether or not the build succeeded.
    // An early return between the two would leave the document unable to save or sync.
    document->setCanSaveOrSync(false, agent);
    // Null when the document has no window or one of another kind; the build then runs without a
    // parent window and the selection and redraw are skipped.
    auto *window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    errors.addErrors(readerErrors);
    TLMImportAccounts builder(*document);
    const bool built = builder.importAccounts(result, window ? window->window() : nullptr);
    document->setCanSaveOrSync(true, agent);
    if (built && errors.hasActualErrors())
        errors.displayErrorsForParentWindow(window ? window->window() : nullptr);
    if (window) {
        // The list is checked because first() may not be called on an empty one, as when the file
        // brought no accounts.
        if (!document->accounts().isEmpty())
            window->selectAccount(document->accounts().first().get(), std::monostate());
        window->AccountsList_Redraw();
    }
}

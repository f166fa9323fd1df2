// New documents made from another finance program's documents: the file is chosen and read before
// anything is made, so that a file that does not read leaves no empty document behind; the new
// document is made through the save panel under the file's name and built in one savepoint.

#include "app/TLMDocumentController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "interchange/documents/TLMImportAccounts.h"
#include "interchange/documents/TLMQEMImport.h"
#include "interchange/documents/TLMQuickenImport.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "store/document/TLMAccountsDocument.h"

#include <QFileInfo>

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
    if (!closeOpenDocument())
        return;
    if (m_hooks.cancelPendingTerminate)
        m_hooks.cancelPendingTerminate();
    if (m_hooks.launchWindowClose)
        m_hooks.launchWindowClose();
    m_openingDocument = nullptr;
    const auto reopenLaunchWindow = [this] {
        if (m_documents.empty() && m_hooks.launchWindowOpen)
            m_hooks.launchWindowOpen();
    };

    TLMFilePanelRequest request;
    request.kind = TLMFilePanelRequest::Kind::open;
    request.title = essentials ? tr("Choose a Quicken Essentials for Mac document")
                               : tr("Choose a Quicken for Mac document");
    request.prompt = tr("Open");
    const QString path = runFilePanel(request);
    if (path.isEmpty()) {
        reopenLaunchWindow();
        return;
    }
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    std::unique_ptr<TLMQEMImport> reader;
    if (essentials)
        reader = TLMQEMImport::initWithFile(path);
    else
        reader = TLMQuickenImport::initWithFile(path);
    if (!reader) {
        if (errors.hasActualErrors())
            errors.displayErrorsForParentWindow(nullptr);
        reopenLaunchWindow();
        return;
    }
    reader->setSourceName(QFileInfo(path).fileName());
    const QVariantMap result = reader->parse();
    reader.reset();
    // What the reader refused is shown with whatever the making and the build add, not dropped.
    const QVErrorEntryList readerErrors = errors.actualErrors();
    errors.removeAllErrors();

    TLMAccountsDocument::setDefaultSavePanelFileName(QFileInfo(path).completeBaseName());
    TLMAccountsDocument *document = makeUntitledDocumentOfType(accountsDocumentType);
    TLMAccountsDocument::setDefaultSavePanelFileName(QString());
    if (!document) {
        reopenLaunchWindow();
        return;
    }
    const QString agent =
        TLMLoggingLevel >= 2
            ? (essentials ? QStringLiteral("-[TLMQEMImportAccountsController ImportAccounts]")
                          : QStringLiteral("-[TLMQuickenImportAccountsController ImportAccounts]"))
            : QString();
    document->setCanSaveOrSync(false, agent);
    auto *window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
    errors.addErrors(readerErrors);
    TLMImportAccounts builder(*document);
    const bool built = builder.importAccounts(result, window ? window->window() : nullptr);
    document->setCanSaveOrSync(true, agent);
    if (built && errors.hasActualErrors())
        errors.displayErrorsForParentWindow(window ? window->window() : nullptr);
    if (window) {
        if (!document->accounts().isEmpty())
            window->selectAccount(document->accounts().first().get(), std::monostate());
        window->AccountsList_Redraw();
    }
}

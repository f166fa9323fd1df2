#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "store/document/TLMAccountsDocument.h"

#include <QPointer>
#include <QTimer>

namespace {

TLMAccountsDocumentController::PeerToPeerSyncingMarker &peerToPeerSyncingMarker()
{
    static TLMAccountsDocumentController::PeerToPeerSyncingMarker marker;
    return marker;
}

TLMAccountsDocumentController::DocumentReopener &documentReopener()
{
    static TLMAccountsDocumentController::DocumentReopener reopener;
    return reopener;
}

} // namespace

void TLMAccountsDocumentController::setPeerToPeerSyncingMarker(PeerToPeerSyncingMarker marker)
{
    peerToPeerSyncingMarker() = std::move(marker);
}

void TLMAccountsDocumentController::markPeerToPeerSyncing(bool syncing)
{
    if (peerToPeerSyncingMarker())
        peerToPeerSyncingMarker()(syncing);
}

void TLMAccountsDocumentController::setDocumentReopener(DocumentReopener reopener)
{
    documentReopener() = std::move(reopener);
}

void TLMAccountsDocumentController::postSyncOpenDocument()
{
    syncReopenDocumentInline();
    if (mainWindow) {
        mainWindow->show();
        mainWindow->raise();
        mainWindow->activateWindow();
    }
    markPeerToPeerSyncing(false);
}

void TLMAccountsDocumentController::syncReopenDocument()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !documentReopener())
        return;
    const QString packagePath = document->fileURL().toLocalFile();
    QTimer::singleShot(100, qApp, [packagePath] {
        if (documentReopener())
            documentReopener()(packagePath);
    });
}

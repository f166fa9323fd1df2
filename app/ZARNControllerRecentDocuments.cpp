// The delegate's share of the recent documents: the list it owns, what the document controller
// reports to it, and the launch window's rows opened or shown in the file viewer.

#include "app/ZARNController.h"

#include "app/TLMDocumentController.h"
#include "app/TLMRecentDocuments.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void ZARNController::refreshRecentDocuments()
{
    recentDocumentList->refreshRecentDocuments();
}

bool ZARNController::addRecentDocumentURL(const QUrl &url)
{
    return recentDocumentList->addRecentDocumentURL(url);
}

void ZARNController::noteNewRecentDocumentURL(const QUrl &url)
{
    TLMDocumentController::sharedDocumentController().noteNewRecentDocumentURL(url);
}

void ZARNController::openRecentDocument(int row)
{
    if (row < 0 || row >= recentDocumentList->count())
        return;
    const TLMRecentDocuments::Row document = recentDocumentList->rowAt(row);
    std::ignore =
        openURL(document.presentedURL, document.path); // no document: the caller shows the launch window
}

void ZARNController::revealRecentDocument(int row)
{
    if (row < 0 || row >= recentDocumentList->count())
        return;
    const QString folder = QFileInfo(recentDocumentList->rowAt(row).path).absolutePath();
    if (launchHooks.revealInFileViewer)
        launchHooks.revealInFileViewer(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// The document as the presenter of its package: what it does when another program changes,
// moves or removes the package while it is open.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "store/backup/TLMTrash.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace {

// Hands the package's events to its document.
class PackagePresenter final : public QVFilePresenter
{
public:
    PackagePresenter(TLMAccountsDocument &document, const QUrl &url)
        : QVFilePresenter(url), m_document(document)
    {
    }
    // Presenting stops while the overrides still exist: once the base destructor runs, a virtual
    // call no longer reaches this class or its document.
    ~PackagePresenter() override { stopPresenting(); }

    void accommodatePresentedItemDeletionWithCompletionHandler(
        const std::function<void(const QVError &)> &completionHandler) override
    {
        m_document.accommodatePresentedItemDeletionWithCompletionHandler(completionHandler);
    }
    void presentedItemDidMoveToURL(const QUrl &url) override
    {
        QVFilePresenter::presentedItemDidMoveToURL(url);
        m_document.presentedItemDidMoveToURL(url);
    }
    void presentedItemDidChange() override { m_document.presentedItemDidChange(); }
    void presentedSubitemDidChangeAtURL(const QUrl &url) override
    {
        m_document.presentedSubitemDidChangeAtURL(url);
    }

private:
    // Not owned: the document holds this presenter in m_filePresenter and passes itself in when
    // presentPackage creates it.
    TLMAccountsDocument &m_document;
};

// Without an application object this is false on every thread, so presentedItemDidChange then
// takes its queued path.
bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

QObject &TLMAccountsDocument::queuedCallsContext()
{
    // Created on first use by whichever thread asks, then moved to the main thread, because a
    // queued call runs on the thread its context object belongs to. Destroying the context also
    // drops calls still waiting, whose lambdas hold `this`.
    if (!m_queuedCallsContext) {
        m_queuedCallsContext = std::make_unique<QObject>();
        if (QCoreApplication::instance())
            m_queuedCallsContext->moveToThread(QCoreApplication::instance()->thread());
    }
    return *m_queuedCallsContext;
}

// Does nothing when a presenter already exists or the document has no URL yet, so repeated calls
// keep the first presenter.
void TLMAccountsDocument::presentPackage()
{
    if (m_filePresenter || fileURL().isEmpty())
        return;
    m_filePresenter = std::make_unique<PackagePresenter>(*this, fileURL());
    m_filePresenter->startPresenting();
}

// An existing presenter is redirected only when its URL differs; without one, presenting starts
// only once the document is open.
void TLMAccountsDocument::followFileURL(const QUrl &url)
{
    if (m_filePresenter) {
        if (m_filePresenter->presentedItemURL() != url)
            m_filePresenter->setPresentedItemURL(url);
    } else if (m_openingState == openingStateOpen) {
        presentPackage();
    }
}

void TLMAccountsDocument::accommodatePresentedItemDeletionWithCompletionHandler(
    const std::function<void(const QVError &)> &completionHandler)
{
    // From here on both change handlers return early, so the deletion's own events start no merge.
    m_isDeleting = true;
    // The trailing slash goes first because fileName() returns what follows the last slash:
    // "/a/Home.tlaccounts/" would give an empty name instead of "Home.tlaccounts".
    m_preDeletionDocumentName =
        QFileInfo(fileURL().adjusted(QUrl::StripTrailingSlash).toLocalFile()).fileName();
    if (completionHandler)
        completionHandler(QVError());
}

void TLMAccountsDocument::presentedItemDidMoveToURL(const QUrl &url)
{
    const QString path = url.toLocalFile();
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("presentedItemDidMoveToURL:  %@ (%i)"), path,
              QVNSFileManagerAdditions::isAccessibleFileAtPath(path) ? 1 : 0);
    setFileURL(url);
    // The alert waits until the presenter's event is over.
    if (TLMPathIsInTrash(path))
        QMetaObject::invokeMethod(
            &queuedCallsContext(), [this] { presentItemIsInTrash(); }, Qt::QueuedConnection);
}

void TLMAccountsDocument::presentedItemDidChange()
{
    // Off the main thread the call queues itself and returns, so the flag check and the timer
    // start below happen on the main thread.
    if (!onMainThread()) {
        QMetaObject::invokeMethod(
            &queuedCallsContext(), [this] { presentedItemDidChange(); }, Qt::QueuedConnection);
        return;
    }
    if (m_isDeleting)
        return;
    if (TLMLoggingLevel >= 1)
        QVLog(QStringLiteral("presentedItemDidChange"));
    // This timer is shared with subitem changes and with the retry in _syncInBackground while the
    // document is busy.
    singleShotTimer(m_syncInBackgroundTimer, &TLMAccountsDocument::_syncInBackground).start(100);
}

void TLMAccountsDocument::presentedSubitemDidChangeAtURL(const QUrl &url)
{
    const QString path = url.toLocalFile();
    if (TLMLoggingLevel >= 1)
        QVLog(QStringLiteral("presentedSubitemDidChangeAtURL:  %@ (%i)"), path,
              QVNSFileManagerAdditions::isAccessibleFileAtPath(path) ? 1 : 0);
    if (m_isDeleting)
        return;
    // Queued even when already on the main thread, so the timer starts there and only after this
    // event has returned.
    QMetaObject::invokeMethod(
        &queuedCallsContext(),
        [this] {
            singleShotTimer(m_syncInBackgroundTimer, &TLMAccountsDocument::_syncInBackground).start(0);
        },
        Qt::QueuedConnection);
}

// Moving and renaming the document's package. The package moves under a coordinated write, so that
// no save of another instance meets it half way, and always with the kit's compatible move. What
// stood at the destination is set aside first and removed only once the package is there; a move
// that fails puts it back, so that nothing is lost either way.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/saving/TLMPackageWriteCoordination.h"

#include <QDir>

#include <cerrno>

using namespace QVNSFileManagerAdditions;

namespace {

QVErrorController &errorController()
{
    return QVErrorController::errorControllerForCurrentThread();
}

QString packagePathOf(const QUrl &url)
{
    return QDir::cleanPath(url.adjusted(QUrl::StripTrailingSlash).toLocalFile());
}

void addFileError(const char *name, const QString &details, const QVError &error)
{
    QVLog(QStringLiteral("%@"), error.description());
    errorController().addErrorNamed(QString::fromLatin1(name), details);
}

// Moves the package at `source` to `destination`, with whatever stood there set aside and put
// back on failure; `error` tells why it failed.
bool movePackage(const QString &source, const QString &destination, QVError *error)
{
    QString setAside;
    if (QVFileManagerPrivate::itemExists(destination)) {
        setAside = QVFileManagerPrivate::siblingTemporaryPath(destination);
        if (!moreCompatibleMoveItemAtPath(destination, setAside, error)) {
            addFileError("unableToRemoveFile", TLMDetailsForItemAt(destination, *error), *error);
            return false;
        }
    }
    if (!moreCompatibleMoveItemAtPath(source, destination, error)) {
        addFileError("unableToMoveFile", TLMDetailsForCopyItemAt(source, destination, *error), *error);
        QVError putBack;
        if (!setAside.isEmpty() && !moreCompatibleMoveItemAtPath(setAside, destination, &putBack))
            QVLog(QStringLiteral("%@"), putBack.description());
        return false;
    }
    QVError removal;
    if (!setAside.isEmpty() && !QVFileManagerPrivate::removeItem(setAside, &removal))
        QVLog(QStringLiteral("%@"), removal.description()); // a hidden leftover, the package is in place
    return true;
}

} // namespace

void TLMAccountsDocument::moveDocument()
{
    QVErrorController &errors = errorController();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    const bool saved = save();
    errors.endErrorScope(scope);
    if (!saved) {
        // A volume that went away has its own alert.
        if (!errors.containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")))
            errors.displayErrorsForParentWindow(nullptr);
        return;
    }
    if (TLMAccountsDocumentWindowController *controller = windowController())
        controller->runMovePanel();
}

void TLMAccountsDocument::moveToURL(const QUrl &url,
                                    const std::function<void(const QVError &)> &completionHandler)
{
    const QString source = packagePathOf(fileURL());
    const QString destination = packagePathOf(url);
    QVError error;
    // Its own place: moving would set the package itself aside.
    const bool samePlace = source == destination || QVPathsReferToSameFile(source, destination);
    if (!samePlace) {
        bool moved = false;
        TLMWritePackageWithCoordination(fileURL(), "moveToURL", [&](const QUrl &) {
            moved = movePackage(source, destination, &error);
            if (moved)
                setFileURL(QUrl::fromLocalFile(destination));
        });
        if (moved) {
            followPackageName();
            updateLastAccountsFileBookmark();
        } else if (error.isNull()) {
            // The coordinated write never ran; its reason is in the scope.
            error = QVError(QVErrorDomain, EWOULDBLOCK, QStringLiteral("The document is in use."));
        }
    }
    if (completionHandler)
        completionHandler(error);
}

void TLMAccountsDocument::renameDocument()
{
    followPackageName();
    if (TLMAccountsDocumentWindowController *controller = windowController())
        controller->runRenameSheet();
    // The argument is not used: the display name follows the window's title.
    setDisplayName(QString());
}

void TLMAccountsDocument::followPackageName()
{
    // The framework's name then comes from the package's path, and the window's title from it.
    QVDocument::setDisplayName(QString());
    if (windowController())
        setDisplayName(QString());
}

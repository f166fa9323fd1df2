// The merge that another program's change of the package starts, and the question asked when
// that program was a newer version of this one: the package can then no longer be synced, and
// the user may keep the working database as a package elsewhere before the window closes.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "platform/QVFileCoordinator.h"
#include "store/upgrade/TLMDataVersion.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/opening/TLMNewerVersionPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace {

constexpr int busyRetryMilliseconds = 100;
// Data versions from this one on were written by a newer program version.
constexpr int newerDataVersion = 29;

QVErrorController &errorController()
{
    return QVErrorController::errorControllerForCurrentThread();
}

QString packagePathOf(const QUrl &url)
{
    return url.adjusted(QUrl::StripTrailingSlash).toLocalFile();
}

// Whether saving at `chosen` would write over the package at `own`: the same item, or a folder
// holding it. Both are compared as the items they are, whatever the links and spellings.
bool wouldReplacePackage(const QString &chosen, const QString &own)
{
    struct stat chosenStatus = {}, ownStatus = {};
    if (::stat(QFile::encodeName(chosen).constData(), &chosenStatus) != 0)
        return false;
    if (::stat(QFile::encodeName(own).constData(), &ownStatus) == 0 &&
        chosenStatus.st_dev == ownStatus.st_dev && chosenStatus.st_ino == ownStatus.st_ino)
        return true;
    const QString chosenCanonical = QFileInfo(chosen).canonicalFilePath();
    const QString ownCanonical = QFileInfo(own).canonicalFilePath();
    return !chosenCanonical.isEmpty() && !ownCanonical.isEmpty() &&
           ownCanonical.startsWith(chosenCanonical + QLatin1Char('/'));
}

} // namespace

void TLMAccountsDocument::_syncInBackground()
{
    // A merge already under way (a background save's, or an earlier change's) is waited for: a
    // second one would write into the working file under it, and neither result would be placed.
    if (!canSaveOrSync() || savingThreaded() || savingOrSyncingInBackground()) {
        singleShotTimer(m_syncInBackgroundTimer, &TLMAccountsDocument::_syncInBackground)
            .start(busyRetryMilliseconds);
        return;
    }
    const QUrl package = fileURL();
    if (package.isEmpty())
        return;
    if (TLMLoggingLevel >= 1)
        QVLog(QStringLiteral("%s"), "_syncInBackground");
    QVErrorController &errors = errorController();
    errors.removeAllErrors();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("syncingAccountsDocument"));

    bool done = false;
    bool newerVersion = false;
    QString description;
    const bool ran = QVFileCoordinator::coordinateWritingItemAtURL(
        package,
        [&](const QUrl &url) {
            if (TLMLoggingLevel >= 2)
                QVLog(QStringLiteral("%s began coordinated writing"), "_syncInBackground");
            const QString actualDatabasePath =
                QDir(packagePathOf(url)).filePath(QStringLiteral("Accounts.db"));
            if (TLMReadDataVersionAtPath(actualDatabasePath) >= newerDataVersion) {
                newerVersion = true;
                done = true;
                return;
            }
            if (_syncIsNecessaryWithDatabaseAtPath(actualDatabasePath) == 0) {
                done = true;
                return;
            }
            if (!writeSaveRecords())
                return;
            std::optional<QVariantMap> work = _preSyncActualDatabaseWithWorkingDatabase();
            if (!work)
                return;
            // Another's change is merged whatever the user edits meanwhile: no generation. Saves
            // wait for it as for their own merges; its completion clears the mark.
            work->remove(QStringLiteral("saveOrSyncID"));
            setSavingOrSyncingInBackground(true);
            _syncActualDatabaseWithWorkingDatabaseInBackground(*work);
            done = true;
        },
        &description);
    if (!ran) {
        QVLog(QStringLiteral("%@"), description);
        errors.addErrorNamed(
            QStringLiteral("unableToPerformCoordinatedFileOperation"),
            TLMDetailsForItemAt(packagePathOf(package), QVError(QVErrorDomain, EWOULDBLOCK, description)));
    }
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("%s ended coordinated writing"), "_syncInBackground");
    errors.endErrorScope(scope);
    if (!done)
        errors.displayErrorsForParentWindow(nullptr);
    // Asked once the package is no longer held, so that other programs are not kept waiting on
    // the user.
    if (newerVersion)
        _syncInBackgroundAskUserAboutDatabaseModifiedByNewerVersion();
}

void TLMAccountsDocument::_syncInBackgroundAskUserAboutDatabaseModifiedByNewerVersion()
{
    if (m_isClosingAbnormally)
        return;
    m_isClosingAbnormally = true;

    if (QVPromptUser(TLMNewerVersionPrompt(displayName(), true)) == 1) {
        const QString ownPath = packagePathOf(fileURL());
        QVSavePanel panel;
        panel.title = TLMLocalized("Save As...");
        panel.nameFieldStringValue = QFileInfo(ownPath).fileName();
        panel.directory = QFileInfo(ownPath).absolutePath();
        panel.allowedFileTypes = {QStringLiteral("tlaccounts")};
        QString chosen = QVRunSavePanel(panel);
        // The document's own package is never written over: the panel asks again.
        while (!chosen.isEmpty() && wouldReplacePackage(chosen, ownPath))
            chosen = QVRunSavePanel(panel);
        if (!chosen.isEmpty()) {
            QVErrorController &errors = errorController();
            const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
            std::ignore = errors.beginErrorScope(QStringLiteral("savingAccountsDocument"));
            const bool saved = saveWorkingDatabaseAsPackageAtPath(chosen);
            errors.endErrorScope(scope);
            if (!saved)
                errors.displayErrorsForParentWindow(nullptr);
        }
    }
    if (TLMAccountsDocumentWindowController *controller = windowController())
        controller->closeWindow();
}

bool TLMAccountsDocument::saveWorkingDatabaseAsPackageAtPath(const QString &destination)
{
    using namespace QVFileManagerPrivate;
    // The new package is made whole beside the destination and then takes its place in one step,
    // so that what was there stays whole until the copy is.
    const QString building = siblingTemporaryPath(destination);
    const auto abandon = [&] {
        std::ignore = removeItem(building); // best effort: a hidden leftover harms nothing
        return false;
    };
    if (!createAccountsPackageAtPath(building))
        return abandon();
    const QString databasePath = QDir(building).filePath(QStringLiteral("Accounts.db"));
    QVError error;
    if (!removeItem(databasePath, &error)) {
        errorController().addErrorNamed(QStringLiteral("unableToRemoveFile"),
                                        TLMDetailsForItemAt(databasePath, error));
        return abandon();
    }
    // Best effort: a connection that will not close has no transaction open, so its file is whole.
    std::ignore = closeDatabase();
    if (!QVNSFileManagerAdditions::moreCompatibleCopyItemAtPath(m_workingDatabasePath, databasePath,
                                                                &error)) {
        QVLog(QStringLiteral("%@"), error.description());
        errorController().addErrorNamed(QStringLiteral("unableToCopyFile"),
                                        TLMDetailsForCopyItemAt(m_workingDatabasePath, databasePath, error));
        return abandon();
    }
    if (!replaceItem(building, destination, &error)) {
        QVLog(QStringLiteral("%@"), error.description());
        errorController().addErrorNamed(QStringLiteral("unableToCopyFile"),
                                        TLMDetailsForCopyItemAt(building, destination, error));
        return false;
    }
    return true;
}

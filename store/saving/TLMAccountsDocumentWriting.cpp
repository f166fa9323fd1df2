// Writing the document as a new package: where a new document gets its package, and where a
// document is saved to another place. The package is built whole under a hidden name in the
// chosen folder and takes the chosen name only once it is complete, so that the name holds either
// what stood there before or the whole new document, even after a crash; an existing item there is
// replaced only then, never deleted first or written into.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "sqlite/QVUIIDCreatorsController.h"
#include "store/document/TLMAccountsDocumentApplication.h"
#include "store/upgrade/TLMDataVersion.h"
#include "store/opening/TLMNewerVersionPrompt.h"
#include "store/saving/TLMPackageWriteCoordination.h"
#include "store/opening/TLMPermissionSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace QVNSFileManagerAdditions;

namespace {

void setCancelled(QVDocumentStatus *status)
{
    if (status)
        *status = QVDocumentStatus::userCancelled();
}

// The name people see for an item: a package's without its extension.
QString displayNameAtPath(const QString &path)
{
    const QFileInfo info(path);
    return info.suffix().compare(QStringLiteral("tlaccounts"), Qt::CaseInsensitive) == 0
               ? info.completeBaseName()
               : info.fileName();
}

// The item, when it exists, and its folder must both take changes: the new package is made in the
// folder and replaces the item.
bool mayChange(const QString &path, const QString &folder)
{
    return (!QVFileManagerPrivate::itemExists(path) || isAccessibleFileAtPath(path, W_OK)) &&
           isAccessibleFileAtPath(folder, W_OK);
}

void presentPermissionAlert(const QString &path, const QString &folder)
{
    const QString folderName = displayNameAtPath(folder);
    QVPrompt prompt;
    prompt.statement = QVFormat(TLMLocalized("The document \"%@\" can't be saved because you don't have "
                                             "permission to make changes to \"%@\"."),
                                displayNameAtPath(path), folderName);
    prompt.message = TLMPermissionStepsMessage();
    prompt.buttonTitles = {TLMLocalized("OK"), QVFormat(TLMLocalized("Go to %@"), folderName)};
    prompt.returnButton = 0;
    if (QVPromptUser(prompt) != 1)
        return;
    if (TLMAccountsDocumentApplication *application = TLMAccountsDocumentApplication::sharedApplication())
        application->openURL(QUrl::fromLocalFile(folder));
}

// Whether the item at the path is a document that a newer program version wrote.
bool holdsNewerDocument(const QString &path)
{
    const QString database = QDir(path).filePath(QStringLiteral("Accounts.db"));
    return QFileInfo(database).isFile() && TLMReadDataVersionAtPath(database) > TLMCurrentDataVersion;
}

} // namespace

bool TLMAccountsDocument::writeToURL(const QUrl &url, QVDocumentStatus *status)
{
    if (TLMLoggingLevel >= 1)
        TLMLogOperationBegan("writeToURL:ofType:forSaveOperation:originalContentsURL:error:");
    const QString path = QDir::cleanPath(url.adjusted(QUrl::StripTrailingSlash).toLocalFile());
    const QString folder = QFileInfo(path).absolutePath();
    if (!mayChange(path, folder)) {
        presentPermissionAlert(path, folder);
        setCancelled(status);
        return false;
    }
    // Asked before anything is made, so that the newer document stays as it is, byte for byte.
    if (holdsNewerDocument(path)) {
        const bool saveAs = QVPromptUser(TLMNewerVersionPrompt(displayNameAtPath(path), false)) == 1;
        TLMAccountsDocumentWindowController *controller = windowController();
        if (saveAs && controller)
            controller->backup();
        m_isClosingAbnormally = true;
        if (controller)
            controller->closeWindow();
        setCancelled(status);
        return false;
    }

    const QString building = QVFileManagerPrivate::siblingTemporaryPath(path);
    if (!createAccountsPackageAtPath(building)) {
        std::ignore = QVFileManagerPrivate::removeItem(building); // best effort: a hidden leftover
        setCancelled(status);
        return false;
    }
    // This platform gives a package folder no attributes of its own: there is nothing to set.
    const QUrl formerURL = fileURL();
    setFileURL(QUrl::fromLocalFile(building));
    const bool neverSaved = !QFile::exists(m_workingDatabasePath);
    const bool written = neverSaved ? fillNewPackage(building) : mergeIntoNewPackage();
    if (!written || !TLMPlacePackageWithCoordination(building, path, "writeToURL")) {
        std::ignore = QVFileManagerPrivate::removeItem(building); // best effort: a hidden leftover
        setFileURL(formerURL);
        return false;
    }
    setFileURL(QUrl::fromLocalFile(path));
    updateLastAccountsFileBookmark();
    return true;
}

bool TLMAccountsDocument::fillNewPackage(const QString &building)
{
    // The creators go first: the working database is made from the new package on this first use.
    sqlite3 *database = this->database();
    return database && m_creatorsController->writeToSQLite3(database) && currencies_Save() &&
           smartFolders_Save() && categories_Save() && summaries_Save() && general_Save() &&
           openAccountsFileAtPath(building) == 1 && save();
}

bool TLMAccountsDocument::mergeIntoNewPackage()
{
    if (!_writeModificationData())
        return false;
    // A background save or merge under way would place its result in the former package.
    cancelSaveOrSync();
    const std::optional<QVariantMap> description = _preSyncActualDatabaseWithWorkingDatabase();
    if (!description)
        return false;
    setSaveOrSyncID(description->value(QStringLiteral("saveOrSyncID")).toLongLong());
    return _syncActualDatabaseWithWorkingDatabaseCompleted(
        _syncActualDatabaseWithWorkingDatabase(*description));
}

QByteArray TLMAccountsDocument::dataOfType(const QString &, QVDocumentStatus *status) const
{
    // Not implemented (-4): a document is a package, never flat data.
    if (status)
        *status = {QVOSStatusErrorDomain, -4, QStringLiteral("Not implemented.")};
    return QByteArray();
}

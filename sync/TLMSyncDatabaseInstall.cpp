#include "sync/TLMSyncDatabaseInstall.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMFileErrorDetails.h"

#include <sqlite3.h>

namespace {

QString journalPath(const QString &databasePath)
{
    return databasePath + QStringLiteral("-journal");
}

bool reportCopyFailure(const QString &source, const QString &destination, const QVError &error)
{
    if (!error.isNull())
        QVLog(QStringLiteral("%@"), error.description());
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToCopyFile"), TLMDetailsForCopyItemAt(source, destination, error));
    return false;
}

} // namespace

void TLMSyncSettleJournal(const QString &path)
{
    if (!QVFileManagerPrivate::itemExists(journalPath(path)))
        return;
    sqlite3 *database = nullptr;
    // The read rolls the journal back; nothing is written otherwise.
    if (QVsqlite3_open_v2(path, &database, SQLITE_OPEN_READWRITE) == SQLITE_OK)
        std::ignore = QVsqlite3_exec(database, "SELECT count(*) FROM sqlite_master");
    std::ignore = QVsqlite3_close(database);
}

bool TLMSyncInstallDatabase(const QString &source, const QString &workingPath,
                            const std::function<bool(const QString &copy)> &prepare)
{
    // A journal left beside the old file is played back by the next connection that reads the
    // file: it would damage the new one.
    TLMSyncSettleJournal(workingPath);
    const QString copy = QVFileManagerPrivate::siblingTemporaryPath(workingPath);
    QVError error;
    if (!QVFileManagerPrivate::platformCopy(source, copy, &error))
        return reportCopyFailure(source, copy, error);
    if (prepare && !prepare(copy)) {
        std::ignore = QVFileManagerPrivate::removeItem(copy); // best effort: the failure is reported
        return false;
    }
    if (!QVFileManagerPrivate::replaceItem(copy, workingPath, &error))
        return reportCopyFailure(source, workingPath, error);
    // Best effort: the new file is in place, and the journal was settled before.
    std::ignore = QVFileManagerPrivate::removeItem(journalPath(workingPath));
    return true;
}

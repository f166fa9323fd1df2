// The save's choice between a copy and a merge, where it can do better than the modification
// records alone: a package database that nothing but this document has written since its last
// save holds nothing the working database lacks.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "platform/QVFileVersions.h"

#include <QDir>

void TLMAccountsDocument::recordPackageDatabaseWritten(const QString &path,
                                                       std::optional<TLMModificationData> records)
{
    m_writtenPackageDatabasePath = QDir::cleanPath(path);
    m_writtenPackageDatabaseStamp = QVFileStampAtPath(path);
    m_writtenPackageModificationData = std::move(records);
}

int TLMAccountsDocument::saveNecessityWithPackageDatabaseAtPath(const QString &path)
{
    const int necessity = _syncIsNecessaryWithDatabaseAtPath(path);
    // Changes from elsewhere always merge, and so does a package that anything else has touched,
    // even without a newer record: a copy restored from a backup, a syncing service's replacement,
    // or conflict versions waiting to be folded in.
    if (necessity != TLMSyncNecessaryForWorkingChanges || !m_writtenPackageDatabaseStamp ||
        m_writtenPackageDatabasePath != QDir::cleanPath(path) ||
        QVFileStampAtPath(path) != m_writtenPackageDatabaseStamp ||
        !QVUnresolvedConflictVersionsOfItemAtURL(fileURL()).isEmpty())
        return necessity;
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("%s"), "The package database is as this document last wrote it: copying");
    return 0;
}

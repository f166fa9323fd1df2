// This machine's modification record and the merge decision. Every change on this machine stamps
// the document with the time and stores it as this machine's one row of table modifications; other
// machines' rows arrive with merges. Before the working database goes back into the package, the
// two databases' records are compared: a machine whose record is newer on one side, or known only
// to the other database, means the two must be merged; only records that agree let the working
// database be copied over.
//
// The record's unit (this machine's old rows deleted, the new one inserted) runs in one savepoint:
// a failure leaves the rows as they were and no transaction open. A DELETE that fails, or an
// INSERT whose step fails, points at a damaged table, which only a repair of the working database
// (table modifications being one that may lose its rows) could mend; the unit then runs once more
// on the repaired connection.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "model/preferences/TLMModelPreferences.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <QDir>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <tuple>

namespace {

enum class Column { clientID, modifiedDate };
constexpr const char *columnList = "clientID,modifiedDate";
static_assert(TLMSQLiteColumnListEndsAt<Column>(columnList, Column::modifiedDate));

QString thisMachinesClientID()
{
    const TLMModelPreferences *preferences = TLMModelPreferences::sharedPreferences();
    return preferences ? preferences->uniqueID() : QString();
}

// Every save reads and writes the record: on the document's own connection (`keep`) the
// statements stay prepared with it, and other connections prepare them for the one use.
bool prepare(TLMSQLiteStatement &statement, sqlite3 *database, const char *sql, bool keep)
{
    return keep ? statement.prepareCached(database, sql) : statement.prepare(database, sql);
}

// The record's unit: this machine's rows replaced by one row of `date`. Every change is undone on a
// failure. The machine is matched by equality: its identifier is data, never a pattern.
TLMWorkingDatabaseWrite writeRecord(sqlite3 *database, const QString &clientID, double date, bool keep)
{
    QVsqlite3Savepoint savepoint(database, "writeModificationData");
    if (!savepoint.isOpen())
        return TLMWorkingDatabaseWrite::failed;
    {
        TLMSQLiteStatement remove;
        if (!prepare(remove, database, "DELETE FROM modifications WHERE clientID=?", keep) ||
            !remove.bindText(clientID).stepDone())
            return TLMWorkingDatabaseWrite::tableUnusable;
        TLMSQLiteStatement insert;
        if (!prepare(insert, database, "INSERT INTO modifications (clientID,modifiedDate) VALUES (?,?)",
                     keep))
            return TLMWorkingDatabaseWrite::failed;
        if (!insert.bindText(clientID).bindDouble(date).stepDone())
            return TLMWorkingDatabaseWrite::tableUnusable;
    }
    return savepoint.release() ? TLMWorkingDatabaseWrite::written : TLMWorkingDatabaseWrite::failed;
}

// The comparison itself: every machine of the other database against the working database's
// record of it. Each bit is logged once, when it is first set, at every logging level.
int necessityBetween(const TLMModificationData &working, const TLMModificationData &other)
{
    int bits = 0;
    for (const TLMModificationRecord &theirs : other) {
        const auto ours =
            std::find_if(working.cbegin(), working.cend(), [&](const TLMModificationRecord &record) {
                return record.clientID == theirs.clientID;
            });
        if (ours == working.cend()) {
            if (!(bits & TLMSyncNecessaryForOtherChanges)) {
                QVLog(
                    QStringLiteral("Sync is necessary because a new device has modified the sync database:  "
                                   "%@, %.2f"),
                    theirs.clientID, theirs.modifiedDate);
                bits |= TLMSyncNecessaryForOtherChanges;
            }
            continue;
        }
        if (!(bits & TLMSyncNecessaryForOtherChanges) && theirs.modifiedDate > ours->modifiedDate) {
            QVLog(
                QStringLiteral("Sync is necessary because the sync database has been modified:  %@, %.17f > "
                               "%.17f"),
                theirs.clientID, theirs.modifiedDate, ours->modifiedDate);
            bits |= TLMSyncNecessaryForOtherChanges;
            continue;
        }
        if (!(bits & TLMSyncNecessaryForWorkingChanges) && ours->modifiedDate > theirs.modifiedDate) {
            QVLog(QStringLiteral("Sync is necessary because the working database has been modified:  %@, "
                                 "%.17f > %.17f"),
                  theirs.clientID, ours->modifiedDate, theirs.modifiedDate);
            bits |= TLMSyncNecessaryForWorkingChanges;
        }
    }
    return bits;
}

} // namespace

void TLMAccountsDocument::updateLastModifiedDate()
{
    m_lastModifiedDate = QVTimeIntervalSinceReferenceDate();
    // The change itself is already in the working database; a record that could not be written
    // is written again by the save's preparation, which does fail on it. The error is in the scope.
    std::ignore = _writeModificationData();
}

bool TLMAccountsDocument::_writeModificationData()
{
    if (TLMLoggingLevel >= 1)
        QVLog(QStringLiteral("%s"), "_writeModificationData");
    if (m_lastModifiedDate == 0)
        return true;
    sqlite3 *handle = database();
    if (!handle)
        return false;
    const QString clientID = thisMachinesClientID();
    const double date = m_lastModifiedDate;
    return _writeRepairingWorkingDatabaseOnce(
        handle, {QStringLiteral("modifications")},
        QStringLiteral("The modification record could not be written"),
        [&](sqlite3 *database) { return writeRecord(database, clientID, date, database == m_database); });
}

std::optional<TLMModificationData> TLMAccountsDocument::loadModificationDataFromDatabase(sqlite3 *database)
{
    return readModificationData(database, false);
}

std::optional<TLMModificationData> TLMAccountsDocument::loadWorkingModificationData()
{
    sqlite3 *handle = database();
    return handle ? readModificationData(handle, true) : std::nullopt;
}

std::optional<TLMModificationData> TLMAccountsDocument::readModificationData(sqlite3 *database, bool keep)
{
    // Of rows that repeat a machine and a date, the last one stands for them all.
    static const QByteArray sql =
        QByteArray("SELECT ") + columnList +
        " FROM modifications WHERE rowid IN (SELECT max(rowid) FROM modifications GROUP BY "
        "clientID,modifiedDate)";
    TLMSQLiteStatement select;
    if (!prepare(select, database, sql.constData(), keep))
        return std::nullopt;
    TLMModificationData data;
    int result = SQLITE_ROW;
    while ((result = select.step()) == SQLITE_ROW) {
        const TLMSQLiteRow<Column> row(select);
        if (row.isNull(Column::clientID))
            continue;
        const TLMModificationRecord record{row.text(Column::clientID), row.real(Column::modifiedDate)};
        const auto known = std::find_if(data.begin(), data.end(), [&](const TLMModificationRecord &seen) {
            return seen.clientID == record.clientID;
        });
        if (known == data.end())
            data.append(record);
        else
            known->modifiedDate = std::max(known->modifiedDate, record.modifiedDate);
    }
    if (result != SQLITE_DONE)
        return std::nullopt;
    return data;
}

std::optional<TLMModificationData>
TLMAccountsDocument::loadModificationDataFromDatabaseAtPath(const QString &path)
{
    // An empty path would open a temporary database of nothing.
    if (path.isEmpty())
        return std::nullopt;
    sqlite3 *database = nullptr;
    if (QVsqlite3_open_v2_foreign(path, &database, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        sqlite3_close(database);
        return std::nullopt;
    }
    std::optional<TLMModificationData> data = loadModificationDataFromDatabase(database);
    // Best effort: the records are read; a read-only connection that fails to close has changed
    // nothing, and the close adds its own error.
    std::ignore = QVsqlite3_close_andAddError(database);
    return data;
}

int TLMAccountsDocument::_syncIsNecessaryWithDatabaseAtPath(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    // A package database that this document wrote and nothing has touched since (its stamp, down
    // to the status-change time, is the one the write left) holds the records the document wrote
    // into it: they are not read from the file again.
    const bool unchanged = m_writtenPackageModificationData && m_writtenPackageDatabaseStamp &&
                           m_writtenPackageDatabasePath == QDir::cleanPath(path) &&
                           QVFileStampAtPath(path) == m_writtenPackageDatabaseStamp;
    const std::optional<TLMModificationData> other =
        unchanged ? m_writtenPackageModificationData : loadModificationDataFromDatabaseAtPath(path);
    const int bits = necessityBetween(loadWorkingModificationData().value_or(TLMModificationData()),
                                      other.value_or(TLMModificationData()));
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("time to run _syncIsNecessaryWithDatabaseAtPath:  %.4f"),
              timer.nsecsElapsed() / 1e9);
    return bits;
}

int TLMAccountsDocument::_syncIsNecessaryBetweenDatabaseAtPath(const QString &workingPath,
                                                               const QString &otherPath)
{
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("%s"), "_syncIsNecessaryBetweenDatabaseAtPath:andDatabaseAtPath:");
    QElapsedTimer timer;
    timer.start();
    const int bits =
        necessityBetween(loadModificationDataFromDatabaseAtPath(workingPath).value_or(TLMModificationData()),
                         loadModificationDataFromDatabaseAtPath(otherPath).value_or(TLMModificationData()));
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("time to run _syncIsNecessaryBetweenDatabaseAtPath:andDatabaseAtPath:  %.4f"),
              timer.nsecsElapsed() / 1e9);
    return bits;
}

// The one recovery of a writer whose table turned out damaged: the working database repaired, the
// damaged table allowed to lose its rows, and the writer's unit run once more on the reopened
// connection. A writer inside a transaction that another opened (the save's preparation) cannot
// close the connection under it; the owner of that transaction repairs once it has rolled back.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3Repair.h"

#include <sqlite3.h>

bool TLMAccountsDocument::repairWorkingDatabase(const QStringList &optionalTables)
{
    if (!closeDatabase())
        return false;
    const QVariantMap result = QVSQLite3RepairDatabase(
        m_workingDatabasePath, {{k_QVsqlite3_DatabaseRepair_OptionalTables, optionalTables}});
    // Repaired or not, the document goes on with a connection to its working file.
    const bool reopened = database() != nullptr;
    return reopened && result.value(k_QVsqlite3_DatabaseRepair_Succeeded).toBool();
}

bool TLMAccountsDocument::_writeRepairingWorkingDatabaseOnce(
    sqlite3 *database, const QStringList &optionalTables, const QString &failure,
    const std::function<TLMWorkingDatabaseWrite(sqlite3 *)> &unit)
{
    switch (unit(database)) {
    case TLMWorkingDatabaseWrite::written:
        return true;
    case TLMWorkingDatabaseWrite::failed:
        return false;
    case TLMWorkingDatabaseWrite::tableUnusable:
        break;
    }
    // Only the document's own working database is repaired; a write into another file just fails.
    if (!database || database != m_database)
        return false;
    if (!sqlite3_get_autocommit(database)) {
        for (const QString &table : optionalTables) {
            if (!m_workingDatabaseRepairTables.contains(table, Qt::CaseInsensitive))
                m_workingDatabaseRepairTables.append(table);
        }
        QVLog(QStringLiteral("%@: the working database is repaired once the transaction is over"), failure);
        return false;
    }
    if (!repairWorkingDatabase(optionalTables)) {
        QVLog(QStringLiteral("%@: the working database cannot be repaired"), failure);
        return false;
    }
    return unit(m_database) == TLMWorkingDatabaseWrite::written;
}

bool TLMAccountsDocument::runRepairingWorkingDatabaseOnce(const QString &failure,
                                                          const std::function<bool(sqlite3 *)> &transaction)
{
    // Tables left by writes before this transaction have had their chance.
    m_workingDatabaseRepairTables.clear();
    sqlite3 *handle = database();
    if (!handle)
        return false;
    if (transaction(handle))
        return true;
    const QStringList tables = std::exchange(m_workingDatabaseRepairTables, {});
    if (tables.isEmpty() || !sqlite3_get_autocommit(handle))
        return false;
    if (!repairWorkingDatabase(tables)) {
        QVLog(QStringLiteral("%@: the working database cannot be repaired"), failure);
        return false;
    }
    return transaction(m_database);
}

// The one recovery of a writer whose table turned out damaged: the working database repaired, the
// damaged table allowed to lose its rows, and the writer's unit run once more on the reopened
// connection. There is no repair of a working database yet, so the recovery fails, and the unit's
// savepoint has left the database as it was.
#include "store/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVLog.h"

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
    // The repair will take the tables that may lose their rows.
    std::ignore = optionalTables;
    QVLog(QStringLiteral("%@: the working database cannot be repaired"), failure);
    return false;
}

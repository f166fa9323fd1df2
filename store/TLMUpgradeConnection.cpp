#include "store/TLMUpgradeConnection.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3StatementCache.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <tuple>

namespace {

// The journal in memory rather than off: a connection that distrusts its file's schema ignores a
// journal turned off, and the rebuilds of the general and accounts tables must be able to roll
// back. A large page cache keeps the row walks of big registers off the disk.
constexpr const char *connectionSettings = "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; "
                                           "PRAGMA cache_size = -32768; PRAGMA temp_store = MEMORY;";

} // namespace

bool TLMUpgradeConnection::open()
{
    abandon();
    if (QVsqlite3_open_v2_andAddError(m_path, &m_database, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
        std::ignore = QVsqlite3_close(m_database); // best effort: a failed open may still hand one out
        m_database = nullptr;
        return false;
    }
    return exec(connectionSettings);
}

bool TLMUpgradeConnection::close()
{
    if (!m_database)
        return true;
    const int closed = QVsqlite3_close_andAddError(m_database);
    if (closed != SQLITE_OK)
        return false;
    m_database = nullptr;
    return true;
}

void TLMUpgradeConnection::abandon()
{
    if (!m_database)
        return;
    // The cache's idle statements first: it would finalize them a second time.
    QVsqlite3FinalizeCachedStatements(m_database);
    while (sqlite3_stmt *statement = sqlite3_next_stmt(m_database, nullptr))
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_database);
    m_database = nullptr;
}

bool TLMUpgradeConnection::execAddingNamedError(const char *sql) const
{
    if (QVsqlite3_exec(m_database, sql) == SQLITE_OK)
        return true;
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToExecDatabaseStatement"), QVsqlite3_statementErrorDetails(sql, m_database));
    return false;
}

bool TLMUpgradeConnection::exec(const char *sql) const
{
    return QVsqlite3_exec_andAddError(m_database, sql) == SQLITE_OK;
}

bool TLMUpgradeConnection::hasTable(const QString &name) const
{
    TLMSQLiteStatement table;
    return table.prepare(m_database, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? "
                                     "COLLATE NOCASE") &&
           table.bindText(name).step() == SQLITE_ROW;
}

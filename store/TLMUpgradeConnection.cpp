#include "store/TLMUpgradeConnection.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3StatementCache.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <tuple>
#include <utility>

namespace {

// The journal in memory rather than off: a connection that distrusts its file's schema ignores a
// journal turned off, and the rebuilds of the general and accounts tables must be able to roll
// back. A page cache that holds a large register whole reads each page once.
constexpr const char *connectionSettings = "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; "
                                           "PRAGMA cache_size = -65536; PRAGMA temp_store = MEMORY;";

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
    if (!applyEntryChanges())
        return false;
    const int closed = QVsqlite3_close_andAddError(m_database);
    if (closed != SQLITE_OK)
        return false;
    m_database = nullptr;
    return true;
}

void TLMUpgradeConnection::abandon()
{
    m_entryChanges.clear();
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

TLMUpgradeFunction::TLMUpgradeFunction(const TLMUpgradeConnection &connection, const char *name,
                                       int argumentCount, Body body, void *context)
    : m_database(connection.database()), m_name(name), m_argumentCount(argumentCount)
{
    m_defined = sqlite3_create_function_v2(m_database, name, argumentCount,
                                           SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, context,
                                           body, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!m_defined)
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToExecDatabaseStatement"),
            QVsqlite3_statementErrorDetails(name, m_database));
}

TLMUpgradeFunction::~TLMUpgradeFunction()
{
    if (m_defined)
        sqlite3_create_function_v2(m_database, m_name, m_argumentCount, SQLITE_UTF8, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
}

void TLMUpgradeConnection::changeEveryEntry(EntryChange change)
{
    m_entryChanges.push_back(std::move(change));
}

bool TLMUpgradeConnection::applyEntryChanges()
{
    if (m_entryChanges.empty())
        return true;
    const std::vector<EntryChange> changes = std::move(m_entryChanges);
    m_entryChanges.clear();
    std::vector<std::unique_ptr<TLMUpgradeFunction>> functions;
    QByteArray sql = "UPDATE entries SET ";
    for (const EntryChange &change : changes) {
        if (change.function) {
            functions.push_back(std::make_unique<TLMUpgradeFunction>(
                *this, change.function, change.argumentCount, change.body, change.context.get()));
            if (!functions.back()->isDefined())
                return false;
        }
        sql += (&change == &changes.front() ? QByteArray() : QByteArrayLiteral(",")) + change.assignment;
    }
    return exec(sql.constData());
}

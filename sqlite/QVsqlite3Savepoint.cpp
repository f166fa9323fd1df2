#include "sqlite/QVsqlite3Savepoint.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVInvisibleErrorScope.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3StatementCache.h"

#include <sqlite3.h>

namespace {

bool isPlainName(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// Runs one savepoint statement, prepared once per connection: every record write begins and ends a
// savepoint. SQLITE_DONE when it ran.
int stepSavepointStatement(sqlite3 *database, const QByteArray &sql)
{
    return QVsqlite3StepCachedStatement(database, sql.constData());
}

// A failure is the writers' named error, with the statement and the database's message, so that
// the operation that shows the errors can say what went wrong.
bool execSavepointStatement(sqlite3 *database, const QByteArray &sql)
{
    if (stepSavepointStatement(database, sql) == SQLITE_DONE)
        return true;
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToExecDatabaseStatement"),
        QVsqlite3_statementErrorDetails(sql.constData(), database));
    return false;
}

} // namespace

QVsqlite3Savepoint::QVsqlite3Savepoint(sqlite3 *database, const char *name)
    : m_database(database), m_name(name)
{
    if (!isPlainName(m_name)) {
        QVLog(QStringLiteral("Refused savepoint name %@"), m_name);
        return;
    }
    m_beganTransaction = m_database && sqlite3_get_autocommit(m_database);
    m_open = execSavepointStatement(m_database, "SAVEPOINT " + m_name);
}

QVsqlite3Savepoint::~QVsqlite3Savepoint()
{
    if (m_open)
        rollback();
}

bool QVsqlite3Savepoint::release()
{
    if (!m_open)
        return false;
    if (!execSavepointStatement(m_database, "RELEASE " + m_name)) {
        rollback();
        return false;
    }
    m_open = false;
    return true;
}

void QVsqlite3Savepoint::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_beganTransaction) {
        // The transaction is the savepoint's own: it ends whole, whatever a failed commit left.
        // SQLite may have ended it already (a failed commit of some kinds rolls back by itself).
        if (!sqlite3_get_autocommit(m_database) &&
            stepSavepointStatement(m_database, "ROLLBACK") != SQLITE_DONE)
            QVLog(QStringLiteral("Unable to roll back savepoint %@:  %s"), m_name,
                  sqlite3_errmsg(m_database));
        return;
    }
    if (stepSavepointStatement(m_database, "ROLLBACK TO " + m_name) != SQLITE_DONE)
        QVLog(QStringLiteral("Unable to roll back to savepoint %@:  %s"), m_name, sqlite3_errmsg(m_database));
    if (stepSavepointStatement(m_database, "RELEASE " + m_name) != SQLITE_DONE)
        QVLog(QStringLiteral("Unable to release savepoint %@:  %s"), m_name, sqlite3_errmsg(m_database));
}

bool QVsqlite3RunInSavepoint(sqlite3 *database, const char *name, const std::function<bool()> &body)
{
    // Not released, the savepoint rolls back as it goes out of scope.
    QVsqlite3Savepoint savepoint(database, name);
    return savepoint.isOpen() && body() && savepoint.release();
}

bool QVsqlite3RunWriterInSavepoint(sqlite3 *database, const char *name, QVsqlite3ErrorScope errors,
                                   const std::function<bool()> &body)
{
    if (!database)
        return false;
    if (errors == QVsqlite3ErrorScope::callers)
        return QVsqlite3RunInSavepoint(database, name, body);
    // Begun before the savepoint, so that the savepoint's own errors fall into it too.
    QVInvisibleErrorScope scope;
    return QVsqlite3RunInSavepoint(database, name, body);
}

#include "sqlite/TLMSQLiteStatement.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"

#include <sqlite3.h>

namespace {

void addStepError(sqlite3_stmt *statement)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToStepDatabaseStatement"),
        QVsqlite3_statementErrorDetails(statement ? sqlite3_sql(statement) : "",
                                        statement ? sqlite3_db_handle(statement) : nullptr));
}

} // namespace

TLMSQLiteStatement::~TLMSQLiteStatement()
{
    QVsqlite3_finalize(m_statement);
}

bool TLMSQLiteStatement::prepare(sqlite3 *database, const char *sql)
{
    QVsqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_parameter = 0;
    m_bindFailed = false;
    if (QVsqlite3_prepare_v2(database, sql, -1, &m_statement) == SQLITE_OK)
        return true;
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToPrepareDatabaseStatement"), QVsqlite3_statementErrorDetails(sql, database));
    return false;
}

TLMSQLiteStatement &TLMSQLiteStatement::checkBind(int result)
{
    if (result != SQLITE_OK)
        m_bindFailed = true;
    return *this;
}

TLMSQLiteStatement &TLMSQLiteStatement::bindInteger(qint64 value)
{
    return checkBind(sqlite3_bind_int64(m_statement, ++m_parameter, value));
}

TLMSQLiteStatement &TLMSQLiteStatement::bindDouble(double value)
{
    return checkBind(sqlite3_bind_double(m_statement, ++m_parameter, value));
}

TLMSQLiteStatement &TLMSQLiteStatement::bindUIID(const QVUIID &value)
{
    return bindInteger(value.creator).bindInteger(value.number);
}

TLMSQLiteStatement &TLMSQLiteStatement::bindText(const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    return checkBind(
        sqlite3_bind_text(m_statement, ++m_parameter, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

TLMSQLiteStatement &TLMSQLiteStatement::bindTextOrNull(const QString &value)
{
    if (value.isNull())
        return checkBind(sqlite3_bind_null(m_statement, ++m_parameter));
    return bindText(value);
}

TLMSQLiteStatement &TLMSQLiteStatement::bindBlob(const QByteArray &value)
{
    if (value.isNull())
        return checkBind(sqlite3_bind_null(m_statement, ++m_parameter));
    return checkBind(sqlite3_bind_blob(m_statement, ++m_parameter, value.constData(), int(value.size()),
                                       SQLITE_TRANSIENT));
}

int TLMSQLiteStatement::step()
{
    const int parameters = sqlite3_bind_parameter_count(m_statement);
    if (m_parameter < parameters)
        QVLog(QStringLiteral("Statement not stepped with %i of its %i parameters bound:  %s"), m_parameter,
              parameters, sqlite3_sql(m_statement));
    const bool bound = !m_bindFailed && m_parameter >= parameters;
    const int result = bound ? QVsqlite3_step(m_statement) : SQLITE_MISUSE;
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        addStepError(m_statement);
    return result;
}

bool TLMSQLiteStatement::stepDone()
{
    const int result = step();
    if (result == SQLITE_ROW)
        addStepError(m_statement);
    return result == SQLITE_DONE;
}

void TLMSQLiteStatement::reset()
{
    // sqlite3_reset keeps the values bound before: cleared, no value of the row before can reach
    // the next row, not even through the raw handle.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_parameter = 0;
    m_bindFailed = false;
}

int TLMSQLiteFindRowWithIdee(sqlite3 *database, const char *table, const QVUIID &idee)
{
    const QByteArray sql = QByteArray("SELECT rowid FROM ") + table + " WHERE creator=? AND number=?";
    TLMSQLiteStatement select;
    if (!select.prepare(database, sql.constData()))
        return SQLITE_ERROR;
    const int result = select.bindUIID(idee).step();
    return result == SQLITE_ROW || result == SQLITE_DONE ? result : SQLITE_ERROR;
}

bool TLMSQLiteUpdateModifiedDate(sqlite3 *database, const char *table, const QVUIID &idee, double date)
{
    const QByteArray sql = QByteArray("UPDATE ") + table + " SET modifiedDate=? WHERE creator=? AND number=?";
    TLMSQLiteStatement update;
    return update.prepare(database, sql.constData()) && update.bindDouble(date).bindUIID(idee).stepDone();
}

bool TLMSQLiteTouchRecord(sqlite3 *database, const char *table, const QVUIID &idee, double &modifiedDate,
                          const std::function<bool()> &writeWhole)
{
    const double previous = modifiedDate;
    modifiedDate = QVTimeIntervalSinceReferenceDate();
    const int found = TLMSQLiteFindRowWithIdee(database, table, idee);
    const bool ok = found == SQLITE_ROW ? TLMSQLiteUpdateModifiedDate(database, table, idee, modifiedDate)
                                        : found == SQLITE_DONE && writeWhole();
    if (!ok)
        modifiedDate = previous;
    return ok;
}

bool TLMSQLiteDeleteRowAndAddTombstone(sqlite3 *database, const char *table, const char *removedTable,
                                       const QVUIID &idee)
{
    const QByteArray deleteSQL = QByteArray("DELETE FROM ") + table + " WHERE creator=? AND number=?";
    const QByteArray insertSQL =
        QByteArray("INSERT into ") + removedTable + " (creator,number,removedDate) VALUES (?,?,?)";
    TLMSQLiteStatement remove;
    TLMSQLiteStatement tombstone;
    return remove.prepare(database, deleteSQL.constData()) && remove.bindUIID(idee).stepDone() &&
           tombstone.prepare(database, insertSQL.constData()) &&
           tombstone.bindUIID(idee).bindDouble(QVTimeIntervalSinceReferenceDate()).stepDone();
}

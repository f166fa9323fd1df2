/*
 * Wraps a SQLite statement from prepare to release, and builds the row layer's common lookups,
 * updates and reads on it. A statement is prepared, its parameters are bound in the order of the
 * text, and it is then stepped; reset starts the next row. Binds return the object so that they
 * can be chained, and a failed one is only remembered, to be acted on by step. The functions at
 * the end each hold a statement for a single call, and its destructor releases it on every return
 * path.
 */
#include "sqlite/TLMSQLiteStatement.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3StatementCache.h"

#include <sqlite3.h>

namespace {

void addStepError(sqlite3_stmt *statement)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToStepDatabaseStatement"),
        QVsqlite3_statementErrorDetails(statement ? sqlite3_sql(statement) : "",
                                        statement ? sqlite3_db_handle(statement) : nullptr));
}

// True when the statement's text still prepares on its connection.
bool isPreparable(sqlite3_stmt *statement)
{
    // Prepared only to see whether the text still compiles against the current layout, and never
    // stepped. After a failed prepare the probe is null, which sqlite3_finalize accepts.
    sqlite3_stmt *probe = nullptr;
    const int result =
        sqlite3_prepare_v2(sqlite3_db_handle(statement), sqlite3_sql(statement), -1, &probe, nullptr);
    sqlite3_finalize(probe);
    return result == SQLITE_OK;
}

} // namespace

TLMSQLiteStatement::~TLMSQLiteStatement()
{
    letGo();
}

void TLMSQLiteStatement::letGo()
{
    // A statement taken from the cache has to go back there; only one made by prepare is finalized
    // here.
    if (m_cached)
        QVsqlite3GiveBackCachedStatement(m_statement);
    else
        QVsqlite3_finalize(m_statement);
    // Only now that no statement refers to them.
    m_boundBytes.clear();
    m_statement = nullptr;
    m_cached = false;
    m_parameter = 0;
    m_bindFailed = false;
}

bool TLMSQLiteStatement::reportPrepareResult(sqlite3 *database, const char *sql, int result)
{
    if (result == SQLITE_OK)
        return true;
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToPrepareDatabaseStatement"), QVsqlite3_statementErrorDetails(sql, database));
    return false;
}

bool TLMSQLiteStatement::prepare(sqlite3 *database, const char *sql)
{
    letGo();
    return reportPrepareResult(database, sql, QVsqlite3_prepare_v2(database, sql, -1, &m_statement));
}

bool TLMSQLiteStatement::prepareCached(sqlite3 *database, const char *sql)
{
    letGo();
    int result = SQLITE_OK;
    m_statement = QVsqlite3TakeCachedStatement(database, sql, &result);
    // Stays false when no statement was obtained, so letGo has nothing to give back to the cache.
    m_cached = m_statement != nullptr;
    return reportPrepareResult(database, sql, result);
}

TLMSQLiteStatement &TLMSQLiteStatement::checkBind(int result)
{
    // Later binds that succeed do not clear this; only reset or letting go of the statement does.
    if (result != SQLITE_OK)
        m_bindFailed = true;
    return *this;
}

TLMSQLiteStatement &TLMSQLiteStatement::bindInteger(qint64 value)
{
    // The position moves on even when the bind fails, so the binds after it in a chain still meet
    // their own parameters.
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
    // The bytes stay with this object until the values are cleared, so the database need not copy them.
    const QByteArray &utf8 = m_boundBytes.emplace_back(value.toUtf8());
    // SQLITE_STATIC makes SQLite read these bytes in place, so they must outlive the binding. The
    // length is passed explicitly, so a zero character inside the text does not cut it short.
    return checkBind(sqlite3_bind_text64(m_statement, ++m_parameter, utf8.constData(),
                                         sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8));
}

TLMSQLiteStatement &TLMSQLiteStatement::bindTextOrNull(const QString &value)
{
    if (value.isNull())
        return checkBind(sqlite3_bind_null(m_statement, ++m_parameter));
    return bindText(value);
}

TLMSQLiteStatement &TLMSQLiteStatement::bindBlob(const QByteArray &value)
{
    // Null and empty differ: a null array becomes NULL, an empty one that is not null a blob of
    // length zero.
    if (value.isNull())
        return checkBind(sqlite3_bind_null(m_statement, ++m_parameter));
    const QByteArray &bytes = m_boundBytes.emplace_back(value);
    return checkBind(sqlite3_bind_blob64(m_statement, ++m_parameter, bytes.constData(),
                                         sqlite3_uint64(bytes.size()), SQLITE_STATIC));
}

int TLMSQLiteStatement::step()
{
    const int parameters = sqlite3_bind_parameter_count(m_statement);
    if (m_parameter < parameters)
        QVLog(QStringLiteral("Statement not stepped with %i of its %i parameters bound:  %s"), m_parameter,
              parameters, sqlite3_sql(m_statement));
    // With "creator=? AND number=?" and one value bound, m_parameter is 1 of 2, so the statement
    // is not run and the result is SQLITE_MISUSE. SQLite itself would have taken the unbound
    // parameter as NULL.
    const bool bound = !m_bindFailed && m_parameter >= parameters;
    const int result = bound ? QVsqlite3_step(m_statement) : SQLITE_MISUSE;
    if (result == SQLITE_ROW || result == SQLITE_DONE)
        return result;
    // A statement kept from before a change of the layout fails at its step where a new one would
    // fail to prepare: it is reported as the latter, as it would have been without the cache.
    if (bound && m_cached && !isPreparable(m_statement))
        reportPrepareResult(sqlite3_db_handle(m_statement), sqlite3_sql(m_statement), SQLITE_ERROR);
    else
        addStepError(m_statement);
    return result;
}

bool TLMSQLiteStatement::stepDone()
{
    const int result = step();
    // step reports failures but takes a row as success, so a row where none is expected has to be
    // reported here.
    if (result == SQLITE_ROW)
        addStepError(m_statement);
    return result == SQLITE_DONE;
}

void TLMSQLiteStatement::reset()
{
    // sqlite3_reset keeps the values bound before: cleared, no value of the row before can reach
    // the next row, not even through the raw handle.
    if (m_statement) { // a statement whose prepare failed has nothing to reset
        // Reset comes first because SQLite refuses new bindings on a statement that is still in
        // the middle of its rows.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    // Released only after the bindings that pointed into these bytes are gone.
    m_boundBytes.clear();
    m_parameter = 0;
    m_bindFailed = false;
}

int TLMSQLiteFindRowWithIdee(sqlite3 *database, const char *table, const QVUIID &idee)
{
    const QByteArray sql = QByteArray("SELECT rowid FROM ") + table + " WHERE creator=? AND number=?";
    TLMSQLiteStatement select;
    if (!select.prepareCached(database, sql.constData()))
        return SQLITE_ERROR;
    const int result = select.bindUIID(idee).step();
    // Folds every failure code into SQLITE_ERROR, so callers have three results to tell apart.
    return result == SQLITE_ROW || result == SQLITE_DONE ? result : SQLITE_ERROR;
}

bool TLMSQLiteUpdateModifiedDate(sqlite3 *database, const char *table, const QVUIID &idee, double date)
{
    const QByteArray sql = QByteArray("UPDATE ") + table + " SET modifiedDate=? WHERE creator=? AND number=?";
    TLMSQLiteStatement update;
    // The date is bound first because SET precedes WHERE in the text. An UPDATE that matches no
    // row also ends in SQLITE_DONE, so true does not prove that the record is stored.
    return update.prepareCached(database, sql.constData()) &&
           update.bindDouble(date).bindUIID(idee).stepDone();
}

bool TLMSQLiteTouchRecord(sqlite3 *database, const char *table, const QVUIID &idee, double &modifiedDate,
                          const std::function<bool()> &writeWhole)
{
    const double previous = modifiedDate;
    // Set before anything is written, so that a writeWhole that reads this variable sees the new
    // time.
    modifiedDate = QVTimeIntervalSinceReferenceDate();
    const int found = TLMSQLiteFindRowWithIdee(database, table, idee);
    // A failed lookup is neither ROW nor DONE: nothing is written, ok is false and the old time
    // returns.
    const bool ok = found == SQLITE_ROW ? TLMSQLiteUpdateModifiedDate(database, table, idee, modifiedDate)
                                        : found == SQLITE_DONE && writeWhole();
    if (!ok)
        modifiedDate = previous;
    return ok;
}

QByteArray TLMSQLiteParameterList(qsizetype count)
{
    QByteArray list;
    // Two bytes per parameter are enough: a count of 3 gives "?,?,?", 5 bytes of the 6 reserved. A
    // count of 0 gives an empty list.
    list.reserve(2 * count);
    for (qsizetype parameter = 0; parameter < count; ++parameter)
        list += parameter == 0 ? "?" : ",?";
    return list;
}

bool TLMSQLiteReadRows(sqlite3 *database, const char *sql,
                       const std::function<void(TLMSQLiteStatement &)> &bind,
                       const std::function<void(sqlite3_stmt *)> &read)
{
    if (!database)
        return false;
    TLMSQLiteStatement statement;
    if (!statement.prepareCached(database, sql))
        return false;
    // An empty function is allowed for a text without parameters; with parameters, the first step
    // would fail.
    if (bind)
        bind(statement);
    int result;
    // The handle is lent to read for the current row only: the next step moves it on, and it goes
    // back to the cache on return.
    while ((result = statement.step()) == SQLITE_ROW)
        read(statement.handle());
    return result == SQLITE_DONE;
}

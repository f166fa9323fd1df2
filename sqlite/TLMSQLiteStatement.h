// One prepared statement of a record's row reader or writer, finalized when the object goes out
// of scope. Failures are reported as the named errors "unableToPrepareDatabaseStatement" and
// "unableToStepDatabaseStatement" (the statement's text and the database's message as details) in
// the calling thread's innermost error scope. Parameters are bound in order, from 1 up; a bind
// that fails, or fewer binds since the prepare or the last reset than the statement has
// parameters, makes the next step fail, so that no row is written with a value missing or left
// over from the row before. bindTextOrNull and bindBlob bind NULL on purpose: that counts as bound.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class TLMSQLiteStatement
{
public:
    TLMSQLiteStatement() = default;
    ~TLMSQLiteStatement();
    TLMSQLiteStatement(const TLMSQLiteStatement &) = delete;
    TLMSQLiteStatement &operator=(const TLMSQLiteStatement &) = delete;

    // Lets go of a statement held before. True when prepared.
    [[nodiscard]] bool prepare(sqlite3 *database, const char *sql);
    // As prepare, but the statement comes from the connection's cache and goes back to it, reset
    // and cleared, when this object lets go of it (sqlite/QVsqlite3StatementCache.h). For the
    // statements the row layer runs again and again; `sql` is one of the program's own texts.
    [[nodiscard]] bool prepareCached(sqlite3 *database, const char *sql);
    sqlite3_stmt *handle() const { return m_statement; }
    operator sqlite3_stmt *() const { return m_statement; }

    TLMSQLiteStatement &bindInteger(qint64 value);
    TLMSQLiteStatement &bindDouble(double value);
    // Creator, then number.
    TLMSQLiteStatement &bindUIID(const QVUIID &value);
    // UTF-8, copied by the database.
    TLMSQLiteStatement &bindText(const QString &value);
    // As bindText, but a null text (a value the record does not have) binds NULL.
    TLMSQLiteStatement &bindTextOrNull(const QString &value);
    // A null array binds NULL.
    TLMSQLiteStatement &bindBlob(const QByteArray &value);

    // SQLITE_ROW, SQLITE_DONE, or a failure that has been reported. A statement with a parameter
    // not bound (or whose bind failed) is not stepped: SQLITE_MISUSE.
    [[nodiscard]] int step();
    // true when a write stepped to SQLITE_DONE; any other result is reported.
    [[nodiscard]] bool stepDone();
    // Ready for the next row: every parameter is cleared to NULL and counts as not bound, the
    // next bind is parameter 1 again, and a failed bind of the row before is forgotten.
    void reset();

private:
    TLMSQLiteStatement &checkBind(int result);
    void letGo();
    bool reportPrepareResult(sqlite3 *database, const char *sql, int result);

    sqlite3_stmt *m_statement = nullptr;
    bool m_cached = false;
    // The texts and blobs bound since the last reset, kept alive for the statement.
    std::vector<QByteArray> m_boundBytes;
    int m_parameter = 0;
    bool m_bindFailed = false;
};

// Looks up the row of a record by its identifier ("SELECT rowid FROM <table> WHERE creator=? AND
// number=?"): SQLITE_ROW when it is stored, SQLITE_DONE when not, SQLITE_ERROR after a reported
// failure. `table` is one of the program's own table names.
[[nodiscard]] int TLMSQLiteFindRowWithIdee(sqlite3 *database, const char *table, const QVUIID &idee);
// Stores only the record's modification time; true when the UPDATE stepped to its end.
[[nodiscard]] bool TLMSQLiteUpdateModifiedDate(sqlite3 *database, const char *table, const QVUIID &idee,
                                               double date);
// Touches a record: sets `modifiedDate` to now, then stores only that column when the record's row
// exists, or runs `writeWhole` when it has none. A failure puts the previous time back.
[[nodiscard]] bool TLMSQLiteTouchRecord(sqlite3 *database, const char *table, const QVUIID &idee,
                                        double &modifiedDate, const std::function<bool()> &writeWhole);
// "?,?,…,?": `count` parameters, for a statement's IN list or VALUES row.
[[nodiscard]] QByteArray TLMSQLiteParameterList(qsizetype count);
// Runs a SELECT (one of the program's own texts, from the connection's cache) with the values
// `bind` binds, and hands each row to `read`; true when the rows ran to their end, false after a
// reported failure, and for a null database, unreported.
[[nodiscard]] bool TLMSQLiteReadRows(sqlite3 *database, const char *sql,
                                     const std::function<void(TLMSQLiteStatement &)> &bind,
                                     const std::function<void(sqlite3_stmt *)> &read);

// The thin layer between the program and the SQLite library: open, prepare, step, execute,
// close and finalize wrappers, each in a plain form that only returns SQLite's result code and a
// form ending in _andAddError that also adds one titled error to the calling thread's innermost
// error scope; integrity checks; the schema copy out of a foreign database; the lookup of a result
// column by name; and the library's log callback. The functions keep no state.
#pragma once

#include "foundation/collections/QVNotFound.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// How long a connection waits for another connection's lock before a statement answers
// SQLITE_BUSY. Every connection the open wrappers make has it: without a wait, a commit fails at
// once whenever another connection is reading the file. Bounded, so that a reader that never lets
// go makes a write fail (and roll back) instead of hanging the program.
inline constexpr int QVsqlite3BusyTimeoutMilliseconds = 5000;

// Every form opens the connection with the busy timeout above, defensive mode on and the schema
// untrusted (QVsqlite3_configureForeignDatabase): every file the program opens is a document that
// something else may have written, its own working copy included, so nothing in a file's schema
// may reach outside the data. A connection that cannot be configured so is not opened at all.
[[nodiscard]] int QVsqlite3_open_v2(const QString &path, sqlite3 **database, int flags);
[[nodiscard]] int QVsqlite3_open_v2_andAddError(const QString &path, sqlite3 **database, int flags);
// The same opens, named for callers that open databases this run did not make (backups, peer
// files, conflict copies, merge and upgrade inputs).
[[nodiscard]] int QVsqlite3_open_v2_foreign(const QString &path, sqlite3 **database, int flags);
[[nodiscard]] int QVsqlite3_open_v2_foreign_andAddError(const QString &path, sqlite3 **database, int flags);
// Sets SQLITE_DBCONFIG_DEFENSIVE on and SQLITE_DBCONFIG_TRUSTED_SCHEMA off; true when both took.
[[nodiscard]] bool QVsqlite3_configureForeignDatabase(sqlite3 *database);

// A null database handle fails with SQLITE_MISUSE, so that callers treat it as "no database".
[[nodiscard]] int QVsqlite3_prepare_v2(sqlite3 *database, const char *sql, int length,
                                       sqlite3_stmt **statement, const char **tail = nullptr);
[[nodiscard]] int QVsqlite3_prepare_v2_andAddError(sqlite3 *database, const char *sql, int length,
                                                   sqlite3_stmt **statement, const char **tail = nullptr);
// A statement prepared without a word to the log or the error scopes, for work on a thread whose
// failure another path takes over; finalized when the pointer goes, null when it cannot be
// prepared.
using QVsqlite3StatementPointer = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;
[[nodiscard]] QVsqlite3StatementPointer QVsqlite3_prepareQuietly(sqlite3 *database, const QByteArray &sql);

// SQLITE_ROW and SQLITE_DONE are not failures.
[[nodiscard]] int QVsqlite3_step(sqlite3_stmt *statement);
[[nodiscard]] int QVsqlite3_step_andAddError(sqlite3_stmt *statement);

using QVsqlite3_callback = int (*)(void *context, int columnCount, char **values, char **names);
[[nodiscard]] int QVsqlite3_exec(sqlite3 *database, const char *sql, QVsqlite3_callback callback = nullptr,
                                 void *context = nullptr, char **errorMessage = nullptr);
[[nodiscard]] int QVsqlite3_exec_andAddError(sqlite3 *database, const char *sql);

[[nodiscard]] int QVsqlite3_close(sqlite3 *database);
[[nodiscard]] int QVsqlite3_close_andAddError(sqlite3 *database);

int QVsqlite3_finalize(sqlite3_stmt *statement);

// true when "integrity_check" (or "quick_check") answers "ok" for the main database or the
// attached database of that name (empty: main).
[[nodiscard]] bool QVsqlite3_integrityCheck(sqlite3 *database, const QString &name, bool quick);
[[nodiscard]] bool QVsqlite3_integrityCheck_andAddError(sqlite3 *database, const QString &name, bool quick);
// The same for a file, opened read-only as a foreign database and closed again.
[[nodiscard]] bool QVsqlite3_integrityCheckFile(const QString &path, bool quick);
[[nodiscard]] bool QVsqlite3_integrityCheckFile_andAddError(const QString &path, bool quick);
// The same, ended unanswered (false) once `stop` turns true: a check begun ahead of need that is
// no longer wanted gives its thread back at once rather than reading the rest of the file.
[[nodiscard]] bool QVsqlite3_integrityCheckFileUnlessStopped(const QString &path, bool quick,
                                                             const std::atomic<bool> &stop);

// Recreates the source's tables and indexes in the destination, statement by statement: only
// CREATE TABLE and CREATE INDEX texts, each prepared as exactly one statement. A statement that
// fails is logged and skipped. true when the source's schema was read to its end.
[[nodiscard]] bool QVsqlite3_copySchema(sqlite3 *source, sqlite3 *destination);

// A name read from a file, quoted as an SQL identifier (UTF-8): between double quotes, each of its
// own doubled, so that no name can end the identifier and add SQL of its own.
[[nodiscard]] QByteArray QVsqlite3_quotedIdentifier(const QString &name);

// The index of the first result column named exactly `name`, or QVNotFound.
[[nodiscard]] qint64 QVsqlite3_columnIndexWithName(sqlite3_stmt *statement, const QString &name);

// The details of a failed statement: "Statement:  <sql>\n\nError:  <the database's message>", the
// labels localised. Writers use it with the errors "unableToPrepareDatabaseStatement" and
// "unableToStepDatabaseStatement".
QString QVsqlite3_statementErrorDetails(const char *sql, sqlite3 *database);

// Sets the library up for the whole process; must come before anything opens a database. It keeps
// no statistics of the memory it uses: with them, every allocation of every connection takes one
// lock that all threads share, and work on two threads at once (an upgrade and its check aside)
// takes turns at it. False when SQLite refuses (it has been set up already).
[[nodiscard]] bool QVsqlite3_configureProcess();

// The library's log callback (installed with SQLITE_CONFIG_LOG): logs every notice but the
// automatic-index one.
void QVsqlite3_logCallback(void *context, int code, const char *message);

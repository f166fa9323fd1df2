// Statements prepared once per connection. The row layer runs the same few statements for every
// record; parsing and planning them anew each time costs more than running them. A caller takes a
// statement by its text and gets one that is reset and has no values bound: the connection's idle
// copy when there is one, else a newly prepared one. Given back, it is reset, cleared and kept for
// the next caller. A statement taken twice at once (a reader that recurses) simply has two copies.
// Every idle statement of a connection must be finalized before the connection closes
// (`QVsqlite3_close` does it); a statement still taken at that moment keeps the connection open.
#pragma once

struct sqlite3;
struct sqlite3_stmt;

// A reset, cleared statement for `sql` on `database`, or null with the result of the failed prepare
// in `result` (SQLITE_MISUSE for a null database or text). Nothing is reported.
[[nodiscard]] sqlite3_stmt *QVsqlite3TakeCachedStatement(sqlite3 *database, const char *sql, int *result);

// Resets and clears a statement taken from the cache and keeps it for its connection. Null is ignored.
void QVsqlite3GiveBackCachedStatement(sqlite3_stmt *statement);

// Finalizes every idle statement that the cache keeps for `database`; the connection can then close.
void QVsqlite3FinalizeCachedStatements(sqlite3 *database);

// Runs a statement without results through the cache ("SAVEPOINT name" and the like): the result
// of its step, SQLITE_DONE when it ran; the result of the prepare when it could not be prepared.
[[nodiscard]] int QVsqlite3StepCachedStatement(sqlite3 *database, const char *sql);

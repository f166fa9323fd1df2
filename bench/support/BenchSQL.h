// SQL scripts for the benchmarks' fixtures, which have no use for a failure but to stop.
#pragma once

#include "bench/support/BenchSQLiteSetUp.h"

#include <QtGlobal>

#include <sqlite3.h>

// Runs each statement of `sql` in turn, with `count` bound wherever a statement names ?1; a
// statement that fails ends the benchmark.
inline void BenchExecOrDie(sqlite3 *database, const char *sql, qint64 count = 0)
{
    const char *next = sql;
    while (next && *next) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(database, next, -1, &statement, &next) != SQLITE_OK)
            qFatal("cannot prepare %s", sqlite3_errmsg(database));
        if (!statement)
            break;
        if (sqlite3_bind_parameter_count(statement) > 0)
            sqlite3_bind_int64(statement, 1, count);
        if (sqlite3_step(statement) != SQLITE_DONE)
            qFatal("cannot run %s", sqlite3_errmsg(database));
        sqlite3_finalize(statement);
    }
}

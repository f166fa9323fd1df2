/*
 * Turns a kind's description into SQL and runs the resulting statements for one key. The key
 * condition and the key binding both follow keyedByCode, so the parameters in the text and the
 * values bound always agree. The stepping helpers reset a statement after each use, which lets
 * callers prepare once and loop over many keys.
 */
#include "sync/TLMMergeStatements.h"

#include <sqlite3.h>

TLMSQLiteStatement &TLMMergeBindKey(TLMSQLiteStatement &statement, const TLMMergeKindDescription &kind,
                                    const TLMMergeKey &key)
{
    return kind.keyedByCode ? statement.bindText(key.code) : statement.bindUIID(key.idee);
}

const char *TLMMergeKeyCondition(const TLMMergeKindDescription &kind)
{
    return kind.keyedByCode ? "code=?" : "creator=? AND number=?";
}

// For types, "DELETE FROM %R WHERE %K" becomes "DELETE FROM removedtypes WHERE creator=? AND
// number=?". A text should use %K once, as TLMMergeBindKey binds one key.
QByteArray TLMMergeKindSQL(const TLMMergeKindDescription &kind, const char *format)
{
    QByteArray sql(format);
    sql.replace("%T", kind.table);
    sql.replace("%R", kind.removedTable);
    sql.replace("%C", kind.columns);
    sql.replace("%K", TLMMergeKeyCondition(kind));
    return sql;
}

// Naming the columns on both sides keeps the copy independent of their order in the two files.
QByteArray TLMMergeCopySQL(const TLMMergeKindDescription &kind)
{
    return TLMMergeKindSQL(kind, "INSERT INTO %T (%C) SELECT %C FROM syncDatabase.%T WHERE %K");
}

bool TLMMergePrepareAll(sqlite3 *database,
                        std::initializer_list<std::pair<TLMSQLiteStatement *, const char *>> list)
{
    for (const auto &[statement, sql] : list) {
        if (!statement->prepare(database, sql))
            return false;
    }
    return true;
}

int TLMMergeIsInUse(const std::vector<TLMSQLiteStatement *> &tests, const TLMMergeKindDescription &kind,
                    const TLMMergeKey &key)
{
    for (TLMSQLiteStatement *test : tests) {
        const int result = TLMMergeBindKey(*test, kind, key).step();
        // Reset before the result is judged, so the statement is ready for the next key on every
        // way out.
        test->reset();
        if (result == SQLITE_ROW)
            return 1;
        if (result != SQLITE_DONE)
            return -1;
    }
    return 0;
}

bool TLMMergeStepKey(TLMSQLiteStatement &statement, const TLMMergeKindDescription &kind,
                     const TLMMergeKey &key)
{
    const bool done = TLMMergeBindKey(statement, kind, key).stepDone();
    // The result is saved first, so the reset happens after a failure too.
    statement.reset();
    return done;
}

bool TLMMergeCategoryUseTests::prepare(sqlite3 *database)
{
    return TLMMergePrepareAll(
        database,
        {{&entries, "SELECT 1 FROM entries WHERE categoryCreator=? AND categoryNumber=? LIMIT 1"},
         {&schedules, "SELECT 1 FROM schedules WHERE categoryCreator=? AND categoryNumber=? LIMIT 1"},
         {&lines, "SELECT 1 FROM splitlineitems WHERE categoryCreator=? AND categoryNumber=? LIMIT 1"},
         {&scheduleLines,
          "SELECT 1 FROM schedulesplitlineitems WHERE categoryCreator=? AND categoryNumber=? LIMIT 1"}});
}

// The order of the tests does not change the answer; the first one that finds a row spares the
// rest.
int TLMMergeCategoryUseTests::isInUse(const TLMMergeKey &key)
{
    return TLMMergeIsInUse({&entries, &schedules, &lines, &scheduleLines},
                           TLMMergeKindDescriptionOf(TLMMergeKind::categories), key);
}

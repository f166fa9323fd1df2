// Small helpers the merge phases share: binding a record key, building a statement of one kind's
// tables, and the use tests that ask whether any row still names a record.
#pragma once

#include "sqlite/TLMSQLiteStatement.h"
#include "sync/TLMMergeDecisions.h"

#include <QByteArray>

#include <initializer_list>
#include <vector>

// Binds the key: the code as text for currencies, else the creator and the number.
TLMSQLiteStatement &TLMMergeBindKey(TLMSQLiteStatement &statement, const TLMMergeKindDescription &kind,
                                    const TLMMergeKey &key);

// The work index that answers whether an entry still names a type; made only by the steps that ask.
constexpr const char *TLMMergeEntriesTypeIndexName = "entriesTypeIdee";
constexpr const char *TLMMergeEntriesTypeIndexSQL =
    "CREATE INDEX IF NOT EXISTS entriesTypeIdee on entries(typeCreator,typeNumber)";

// "creator=? AND number=?", or "code=?" for currencies.
const char *TLMMergeKeyCondition(const TLMMergeKindDescription &kind);

// `format` with every "%T" replaced by the kind's table, "%R" by its tombstone table, "%C" by its
// copied columns and "%K" by its key condition.
QByteArray TLMMergeKindSQL(const TLMMergeKindDescription &kind, const char *format);

// The kind's copy of one incoming record into the receiving database, bound by key.
QByteArray TLMMergeCopySQL(const TLMMergeKindDescription &kind);

// Prepares one statement per text; true when all were prepared.
[[nodiscard]] bool
TLMMergePrepareAll(sqlite3 *database,
                   std::initializer_list<std::pair<TLMSQLiteStatement *, const char *>> list);

// Asks each prepared use test in turn, bound with the key, until one finds a row: 1 when one
// did, 0 when none did, -1 after a failed step (reported). Each is reset afterwards.
[[nodiscard]] int TLMMergeIsInUse(const std::vector<TLMSQLiteStatement *> &tests,
                                  const TLMMergeKindDescription &kind, const TLMMergeKey &key);

// Steps a statement bound with the key to its end and resets it; a row or a failure is reported.
[[nodiscard]] bool TLMMergeStepKey(TLMSQLiteStatement &statement, const TLMMergeKindDescription &kind,
                                   const TLMMergeKey &key);

// The use tests of a category: entries, schedules, and the split line items of either.
struct TLMMergeCategoryUseTests
{
    TLMSQLiteStatement entries, schedules, lines, scheduleLines;

    [[nodiscard]] bool prepare(sqlite3 *database);
    // As TLMMergeIsInUse.
    [[nodiscard]] int isInUse(const TLMMergeKey &key);
};

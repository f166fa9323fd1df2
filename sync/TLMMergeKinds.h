// The ten record kinds that a merge of two Accounts databases decides about, in the order in
// which they are classified, applied and logged: their tables, tombstone tables, whether a new
// row is refused when its account was removed, the columns a copy carries, and the child rows
// that travel with a record. Every name here is the program's own; statements are built from
// them, never from anything read out of a file.
#pragma once

#include <array>

enum class TLMMergeKind {
    accounts,
    entries,
    types,
    schedules,
    summaries,
    categories,
    currencies,
    folders,
    smartFolders,
    checkAddresses,
};

struct TLMMergeKindDescription
{
    TLMMergeKind kind;
    // The word of the logged list sizes ("newSmartFolders").
    const char *logName;
    const char *table;
    const char *removedTable;
    // A new incoming row is not added when its account has a receiving tombstone.
    bool hasOwnerAccount;
    // Keyed by `code` instead of (creator, number).
    bool keyedByCode;
    // The columns of the copy, the same list in the INSERT and in the SELECT.
    const char *columns;
};

inline constexpr int TLMMergeKindCount = 10;

extern const std::array<TLMMergeKindDescription, TLMMergeKindCount> TLMMergeKinds;

inline const TLMMergeKindDescription &TLMMergeKindDescriptionOf(TLMMergeKind kind)
{
    return TLMMergeKinds[static_cast<int>(kind)];
}

// The columns of the child rows that travel with their records.
extern const char *const TLMMergeSplitLineItemColumns;
extern const char *const TLMMergeConditionGroupColumns;
extern const char *const TLMMergeConditionColumns;

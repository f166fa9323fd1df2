// Stores chosen columns of many stored entries: a command that changes a few fields of thousands of
// entries writes those fields alone, through one statement prepared once for the column set and
// reset between rows, in one savepoint. Columns left out, the split lines among them, keep what the
// table holds; every entry also gets the modification time of the batch. A failed batch leaves the
// table as it was and puts the entries' modification times back.
#pragma once

#include <QList>

#include <cstdint>
#include <memory>

class TLMAccountEntry;
struct sqlite3;

namespace TLMEntryColumnBatch {

// The entry fields a batch may write; `SplitLines` replaces the entry's split lines.
enum Column : uint32_t {
    Account = 1u << 0,
    Date = 1u << 1,
    Amount = 1u << 2,
    CheckNumber = 1u << 3,
    Flags = 1u << 4,
    Category = 1u << 5,
    Type = 1u << 6,
    Description = 1u << 7,
    ToFrom = 1u << 8,
    Notes = 1u << 9,
    LinkedEntry = 1u << 10,
    LinkedAccount = 1u << 11,
    LinkedExchangedAmount = 1u << 12,
    Folder = 1u << 13,
    SplitLines = 1u << 14,
};
using Columns = uint32_t;

// Writes `columns` of each entry, found by its identifier. An empty list writes nothing.
[[nodiscard]] bool write(const QList<std::shared_ptr<TLMAccountEntry>> &entries, Columns columns,
                         sqlite3 *database);
// The same for entries that their owners hold, such as a register's selection.
[[nodiscard]] bool write(const QList<TLMAccountEntry *> &entries, Columns columns, sqlite3 *database);

} // namespace TLMEntryColumnBatch

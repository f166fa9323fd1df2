// Deletes the rows of many records and adds their tombstones, a run of records at a time: one
// DELETE finds the rows of up to 64 identifiers of one creator by their numbers, and one INSERT adds
// the run's tombstones. A statement costs about as much to start and end as the row it removes, so a
// batch of thousands of removals runs two statements per run instead of two per record. Runs in the
// caller's savepoint; a failure is reported in the current error scope and leaves the savepoint to
// be rolled back.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QByteArray>

#include <span>
#include <vector>

struct sqlite3;

class TLMSQLiteRowsRemover
{
public:
    // `table` and `removedTable` are the program's own table names.
    TLMSQLiteRowsRemover(sqlite3 *database, const char *table, const char *removedTable);

    // Removes every row of `idee` with one tombstone stamped now; the writes wait until a run is
    // full, the creator changes or `flush`. False after a reported failure.
    [[nodiscard]] bool remove(const QVUIID &idee);
    // Writes the removals still waiting. False after a reported failure.
    [[nodiscard]] bool flush();

private:
    struct Removal
    {
        QVUIID idee;
        double date;
    };
    bool write(std::span<const Removal> run);

    sqlite3 *m_database;
    QByteArray m_table, m_removedTable;
    std::vector<Removal> m_waiting;
};

// Deletes a record's row from `table` and adds its tombstone (identifier and the time of the
// removal) to `removedTable`; true when both stepped to their end. Runs in the caller's
// savepoint.
[[nodiscard]] bool TLMSQLiteDeleteRowAndAddTombstone(sqlite3 *database, const char *table,
                                                     const char *removedTable, const QVUIID &idee);

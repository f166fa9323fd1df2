/*
 * Gathers removals into runs that share one creator, and writes each run as a DELETE followed by
 * an INSERT of its tombstones. A removal waits in m_waiting until the list reaches 64, another
 * creator arrives or flush is called. Destroying the object writes nothing, so a caller has to end
 * with flush or the last removals are lost.
 */
#include "sqlite/TLMSQLiteRowsRemover.h"

#include "foundation/dates/QVClock.h"
#include "sqlite/TLMSQLiteStatement.h"

namespace {

constexpr std::size_t rowsPerRun = 64;

QByteArray deleteSQL(const QByteArray &table, std::size_t rows)
{
    const QByteArray head = "DELETE FROM " + table + " WHERE creator=? AND number";
    return rows == 1 ? head + "=?" : head + " IN (" + TLMSQLiteParameterList(qsizetype(rows)) + ')';
}

QByteArray tombstonesSQL(const QByteArray &removedTable, std::size_t rows)
{
    QByteArray sql = "INSERT into " + removedTable + " (creator,number,removedDate) VALUES (?,?,?)";
    for (std::size_t row = 1; row < rows; ++row)
        sql += ",(?,?,?)";
    return sql;
}

// A full run's statements and a single record's are the same every time and come from the
// connection's cache; a run of another length, one per batch, is prepared for its length.
bool prepareFor(TLMSQLiteStatement &statement, sqlite3 *database, const QByteArray &sql, std::size_t rows)
{
    return rows == rowsPerRun || rows == 1 ? statement.prepareCached(database, sql.constData())
                                           : statement.prepare(database, sql.constData());
}

} // namespace

TLMSQLiteRowsRemover::TLMSQLiteRowsRemover(sqlite3 *database, const char *table, const char *removedTable)
    : m_database(database), m_table(table), m_removedTable(removedTable)
{
    m_waiting.reserve(rowsPerRun);
}

bool TLMSQLiteRowsRemover::remove(const QVUIID &idee)
{
    // Waiting removals share one creator, so the front one speaks for the run. When this flush
    // fails, the new removal is not queued.
    if (!m_waiting.empty() && m_waiting.front().idee.creator != idee.creator && !flush())
        return false;
    m_waiting.push_back({idee, QVTimeIntervalSinceReferenceDate()});
    return m_waiting.size() < rowsPerRun || flush();
}

bool TLMSQLiteRowsRemover::flush()
{
    if (m_waiting.empty())
        return true;
    const bool written = write(m_waiting);
    // Emptied after a failure too, so a later flush does not repeat the failed run.
    m_waiting.clear();
    return written;
}

bool TLMSQLiteRowsRemover::write(std::span<const Removal> run)
{
    TLMSQLiteStatement remove, tombstones;
    // Both are prepared before either is stepped, so a failed prepare leaves the rows in place.
    if (!prepareFor(remove, m_database, deleteSQL(m_table, run.size()), run.size()) ||
        !prepareFor(tombstones, m_database, tombstonesSQL(m_removedTable, run.size()), run.size()))
        return false;
    // A run of 3 binds 4 values here, the creator and 3 numbers, and 9 to the tombstones.
    remove.bindInteger(run.front().idee.creator);
    for (const Removal &removal : run) {
        remove.bindInteger(removal.idee.number);
        tombstones.bindUIID(removal.idee).bindDouble(removal.date);
    }
    return remove.stepDone() && tombstones.stepDone();
}

bool TLMSQLiteDeleteRowAndAddTombstone(sqlite3 *database, const char *table, const char *removedTable,
                                       const QVUIID &idee)
{
    TLMSQLiteRowsRemover remover(database, table, removedTable);
    return remover.remove(idee) && remover.flush();
}

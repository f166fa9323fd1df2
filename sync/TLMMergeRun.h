// The state of one merge of two Accounts databases: the connection (the receiving file as main,
// the incoming file attached as "syncDatabase"), the caller's generation and checkpoint, the
// decision lists, and the work indexes the run made. The phases share it and report through it
// whether they stopped because the caller cancelled.
#pragma once

#include "sync/TLMMergeDecisions.h"

#include <QList>
#include <QString>

#include <functional>

struct sqlite3;

class TLMMergeRun
{
public:
    TLMMergeRun(sqlite3 *database, qint64 saveOrSyncID, std::function<bool(qint64)> shouldContinue)
        : m_database(database), m_saveOrSyncID(saveOrSyncID), m_shouldContinue(std::move(shouldContinue))
    {
    }

    sqlite3 *database() const { return m_database; }
    // The connection the run goes on with after it closed its own (null while it has none).
    void setDatabase(sqlite3 *database) { m_database = database; }
    TLMMergeDecisions &decisions() { return m_decisions; }

    // Asks the caller whether to go on when the generation is above 0; false, and the run counts
    // as cancelled, when it says no.
    [[nodiscard]] bool checkpoint();
    bool wasCancelled() const { return m_cancelled; }
    // For a run refused after all: a file that fails its check is refused, cancelled or not.
    void forgetCancellation() { m_cancelled = false; }

    // Runs one of the merge's own statements; a failure adds the wrapper's error.
    [[nodiscard]] bool exec(const char *sql) const;
    // Runs `body` in one transaction of the connection, rolled back when it answers false.
    [[nodiscard]] bool transaction(const std::function<bool()> &body) const;

    // Makes a lookup index of the receiving database with `createSQL` ("CREATE INDEX IF NOT
    // EXISTS …", or "CREATE INDEX …" after "DROP INDEX IF EXISTS name" when `replace`). An index
    // the run made is dropped again by dropMadeIndex or dropMadeIndexes; one that was there before
    // the run stays.
    [[nodiscard]] bool makeIndex(const char *name, const char *createSQL, bool replace = false);
    // As makeIndex, but a work index that no later statement would read is not built: only when
    // `usedWhen` (a query such as "SELECT 1 FROM removedtypes LIMIT 1") finds a row, or when an
    // index of that name is there already.
    [[nodiscard]] bool makeIndexIfUsed(const char *name, const char *createSQL, const char *usedWhen,
                                       bool replace = false);
    // 1 when `sql` finds a row, 0 when not, -1 after a failure (reported).
    [[nodiscard]] int findsRow(const char *sql) const;
    [[nodiscard]] bool dropMadeIndex(const char *name);
    [[nodiscard]] bool dropMadeIndexes();

private:
    // 1 when the receiving database has an index of that name, 0 when not, -1 after a failure.
    int hasIndex(const char *name) const;

    sqlite3 *m_database;
    qint64 m_saveOrSyncID;
    std::function<bool(qint64)> m_shouldContinue;
    bool m_cancelled = false;
    TLMMergeDecisions m_decisions;
    QList<QByteArray> m_madeIndexes;
};

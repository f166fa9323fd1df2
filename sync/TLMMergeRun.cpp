/*
 * Carries out the shared services of a merge run: asking the caller whether to continue, running
 * statements and savepoints on the connection, and managing temporary lookup indexes. The
 * yes-or-no queries answer 1, 0 or -1, and the index functions pass a -1 on as false. Index names
 * the run created are kept in a list, which the drop functions empty again.
 */
#include "sync/TLMMergeRun.h"

#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

bool TLMMergeRun::checkpoint()
{
    // With no generation or no callback there is nobody to ask, so the run goes on.
    if (m_saveOrSyncID <= 0 || !m_shouldContinue)
        return true;
    if (m_shouldContinue(m_saveOrSyncID))
        return true;
    m_cancelled = true;
    return false;
}

bool TLMMergeRun::exec(const char *sql) const
{
    return QVsqlite3_exec_andAddError(m_database, sql) == SQLITE_OK;
}

bool TLMMergeRun::transaction(const std::function<bool()> &body) const
{
    return QVsqlite3RunInSavepoint(m_database, "mergeStep", body);
}

bool TLMMergeRun::makeIndex(const char *name, const char *createSQL, bool replace)
{
    if (replace) {
        const QByteArray drop = QByteArray("DROP INDEX IF EXISTS ") + name;
        if (!exec(drop.constData()))
            return false;
    }
    // Asked before the CREATE, since afterwards the name would always be found and the run could
    // not tell its own index from an existing one.
    const int found = hasIndex(name);
    if (found < 0 || !exec(createSQL))
        return false;
    if (found == 0 && !m_madeIndexes.contains(name))
        m_madeIndexes.append(name);
    return true;
}

int TLMMergeRun::hasIndex(const char *name) const
{
    TLMSQLiteStatement existing;
    if (!existing.prepare(m_database, "SELECT 1 FROM main.sqlite_master WHERE type='index' AND name=?"))
        return -1;
    const int found = existing.bindText(QString::fromLatin1(name)).step();
    return found == SQLITE_ROW ? 1 : found == SQLITE_DONE ? 0 : -1;
}

int TLMMergeRun::findsRow(const char *sql) const
{
    TLMSQLiteStatement query;
    if (!query.prepare(m_database, sql))
        return -1;
    const int result = query.step();
    return result == SQLITE_ROW ? 1 : result == SQLITE_DONE ? 0 : -1;
}

bool TLMMergeRun::makeIndexIfUsed(const char *name, const char *createSQL, const char *usedWhen, bool replace)
{
    const int found = hasIndex(name);
    // An index found, or a failed look-up, is passed on as 1 or -1 without running `usedWhen`.
    const int used = found == 0 ? findsRow(usedWhen) : found;
    return used == 0 || (used == 1 && makeIndex(name, createSQL, replace));
}

bool TLMMergeRun::dropMadeIndex(const char *name)
{
    // A name the run did not make is left alone and counts as success.
    if (!m_madeIndexes.removeOne(name))
        return true;
    const QByteArray drop = QByteArray("DROP INDEX IF EXISTS ") + name;
    return exec(drop.constData());
}

bool TLMMergeRun::dropMadeIndexes()
{
    while (!m_madeIndexes.isEmpty()) {
        // A copy, because dropMadeIndex removes the list's element while the name is still needed.
        // Each round shortens the list, so the loop ends.
        const QByteArray name = m_madeIndexes.last();
        if (!dropMadeIndex(name.constData()))
            return false;
    }
    return true;
}

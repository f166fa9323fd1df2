#include "sync/TLMMergeRun.h"

#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

bool TLMMergeRun::checkpoint()
{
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
    TLMSQLiteStatement existing;
    if (!existing.prepare(m_database, "SELECT 1 FROM main.sqlite_master WHERE type='index' AND name=?"))
        return false;
    const int found = existing.bindText(QString::fromLatin1(name)).step();
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;
    if (!exec(createSQL))
        return false;
    if (found == SQLITE_DONE && !m_madeIndexes.contains(name))
        m_madeIndexes.append(name);
    return true;
}

bool TLMMergeRun::dropMadeIndex(const char *name)
{
    if (!m_madeIndexes.removeOne(name))
        return true;
    const QByteArray drop = QByteArray("DROP INDEX IF EXISTS ") + name;
    return exec(drop.constData());
}

bool TLMMergeRun::dropMadeIndexes()
{
    while (!m_madeIndexes.isEmpty()) {
        const QByteArray name = m_madeIndexes.last();
        if (!dropMadeIndex(name.constData()))
            return false;
    }
    return true;
}

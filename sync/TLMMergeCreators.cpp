#include "sync/TLMMergeCreators.h"

#include "foundation/diagnostics/QVLog.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "sync/TLMMergeRun.h"

#include <sqlite3.h>

bool TLMMergeMapCreators(TLMMergeRun &run, QList<qint32> &creatorMap)
{
    QVLog(QStringLiteral("Getting Creators"));
    TLMSQLiteStatement creators;
    if (!creators.prepare(run.database(), "SELECT creator,number FROM syncDatabase.creators ORDER BY number"))
        return false;
    creatorMap.clear();
    int result;
    while ((result = creators.step()) == SQLITE_ROW)
        creatorMap.append(qint32(creatorMap.size()));
    if (result != SQLITE_DONE)
        return false;
    QVLog(QStringLiteral("Got Creators"));
    return true;
}

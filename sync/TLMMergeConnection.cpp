#include "sync/TLMMergeConnection.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

sqlite3 *TLMMergeOpenConnection(const QString &receivingPath, const QString &incomingPath,
                                const char *attachName)
{
    if (TLMLoggingLevel == 2)
        QVLog(QStringLiteral("Opening database at %@"), receivingPath);
    sqlite3 *database = nullptr;
    // Read-write alone: a missing file is not made empty here. Only the merge's own thread uses
    // the connection, so it goes without the lock that every call of the library would otherwise
    // take, which a merge makes millions of.
    if (QVsqlite3_open_v2_foreign_andAddError(receivingPath, &database,
                                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK) {
        std::ignore = QVsqlite3_close(database); // best effort: the handle of a failed open holds nothing
        return nullptr;
    }
    if (TLMLoggingLevel == 2)
        QVLog(QStringLiteral("Attaching to database at %@"), incomingPath);
    bool attached = false;
    {
        const QByteArray sql = QByteArray("ATTACH DATABASE ? AS ") + attachName;
        TLMSQLiteStatement attach;
        attached = attach.prepare(database, sql.constData()) && attach.bindText(incomingPath).stepDone();
    }
    if (!attached) {
        std::ignore = QVsqlite3_close_andAddError(database); // best effort: the attach failure is reported
        return nullptr;
    }
    return database;
}

bool TLMMergeCloseConnection(const char *attachName, sqlite3 *database)
{
    const QByteArray sql = QByteArray("DETACH DATABASE ") + attachName;
    const bool detached = QVsqlite3_exec_andAddError(database, sql.constData()) == SQLITE_OK;
    const bool closed = QVsqlite3_close_andAddError(database) == SQLITE_OK;
    return detached && closed;
}

/*
 * Reads the data version and the major application version from a database's general table, either
 * over a connection the caller holds or from a file path. The path functions open their own
 * read-only connection and close it before they return. An empty path, a failed open, a failed
 * query and a missing row all come out as 0, so a caller cannot tell them from a stored 0.
 */
#include "store/TLMDataVersion.h"

#include "foundation/QVLenientNumbers.h"
#include "foundation/QVLog.h"
#include "store/TLMUntrustedDatabase.h"

#include <sqlite3.h>

namespace {

// Opens a file this session did not make, read-only and distrusted; null when that fails.
sqlite3 *openForReading(const QString &path)
{
    sqlite3 *database = nullptr;
    const QByteArray fileName = path.toUtf8();
    const int result = sqlite3_open_v2(fileName.constData(), &database, SQLITE_OPEN_READONLY, nullptr);
    if (result != SQLITE_OK || !TLMDistrustDatabase(database)) {
        QVLog("Unable to open database %s (%i)", fileName, result);
        // SQLite usually hands back a handle even when the open fails, so it is closed here too;
        // closing null does nothing.
        sqlite3_close(database);
        return nullptr;
    }
    return database;
}

// Steps a one-row query of the general table; the statement stands on its row when true.
bool stepGeneralQuery(sqlite3 *database, const char *sql, sqlite3_stmt **statement)
{
    *statement = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, statement, nullptr) != SQLITE_OK) {
        QVLog("Unable to prepare \"%s\":  %s", sql, sqlite3_errmsg(database));
        return false;
    }
    return sqlite3_step(*statement) == SQLITE_ROW;
}

} // namespace

int TLMReadDataVersion(sqlite3 *database)
{
    if (!database)
        return 0;
    sqlite3_stmt *statement = nullptr;
    int version = 0;
    if (stepGeneralQuery(database, "SELECT dataVersion FROM general", &statement))
        version = sqlite3_column_int(statement, 0);
    // Finalizing null does nothing, so this also suits a failed prepare. It has to come before the
    // connection is closed, because `sqlite3_close` refuses while a statement is open.
    sqlite3_finalize(statement);
    return version;
}

int TLMReadDataVersionAtPath(const QString &path)
{
    if (path.isEmpty())
        return 0;
    sqlite3 *database = openForReading(path);
    if (!database)
        return 0;
    const int version = TLMReadDataVersion(database);
    sqlite3_close(database);
    return version;
}

int TLMReadAppMajorVersionAtPath(const QString &path)
{
    if (path.isEmpty())
        return 0;
    sqlite3 *database = openForReading(path);
    if (!database)
        return 0;
    sqlite3_stmt *statement = nullptr;
    int major = 0;
    if (stepGeneralQuery(database, "SELECT appVersion FROM general", &statement)) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        // For "7.2.1" the section before the first dot is "7". The text belongs to the statement,
        // so it is converted before the finalize; a NULL column leaves 0.
        if (text)
            major = QVLenientIntValue(QString::fromUtf8(text).section(QLatin1Char('.'), 0, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return major;
}

#include "store/upgrade/TLMDataVersion.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/numbers/QVLenientNumbers.h"
#include "sqlite/QVsqlite3.h"

#include <sqlite3.h>

#include <tuple>

namespace {

// Opens a file read-only (its schema distrusted, as every connection's is); null when it
// cannot be opened (the wrapper has added its error). A connection that the library handed back
// for a failed open is closed here.
sqlite3 *openForReading(const QString &path)
{
    sqlite3 *database = nullptr;
    if (QVsqlite3_open_v2_foreign_andAddError(path, &database, SQLITE_OPEN_READONLY) != SQLITE_OK) {
        if (database) // best effort: the open failed already, and so does the read
            std::ignore = QVsqlite3_close_andAddError(database);
        return nullptr;
    }
    return database;
}

} // namespace

std::optional<qint64> TLMReadStoredDataVersion(sqlite3 *database)
{
    if (!database)
        return std::nullopt;
    sqlite3_stmt *statement = nullptr;
    std::optional<qint64> version;
    if (QVsqlite3_prepare_v2_andAddError(database, "SELECT dataVersion FROM general", -1, &statement) ==
            SQLITE_OK &&
        QVsqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) == SQLITE_INTEGER)
        version = sqlite3_column_int64(statement, 0);
    QVsqlite3_finalize(statement);
    return version;
}

qint64 TLMReadDataVersion(sqlite3 *database)
{
    return TLMReadStoredDataVersion(database).value_or(0);
}

std::optional<qint64> TLMReadStoredDataVersionAtPath(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    sqlite3 *database = openForReading(path);
    if (!database)
        return std::nullopt;
    const std::optional<qint64> version = TLMReadStoredDataVersion(database);
    // Best effort: the version is read; a read-only connection that fails to close has changed
    // nothing, and the failure is in the error scope.
    std::ignore = QVsqlite3_close_andAddError(database);
    return version;
}

qint64 TLMReadDataVersionAtPath(const QString &path)
{
    return TLMReadStoredDataVersionAtPath(path).value_or(0);
}

std::optional<qint64> TLMReadGeneralRowCount(sqlite3 *database)
{
    if (!database)
        return std::nullopt;
    sqlite3_stmt *statement = nullptr;
    std::optional<qint64> count;
    if (QVsqlite3_prepare_v2_andAddError(database, "SELECT count() FROM general", -1, &statement) ==
            SQLITE_OK &&
        QVsqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    QVsqlite3_finalize(statement);
    return count;
}

std::optional<qint64> TLMReadGeneralRowCountAtPath(const QString &path)
{
    sqlite3 *database = path.isEmpty() ? nullptr : openForReading(path);
    if (!database)
        return std::nullopt;
    const std::optional<qint64> count = TLMReadGeneralRowCount(database);
    std::ignore = QVsqlite3_close_andAddError(database); // best effort, as for the data version
    return count;
}

int TLMReadAppMajorVersionAtPath(const QString &path)
{
    if (path.isEmpty())
        return 0;
    sqlite3 *database = openForReading(path);
    if (!database)
        return 0;
    static const char sql[] = "SELECT appVersion FROM general";
    sqlite3_stmt *statement = nullptr;
    int major = 0;
    if (QVsqlite3_prepare_v2(database, sql, -1, &statement) != SQLITE_OK) {
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToPrepareDatabaseStatement"),
            QVsqlite3_statementErrorDetails(sql, database));
    } else if (QVsqlite3_step(statement) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        if (text)
            major = QVLenientIntValue(QString::fromUtf8(text).section(QLatin1Char('.'), 0, 0));
    }
    QVsqlite3_finalize(statement);
    std::ignore = QVsqlite3_close_andAddError(database); // best effort: as for the data version
    return major;
}

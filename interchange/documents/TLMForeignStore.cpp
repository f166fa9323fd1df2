/*
 * Copies an SQLite store into a temporary folder, opens the copy read-only and reads typed column
 * values from it. TLMForeignStore::database() does the copying and opening on first use and
 * returns the same connection until close(). A TLMForeignStatement then runs on that connection:
 * check failed(), bind with rebind() if the query has a parameter, and call step() before each row
 * is read. Statements have to be gone before the store closes, because they belong to its
 * connection.
 */
#include "interchange/documents/TLMForeignStore.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVTemporaryFilePath.h"
#include "foundation/text/TLMLocalized.h"
#include "sqlite/QVsqlite3.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace {

// Only records the error for the current thread. Callers pass the original location, so the
// message names the file the user knows and not the temporary copy.
void refuse(const QString &path, const QString &reason)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToImport"),
        QVFormat(QStringLiteral("%@:  %@\n%@"), TLMLocalized("File"), path, reason));
}

} // namespace

TLMForeignStore::TLMForeignStore(const QString &path) : m_location(path) {}

// The connection closes here, before the members go, so the copy's folder is not removed under an
// open database.
TLMForeignStore::~TLMForeignStore()
{
    close();
}

QString TLMForeignStore::storePathForLocation(const QString &path)
{
    return QFileInfo(path).isDir() ? QDir(path).filePath(QStringLiteral("data")) : path;
}

// m_copyPath is set last and marks a complete copy. The failures after the folder object is made
// drop it again, so a later call starts over.
bool TLMForeignStore::makePrivateCopy()
{
    if (!m_copyPath.isEmpty())
        return true;
    const QString store = storePathForLocation(m_location);
    if (!QFileInfo(store).isFile()) {
        refuse(m_location, TLMLocalized("There is no database file there."));
        return false;
    }
    m_copyFolder = std::make_unique<QVTemporaryFilePath>(QStringLiteral("import"));
    const QString folder = m_copyFolder->filePath();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        refuse(m_location, TLMLocalized("No private copy of it could be made in the temporary folder."));
        m_copyFolder.reset();
        return false;
    }
    const QString copy = QDir(folder).filePath(QStringLiteral("data"));
    if (!QFile::copy(store, copy)) {
        refuse(m_location, TLMLocalized("The file can't be read."));
        m_copyFolder.reset();
        return false;
    }
    // The journal files carry writes not yet in the store; a missing one is no loss.
    for (const char *suffix : {"-wal", "-shm"}) {
        // SQLite looks for the log under the opened file's name plus the suffix, so the journals
        // are renamed with the copy: "books.db-wal" becomes "data-wal".
        const QString journal = store + QLatin1String(suffix);
        if (QFileInfo(journal).isFile())
            std::ignore = QFile::copy(journal, copy + QLatin1String(suffix));
    }
    m_copyPath = copy;
    return true;
}

sqlite3 *TLMForeignStore::database()
{
    if (m_database)
        return m_database;
    if (!makePrivateCopy())
        return nullptr;
    sqlite3 *database = nullptr;
    const int opened = QVsqlite3_open_v2_foreign(m_copyPath, &database, SQLITE_OPEN_READONLY);
    if (opened != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails. Its message is read before
        // the close, which would free it; closing null does nothing.
        refuse(m_location, QString::fromUtf8(database ? sqlite3_errmsg(database) : sqlite3_errstr(opened)));
        sqlite3_close(database);
        return nullptr;
    }
    // Opening reads nothing: the first read says whether the file is a database at all.
    sqlite3_stmt *probe = nullptr;
    // count(*) gives one row even for an empty schema, so SQLITE_ROW is the only success.
    int result = sqlite3_prepare_v2(database, "SELECT count(*) FROM sqlite_schema", -1, &probe, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_step(probe);
    sqlite3_finalize(probe);
    if (result != SQLITE_ROW) {
        refuse(m_location, QString::fromUtf8(sqlite3_errmsg(database)));
        sqlite3_close(database);
        return nullptr;
    }
    m_database = database;
    return m_database;
}

// The copy stays, so a later database() reopens it and does not see changes made to the original
// since.
void TLMForeignStore::close()
{
    if (!m_database)
        return;
    std::ignore = QVsqlite3_close(m_database); // read-only: a failed close loses nothing
    m_database = nullptr;
}

// Keeps the pointer to `sql`, not a copy, so the text must live as long as sql() is used.
TLMForeignStatement::TLMForeignStatement(sqlite3 *database, const char *sql, bool report)
    : m_database(database), m_sql(sql)
{
    const int prepared = report ? QVsqlite3_prepare_v2_andAddError(database, sql, -1, &m_statement)
                                : QVsqlite3_prepare_v2(database, sql, -1, &m_statement);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

TLMForeignStatement::~TLMForeignStatement()
{
    sqlite3_finalize(m_statement);
}

void TLMForeignStatement::rebind(int64_t value)
{
    if (!m_statement)
        return;
    // SQLite refuses to bind a statement that has been stepped and not reset.
    sqlite3_reset(m_statement);
    sqlite3_bind_int64(m_statement, 1, value);
}

int TLMForeignStatement::step()
{
    return m_statement ? sqlite3_step(m_statement) : SQLITE_MISUSE;
}

bool TLMForeignStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString TLMForeignStatement::text(int column) const
{
    // The text is fetched before its length: the fetch may convert the value to UTF-8, and the
    // byte count must be that of the converted form.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!bytes)
        return QString();
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

// A REAL 3.0 gives 3, while 3.5 gives nothing, and so does the text "12", since it is not
// converted.
std::optional<int64_t> TLMForeignStatement::integer(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_statement, column);
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(m_statement, column);
        // 2^63 itself does not fit, hence the strict bound.
        if (std::isfinite(value) && value == std::trunc(value) && value >= -9223372036854775808.0 &&
            value < 9223372036854775808.0)
            return int64_t(value);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// 2147483647 passes, while 2147483648 gives 0 and is not cut down to a wrong but plausible key.
int32_t TLMForeignStatement::key(int column) const
{
    const std::optional<int64_t> value = integer(column);
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max())
        return 0;
    return int32_t(*value);
}

std::optional<double> TLMForeignStatement::number(int column) const
{
    const int type = sqlite3_column_type(m_statement, column);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        return std::nullopt;
    const double value = sqlite3_column_double(m_statement, column);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

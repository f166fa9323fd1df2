#include "store/upgrade/TLMUpgradeTemplateTables.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/opening/TLMTemplateDatabase.h"
#include "store/upgrade/TLMUpgradeConnection.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <optional>

#include <sqlite3.h>

namespace {

enum class TableColumn { name, sql };

struct TemplateTable
{
    QString name;
    QByteArray sql;
};

// The template's tables, read from its bytes through an in-memory connection of their own: the
// template is the program's own resource, never a file someone else wrote. Nullopt when it cannot
// be read.
std::optional<QList<TemplateTable>> readTemplateTables()
{
    QByteArray bytes = TLMTemplateDatabaseData();
    sqlite3 *database = nullptr;
    std::optional<QList<TemplateTable>> tables;
    if (!bytes.isEmpty() &&
        sqlite3_open_v2(":memory:", &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_deserialize(database, "main", reinterpret_cast<unsigned char *>(bytes.data()), bytes.size(),
                            bytes.size(), SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        TLMSQLiteStatement select;
        if (select.prepare(database,
                           "SELECT name,sql FROM sqlite_master WHERE type='table' ORDER BY rowid")) {
            QList<TemplateTable> read;
            int result;
            while ((result = select.step()) == SQLITE_ROW) {
                const TLMSQLiteRow<TableColumn> row(select);
                read.append({row.text(TableColumn::name), row.blob(TableColumn::sql)});
            }
            if (result == SQLITE_DONE)
                tables = std::move(read);
        }
    }
    sqlite3_close(database);
    return tables;
}

// The template is built into the program and never changes while it runs: its tables are read
// once, rather than inflating the resource and parsing its whole schema for every upgrade (the
// merge upgrades each older input it meets). The first call reads them, on whichever thread.
const std::optional<QList<TemplateTable>> &templateTables()
{
    static const std::optional<QList<TemplateTable>> tables = readTemplateTables();
    return tables;
}

enum class NameColumn { name };

// The names of the database's tables, in lower case, read at once; nullopt, with the error added,
// when they cannot be read.
std::optional<QSet<QString>> tableNames(const TLMUpgradeConnection &connection)
{
    TLMSQLiteStatement select;
    if (!select.prepare(connection.database(), "SELECT lower(name) FROM sqlite_master WHERE type='table'"))
        return std::nullopt;
    QSet<QString> names;
    int result;
    while ((result = select.step()) == SQLITE_ROW)
        names.insert(TLMSQLiteRow<NameColumn>(select).text(NameColumn::name));
    if (result != SQLITE_DONE)
        return std::nullopt;
    return names;
}

} // namespace

bool TLMMakeMissingTemplateTables(const TLMUpgradeConnection &connection)
{
    const std::optional<QList<TemplateTable>> &tables = templateTables();
    if (!tables) {
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToReadDatabase"), TLMTemplateDatabasePath());
        return false;
    }
    const std::optional<QSet<QString>> present = tableNames(connection);
    if (!present)
        return false;
    for (const TemplateTable &table : *tables) {
        if (!present->contains(table.name.toLower()) && !connection.exec(table.sql.constData()))
            return false;
    }
    return true;
}

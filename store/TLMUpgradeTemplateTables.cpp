/*
 * Adds to an upgraded database each table that the template has and it lacks, by running the
 * CREATE statement stored in the template's own schema, and leaves existing tables as they are.
 */
#include "store/TLMUpgradeTemplateTables.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/TLMTemplateDatabase.h"
#include "store/TLMUpgradeConnection.h"

#include <QByteArray>
#include <QList>

#include <sqlite3.h>

namespace {

enum class TableColumn { name, sql };

struct TemplateTable
{
    QString name;
    QByteArray sql;
};

// The template's tables, read from its bytes through an in-memory connection of their own: the
// template is the program's own resource, never a file someone else wrote.
bool readTemplateTables(QList<TemplateTable> &tables)
{
    // The connection reads these bytes in place and does not own them, so they must outlive the
    // close below.
    QByteArray bytes = TLMTemplateDatabaseData();
    sqlite3 *database = nullptr;
    bool read = false;
    if (!bytes.isEmpty() &&
        sqlite3_open_v2(":memory:", &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_deserialize(database, "main", reinterpret_cast<unsigned char *>(bytes.data()), bytes.size(),
                            bytes.size(), SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        TLMSQLiteStatement select;
        // Only table rows are selected; separately created indexes and triggers are not.
        if (select.prepare(database,
                           "SELECT name,sql FROM sqlite_master WHERE type='table' ORDER BY rowid")) {
            int result;
            while ((result = select.step()) == SQLITE_ROW) {
                const TLMSQLiteRow<TableColumn> row(select);
                tables.append({row.text(TableColumn::name), row.blob(TableColumn::sql)});
            }
            // A step that fails midway also ends the loop, with some tables already appended; only
            // SQLITE_DONE proves the list complete.
            read = result == SQLITE_DONE;
        }
    }
    if (!read)
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToReadDatabase"), TLMTemplateDatabasePath());
    // A failed open can still leave a handle to release, and closing null does nothing.
    sqlite3_close(database);
    return read;
}

} // namespace

bool TLMMakeMissingTemplateTables(const TLMUpgradeConnection &connection)
{
    QList<TemplateTable> tables;
    if (!readTemplateTables(tables))
        return false;
    for (const TemplateTable &table : tables) {
        // Tables are matched by name alone, and a failure stops the loop without undoing the
        // tables made before it.
        if (!connection.hasTable(table.name) && !connection.exec(table.sql.constData()))
            return false;
    }
    return true;
}

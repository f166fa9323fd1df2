/*
 * Clears a database of its triggers and views in two passes. The first reads their kinds and names
 * from the schema table into a list; the second drops them one by one inside a single savepoint.
 * The list is complete before the first drop, so the schema table is not changed while it is being
 * read.
 */
#include "store/opening/TLMTriggersAndViews.h"

#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <QList>
#include <QString>

#include <sqlite3.h>

#include <optional>

namespace {

// In the order of the column list below, since rows are read by these values as column positions.
enum class Column { type, name };
#define TLM_SCHEMA_OBJECT_COLUMNS "type,name"
static_assert(TLMSQLiteColumnListEndsAt(TLM_SCHEMA_OBJECT_COLUMNS, Column::name));
// The comparison type='view' gives 0 for a trigger and 1 for a view, so triggers sort first, each
// kind by name.
constexpr const char *selectSQL =
    "SELECT " TLM_SCHEMA_OBJECT_COLUMNS " FROM main.sqlite_master WHERE type IN ('trigger','view') "
    "ORDER BY type='view',name";
#undef TLM_SCHEMA_OBJECT_COLUMNS

struct SchemaObject
{
    QString type;
    QString name;
};

// Every trigger and view, triggers first: dropping a view takes its own triggers with it.
std::optional<QList<SchemaObject>> triggersAndViews(sqlite3 *database)
{
    TLMSQLiteStatement select;
    if (!select.prepare(database, selectSQL))
        return std::nullopt;
    QList<SchemaObject> found;
    int stepped;
    while ((stepped = select.step()) == SQLITE_ROW) {
        const TLMSQLiteRow<Column> row(select);
        found.append({row.text(Column::type), row.text(Column::name)});
    }
    // A read that broke off would leave a partial list, which must not pass for a complete one.
    if (stepped != SQLITE_DONE)
        return std::nullopt;
    return found;
}

// The name comes from the file: it is quoted as an identifier.
QByteArray dropStatement(const SchemaObject &object)
{
    const char *kind = object.type == QLatin1String("view") ? "VIEW" : "TRIGGER";
    // The main prefix keeps the drop from reaching an object of the same name in the temp schema.
    return QByteArray("DROP ") + kind + " IF EXISTS main." + QVsqlite3_quotedIdentifier(object.name);
}

} // namespace

bool TLMRemoveTriggersAndViews(sqlite3 *database)
{
    const std::optional<QList<SchemaObject>> found = triggersAndViews(database);
    if (!found)
        return false;
    if (found->isEmpty())
        return true;
    const bool removed = QVsqlite3RunWriterInSavepoint(
        database, "TLMRemoveTriggersAndViews", QVsqlite3ErrorScope::callers, [&] {
            for (const SchemaObject &object : *found) {
                TLMSQLiteStatement drop;
                if (!drop.prepare(database, dropStatement(object).constData()) || !drop.stepDone())
                    return false;
            }
            return true;
        });
    // Logged only after the savepoint has succeeded, so no removal is reported that was undone.
    if (removed) {
        for (const SchemaObject &object : *found)
            QVLog(QStringLiteral("Removed the %@ \"%@\" from the working database: no document of this "
                                 "program holds one."),
                  object.type, object.name);
    }
    return removed;
}

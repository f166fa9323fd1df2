#include "sync/TLMMergeWrittenTables.h"

#include "sqlite/QVsqlite3.h"

#include <sqlite3.h>

// The hook that sees rows before they change also sees a table emptied at once, which the plainer
// update hook does not. The library has it; its header declares it only on request.
extern "C" void *sqlite3_preupdate_hook(sqlite3 *database,
                                        void (*callback)(void *, sqlite3 *, int, const char *, const char *,
                                                         sqlite3_int64, sqlite3_int64),
                                        void *context);

TLMMergeWrittenTables::TLMMergeWrittenTables(sqlite3 *database) : m_database(database)
{
    sqlite3_preupdate_hook(m_database, &TLMMergeWrittenTables::rowChanging, this);
}

bool TLMMergeWrittenTables::start(const QList<QByteArray> &schemas)
{
    m_rowsWritten.clear();
    m_lastSchema.clear();
    m_lastTable.clear();
    m_schemasAtStart.clear();
    for (const QByteArray &schema : schemas) {
        std::optional<QHash<QByteArray, QByteArray>> rows = readSchema(schema);
        if (!rows)
            return false;
        m_schemasAtStart.insert(schema, std::move(*rows));
    }
    return true;
}

TLMMergeWrittenTables::~TLMMergeWrittenTables()
{
    sqlite3_preupdate_hook(m_database, nullptr, nullptr);
}

void TLMMergeWrittenTables::rowChanging(void *self, sqlite3 *, int, const char *schema, const char *table,
                                        long long, long long)
{
    if (!schema || !table)
        return;
    auto *written = static_cast<TLMMergeWrittenTables *>(self);
    // A statement changes its rows one table at a time: the same table as the row before is noted.
    if (qstrcmp(schema, written->m_lastSchema.constData()) == 0 &&
        qstrcmp(table, written->m_lastTable.constData()) == 0)
        return;
    written->m_lastSchema = schema;
    written->m_lastTable = table;
    written->m_rowsWritten[written->m_lastSchema].insert(written->m_lastTable.toLower());
}

std::optional<QHash<QByteArray, QByteArray>> TLMMergeWrittenTables::readSchema(const QByteArray &schema) const
{
    const QByteArray sql = "SELECT type || ' ' || name, lower(tbl_name) || char(31) || ifnull(sql,'') FROM " +
                           QVsqlite3_quotedIdentifier(QString::fromUtf8(schema)) + ".sqlite_master";
    sqlite3_stmt *statement = nullptr;
    if (QVsqlite3_prepare_v2_andAddError(m_database, sql.constData(), -1, &statement) != SQLITE_OK) {
        QVsqlite3_finalize(statement);
        return std::nullopt;
    }
    QHash<QByteArray, QByteArray> rows;
    int result;
    while ((result = QVsqlite3_step_andAddError(statement)) == SQLITE_ROW) {
        rows.insert(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))),
                    QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))));
    }
    QVsqlite3_finalize(statement);
    if (result != SQLITE_DONE)
        return std::nullopt;
    return rows;
}

bool TLMMergeWrittenTables::tablesWrittenIn(const QByteArray &schema,
                                            std::optional<QSet<QByteArray>> &written) const
{
    written.reset();
    const auto start = m_schemasAtStart.constFind(schema);
    if (start == m_schemasAtStart.constEnd())
        return true;
    const std::optional<QHash<QByteArray, QByteArray>> now = readSchema(schema);
    if (!now)
        return false;
    QSet<QByteArray> tables = m_rowsWritten.value(schema);
    // A schema row made, dropped or changed names its table ("tbl_name", a unit separator, the
    // text), and the schema's own table was written.
    const auto tableOf = [&](const QByteArray &text) {
        tables.insert(QByteArrayLiteral("sqlite_master"));
        return text.left(text.indexOf('\x1f'));
    };
    for (auto row = now->constBegin(); row != now->constEnd(); ++row) {
        if (start->value(row.key()) != row.value())
            tables.insert(tableOf(row.value()));
    }
    for (auto row = start->constBegin(); row != start->constEnd(); ++row) {
        if (!now->contains(row.key()))
            tables.insert(tableOf(row.value()));
    }
    written = std::move(tables);
    return true;
}

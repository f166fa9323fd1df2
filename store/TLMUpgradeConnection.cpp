#include "store/TLMUpgradeConnection.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3StatementCache.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <QHash>

#include <tuple>
#include <utility>

namespace {

// The journal in memory rather than off: a connection that distrusts its file's schema ignores a
// journal turned off, and the rebuilds of the general and accounts tables must be able to roll
// back. The page cache keeps its default size: the register is read once, in order, and a cache
// large enough to hold it whole costs more in fresh memory than it saves.
//
// The file is the upgrade's alone while the connection lives, so the connection takes it once for
// all its statements rather than locking and checking it again for each. Deleted rows are still
// overwritten where their pages are written anyway, but a page freed whole (above all every page
// of a rebuilt table's former copy) goes to the free list as it is, rather than being journaled
// and written again as zeros: it holds nothing that the file did not hold, live, before the
// upgrade.
constexpr const char *connectionSettings = "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; "
                                           "PRAGMA temp_store = MEMORY; PRAGMA locking_mode = EXCLUSIVE; "
                                           "PRAGMA secure_delete = FAST;";

} // namespace

bool TLMUpgradeConnection::open()
{
    abandon();
    if (QVsqlite3_open_v2_andAddError(m_path, &m_database, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
        std::ignore = QVsqlite3_close(m_database); // best effort: a failed open may still hand one out
        m_database = nullptr;
        return false;
    }
    return exec(connectionSettings);
}

bool TLMUpgradeConnection::close()
{
    if (!m_database)
        return true;
    if (!applyEntryChanges())
        return false;
    const int closed = QVsqlite3_close_andAddError(m_database);
    if (closed != SQLITE_OK)
        return false;
    m_database = nullptr;
    return true;
}

void TLMUpgradeConnection::abandon()
{
    m_entryChanges.clear();
    if (!m_database)
        return;
    // The cache's idle statements first: it would finalize them a second time.
    QVsqlite3FinalizeCachedStatements(m_database);
    while (sqlite3_stmt *statement = sqlite3_next_stmt(m_database, nullptr))
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_database);
    m_database = nullptr;
}

bool TLMUpgradeConnection::execAddingNamedError(const char *sql) const
{
    if (QVsqlite3_exec(m_database, sql) == SQLITE_OK)
        return true;
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(
        QStringLiteral("unableToExecDatabaseStatement"), QVsqlite3_statementErrorDetails(sql, m_database));
    return false;
}

bool TLMUpgradeConnection::exec(const char *sql) const
{
    return QVsqlite3_exec_andAddError(m_database, sql) == SQLITE_OK;
}

bool TLMUpgradeConnection::hasTable(const QString &name) const
{
    TLMSQLiteStatement table;
    return table.prepare(m_database, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? "
                                     "COLLATE NOCASE") &&
           table.bindText(name).step() == SQLITE_ROW;
}

TLMUpgradeFunction::TLMUpgradeFunction(const TLMUpgradeConnection &connection, const char *name,
                                       int argumentCount, Body body, void *context)
    : m_database(connection.database()), m_name(name), m_argumentCount(argumentCount)
{
    m_defined = sqlite3_create_function_v2(m_database, name, argumentCount,
                                           SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, context,
                                           body, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!m_defined)
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToExecDatabaseStatement"),
            QVsqlite3_statementErrorDetails(name, m_database));
}

TLMUpgradeFunction::~TLMUpgradeFunction()
{
    if (m_defined)
        sqlite3_create_function_v2(m_database, m_name, m_argumentCount, SQLITE_UTF8, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
}

void TLMUpgradeConnection::changeEveryEntry(EntryChange change)
{
    m_entryChanges.push_back(std::move(change));
}

namespace {

// The column that an assignment of the program's own ("name=expression") sets.
QByteArray assignedColumn(const QByteArray &assignment)
{
    return assignment.left(assignment.indexOf('=')).trimmed();
}

QByteArray assignedExpression(const QByteArray &assignment)
{
    return assignment.mid(assignment.indexOf('=') + 1).trimmed();
}

QByteArray columnText(sqlite3_stmt *statement, int column)
{
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
}

} // namespace

bool TLMUpgradeConnection::readEntriesLayout(EntriesLayout &layout) const
{
    TLMSQLiteStatement table;
    if (!table.prepare(m_database, "SELECT sql FROM sqlite_master WHERE type='table' AND name='entries'") ||
        table.step() != SQLITE_ROW)
        return false;
    layout.definition = columnText(table, 0);
    TLMSQLiteStatement indexes;
    if (!indexes.prepare(m_database, "SELECT sql FROM sqlite_master WHERE type='index' AND "
                                     "tbl_name='entries' AND sql IS NOT NULL"))
        return false;
    int result;
    while ((result = indexes.step()) == SQLITE_ROW)
        layout.indexes.append(columnText(indexes, 0));
    if (result != SQLITE_DONE)
        return false;
    TLMSQLiteStatement columns;
    if (!columns.prepare(m_database, "SELECT name FROM pragma_table_info('entries')"))
        return false;
    while ((result = columns.step()) == SQLITE_ROW)
        layout.columns.append(columnText(columns, 0));
    return result == SQLITE_DONE && !layout.columns.isEmpty() && layout.definition.contains('(');
}

namespace {

struct NotedRows
{
    qint64 value;
    QList<qint64> rowids;
};

// upgradeNoteRow(rowid, value): the value, unchanged; the rowid is noted when the value may equal
// the watched number once the column's affinity has made a number of it (a text may), which the
// reading step then checks for itself.
void noteRow(sqlite3_context *context, int, sqlite3_value **values)
{
    auto &noted = *static_cast<NotedRows *>(sqlite3_user_data(context));
    sqlite3_value *value = values[1];
    bool mayEqual = false;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        mayEqual = sqlite3_value_int64(value) == noted.value;
        break;
    case SQLITE_FLOAT:
        mayEqual = sqlite3_value_double(value) == double(noted.value);
        break;
    case SQLITE_TEXT:
        mayEqual = true;
        break;
    default:
        break;
    }
    if (mayEqual)
        noted.rowids.append(sqlite3_value_int64(values[0]));
    sqlite3_result_value(context, value);
}

} // namespace

bool TLMUpgradeConnection::applyEntryChanges()
{
    std::optional<QList<qint64>> noted;
    return applyEntryChanges({nullptr, 0}, noted);
}

bool TLMUpgradeConnection::applyEntryChanges(const EntryWatch &watch, std::optional<QList<qint64>> &noted)
{
    noted.reset();
    if (m_entryChanges.empty())
        return true;
    const std::vector<EntryChange> changes = std::move(m_entryChanges);
    m_entryChanges.clear();
    std::vector<std::unique_ptr<TLMUpgradeFunction>> functions;
    // As in an UPDATE, every expression reads the row as it was, and the last assignment of a column wins.
    QHash<QByteArray, QByteArray> expressions;
    for (const EntryChange &change : changes) {
        if (change.function) {
            functions.push_back(std::make_unique<TLMUpgradeFunction>(
                *this, change.function, change.argumentCount, change.body, change.context.get()));
            if (!functions.back()->isDefined())
                return false;
        }
        expressions.insert(assignedColumn(change.assignment), assignedExpression(change.assignment));
    }
    EntriesLayout layout;
    if (!readEntriesLayout(layout)) {
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToExecDatabaseStatement"),
            QVsqlite3_statementErrorDetails("SELECT sql FROM sqlite_master", m_database));
        return false;
    }
    // The register is written once into a table of its final width rather than updated in place:
    // every row gained columns since the file was written, and growing each row where it stands
    // splits and moves nearly every page, several times the cost of writing the rows afresh. The
    // rowids are kept; the indexes are made again once the rows are in.
    NotedRows rows{watch.value, {}};
    std::optional<TLMUpgradeFunction> note;
    if (watch.column) {
        note.emplace(*this, "upgradeNoteRow", 2, noteRow, &rows);
        if (!note->isDefined())
            return false;
    }
    QByteArray names = "rowid";
    QByteArray values = "rowid";
    for (const QByteArray &column : std::as_const(layout.columns)) {
        names += ',' + column;
        const QByteArray value = expressions.value(column, column);
        values += ',' + (watch.column && qstricmp(column.constData(), watch.column) == 0
                             ? "upgradeNoteRow(rowid," + value + ')'
                             : value);
    }
    const QByteArray rename = "ALTER TABLE entries RENAME TO upgradeFormerEntries";
    const QByteArray create = "CREATE TABLE entries " + layout.definition.mid(layout.definition.indexOf('('));
    const QByteArray copy =
        "INSERT INTO entries (" + names + ") SELECT " + values + " FROM upgradeFormerEntries";
    QList<QByteArray> statements = {"BEGIN", rename, create, copy, "DROP TABLE upgradeFormerEntries"};
    statements.append(layout.indexes);
    statements.append("END");
    for (const QByteArray &statement : std::as_const(statements)) {
        if (!exec(statement.constData()))
            return false;
    }
    if (watch.column)
        noted = std::move(rows.rowids);
    return true;
}

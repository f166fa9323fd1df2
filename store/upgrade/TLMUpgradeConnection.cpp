#include "store/upgrade/TLMUpgradeConnection.h"
#include "store/upgrade/TLMUpgradeRegisterPart.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/QVsqlite3StatementCache.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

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
//
// The file's pages are read through a map, with room for a large document's (SQLite maps no more
// than the file holds): the check before the steps, when it is not made aside, and the removals
// of step 13 read the whole file, and the pass over every entry reads the whole former register,
// each page once, which a read into the cache would copy first. Pages are still written through
// the cache. A SQLite that maps nothing reads them all the same.
constexpr const char *connectionSettings = "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; "
                                           "PRAGMA temp_store = MEMORY; PRAGMA locking_mode = EXCLUSIVE; "
                                           "PRAGMA secure_delete = FAST; PRAGMA mmap_size = 1073741824;";

} // namespace

bool TLMUpgradeConnection::open()
{
    if (m_database)
        abandon();
    if (QVsqlite3_open_v2_andAddError(m_path, &m_database, SQLITE_OPEN_READWRITE) != SQLITE_OK) {
        std::ignore = QVsqlite3_close(m_database); // best effort: a failed open may still hand one out
        m_database = nullptr;
        return false;
    }
    return exec(connectionSettings);
}

TLMUpgradeConnection::TLMUpgradeConnection(const QString &path) : m_path(path) {}

TLMUpgradeConnection::~TLMUpgradeConnection()
{
    abandon();
}

bool TLMUpgradeConnection::close()
{
    if (!m_database)
        return true;
    if (!applyEntryChanges() || !addWaitingColumns())
        return false;
    const int closed = QVsqlite3_close_andAddError(m_database);
    if (closed != SQLITE_OK)
        return false;
    m_database = nullptr;
    m_parts.clear();
    return true;
}

void TLMUpgradeConnection::abandon()
{
    m_entryChanges.clear();
    m_afterEntryChanges.clear();
    m_madeAhead.clear();
    m_missingEntries = {};
    m_fileBytesBeforeSteps.clear();
    closeDrafts();
    if (m_database) {
        // The cache's idle statements first: it would finalize them a second time.
        QVsqlite3FinalizeCachedStatements(m_database);
        while (sqlite3_stmt *statement = sqlite3_next_stmt(m_database, nullptr))
            sqlite3_finalize(statement);
        sqlite3_close_v2(m_database);
        m_database = nullptr;
    }
    // The parts attached to the connection go once it has closed.
    m_parts.clear();
}

std::optional<TLMUpgradeConnection::MissingEntries>
TLMUpgradeConnection::takeEntriesOfMissingAccountsReadAside()
{
    std::shared_future<std::optional<MissingEntries>> entries = std::move(m_missingEntries);
    m_missingEntries = {};
    if (!entries.valid())
        return std::nullopt;
    try {
        return entries.get();
    } catch (const std::future_error &) {
        return std::nullopt; // the reading aside ended without an answer: the step reads for itself
    }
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

void TLMUpgradeConnection::keepWorkBeforeFailure() const
{
    // Best effort, as the failure has been reported: without a whole left open the rollback finds
    // no savepoint, and without a transaction (one that SQLite ended itself) nothing is committed.
    std::ignore = QVsqlite3_exec(m_database, "ROLLBACK TO upgradeWhole");
    std::ignore = QVsqlite3_exec(m_database, "COMMIT");
}

TLMUpgradeFunction::TLMUpgradeFunction(const TLMUpgradeConnection &connection, const char *name,
                                       int argumentCount, Body body, void *context, Results results)
    : m_database(connection.database()), m_name(name), m_argumentCount(argumentCount)
{
    const int flags = SQLITE_UTF8 | SQLITE_DIRECTONLY |
                      (results == Results::sameForSameArguments ? SQLITE_DETERMINISTIC : 0);
    m_defined = sqlite3_create_function_v2(m_database, name, argumentCount, flags, context, body, nullptr,
                                           nullptr, nullptr) == SQLITE_OK;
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

namespace {

// A table's CREATE TABLE text on `database`; empty when it cannot be read.
QByteArray tableDefinition(sqlite3 *database, const char *table)
{
    TLMSQLiteStatement select;
    if (!select.prepare(database, "SELECT sql FROM sqlite_master WHERE type='table' AND name=?") ||
        select.bindText(QString::fromUtf8(table)).step() != SQLITE_ROW)
        return {};
    return columnText(select, 0);
}

// A table's columns on `database`, in order; false when they cannot be read.
bool readTableColumns(sqlite3 *database, const char *table, QList<QByteArray> &columns)
{
    TLMSQLiteStatement select;
    if (!select.prepare(database, "SELECT name FROM pragma_table_info(?)"))
        return false;
    select.bindText(QString::fromUtf8(table));
    int result;
    while ((result = select.step()) == SQLITE_ROW)
        columns.append(columnText(select, 0));
    return result == SQLITE_DONE;
}

// A copy of one table, alone in a database of its own in memory, made from its CREATE TABLE text;
// false when SQLite does not take the text. `copy` is the caller's to close, even after a failure.
bool openTableCopy(const QByteArray &definition, sqlite3 *&copy)
{
    return sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
           sqlite3_db_config(copy, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK &&
           sqlite3_db_config(copy, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) == SQLITE_OK &&
           sqlite3_exec(copy, definition.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A column that no definition of the program's own has, which the copy gets to show where an
// added column goes.
constexpr const char *placeMarker = "upgradeColumnPlace";

// The copy's text of the table and its columns, and where SQLite's ALTER TABLE puts the text of a
// column added to it (after the last column, before any constraint of the table), which one
// ALTER TABLE of the copy shows. False when any of it cannot be read.
bool readTableCopy(sqlite3 *copy, const char *table, QByteArray &definition, qsizetype &end,
                   QList<QByteArray> &columns)
{
    definition = tableDefinition(copy, table);
    columns.clear();
    if (definition.isEmpty() || definition.contains(placeMarker) || !readTableColumns(copy, table, columns))
        return false;
    const QByteArray mark = "ALTER TABLE " + QByteArray(table) + " ADD COLUMN " + placeMarker;
    if (sqlite3_exec(copy, mark.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const QByteArray marked = tableDefinition(copy, table);
    const QByteArray added = QByteArray(", ") + placeMarker;
    end = marked.indexOf(added);
    return end >= 0 && marked == definition.left(end) + added + definition.mid(end);
}

// The same as readTableCopy for a table without constraints of its own, the common case, at the
// cost of one copy: the copy is made from the text with a column of its own written before the
// closing parenthesis. SQLite takes that column only where no constraint of the table precedes it,
// and then an added column goes there. False when the copy does not show that, which leaves it to
// readTableCopy.
bool readTableWithColumnAtEnd(const QByteArray &definition, const char *table, QByteArray &text,
                              qsizetype &end, QList<QByteArray> &columns)
{
    const qsizetype close = definition.lastIndexOf(')');
    if (close < 0 || definition.contains(placeMarker))
        return false;
    const QByteArray marked = definition.left(close) + ", " + placeMarker + definition.mid(close);
    sqlite3 *copy = nullptr;
    QList<QByteArray> read;
    const bool shown = openTableCopy(marked, copy) && tableDefinition(copy, table) == marked &&
                       readTableColumns(copy, table, read) && !read.isEmpty() && read.last() == placeMarker;
    sqlite3_close(copy);
    if (!shown)
        return false;
    read.removeLast();
    text = definition;
    end = close;
    columns = read;
    return true;
}

// The name of the column that one of the program's own ADD COLUMN texts adds, and the column's
// text as SQLite writes it into the table's definition; an empty name for a text that is not a
// plain "ALTER TABLE <table> ADD COLUMN <name> <type>".
std::pair<QByteArray, QByteArray> addedColumn(const char *table, const QByteArray &statement)
{
    const QByteArray prefix = "ALTER TABLE " + QByteArray(table) + " ADD COLUMN ";
    if (!statement.startsWith(prefix) || statement.contains(';'))
        return {};
    const QByteArray column = statement.mid(prefix.size()).trimmed();
    const QByteArray name = column.left(column.indexOf(' '));
    const bool plain = !name.isEmpty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                       std::all_of(name.cbegin(), name.cend(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                       });
    return plain ? std::pair(name, column) : std::pair<QByteArray, QByteArray>();
}

} // namespace

TLMUpgradeConnection::Draft *TLMUpgradeConnection::draftOf(const char *table)
{
    const auto found = m_drafts.find(table);
    if (found != m_drafts.end())
        return &*found;
    // Only a plain table's definition is copied: it makes nothing but the table.
    const QByteArray definition = tableDefinition(m_database, table);
    if (!definition.trimmed().toUpper().startsWith("CREATE TABLE"))
        return nullptr;
    Draft draft;
    if (!readTableWithColumnAtEnd(definition, table, draft.definition, draft.end, draft.columns)) {
        sqlite3 *copy = nullptr;
        const bool read = openTableCopy(definition, copy) &&
                          readTableCopy(copy, table, draft.definition, draft.end, draft.columns);
        sqlite3_close(copy);
        if (!read)
            return nullptr;
    }
    Draft &made = m_drafts[table];
    made = std::move(draft);
    return &made;
}

QByteArray TLMUpgradeConnection::definitionOf(const char *table) const
{
    const auto found = m_drafts.constFind(table);
    return found != m_drafts.cend() ? found->definition : tableDefinition(m_database, table);
}

bool TLMUpgradeConnection::readColumnsOf(const char *table, QList<QByteArray> &columns) const
{
    const auto found = m_drafts.constFind(table);
    if (found == m_drafts.cend())
        return readTableColumns(m_database, table, columns);
    columns.append(found->columns);
    return true;
}

void TLMUpgradeConnection::closeDraft(const QByteArray &table)
{
    m_drafts.remove(table);
}

void TLMUpgradeConnection::closeDrafts()
{
    m_drafts.clear();
}

bool TLMUpgradeConnection::addColumnToCopy(Draft &draft, const char *table, const char *statement,
                                           bool addingNamedError)
{
    sqlite3 *copy = nullptr;
    const auto failed = [&] {
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToExecDatabaseStatement"),
            QVsqlite3_statementErrorDetails(statement, copy));
        sqlite3_close(copy);
        return false;
    };
    // The draft's text was read from such a copy, which takes it again.
    if (!openTableCopy(draft.definition, copy))
        return failed();
    if (addingNamedError ? QVsqlite3_exec(copy, statement) != SQLITE_OK
                         : QVsqlite3_exec_andAddError(copy, statement) != SQLITE_OK) {
        if (addingNamedError)
            return failed();
        sqlite3_close(copy);
        return false;
    }
    if (!readTableCopy(copy, table, draft.definition, draft.end, draft.columns))
        return failed();
    sqlite3_close(copy);
    return true;
}

bool TLMUpgradeConnection::addColumn(const char *table, const char *statement, bool addingNamedError,
                                     const char *value)
{
    Draft *draft = draftOf(table);
    // A file whose table cannot be copied takes the statement itself, and fails as it does.
    if (!draft) {
        if (!(addingNamedError ? execAddingNamedError(statement) : exec(statement)))
            return false;
        if (!value)
            return true;
        QList<QByteArray> columns;
        if (!readTableColumns(m_database, table, columns) || columns.isEmpty())
            return false;
        const QByteArray update = "UPDATE " + QByteArray(table) + " SET " + columns.last() + '=' + value;
        return addingNamedError ? execAddingNamedError(update.constData()) : exec(update.constData());
    }
    // A column of a new name is written into the text as the statement would write it. One whose
    // name the table has already, in any case, is added to a copy of the table instead, which
    // refuses it as the file would, with SQLite's own words.
    const std::pair<QByteArray, QByteArray> added = addedColumn(table, statement);
    const QByteArray &name = added.first;
    const bool taken =
        std::any_of(draft->columns.cbegin(), draft->columns.cend(), [&](const QByteArray &existing) {
            return existing.compare(name, Qt::CaseInsensitive) == 0;
        });
    if (!name.isEmpty() && !taken &&
        draft->columns.size() + 1 < sqlite3_limit(m_database, SQLITE_LIMIT_COLUMN, -1)) {
        const QByteArray written = ", " + added.second;
        draft->definition.insert(draft->end, written);
        draft->end += written.size();
        draft->columns.append(name);
    } else if (!addColumnToCopy(*draft, table, statement, addingNamedError)) {
        return false;
    }
    draft->statements.append(statement);
    if (value) {
        draft->values.insert(draft->columns.last().toLower(), value);
        draft->updates.append({draft->columns.last(), value});
    }
    return true;
}

bool TLMUpgradeConnection::readColumns(const char *table, QStringList &names) const
{
    QList<QByteArray> columns;
    if (!readColumnsOf(table, columns))
        return false;
    for (const QByteArray &column : std::as_const(columns))
        names.append(QString::fromUtf8(column));
    return true;
}

TLMUpgradeConnection::Selection TLMUpgradeConnection::rebuildSelection(const char *table,
                                                                       const QList<QByteArray> &columns)
{
    Selection selection;
    QSet<QByteArray> current;
    QList<QByteArray> fileColumns;
    // A file's columns that cannot be read select every column by name, as the rebuild did
    // before any waited; the statement then fails on its own when one is missing.
    const bool read = readTableColumns(m_database, table, fileColumns);
    for (const QByteArray &column : std::as_const(fileColumns))
        current.insert(column.toLower());
    const auto draft = m_drafts.constFind(table);
    for (const QByteArray &column : columns) {
        const QByteArray key = column.toLower();
        QByteArray value = column;
        if (read && !current.contains(key) && draft != m_drafts.cend()) {
            const auto waiting = draft->values.constFind(key);
            if (waiting == draft->values.cend())
                continue;
            value = *waiting;
        }
        selection.append({column, value});
    }
    closeDraft(table);
    return selection;
}

bool TLMUpgradeConnection::addWaitingColumns()
{
    const QList<QByteArray> tables = m_drafts.keys();
    for (const QByteArray &table : tables) {
        const Draft draft = m_drafts.value(table);
        closeDraft(table);
        for (const QByteArray &statement : draft.statements) {
            if (!exec(statement.constData()))
                return false;
        }
        for (const auto &[column, value] : draft.updates) {
            const QByteArray update = "UPDATE " + table + " SET " + column + '=' + value;
            if (!exec(update.constData()))
                return false;
        }
    }
    return true;
}

bool TLMUpgradeConnection::readEntriesLayout(EntriesLayout &layout) const
{
    layout.definition = definitionOf("entries");
    if (layout.definition.isEmpty())
        return false;
    TLMSQLiteStatement indexes;
    if (!indexes.prepare(m_database, "SELECT sql FROM sqlite_master WHERE type='index' AND "
                                     "tbl_name='entries' AND sql IS NOT NULL"))
        return false;
    int result;
    while ((result = indexes.step()) == SQLITE_ROW)
        layout.indexes.append(columnText(indexes, 0));
    if (result != SQLITE_DONE)
        return false;
    return readColumnsOf("entries", layout.columns) && !layout.columns.isEmpty() &&
           layout.definition.contains('(');
}

namespace {

// Whether a column's default, as PRAGMA table_xinfo gives its text, means the same value written
// into a SELECT: NULL, a number, or a string or blob in single quotes. A name or an expression may
// read otherwise there (a double-quoted default is a string, in a SELECT a column of the source).
bool isPlainLiteral(const QByteArray &text)
{
    static const QRegularExpression literal(
        QStringLiteral("^(?:NULL|[-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?|'(?:[^']|'')*'|"
                       "[xX]'[0-9a-fA-F]*')$"),
        QRegularExpression::CaseInsensitiveOption);
    return literal.match(QString::fromUtf8(text)).hasMatch();
}

} // namespace

bool TLMUpgradeConnection::readDefaultsInOrder(const QList<QByteArray> &columns,
                                               QList<QByteArray> &defaults) const
{
    TLMSQLiteStatement select;
    if (!select.prepare(m_database, "SELECT name, dflt_value, hidden FROM pragma_table_xinfo('entries')"))
        return false;
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        const qsizetype at = defaults.size();
        const QByteArray value =
            sqlite3_column_type(select, 1) == SQLITE_NULL ? QByteArray("NULL") : columnText(select, 1);
        if (at >= columns.size() || columnText(select, 0) != columns[at] ||
            sqlite3_column_int(select, 2) != 0 || !isPlainLiteral(value))
            return false;
        defaults.append(value);
    }
    return result == SQLITE_DONE && defaults.size() == columns.size();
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

std::shared_ptr<void> forkNotedRows(const void *context)
{
    return std::make_shared<NotedRows>(NotedRows{static_cast<const NotedRows *>(context)->value, {}});
}

// A part's rows follow those noted before it.
void joinNotedRows(void *context, const void *forked)
{
    static_cast<NotedRows *>(context)->rowids.append(static_cast<const NotedRows *>(forked)->rowids);
}

// The watched column's value as the pass writes it, each row whose value may equal `watched`
// noted on the way. A column read as it stands is first compared in SQL: a number below the
// watched one, as nearly every row holds, is written without the call, which costs more than the
// comparison and the second reading of the column together. Any other expression is read once.
QByteArray noteRowCall(const QByteArray &value, qint64 watched)
{
    static const QRegularExpression columnName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QByteArray call = "upgradeNoteRow(rowid," + value + ')';
    if (!columnName.match(QString::fromLatin1(value)).hasMatch())
        return call;
    return "CASE WHEN " + value + '<' + QByteArray::number(watched) + " THEN " + value + " ELSE " + call +
           " END";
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
    if (m_entryChanges.empty() && !m_drafts.contains("entries"))
        return runAfterEntryChanges();
    const std::vector<EntryChange> changes = std::move(m_entryChanges);
    m_entryChanges.clear();
    std::vector<std::unique_ptr<TLMUpgradeFunction>> functions;
    std::vector<TLMUpgradePassFunction> passFunctions;
    // As in an UPDATE, every expression reads the row as it was, and the last assignment of a column wins.
    QHash<QByteArray, QByteArray> expressions;
    for (const EntryChange &change : changes) {
        if (change.function) {
            functions.push_back(std::make_unique<TLMUpgradeFunction>(*this, change.function,
                                                                     change.argumentCount, change.body,
                                                                     change.context.get(), change.results));
            if (!functions.back()->isDefined())
                return false;
            passFunctions.push_back({change.function, change.argumentCount, change.body, change.context.get(),
                                     change.results == TLMUpgradeFunction::Results::sameForSameArguments,
                                     change.fork, change.join});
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
    // rowids are kept; the indexes are made again once the rows are in. A column that the file's
    // table does not have yet, and that no change sets, is left to its default, as an ALTER TABLE
    // would have given every existing row.
    NotedRows rows{watch.value, {}};
    std::optional<TLMUpgradeFunction> note;
    if (watch.column) {
        note.emplace(*this, "upgradeNoteRow", 2, noteRow, &rows);
        if (!note->isDefined())
            return false;
        passFunctions.push_back({"upgradeNoteRow", 2, noteRow, &rows, true, forkNotedRows, joinNotedRows});
    }
    // A changed column takes its change's expression, whether or not the file's table has it.
    QByteArray names;
    QByteArray values;
    QList<QByteArray> unchanged;
    for (const QByteArray &column : std::as_const(layout.columns)) {
        if (!expressions.contains(column))
            unchanged.append(column);
    }
    Selection selection = rebuildSelection("entries", unchanged);
    for (const QByteArray &column : std::as_const(layout.columns)) {
        if (expressions.contains(column))
            selection.append({column, expressions.value(column)});
    }
    const QByteArray rename = "ALTER TABLE entries RENAME TO upgradeFormerEntries";
    const QByteArray columnDefinitions = layout.definition.mid(layout.definition.indexOf('('));
    const QByteArray create = "CREATE TABLE entries " + columnDefinitions;
    if (!beginWhole())
        return false;
    for (const QByteArray &statement : {rename, create}) {
        if (!exec(statement.constData()))
            return false;
    }
    // Every column named in the table's own order, those left to their defaults with the default
    // written out, lets SQLite build each row straight from what the SELECT gives, rather than
    // copying every value once more into place: a tenth of the pass. A table whose defaults or
    // columns cannot be written so leaves those columns out, to the same values.
    QList<QByteArray> defaults;
    if (readDefaultsInOrder(layout.columns, defaults)) {
        QHash<QByteArray, QByteArray> chosen;
        for (const auto &[column, value] : std::as_const(selection))
            chosen.insert(column, value);
        selection.clear();
        for (qsizetype i = 0; i < layout.columns.size(); ++i)
            selection.append({layout.columns[i], chosen.value(layout.columns[i], '(' + defaults[i] + ')')});
    }
    for (const auto &[column, value] : std::as_const(selection)) {
        const char *separator = names.isEmpty() ? "" : ",";
        names += separator + column;
        values += separator + (watch.column && qstricmp(column.constData(), watch.column) == 0
                                   ? noteRowCall(value, watch.value)
                                   : value);
    }
    if (!copyFormerEntries(names, values, columnDefinitions, passFunctions))
        return false;
    QList<QByteArray> statements = {"DROP TABLE upgradeFormerEntries"};
    statements.append(layout.indexes);
    for (const QByteArray &statement : std::as_const(statements)) {
        if (!exec(statement.constData()))
            return false;
    }
    if (!endWhole())
        return false;
    if (!runAfterEntryChanges())
        return false;
    if (watch.column)
        noted = std::move(rows.rowids);
    return true;
}

namespace {

using RowidRun = TLMUpgradeRowidRun;

// upgradeNoteRowid(rowid): false; the rowid joins the runs in the context, which the rows reach in
// order.
void noteRowid(sqlite3_context *context, int, sqlite3_value **values)
{
    auto &runs = *static_cast<std::vector<RowidRun> *>(sqlite3_user_data(context));
    const qint64 rowid = sqlite3_value_int64(values[0]);
    if (!runs.empty() && runs.back().last != std::numeric_limits<qint64>::max() &&
        runs.back().last + 1 == rowid)
        runs.back().last = rowid;
    else
        runs.push_back({rowid, rowid});
    sqlite3_result_int(context, 0);
}

// The former register's rowids as runs, in order; false, with the error added, after a failure.
//
// SQLite counts a table's rows from its pages and finds its least and greatest rowids from the
// root, without reading a row; the rows from a rowid on are one run when their count, the rows
// before it taken from the whole, fills the span to the greatest. So the rowids are read, a row at
// a time, only up to the last gap: not at all in a register without one, and only its first rows
// in one whose gaps are all near its start.
bool readRowidRuns(const TLMUpgradeConnection &connection, std::vector<RowidRun> &runs)
{
    enum class CountColumn { rows, least, greatest };
    TLMSQLiteStatement ends;
    if (!ends.prepare(connection.database(), "SELECT (SELECT count(*) FROM upgradeFormerEntries),"
                                             "(SELECT min(rowid) FROM upgradeFormerEntries),"
                                             "(SELECT max(rowid) FROM upgradeFormerEntries)") ||
        ends.step() != SQLITE_ROW)
        return false;
    const TLMSQLiteRow<CountColumn> row(ends);
    const qint64 rows = row.integer64(CountColumn::rows);
    const qint64 greatest = row.integer64(CountColumn::greatest);
    std::optional<TLMUpgradeFunction> note;
    TLMSQLiteStatement read;
    qint64 from = row.integer64(CountColumn::least);
    qint64 before = 0; // the rows read, all of them below `from`
    // The rowids are read by a function that the statement calls for each row, without a row
    // handed back for each: the runs cost a fraction of what reading them one step at a time does.
    // Each read takes four times as many rowids as the one before.
    quint64 span = 64;
    while (before < rows) {
        // Differences in unsigned arithmetic: rowids may span the whole 64-bit range.
        if (quint64(greatest) - quint64(from) == quint64(rows - before - 1)) {
            if (!runs.empty() && runs.back().last != std::numeric_limits<qint64>::max() &&
                runs.back().last + 1 == from)
                runs.back().last = greatest;
            else
                runs.push_back({from, greatest});
            return true;
        }
        if (!note) {
            note.emplace(connection, "upgradeNoteRowid", 1, noteRowid, &runs);
            if (!note->isDefined() ||
                !read.prepare(connection.database(),
                              "SELECT rowid FROM upgradeFormerEntries WHERE rowid BETWEEN ? "
                              "AND ? AND upgradeNoteRowid(rowid) ORDER BY rowid"))
                return false;
        }
        const qint64 to =
            quint64(greatest) - quint64(from) < span ? greatest : qint64(quint64(from) + span - 1);
        if (read.bindInteger(from).bindInteger(to).step() != SQLITE_DONE)
            return false;
        read.reset();
        before = 0;
        for (const RowidRun &run : runs)
            before += run.last - run.first + 1;
        if (to == greatest)
            break;
        from = to + 1;
        span *= 4;
    }
    return true;
}

} // namespace

namespace {

// The parts of the pass written by other threads, and the share of the rows the connection writes
// itself: a part's rows cost the connection about a third of what writing them does, and a part
// writes them somewhat slower than the connection, so the connection takes less than an even
// share. One processor is left for the check that reads the file aside; past three parts, the
// copying of their rows leaves the connection nothing to gain.
struct PartsPlan
{
    int parts = 0;
    double ownShare = 1;
};

PartsPlan partsPlan()
{
    const unsigned processors = std::thread::hardware_concurrency();
    if (processors >= 5)
        return {3, 0.2};
    if (processors >= 4)
        return {2, 0.25};
    if (processors >= 2)
        return {1, 0.5};
    return {};
}

// `runs`, of `rows` rows, cut in order into the connection's share, of `ownRows` rows, and
// `parts` shares of the rest as even as rows allow; a run may be cut between shares.
std::vector<std::vector<RowidRun>> splitRuns(const std::vector<RowidRun> &runs, qint64 rows, qint64 ownRows,
                                             int parts)
{
    std::vector<std::vector<RowidRun>> shares(size_t(parts) + 1);
    std::vector<qint64> ends; // the rows before the end of each share
    ends.push_back(ownRows);
    for (int part = 1; part <= parts; ++part)
        ends.push_back(ownRows + (rows - ownRows) * part / parts);
    qint64 written = 0;
    size_t share = 0;
    for (RowidRun run : runs) {
        while (run.first <= run.last) {
            while (share + 1 < shares.size() && written >= ends[share])
                ++share;
            // Differences in unsigned arithmetic: rowids may span the whole 64-bit range.
            const quint64 left = quint64(run.last) - quint64(run.first);
            const qint64 room = ends[share] - written;
            const qint64 taken = share + 1 == shares.size() || left < quint64(room) ? qint64(left) + 1 : room;
            const qint64 last = qint64(quint64(run.first) + quint64(taken) - 1);
            shares[share].push_back({run.first, last});
            written += taken;
            if (last == run.last)
                break;
            run.first = last + 1;
        }
    }
    return shares;
}

} // namespace

bool TLMUpgradeConnection::copyFormerEntries(const QByteArray &names, const QByteArray &values,
                                             const QByteArray &definition,
                                             const std::vector<TLMUpgradePassFunction> &functions)
{
    // An INSERT that names each row's rowid looks the rowid up in the new table before it writes
    // the row, a search from the root for every entry. One that leaves the rowid to SQLite takes
    // the one after the last, where the table's cursor already stands: within a run of
    // consecutive rowids, the first row of the run written with its own and the rest after it
    // take the same rowids as the former table's. A register with many short runs (many entries
    // removed) is copied naming every rowid: its runs would cost more statements than they save.
    constexpr qint64 shortestAverageRun = 16;
    std::vector<RowidRun> runs;
    if (!readRowidRuns(*this, runs))
        return false;
    qint64 rows = 0;
    for (const RowidRun &run : runs)
        rows += run.last - run.first + 1;
    const QByteArray named =
        "INSERT INTO entries (rowid," + names + ") SELECT rowid," + values + " FROM upgradeFormerEntries";
    if (qint64(runs.size()) * shortestAverageRun > rows)
        return exec(named.constData());
    TLMSQLiteStatement first;
    TLMSQLiteStatement rest;
    if (!first.prepare(m_database, (named + " WHERE rowid=?").constData()) ||
        !rest.prepare(m_database, ("INSERT INTO entries (" + names + ") SELECT " + values +
                                   " FROM upgradeFormerEntries WHERE rowid>? AND rowid<=? ORDER BY rowid")
                                      .constData()))
        return false;
    const auto copyRuns = [&first, &rest](const std::vector<RowidRun> &own) {
        for (const RowidRun &run : own) {
            if (!first.bindInteger(run.first).stepDone())
                return false;
            first.reset();
            if (run.last == run.first)
                continue;
            if (!rest.bindInteger(run.first).bindInteger(run.last).stepDone())
                return false;
            rest.reset();
        }
        return true;
    };
    // Parts of a large register are written by other threads from the file's bytes, while the
    // connection writes the first share; a part that could not be written is written here.
    const PartsPlan plan = partsPlan();
    const bool forkable = std::all_of(functions.cbegin(), functions.cend(),
                                      [](const TLMUpgradePassFunction &function) { return function.fork; });
    if (plan.parts == 0 || m_fileBytesBeforeSteps.isEmpty() || !forkable ||
        rows < TLMUpgradeRegisterPart::fewestRows || runs.size() > TLMUpgradeRegisterPart::mostRuns)
        return copyRuns(runs);
    std::vector<std::vector<RowidRun>> shares =
        splitRuns(runs, rows, qint64(double(rows) * plan.ownShare), plan.parts);
    const size_t attached = m_parts.size();
    for (size_t share = 1; share < shares.size(); ++share)
        m_parts.push_back(std::make_unique<TLMUpgradeRegisterPart>(
            m_fileBytesBeforeSteps, TLMUpgradeRegisterPart::Selection{definition, names, values},
            std::move(shares[share]), functions));
    if (!copyRuns(shares.front()))
        return false;
    for (size_t i = attached; i < m_parts.size(); ++i) {
        TLMUpgradeRegisterPart *part = m_parts[i].get();
        switch (part->copyInto(m_database, "upgradePart" + QByteArray::number(qulonglong(i)))) {
        case TLMUpgradeRegisterPart::Transfer::copied:
            part->joinContexts(functions);
            break;
        case TLMUpgradeRegisterPart::Transfer::notWritten:
            if (!copyRuns(part->runs()))
                return false;
            break;
        case TLMUpgradeRegisterPart::Transfer::failed:
            return false;
        }
    }
    return true;
}

bool TLMUpgradeConnection::runAfterEntryChanges()
{
    const std::vector<AfterEntryChanges> work = std::exchange(m_afterEntryChanges, {});
    return std::all_of(work.cbegin(), work.cend(),
                       [this](const AfterEntryChanges &due) { return due(*this); });
}

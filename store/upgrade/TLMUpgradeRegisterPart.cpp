#include "store/upgrade/TLMUpgradeRegisterPart.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "sqlite/QVsqlite3.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

namespace {

QByteArray restTable(size_t run)
{
    return "rest" + QByteArray::number(qulonglong(run));
}

// Runs one statement bound to the rowids given, which must write `rows` rows.
bool writeRows(sqlite3 *database, sqlite3_stmt *statement, std::initializer_list<qint64> rowids, qint64 rows)
{
    int parameter = 0;
    for (const qint64 rowid : rowids)
        sqlite3_bind_int64(statement, ++parameter, rowid);
    const bool written = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes64(database) == rows;
    sqlite3_reset(statement);
    return written;
}

// The part's rows, written on its own thread into a database in memory: the first row of each run
// into `firsts`, with its rowid, and the rest of run i into `rest<i>`. Nothing is reported from
// this thread: a part that is not written is copied by the upgrade's connection instead. A run
// whose rows are not all in the bytes (the file has changed since they were read) fails the part.
TLMUpgradeRegisterPart::Written
writePart(const QByteArray &fileBytes, const TLMUpgradeRegisterPart::Selection &selection,
          const std::vector<TLMUpgradeRowidRun> &runs,
          const std::vector<std::pair<TLMUpgradePassFunction, void *>> &functions)
{
    sqlite3 *opened = nullptr;
    const int openResult =
        sqlite3_open_v2("upgradePart", &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "memdb");
    TLMUpgradeRegisterPart::Written written;
    written.database.reset(opened);
    if (openResult != SQLITE_OK || !QVsqlite3_configureForeignDatabase(opened) ||
        sqlite3_exec(opened,
                     "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; "
                     "ATTACH ':memory:' AS former",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_deserialize(opened, "former",
                            reinterpret_cast<unsigned char *>(const_cast<char *>(fileBytes.constData())),
                            fileBytes.size(), fileBytes.size(), SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        return {};
    for (const auto &[function, context] : functions) {
        const int flags =
            SQLITE_UTF8 | SQLITE_DIRECTONLY | (function.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(opened, function.name, function.argumentCount, flags, context,
                                       function.body, nullptr, nullptr, nullptr) != SQLITE_OK)
            return {};
    }
    QByteArray tables = "BEGIN;CREATE TABLE main.firsts " + selection.definition + ';';
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].last != runs[i].first)
            tables += "CREATE TABLE main." + restTable(i) + ' ' + selection.definition + ';';
    }
    if (sqlite3_exec(opened, tables.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    const QVsqlite3StatementPointer first = QVsqlite3_prepareQuietly(
        opened, "INSERT INTO main.firsts (rowid," + selection.names + ") SELECT rowid," + selection.values +
                    " FROM former.entries WHERE rowid=?");
    if (!first)
        return {};
    for (size_t i = 0; i < runs.size(); ++i) {
        const TLMUpgradeRowidRun &run = runs[i];
        if (!writeRows(opened, first.get(), {run.first}, 1))
            return {};
        if (run.last == run.first)
            continue;
        const QVsqlite3StatementPointer rest = QVsqlite3_prepareQuietly(
            opened, "INSERT INTO main." + restTable(i) + " (" + selection.names + ") SELECT " +
                        selection.values + " FROM former.entries WHERE rowid>? AND rowid<=? ORDER BY rowid");
        if (!rest || !writeRows(opened, rest.get(), {run.first, run.last}, run.last - run.first))
            return {};
    }
    sqlite3_int64 serialized = 0;
    if (sqlite3_exec(opened, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    // The database's own memory, which stays the connection's, unchanged, until the part is freed.
    written.bytes = sqlite3_serialize(opened, "main", &serialized, SQLITE_SERIALIZE_NOCOPY);
    written.size = serialized;
    if (!written.bytes || written.size <= 0)
        return {};
    return written;
}

} // namespace

TLMUpgradeRegisterPart::TLMUpgradeRegisterPart(const QByteArray &fileBytes, const Selection &selection,
                                               std::vector<TLMUpgradeRowidRun> runs,
                                               const std::vector<TLMUpgradePassFunction> &functions)
    : m_names(selection.names), m_runs(std::move(runs))
{
    std::vector<std::pair<TLMUpgradePassFunction, void *>> forked;
    for (const TLMUpgradePassFunction &function : functions) {
        m_contexts.push_back(function.fork(function.context));
        forked.emplace_back(function, m_contexts.back().get());
    }
    try {
        m_written = std::async(std::launch::async, [fileBytes, selection, runs = m_runs, forked]() {
            return writePart(fileBytes, selection, runs, forked);
        });
    } catch (const std::system_error &error) {
        // No thread: the upgrade's connection copies the runs itself.
        QVLog(QStringLiteral("%s"), error.what());
    }
}

TLMUpgradeRegisterPart::~TLMUpgradeRegisterPart()
{
    if (m_written.valid())
        m_written.wait();
}

TLMUpgradeRegisterPart::Transfer TLMUpgradeRegisterPart::copyInto(sqlite3 *database, const QByteArray &schema)
{
    if (!m_written.valid())
        return Transfer::notWritten;
    m_done = m_written.get();
    if (!m_done.bytes)
        return Transfer::notWritten;
    // The connection reads the part's own memory, which lives as long as the part: the caller
    // closes the connection first.
    const QByteArray attach = "ATTACH ':memory:' AS " + schema;
    if (QVsqlite3_exec(database, attach.constData()) != SQLITE_OK ||
        sqlite3_deserialize(database, schema.constData(), m_done.bytes, m_done.size, m_done.size,
                            SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        return Transfer::notWritten;
    const QByteArray firstSql = "INSERT INTO main.entries (rowid," + m_names + ") SELECT rowid," + m_names +
                                " FROM " + schema + ".firsts WHERE rowid=?";
    const QVsqlite3StatementPointer first = QVsqlite3_prepareQuietly(database, firstSql);
    if (!first)
        return Transfer::notWritten;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        const TLMUpgradeRowidRun &run = m_runs[i];
        if (!writeRows(database, first.get(), {run.first}, 1)) {
            QVErrorController::errorControllerForCurrentThread().addErrorNamed(
                QStringLiteral("unableToStepDatabaseStatement"),
                QVsqlite3_statementErrorDetails(firstSql.constData(), database));
            return Transfer::failed;
        }
        if (run.last == run.first)
            continue;
        // Without a WHERE or a column of its own, SQLite copies each record as it stands.
        const QByteArray rest = "INSERT INTO main.entries SELECT * FROM " + schema + '.' + restTable(i);
        if (QVsqlite3_exec_andAddError(database, rest.constData()) != SQLITE_OK)
            return Transfer::failed;
    }
    return Transfer::copied;
}

void TLMUpgradeRegisterPart::joinContexts(const std::vector<TLMUpgradePassFunction> &functions) const
{
    for (size_t i = 0; i < functions.size() && i < m_contexts.size(); ++i) {
        if (functions[i].join)
            functions[i].join(functions[i].context, m_contexts[i].get());
    }
}

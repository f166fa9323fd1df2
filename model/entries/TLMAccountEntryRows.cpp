// The entry's rows: reading a row of `entries` with its split lines, writing it (insert or
// update), touching its modification time, removing it with a tombstone, and rewriting its split
// lines. Writers group their statements in one savepoint each, so that a failure at any step
// leaves the database as it was.
#include "model/entries/TLMAccountEntry.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVInvisibleErrorScope.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteRowsRemover.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <QSet>

#include <algorithm>
#include <deque>
#include <optional>
#include <typeinfo>

using namespace QVUIIDAdditions;

namespace {

constexpr const char *updateSQL = TLMAccountEntry::SQLite3UpdateSQL;
constexpr const char *insertSQL = TLMAccountEntry::SQLite3InsertSQL;

// The reader of the current layout and the reader of the older one take different column lists of
// `entries`: from the folder pair on, the same column has another number in each.
using EntryColumn = TLMAccountEntry::SQLite3Column;
using OlderEntryColumn = TLMAccountEntry::SQLite3OlderLayoutColumn;
using SplitLineColumn = TLMAccountEntrySplitLineItem::SQLite3Column;
static_assert(TLMSQLiteColumnListEndsAt(TLMAccountEntry::SQLite3ColumnList,
                                        EntryColumn::importIdentificationDataOriginalDataHash));
static_assert(TLMSQLiteColumnListEndsAt(TLMAccountEntry::SQLite3OlderLayoutColumnList,
                                        OlderEntryColumn::importIdentificationDataOriginalDataHash));

// The row's NULL text reads as a null QString, which the entry's setters treat as "keep".
template <typename Column> QString optionalText(const TLMSQLiteRow<Column> &row, Column column)
{
    return row.isNull(column) ? QString() : row.text(column);
}

// Import identification data from its five columns; none when the version is not above 0.
template <typename Column>
std::optional<TLMImportIdentificationData> importDataFromRow(const TLMSQLiteRow<Column> &row)
{
    const int version = row.integer(Column::importIdentificationDataVersion);
    if (version <= 0)
        return std::nullopt;
    TLMImportIdentificationData data;
    data.setVersion(version);
    data.setImportedDate(row.integer(Column::importIdentificationDataImportedDate));
    data.setOriginalDate(row.integer(Column::importIdentificationDataOriginalDate));
    data.setOriginalAmount(row.real(Column::importIdentificationDataOriginalAmount));
    if (!row.isNull(Column::importIdentificationDataOriginalDataHash))
        data.setOriginalDataHash(row.blob(Column::importIdentificationDataOriginalDataHash));
    return data;
}

std::shared_ptr<TLMAccountEntrySplitLineItem> splitLineFromRow(const TLMSQLiteRow<SplitLineColumn> &row)
{
    return std::make_shared<TLMAccountEntrySplitLineItem>(
        row.uiid(SplitLineColumn::categoryCreator), row.text(SplitLineColumn::description),
        row.text(SplitLineColumn::toFrom), row.real(SplitLineColumn::amount),
        row.real(SplitLineColumn::exchangedAmount), nullptr);
}

// The entry's split lines as the row reader reads them: step failures are reported and answer false.
bool readSplitLines(sqlite3 *database, const QVUIID &idee, TLMAccountEntry::SplitLineItems &lines)
{
    static const QByteArray sql = QByteArray("SELECT ") + TLMAccountEntrySplitLineItem::SQLite3ColumnList +
                                  " FROM splitlineitems WHERE entryCreator=? AND entryNumber=?";
    TLMSQLiteStatement select;
    if (!select.prepareCached(database, sql.constData()))
        return false;
    select.bindUIID(idee);
    const TLMSQLiteRow<SplitLineColumn> row(select);
    int result;
    while ((result = select.step()) == SQLITE_ROW)
        lines.append(splitLineFromRow(row));
    return result == SQLITE_DONE;
}

// The statements that write a table of split lines, made once per table and thread rather than at
// every write of an entry.
struct SplitLineStatements
{
    QByteArray table, insert, remove;
};

const SplitLineStatements &splitLineStatements(const char *table)
{
    thread_local std::deque<SplitLineStatements> made;
    for (const SplitLineStatements &each : made) {
        if (each.table == table)
            return each;
    }
    const QByteArray name(table);
    made.push_back({name,
                    "INSERT into " + name + " (" + TLMAccountEntrySplitLineItem::SQLite3ColumnList +
                        ") VALUES (?,?,?,?,?,?,?,?)",
                    "DELETE FROM " + name + " WHERE entryCreator=? AND entryNumber=?"});
    return made.back();
}

quint64 lineKey(const QVUIID &idee)
{
    return (quint64(uint32_t(idee.creator)) << 32) | uint32_t(idee.number);
}

// A look-up in the split lines' index costs about as much as passing this many of its rows.
constexpr qint64 linesPassedPerLookUp = 16;
// Fewer entries than this look their lines up without counting the lines first.
constexpr qsizetype entriesWorthCountingLinesFor = 64;

// The identifiers that split lines are stored under, read from the lines' index in one pass when
// that costs less than looking each of `count` entries up in it; nullopt when each should look.
// Read from the table, not from what the entries know, so that no line outlives its entry.
std::optional<QSet<quint64>> identifiersWithLines(sqlite3 *database, qsizetype count, bool &failed)
{
    failed = false;
    if (count < entriesWorthCountingLinesFor)
        return std::nullopt;
    qint64 lines = 0;
    failed = !TLMSQLiteReadRows(database, "SELECT count(*) FROM splitlineitems", {},
                                [&lines](sqlite3_stmt *row) { lines = sqlite3_column_int64(row, 0); });
    if (failed || lines > count * linesPassedPerLookUp)
        return std::nullopt;
    QSet<quint64> identifiers;
    failed = !TLMSQLiteReadRows(
        database, "SELECT DISTINCT entryCreator,entryNumber FROM splitlineitems", {}, [&](sqlite3_stmt *row) {
            identifiers.insert(lineKey(QVUIIDMake(sqlite3_column_int(row, 0), sqlite3_column_int(row, 1))));
        });
    return identifiers;
}

} // namespace

bool TLMAccountEntry::initWithSQLite3(sqlite3_stmt *statement)
{
    readRowWithSQLite3(statement);
    if (isSplit()) {
        QVInvisibleErrorScope scope;
        SplitLineItems lines;
        if (!readSplitLines(sqlite3_db_handle(statement), m_idee, lines))
            return false;
        for (const auto &line : lines)
            addSplitLineItem(line);
    }
    // A split entry holds its split total.
    setAmount(amount());
    learnStoredRows(sqlite3_db_handle(statement));
    return true;
}

void TLMAccountEntry::readRowWithSQLite3(sqlite3_stmt *statement)
{
    // The account pair is set by the collection that loads the entry; the folder pair is used by
    // the folder's own query.
    const TLMSQLiteRow<EntryColumn> row(statement);
    // The date, identifier and flags are written below without their setters.
    balanceInputsChangedFrom(INT32_MIN);
    m_idee = row.uiid(EntryColumn::creator);
    m_date = row.integer(EntryColumn::date);
    setAmount(row.real(EntryColumn::amount));
    m_checkNumber = row.integer(EntryColumn::checkNumber);
    storeFlags(row.integer(EntryColumn::entryFlags));
    storeCategory(row.uiid(EntryColumn::categoryCreator));
    m_type = row.uiid(EntryColumn::typeCreator);
    setDescription(optionalText(row, EntryColumn::description));
    setToFrom(optionalText(row, EntryColumn::toFrom));
    if (!row.isNull(EntryColumn::notes))
        setNotes(row.text(EntryColumn::notes));
    m_schedule = row.uiid(EntryColumn::scheduleCreator);
    m_linkedEntry = row.uiid(EntryColumn::linkedEntryCreator);
    m_linkedAccount = row.uiid(EntryColumn::linkedAccountCreator);
    setLinkedExchangedAmount(row.real(EntryColumn::linkedExchangedAmount));
    m_modifiedDate = row.real(EntryColumn::modifiedDate);
    m_userModifiedDate = row.real(EntryColumn::userModifiedDate);
    m_checkAddress = row.uiid(EntryColumn::checkAddressCreator);
    m_createdDate = row.real(EntryColumn::createdDate);
    m_importIdentificationData = importDataFromRow(row);
}

std::shared_ptr<TLMAccountEntry> TLMAccountEntry::entryWithSQLite3(sqlite3_stmt *statement)
{
    if (!statement)
        return nullptr;
    auto entry = TLMAccountEntry::make(FromRow());
    if (!entry->initWithSQLite3(statement))
        return nullptr;
    return entry;
}

std::optional<QList<std::shared_ptr<TLMAccountEntry>>>
TLMAccountEntry::entriesOfAccountWithSQLite3(sqlite3 *database, const QVUIID &account)
{
    return readEntriesOfAccount(database, database, account, nullptr);
}

std::optional<QList<std::shared_ptr<TLMAccountEntry>>>
TLMAccountEntry::entriesOfAccountWithSQLite3(sqlite3 *database, const QVUIID &account, const QVUIID &folder)
{
    return readEntriesOfAccount(database, database, account, &folder);
}

std::optional<QList<std::shared_ptr<TLMAccountEntry>>>
TLMAccountEntry::entriesOfAccountWithSQLite3(sqlite3 *reader, const sqlite3 *storedIn, const QVUIID &account,
                                             const QVUIID &folder, std::optional<RowidRange> rows)
{
    return readEntriesOfAccount(reader, storedIn, account, &folder, rows ? &*rows : nullptr);
}

std::optional<QList<std::shared_ptr<TLMAccountEntry>>>
TLMAccountEntry::readEntriesOfAccount(sqlite3 *database, const sqlite3 *storedIn, const QVUIID &account,
                                      const QVUIID *folder, const RowidRange *rows)
{
    // Both statements run in the order the entries are stored (their rowid, read as the column after
    // the listed ones), so the lines are handed to their entries as the two reads go along. The
    // lines of one entry come in the order they were stored, as a read of that entry alone gives them.
    // A folder's creator and number follow the account's: an entry in no folder has the null
    // creator with any number.
    static const QByteArray folderCondition =
        " AND folderCreator=? AND (folderCreator=" + QByteArray::number(QVUIIDNullCreator) +
        " OR folderNumber=?)";
    static const QByteArray rowsCondition = " AND rowid>=? AND rowid<?";
    const auto entriesSQL = [](const QByteArray &condition) {
        return QByteArray("SELECT ") + SQLite3ColumnList +
               ",rowid FROM entries WHERE accountCreator=? AND accountNumber=?" + condition +
               " ORDER BY rowid";
    };
    const auto linesSQL = [](const QByteArray &condition) {
        return "SELECT s." + QByteArray(TLMAccountEntrySplitLineItem::SQLite3ColumnList).replace(",", ",s.") +
               ",e.rowid FROM entries e JOIN splitlineitems s ON s.entryCreator=e.creator AND "
               "s.entryNumber=e.number WHERE e.accountCreator=? AND e.accountNumber=? AND e.entryFlags&" +
               QByteArray::number(SplitFlag) + "!=0" +
               QByteArray(condition).replace("folder", "e.folder").replace("rowid", "e.rowid") +
               " ORDER BY e.rowid,s.rowid";
    };
    static const QByteArray allEntriesSQL = entriesSQL({}), allLinesSQL = linesSQL({});
    static const QByteArray listEntriesSQL = entriesSQL(folderCondition),
                            listLinesSQL = linesSQL(folderCondition);
    static const QByteArray listRowsEntriesSQL = entriesSQL(folderCondition + rowsCondition),
                            listRowsLinesSQL = linesSQL(folderCondition + rowsCondition);
    constexpr int entryRowidColumn = int(EntryColumn::importIdentificationDataOriginalDataHash) + 1;
    constexpr int lineEntryRowidColumn = int(SplitLineColumn::exchangedAmount) + 1;
    if (!database)
        return std::nullopt;
    QVInvisibleErrorScope scope;
    TLMSQLiteStatement entries, lines;
    const QByteArray &entriesSQLOfRead = rows ? listRowsEntriesSQL : folder ? listEntriesSQL : allEntriesSQL;
    const QByteArray &linesSQLOfRead = rows ? listRowsLinesSQL : folder ? listLinesSQL : allLinesSQL;
    if (!entries.prepareCached(database, entriesSQLOfRead.constData()) ||
        !lines.prepareCached(database, linesSQLOfRead.constData()))
        return std::nullopt;
    for (TLMSQLiteStatement *statement : {&entries, &lines}) {
        statement->bindUIID(account);
        if (folder)
            statement->bindUIID(*folder);
        if (rows)
            statement->bindInteger(rows->from).bindInteger(rows->to);
    }
    const TLMSQLiteRow<SplitLineColumn> line(lines);
    int lineResult = lines.step();

    QList<std::shared_ptr<TLMAccountEntry>> read;
    int entryResult;
    while ((entryResult = entries.step()) == SQLITE_ROW) {
        auto entry = TLMAccountEntry::make(FromRow());
        entry->readRowWithSQLite3(entries);
        const qint64 rowid = sqlite3_column_int64(entries, entryRowidColumn);
        while (lineResult == SQLITE_ROW && sqlite3_column_int64(lines, lineEntryRowidColumn) <= rowid) {
            if (sqlite3_column_int64(lines, lineEntryRowidColumn) == rowid)
                entry->addSplitLineItem(splitLineFromRow(line));
            lineResult = lines.step();
        }
        if (lineResult != SQLITE_ROW && lineResult != SQLITE_DONE)
            return std::nullopt;
        // A split entry holds its split total.
        entry->setAmount(entry->amount());
        entry->learnStoredRows(storedIn);
        read.append(entry);
    }
    if (entryResult != SQLITE_DONE)
        return std::nullopt;
    return read;
}

QVariantMap TLMAccountEntry::SQLite3ToEntryDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    QVInvisibleErrorScope scope;
    using Column = OlderEntryColumn;
    const TLMSQLiteRow<Column> row(statement);
    QVariantMap dictionary{
        {QStringLiteral("account"), dataWithUIID(row.uiid(Column::accountCreator))},
        {QStringLiteral("idee"), dataWithUIID(row.uiid(Column::creator))},
        {QStringLiteral("date"), row.integer(Column::date)},
        {QStringLiteral("amount"), QVRoundToCents(row.real(Column::amount))},
        {QStringLiteral("checkNumber"), row.integer(Column::checkNumber)},
        {QStringLiteral("entryFlags"), row.integer(Column::entryFlags)},
        {QStringLiteral("category"), dataWithUIID(row.uiid(Column::categoryCreator))},
        {QStringLiteral("type"), dataWithUIID(row.uiid(Column::typeCreator))},
        {QStringLiteral("schedule"), dataWithUIID(row.uiid(Column::scheduleCreator))},
        {QStringLiteral("linkedEntry"), dataWithUIID(row.uiid(Column::linkedEntryCreator))},
        {QStringLiteral("linkedAccount"), dataWithUIID(row.uiid(Column::linkedAccountCreator))},
        {QStringLiteral("linkedExchangedAmount"), QVRoundToCents(row.real(Column::linkedExchangedAmount))},
        {QStringLiteral("modifiedDate"), row.real(Column::modifiedDate)},
        {QStringLiteral("userModifiedDate"), row.real(Column::userModifiedDate)},
        {QStringLiteral("checkAddress"), dataWithUIID(row.uiid(Column::checkAddressCreator))},
        {QStringLiteral("createdDate"), row.real(Column::createdDate)}};
    const std::pair<Column, const char *> textColumns[] = {
        {Column::description, "description"}, {Column::toFrom, "toFrom"}, {Column::notes, "notes"}};
    for (const auto &[column, key] : textColumns) {
        if (!row.isNull(column))
            dictionary.insert(QString::fromLatin1(key), row.text(column));
    }
    if (const auto data = importDataFromRow(row))
        dictionary.insert(QStringLiteral("importIdentificationData"), data->asDictionary());

    // As the row reader: a dictionary with some of its lines would carry a wrong amount.
    SplitLineItems lines;
    if (!readSplitLines(sqlite3_db_handle(statement), row.uiid(Column::creator), lines))
        return {};
    QVariantList lineDictionaries;
    for (const auto &line : lines)
        lineDictionaries.append(line->asDictionary());
    dictionary.insert(QStringLiteral("splitLineItems"), lineDictionaries);
    return dictionary;
}

bool TLMAccountEntry::writeToSQLite3(sqlite3 *database) const
{
    const bool written =
        QVsqlite3RunWriterInSavepoint(database, "writeToSQLite3", QVsqlite3ErrorScope::own, [&] {
            bool splitLinesMayBeStored = true;
            if (!writeRowToSQLite3(database, splitLinesMayBeStored))
                return false;
            // Lines are written only after a delete of any stored under the identifier, so that no
            // line left from before can add to the entry's amount.
            const bool deleteStoredLines = splitLinesMayBeStored || !m_splitLineItems.isEmpty();
            return replaceSplitLineItemsInSQLite3(database, deleteStoredLines);
        });
    // Learned only once the savepoint is released: a failed write leaves what the entry knew.
    if (written)
        learnStoredRows(database);
    return written;
}

bool TLMAccountEntry::writeRowToSQLite3(sqlite3 *database, bool &splitLinesMayBeStored) const
{
    if (m_storedRows.database == database) {
        if (!stepRowStatement(database, true))
            return false;
        if (sqlite3_changes(database) > 0) {
            splitLinesMayBeStored = m_storedRows.splitLinesMayBeStored;
            return true;
        }
        // The row was removed behind the entry's back: stored anew, and no line of the old row
        // is trusted to be gone.
        splitLinesMayBeStored = true;
        return stepRowStatement(database, false);
    }
    const int found = TLMSQLiteFindRowWithIdee(database, "entries", m_idee);
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;
    // Every remover of an entry's row removes its lines with it.
    splitLinesMayBeStored = found == SQLITE_ROW;
    return stepRowStatement(database, found == SQLITE_ROW);
}

bool TLMAccountEntry::stepRowStatement(sqlite3 *database, bool update) const
{
    TLMSQLiteStatement write;
    if (!write.prepareCached(database, update ? updateSQL : insertSQL))
        return false;
    write.bindUIID(m_account ? m_account->idee() : QVUIIDNull());
    if (!update)
        write.bindUIID(m_idee);
    // An entry in no folder stores the null creator with a fresh random number.
    const TLMAccountFolder *folder = m_account ? m_account->folderWithEntry(this) : nullptr;
    const TLMImportIdentificationData none;
    const TLMImportIdentificationData &import =
        m_importIdentificationData ? *m_importIdentificationData : none;
    write.bindInteger(m_date)
        .bindDouble(amount())
        .bindInteger(m_checkNumber)
        .bindInteger(m_entryFlags)
        .bindUIID(m_category)
        .bindUIID(m_type)
        .bindText(m_description)
        .bindText(m_toFrom)
        .bindText(m_notes)
        .bindUIID(m_schedule)
        .bindUIID(m_linkedEntry)
        .bindUIID(m_linkedAccount)
        .bindDouble(m_linkedExchangedAmount)
        .bindUIID(folder ? folder->idee() : QVUIIDNull())
        .bindDouble(m_modifiedDate)
        .bindDouble(m_userModifiedDate)
        .bindUIID(m_checkAddress)
        .bindDouble(m_createdDate)
        .bindInteger(import.version())
        .bindInteger(import.importedDate())
        .bindInteger(import.originalDate())
        .bindDouble(import.originalAmount())
        .bindBlob(import.originalDataHash());
    if (update)
        write.bindUIID(m_idee);
    return write.stepDone();
}

bool TLMAccountEntry::updateModifiedDateWithSQLite3(sqlite3 *database)
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    return TLMSQLiteTouchRecord(database, "entries", m_idee, m_modifiedDate,
                                [&] { return writeToSQLite3(database); });
}

bool TLMAccountEntry::removeFromSQLite3(sqlite3 *database) const
{
    const bool removed =
        QVsqlite3RunWriterInSavepoint(database, "removeFromSQLite3", QVsqlite3ErrorScope::own, [&] {
            return removeSplitLineItemsFromSQLite3(database) &&
                   TLMSQLiteDeleteRowAndAddTombstone(database, "entries", "removedentries", m_idee);
        });
    if (removed)
        m_storedRows = {};
    return removed;
}

bool TLMAccountEntry::removeEntriesFromSQLite3(const QList<std::shared_ptr<TLMAccountEntry>> &entries,
                                               sqlite3 *database)
{
    const bool removed =
        QVsqlite3RunWriterInSavepoint(database, "removeEntriesFromSQLite3", QVsqlite3ErrorScope::own, [&] {
            const qsizetype plainCount =
                std::count_if(entries.cbegin(), entries.cend(),
                              [](const auto &entry) { return typeid(*entry) == typeid(TLMAccountEntry); });
            bool failed = false;
            const std::optional<QSet<quint64>> withLines = identifiersWithLines(database, plainCount, failed);
            if (failed)
                return false;
            // The lines' statement is prepared once for the whole batch; the rows and their
            // tombstones go a run of entries at a time.
            TLMSQLiteStatement removeLines;
            TLMSQLiteRowsRemover rows(database, "entries", "removedentries");
            if (plainCount > 0 && !removeLines.prepareCached(
                                      database, splitLineStatements("splitlineitems").remove.constData()))
                return false;
            for (const auto &entry : entries) {
                // A kind of entry that keeps its rows elsewhere removes them itself, after the
                // rows before it, so that the tombstones keep the order of the list.
                if (typeid(*entry) != typeid(TLMAccountEntry)) {
                    if (!rows.flush() || !entry->removeFromSQLite3(database))
                        return false;
                    continue;
                }
                const QVUIID &idee = entry->m_idee;
                if (!withLines || withLines->contains(lineKey(idee))) {
                    const bool linesRemoved = removeLines.bindUIID(idee).stepDone();
                    removeLines.reset();
                    if (!linesRemoved)
                        return false;
                }
                if (!rows.remove(idee))
                    return false;
            }
            return rows.flush();
        });
    if (removed)
        for (const auto &entry : entries)
            entry->m_storedRows = {};
    return removed;
}

bool TLMAccountEntry::writeSplitLineItemsToSQLite3(sqlite3 *database) const
{
    const bool written =
        QVsqlite3RunWriterInSavepoint(database, "writeSplitLineItemsToSQLite3", QVsqlite3ErrorScope::own,
                                      [&] { return replaceSplitLineItemsInSQLite3(database); });
    if (written && m_storedRows.database == database)
        m_storedRows.splitLinesMayBeStored = !m_splitLineItems.isEmpty();
    return written;
}

void TLMAccountEntry::learnStoredRows(const sqlite3 *database) const
{
    m_storedRows = {database, !m_splitLineItems.isEmpty()};
}

bool TLMAccountEntry::replaceSplitLineItemsInSQLite3(sqlite3 *database, bool deleteStoredLines) const
{
    if (deleteStoredLines && !deleteSplitLineRows(database))
        return false;
    if (m_splitLineItems.isEmpty())
        return true;
    TLMSQLiteStatement insert;
    if (!insert.prepareCached(database, splitLineStatements(SQLite3SplitLineItemsTable()).insert.constData()))
        return false;
    for (const auto &line : m_splitLineItems) {
        insert.bindUIID(m_idee)
            .bindUIID(line->category())
            .bindText(line->toFrom())
            .bindText(line->description())
            .bindDouble(line->amount())
            .bindDouble(line->exchangedAmount());
        if (!insert.stepDone())
            return false;
        insert.reset();
    }
    return true;
}

bool TLMAccountEntry::removeSplitLineItemsFromSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    return deleteSplitLineRows(database);
}

bool TLMAccountEntry::deleteSplitLineRows(sqlite3 *database) const
{
    TLMSQLiteStatement remove;
    if (!remove.prepareCached(database, splitLineStatements(SQLite3SplitLineItemsTable()).remove.constData()))
        return false;
    remove.bindUIID(m_idee);
    return remove.stepDone();
}

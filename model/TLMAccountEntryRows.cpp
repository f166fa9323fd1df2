// The entry's rows: reading a row of `entries` with its split lines, writing it (insert or
// update), touching its modification time, removing it with a tombstone, and rewriting its split
// lines. Writers group their statements in one savepoint each, so that a failure at any step
// leaves the database as it was.
#include "model/TLMAccountEntry.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVInvisibleErrorScope.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/TLMAccount.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

using namespace QVUIIDAdditions;

namespace {

// Both writes take 34 parameters and share the 30 from the date to the import hash in the same
// order; only the key moves. The update binds the account to 1 and 2, the shared values to 3 to 32
// and the key to 33 and 34; the insert binds the account to 1 and 2, the key to 3 and 4 and the
// shared values to 5 to 34. A new column therefore has to go into both texts and into the bind
// chain of writeToSQLite3 at the same place.
constexpr const char *updateSQL =
    "UPDATE entries SET accountCreator=?,accountNumber=?,date=?,amount=?,checkNumber=?,entryFlags=?,"
    "categoryCreator=?,categoryNumber=?,typeCreator=?,typeNumber=?,description=?,toFrom=?,notes=?,"
    "scheduleCreator=?,scheduleNumber=?,linkedEntryCreator=?,linkedEntryNumber=?,linkedAccountCreator=?,"
    "linkedAccountNumber=?,linkedExchangedAmount=?,folderCreator=?,folderNumber=?,modifiedDate=?,"
    "userModifiedDate=?,checkAddressCreator=?,checkAddressNumber=?,createdDate=?,"
    "importIdentificationDataVersion=?,importIdentificationDataImportedDate=?,"
    "importIdentificationDataOriginalDate=?,importIdentificationDataOriginalAmount=?,"
    "importIdentificationDataOriginalDataHash=? WHERE creator=? AND number=?";
constexpr const char *insertSQL =
    "INSERT into entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
    "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,scheduleCreator,"
    "scheduleNumber,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,"
    "linkedExchangedAmount,folderCreator,folderNumber,modifiedDate,userModifiedDate,checkAddressCreator,"
    "checkAddressNumber,createdDate,importIdentificationDataVersion,importIdentificationDataImportedDate,"
    "importIdentificationDataOriginalDate,importIdentificationDataOriginalAmount,"
    "importIdentificationDataOriginalDataHash) VALUES "
    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// readSplitLines reads by position in this list: category at 2 and 3, toFrom at 4, description at
// 5, the amounts at 6 and 7.
constexpr const char *selectSplitLinesSQL =
    "SELECT splitlineitems.entryCreator,splitlineitems.entryNumber,splitlineitems.categoryCreator,"
    "splitlineitems.categoryNumber,splitlineitems.toFrom,splitlineitems.description,splitlineitems.amount,"
    "splitlineitems.exchangedAmount FROM splitlineitems WHERE entryCreator=? AND entryNumber=?";
constexpr const char *deleteSplitLinesSQL =
    "DELETE FROM splitlineitems WHERE entryCreator=? AND entryNumber=?";
constexpr const char *insertSplitLineSQL =
    "INSERT into splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
    "amount,exchangedAmount) VALUES (?,?,?,?,?,?,?,?)";

QString textColumn(sqlite3_stmt *statement, int column)
{
    // sqlite3_column_text comes first because it may convert the value to UTF-8;
    // sqlite3_column_bytes then gives the length of that text in bytes.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// The row's NULL text reads as a null QString, which the entry's setters treat as "keep".
QString optionalTextColumn(sqlite3_stmt *statement, int column)
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL ? QString() : textColumn(statement, column);
}

// Import identification data from five columns; none when the version column is not above 0.
std::optional<TLMImportIdentificationData> importDataFromColumns(sqlite3_stmt *statement, int first)
{
    // A NULL version reads as 0, so it also means no import data.
    if (sqlite3_column_int(statement, first) <= 0)
        return std::nullopt;
    TLMImportIdentificationData data;
    data.setVersion(sqlite3_column_int(statement, first));
    data.setImportedDate(sqlite3_column_int(statement, first + 1));
    data.setOriginalDate(sqlite3_column_int(statement, first + 2));
    data.setOriginalAmount(sqlite3_column_double(statement, first + 3));
    if (sqlite3_column_type(statement, first + 4) != SQLITE_NULL) {
        // SQLite answers a null pointer for a blob of length zero; the empty literal keeps such a
        // hash an empty QByteArray instead of a null one.
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, first + 4));
        data.setOriginalDataHash(QByteArray(bytes ? bytes : "", sqlite3_column_bytes(statement, first + 4)));
    }
    return data;
}

// The entry's split lines as the row reader reads them: step failures are reported and answer NO.
bool readSplitLines(sqlite3 *database, const QVUIID &idee, TLMAccountEntry::SplitLineItems &lines)
{
    // On failure the list may already hold some of the rows, so callers must not use it after a
    // false answer.
    TLMSQLiteStatement select;
    if (!select.prepare(database, selectSplitLinesSQL))
        return false;
    select.bindUIID(idee);
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        lines.append(std::make_shared<TLMAccountEntrySplitLineItem>(
            QVsqlite3_column_UIID(select, 2), textColumn(select, 5), textColumn(select, 4),
            sqlite3_column_double(select, 6), sqlite3_column_double(select, 7), nullptr));
    }
    return result == SQLITE_DONE;
}

} // namespace

// Reads by fixed position, so the statement must have the two folder columns at 22 and 23. An
// identifier takes two columns, which is why the index jumps by two after one: the category is 8
// and 9, the type 10 and 11. False comes only from the split lines; the entry is then half filled
// and entryWithSQLite3 drops it.
bool TLMAccountEntry::initWithSQLite3(sqlite3_stmt *statement)
{
    // Columns 0 and 1 (the account) are set by the collection that loads the entry; 22 and 23
    // (the folder) are used by the folder's own query.
    m_idee = QVsqlite3_column_UIID(statement, 2);
    m_date = sqlite3_column_int(statement, 4);
    setAmount(sqlite3_column_double(statement, 5));
    m_checkNumber = sqlite3_column_int(statement, 6);
    m_entryFlags = sqlite3_column_int(statement, 7);
    m_category = QVsqlite3_column_UIID(statement, 8);
    m_type = QVsqlite3_column_UIID(statement, 10);
    setDescription(optionalTextColumn(statement, 12));
    setToFrom(optionalTextColumn(statement, 13));
    if (sqlite3_column_type(statement, 14) != SQLITE_NULL)
        setNotes(textColumn(statement, 14));
    m_schedule = QVsqlite3_column_UIID(statement, 15);
    m_linkedEntry = QVsqlite3_column_UIID(statement, 17);
    m_linkedAccount = QVsqlite3_column_UIID(statement, 19);
    setLinkedExchangedAmount(sqlite3_column_double(statement, 21));
    m_modifiedDate = sqlite3_column_double(statement, 24);
    m_userModifiedDate = sqlite3_column_double(statement, 25);
    m_checkAddress = QVsqlite3_column_UIID(statement, 26);
    m_createdDate = sqlite3_column_double(statement, 28);
    m_importIdentificationData = importDataFromColumns(statement, 29);

    // Only split entries cost a second query. The lines are collected first and added only when
    // all were read; they are found by m_idee, which is set above.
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
    return true;
}

std::shared_ptr<TLMAccountEntry> TLMAccountEntry::entryWithSQLite3(sqlite3_stmt *statement)
{
    if (!statement)
        return nullptr;
    auto entry = std::make_shared<TLMAccountEntry>();
    if (!entry->initWithSQLite3(statement))
        return nullptr;
    return entry;
}

// Takes a narrower row than initWithSQLite3: both agree up to column 21, but from there on the
// positions are two lower, as in a select without the folder columns (modifiedDate is 22 here and
// 24 there). A statement made for one reader must not be given to the other. Split lines are
// queried for every row here, not only for split entries, and a failure to read them gives an
// empty map.
QVariantMap TLMAccountEntry::SQLite3ToEntryDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    QVInvisibleErrorScope scope;
    QVariantMap dictionary{
        {QStringLiteral("account"), dataWithUIID(QVsqlite3_column_UIID(statement, 0))},
        {QStringLiteral("idee"), dataWithUIID(QVsqlite3_column_UIID(statement, 2))},
        {QStringLiteral("date"), sqlite3_column_int(statement, 4)},
        {QStringLiteral("amount"), QVRoundToCents(sqlite3_column_double(statement, 5))},
        {QStringLiteral("checkNumber"), sqlite3_column_int(statement, 6)},
        {QStringLiteral("entryFlags"), sqlite3_column_int(statement, 7)},
        {QStringLiteral("category"), dataWithUIID(QVsqlite3_column_UIID(statement, 8))},
        {QStringLiteral("type"), dataWithUIID(QVsqlite3_column_UIID(statement, 10))},
        {QStringLiteral("schedule"), dataWithUIID(QVsqlite3_column_UIID(statement, 15))},
        {QStringLiteral("linkedEntry"), dataWithUIID(QVsqlite3_column_UIID(statement, 17))},
        {QStringLiteral("linkedAccount"), dataWithUIID(QVsqlite3_column_UIID(statement, 19))},
        {QStringLiteral("linkedExchangedAmount"), QVRoundToCents(sqlite3_column_double(statement, 21))},
        {QStringLiteral("modifiedDate"), sqlite3_column_double(statement, 22)},
        {QStringLiteral("userModifiedDate"), sqlite3_column_double(statement, 23)},
        {QStringLiteral("checkAddress"), dataWithUIID(QVsqlite3_column_UIID(statement, 24))},
        {QStringLiteral("createdDate"), sqlite3_column_double(statement, 26)}};
    const char *textKeys[] = {"description", "toFrom", "notes"};
    // The keys stand in column order, 12 to 14. A NULL text leaves its key out, so a reader can
    // tell it from an empty text.
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_column_type(statement, 12 + i) != SQLITE_NULL)
            dictionary.insert(QString::fromLatin1(textKeys[i]), textColumn(statement, 12 + i));
    }
    if (const auto data = importDataFromColumns(statement, 27))
        dictionary.insert(QStringLiteral("importIdentificationData"), data->asDictionary());

    // As the row reader: a dictionary with some of its lines would carry a wrong amount.
    SplitLineItems lines;
    if (!readSplitLines(sqlite3_db_handle(statement), QVsqlite3_column_UIID(statement, 2), lines))
        return {};
    QVariantList lineDictionaries;
    for (const auto &line : lines)
        lineDictionaries.append(line->asDictionary());
    dictionary.insert(QStringLiteral("splitLineItems"), lineDictionaries);
    return dictionary;
}

// Looks up the identifier first to choose between update and insert, then stores the row and its
// split lines. Every return before release() leaves the savepoint unreleased, so release() must
// stay the last step and be reached only when both parts succeeded.
bool TLMAccountEntry::writeToSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    QVsqlite3Savepoint savepoint(database, "writeToSQLite3");
    if (!savepoint.isOpen())
        return false;
    const int found = TLMSQLiteFindRowWithIdee(database, "entries", m_idee);
    // SQLITE_DONE means no such row; any other answer but SQLITE_ROW is an error and must not be
    // taken for a missing row, or an insert would follow.
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;
    const bool stored = found == SQLITE_ROW;

    TLMSQLiteStatement write;
    if (!write.prepare(database, stored ? updateSQL : insertSQL))
        return false;
    write.bindUIID(m_account ? m_account->idee() : QVUIIDNull());
    if (!stored)
        write.bindUIID(m_idee);
    // The model keeps no account folders yet, so every entry is in none: the null creator with a
    // fresh random number, as a document that has folders stores for an entry outside them.
    const TLMImportIdentificationData none;
    // A reference, not a copy: it points at the entry's own data or at none, so none must outlive
    // the bind chain. An entry without import data still has to fill the five import parameters.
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
        .bindUIID(QVUIIDNull())
        .bindDouble(m_modifiedDate)
        .bindDouble(m_userModifiedDate)
        .bindUIID(m_checkAddress)
        .bindDouble(m_createdDate)
        .bindInteger(import.version())
        .bindInteger(import.importedDate())
        .bindInteger(import.originalDate())
        .bindDouble(import.originalAmount())
        .bindBlob(import.originalDataHash());
    if (stored)
        write.bindUIID(m_idee);
    // Split lines are written for every entry, split or not: with an empty list the call only
    // deletes, which clears lines left from when the entry was split. Its savepoint nests in this
    // one.
    if (!write.stepDone() || !writeSplitLineItemsToSQLite3(database))
        return false;
    return savepoint.release();
}

bool TLMAccountEntry::updateModifiedDateWithSQLite3(sqlite3 *database)
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    return TLMSQLiteTouchRecord(database, "entries", m_idee, m_modifiedDate,
                                [&] { return writeToSQLite3(database); });
}

// Split lines go first, then the entry with its tombstone; the lines get no tombstones of their
// own. Both steps share the savepoint, so a failed second step does not leave the entry without
// its lines.
bool TLMAccountEntry::removeFromSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    QVsqlite3Savepoint savepoint(database, "removeFromSQLite3");
    if (!savepoint.isOpen())
        return false;
    if (!removeSplitLineItemsFromSQLite3(database) ||
        !TLMSQLiteDeleteRowAndAddTombstone(database, "entries", "removedentries", m_idee))
        return false;
    return savepoint.release();
}

// Replaces instead of matching: lines have no identifier column in these statements, so stored and
// current ones cannot be paired. With three lines stored and two in memory, all three are deleted
// and two inserted. The savepoint keeps a failed insert from costing the entry its old lines, also
// when this is called by itself.
bool TLMAccountEntry::writeSplitLineItemsToSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    QVsqlite3Savepoint savepoint(database, "writeSplitLineItemsToSQLite3");
    if (!savepoint.isOpen() || !removeSplitLineItemsFromSQLite3(database))
        return false;
    TLMSQLiteStatement insert;
    if (!insert.prepare(database, insertSplitLineSQL))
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
    return savepoint.release();
}

// Opens no savepoint, as it is a single statement. An entry without lines succeeds too: a DELETE
// that matches nothing still ends in SQLITE_DONE.
bool TLMAccountEntry::removeSplitLineItemsFromSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    TLMSQLiteStatement remove;
    if (!remove.prepare(database, deleteSplitLinesSQL))
        return false;
    remove.bindUIID(m_idee);
    return remove.stepDone();
}

// The schedule's rows: reading a row of `schedules` with its committed occurrences and split lines
// into the dictionary form, writing it (insert or update), touching its modification time,
// removing it with a tombstone, and rewriting its committed occurrences. Writers group their
// statements in one savepoint each, so that a failure at any step leaves the database as it was.
#include "model/schedules/TLMAccountSchedule.h"

#include "foundation/diagnostics/QVInvisibleErrorScope.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteRowsRemover.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

using namespace QVUIIDAdditions;

namespace {

// Insert and update take the values from date to alternateDayStyle in the same order, so
// writeRowToSQLite3 binds them with one chain of calls. The schedule's identifier differs in
// place: right after the account here, last in the update. A new column must go into both
// statements and the chain at the same position.
constexpr const char *insertSQL =
    "INSERT into schedules (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
    "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,linkedAccountCreator,"
    "linkedAccountNumber,linkedExchangedAmount,modifiedDate,userModifiedDate,repeatIntervalType,"
    "repeatInterval,customIntervalType,customIntervalQualifier,customIntervalData,repeatUntilType,"
    "repeatUntil,alternateDayStyle) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
constexpr const char *updateSQL =
    "UPDATE schedules SET accountCreator=?,accountNumber=?,date=?,amount=?,checkNumber=?,entryFlags=?,"
    "categoryCreator=?,categoryNumber=?,typeCreator=?,typeNumber=?,description=?,toFrom=?,notes=?,"
    "linkedAccountCreator=?,linkedAccountNumber=?,linkedExchangedAmount=?,modifiedDate=?,"
    "userModifiedDate=?,repeatIntervalType=?,repeatInterval=?,customIntervalType=?,"
    "customIntervalQualifier=?,customIntervalData=?,repeatUntilType=?,repeatUntil=?,alternateDayStyle=? "
    "WHERE creator=? AND number=?";
// Used alone to clear a schedule's occurrences and as the first step of rewriting them.
constexpr const char *deleteCommittedSQL =
    "DELETE FROM schedulecommittedentries WHERE scheduleCreator=? AND scheduleNumber=?";

using Column = TLMAccountSchedule::SQLite3Column;
using CommittedColumn = TLMCommittedEntryRecord::SQLite3Column;
// Rows are read by enum value while the statements name the columns as text. These checks tie the
// end of each list to the enum's last value, so the two have to be extended together.
static_assert(TLMSQLiteColumnListEndsAt(TLMAccountSchedule::SQLite3ColumnList, Column::alternateDayStyle));
static_assert(TLMSQLiteColumnListEndsAt(TLMCommittedEntryRecord::SQLite3ColumnList,
                                        CommittedColumn::committedDate));

// The rows that belong to one schedule, in the order they were stored: the committed occurrences
// are sorted by the schedule, but split lines are shown and written back in the order read.
QByteArray selectOfSchedule(const char *columns, const char *table, const char *key)
{
    return QByteArray("SELECT ") + columns + " FROM " + table + " WHERE " + key + "Creator=? AND " + key +
           "Number=? ORDER BY rowid";
}

// Appends what `read` makes of every row of the schedule's `select`; false after a reported failure.
template <typename RowColumn>
bool readRowsOfSchedule(sqlite3 *database, const QByteArray &select, const QVUIID &schedule,
                        QVariantList &rows, QVariantMap (*read)(const TLMSQLiteRow<RowColumn> &))
{
    TLMSQLiteStatement statement;
    if (!statement.prepareCached(database, select.constData()))
        return false;
    // Fills both placeholders of the select, creator and number.
    statement.bindUIID(schedule);
    const TLMSQLiteRow<RowColumn> row(statement);
    int result;
    // A row that yields an empty dictionary is left out without failing the read. Only SQLITE_DONE
    // counts as success; after an error part way, the rows already appended stay in the list, so
    // the caller must discard it on false.
    while ((result = statement.step()) == SQLITE_ROW) {
        const QVariantMap made = read(row);
        if (!made.isEmpty())
            rows.append(made);
    }
    return result == SQLITE_DONE;
}

// Goes through a TLMCommittedEntryRecord so that the keys and value forms are the ones its
// dictionary constructor reads back.
QVariantMap committedDictionary(const TLMSQLiteRow<CommittedColumn> &row)
{
    return TLMCommittedEntryRecord(row.uiid(CommittedColumn::entryCreator),
                                   row.uiid(CommittedColumn::linkedEntryCreator),
                                   row.integer(CommittedColumn::committedDate))
        .asDictionary();
}

// Gives the split line's own reader, which takes a raw statement, the signature readRowsOfSchedule
// expects.
QVariantMap splitLineDictionary(const TLMSQLiteRow<TLMAccountEntrySplitLineItem::SQLite3Column> &row)
{
    return TLMAccountEntrySplitLineItem::SQLite3ToSplitLineItemDictionary(row.statement());
}

} // namespace

// Builds the dictionary from the row the statement stands on, then runs two more selects for the
// child rows. The statement must already be stepped to a row and is not stepped here. An empty
// result means failure.
QVariantMap TLMAccountSchedule::SQLite3ToScheduleDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    QVInvisibleErrorScope scope;
    const TLMSQLiteRow<Column> row(statement);
    const QVUIID idee = row.uiid(Column::creator);
    QVariantMap dictionary{
        {QStringLiteral("account"), dataWithUIID(row.uiid(Column::accountCreator))},
        {QStringLiteral("idee"), dataWithUIID(idee)},
        {QStringLiteral("date"), row.integer(Column::date)},
        {QStringLiteral("amount"), QVRoundToCents(row.real(Column::amount))},
        {QStringLiteral("checkNumber"), row.integer(Column::checkNumber)},
        {QStringLiteral("entryFlags"), row.integer(Column::entryFlags)},
        {QStringLiteral("category"), dataWithUIID(row.uiid(Column::categoryCreator))},
        {QStringLiteral("type"), dataWithUIID(row.uiid(Column::typeCreator))},
        {QStringLiteral("linkedAccount"), dataWithUIID(row.uiid(Column::linkedAccountCreator))},
        {QStringLiteral("linkedExchangedAmount"), QVRoundToCents(row.real(Column::linkedExchangedAmount))},
        {QStringLiteral("modifiedDate"), row.real(Column::modifiedDate)},
        {QStringLiteral("userModifiedDate"), row.real(Column::userModifiedDate)},
        {QStringLiteral("repeatIntervalType"), row.integer(Column::repeatIntervalType)},
        {QStringLiteral("repeatInterval"), row.integer(Column::repeatInterval)},
        {QStringLiteral("customIntervalType"), row.integer(Column::customIntervalType)},
        {QStringLiteral("customIntervalQualifier"), row.integer(Column::customIntervalQualifier)},
        {QStringLiteral("customIntervalData"), row.integer(Column::customIntervalData)},
        {QStringLiteral("repeatUntilType"), row.integer(Column::repeatUntilType)},
        {QStringLiteral("repeatUntil"), row.integer(Column::repeatUntil)},
        {QStringLiteral("alternateDayStyle"), row.integer(Column::alternateDayStyle)}};
    const std::pair<Column, const char *> textColumns[] = {
        {Column::description, "description"}, {Column::toFrom, "toFrom"}, {Column::notes, "notes"}};
    for (const auto &[column, key] : textColumns) {
        // A null text leaves its key out, so a reader can tell it from an empty text.
        if (!row.isNull(column))
            dictionary.insert(QString::fromLatin1(key), row.text(column));
    }

    // Both selects are built once, on first use, and the same text is handed to prepareCached
    // every time.
    static const QByteArray committedSQL =
        selectOfSchedule(TLMCommittedEntryRecord::SQLite3ColumnList, "schedulecommittedentries", "schedule");
    // Split-line rows name their owner in entryCreator and entryNumber, so the key here is
    // "entry", although the owner is a schedule.
    static const QByteArray splitLinesSQL =
        selectOfSchedule(TLMAccountEntrySplitLineItem::SQLite3ColumnList, "schedulesplitlineitems", "entry");
    // The child rows are read over the connection the schedule's row came from, and so within the
    // same transaction.
    sqlite3 *database = sqlite3_db_handle(statement);
    QVariantList committed;
    QVariantList lines;
    // A schedule without its committed occurrences would offer those dates again, and one without
    // its split lines would lose them at the next write, so a failed read gives no dictionary at
    // all.
    if (!readRowsOfSchedule(database, committedSQL, idee, committed, committedDictionary) ||
        !readRowsOfSchedule(database, splitLinesSQL, idee, lines, splitLineDictionary))
        return {};
    dictionary.insert(QStringLiteral("committedEntries"), committed);
    dictionary.insert(QStringLiteral("splitLineItems"), lines);
    return dictionary;
}

// The steps are chained with &&, so the first failure skips the rest and reaches the savepoint as
// false. writeCommittedEntriesToSQLite3 opens its own savepoint nested in this one.
bool TLMAccountSchedule::writeToSQLite3(sqlite3 *database) const
{
    return QVsqlite3RunWriterInSavepoint(database, "writeToSQLite3", QVsqlite3ErrorScope::own, [&] {
        return writeRowToSQLite3(database) && writeCommittedEntriesToSQLite3(database) &&
               writeSplitLineItemsToSQLite3(database);
    });
}

// Looks for the row first and then chooses between update and insert, so the same call serves new
// and stored schedules.
bool TLMAccountSchedule::writeRowToSQLite3(sqlite3 *database) const
{
    const int found = TLMSQLiteFindRowWithIdee(database, "schedules", idee());
    // SQLITE_ROW means stored and SQLITE_DONE means absent. Any other result is an error and must
    // not be taken for absence, which would lead to an insert.
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;
    const bool stored = found == SQLITE_ROW;

    TLMSQLiteStatement write;
    if (!write.prepareCached(database, stored ? updateSQL : insertSQL))
        return false;
    // Binding is positional, so the calls must follow the statement's column order. A schedule
    // without an account stores the null identifier.
    write.bindUIID(account() ? account()->idee() : QVUIIDNull());
    // The insert expects the identifier here, as its third and fourth values.
    if (!stored)
        write.bindUIID(idee());
    write.bindInteger(date())
        .bindDouble(amount())
        .bindInteger(checkNumber())
        .bindInteger(entryFlags())
        .bindUIID(category())
        .bindUIID(type())
        .bindTextOrNull(description())
        .bindTextOrNull(toFrom())
        .bindTextOrNull(notes())
        .bindUIID(linkedAccount())
        .bindDouble(linkedExchangedAmount())
        .bindDouble(modifiedDate())
        .bindDouble(userModifiedDate())
        .bindInteger(m_repeatIntervalType)
        .bindInteger(m_repeatInterval)
        .bindInteger(m_customIntervalType)
        .bindInteger(m_customIntervalQualifier)
        .bindInteger(m_customIntervalData)
        .bindInteger(m_repeatUntilType)
        .bindInteger(m_repeatUntil)
        .bindInteger(m_alternateDayStyle);
    // In the update the identifier belongs to the WHERE clause and so is bound last.
    if (stored)
        write.bindUIID(idee());
    return write.stepDone();
}

// Gives the schedule a new modification time in the database and in the object. The changed time
// also makes numberOfPendingScheduledEntries count again, as its cache is keyed on it.
bool TLMAccountSchedule::updateModifiedDateWithSQLite3(sqlite3 *database)
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    // The schedule written whole must carry the new time, so the object holds it during the touch.
    double date = modifiedDate();
    // The callback captures the local date by reference, so it writes the schedule with the value
    // the variable holds when it is called.
    const bool touched = TLMSQLiteTouchRecord(database, "schedules", idee(), date, [&] {
        setModifiedDate(date);
        return writeToSQLite3(database);
    });
    // Runs whether or not the callback did, so the object ends up with the time left in the local
    // variable.
    setModifiedDate(date);
    return touched;
}

// Row, tombstone and split lines share one savepoint: if the split lines cannot be removed, the
// deletion and its tombstone are undone too.
bool TLMAccountSchedule::removeFromSQLite3(sqlite3 *database) const
{
    return QVsqlite3RunWriterInSavepoint(database, "removeFromSQLite3", QVsqlite3ErrorScope::own, [&] {
        return TLMSQLiteDeleteRowAndAddTombstone(database, "schedules", "removedschedules", idee()) &&
               removeSplitLineItemsFromSQLite3(database);
    });
}

// Replaces the stored occurrences as a whole instead of comparing them with the list. Records are
// inserted in ascending date order, the order in which selectOfSchedule reads them back by rowid.
bool TLMAccountSchedule::writeCommittedEntriesToSQLite3(sqlite3 *database) const
{
    static const QByteArray insertCommittedSQL = QByteArray("INSERT into schedulecommittedentries (") +
                                                 TLMCommittedEntryRecord::SQLite3ColumnList +
                                                 ") VALUES (?,?,?,?,?,?,?)";
    return QVsqlite3RunWriterInSavepoint(
        database, "writeCommittedEntriesToSQLite3", QVsqlite3ErrorScope::own, [&] {
            TLMSQLiteStatement insert;
            // The old rows go first; otherwise a date removed by uncommitDate would stay stored.
            // With an empty list, this deletion is the whole work.
            if (!deleteCommittedRows(database) ||
                !insert.prepareCached(database, insertCommittedSQL.constData()))
                return false;
            for (const TLMCommittedEntryRecord &record : m_committedEntries) {
                // Three identifiers of two values each and the date fill the seven placeholders,
                // in the order of SQLite3ColumnList.
                insert.bindUIID(idee())
                    .bindUIID(record.entry())
                    .bindUIID(record.linkedEntry())
                    .bindInteger(record.committedDate());
                if (!insert.stepDone())
                    return false;
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // so the second record would fail without this.
                insert.reset();
            }
            return true;
        });
}

// Clears the occurrences with a single statement, so it needs no savepoint of its own. The records
// in memory stay as they are.
bool TLMAccountSchedule::removeCommittedEntriesFromSQLite3(sqlite3 *database) const
{
    if (!database)
        return false;
    QVInvisibleErrorScope scope;
    return deleteCommittedRows(database);
}

// Succeeds for a schedule with no stored occurrences too, since a DELETE that matches nothing
// still finishes normally.
bool TLMAccountSchedule::deleteCommittedRows(sqlite3 *database) const
{
    TLMSQLiteStatement remove;
    return remove.prepareCached(database, deleteCommittedSQL) && remove.bindUIID(idee()).stepDone();
}

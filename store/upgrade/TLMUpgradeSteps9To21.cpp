// Steps 9 to 21 of the upgrade: the layouts of data versions 9 to 21 brought on to version 22. Each
// statement is one of the program's own texts; values that vary are bound.
#include "store/upgrade/TLMUpgradeSteps.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/identifiers/QVUIID.h"
#include "model/filters/TLMFilter.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteExecCollectIntInt.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/upgrade/TLMUpgradeAccountsColumns.h"
#include "store/upgrade/TLMUpgradeConnection.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtNumeric>

#include <sqlite3.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>

namespace {

bool execAll(const TLMUpgradeConnection &connection, std::initializer_list<const char *> statements)
{
    for (const char *sql : statements) {
        if (!connection.execAddingNamedError(sql))
            return false;
    }
    return true;
}

// Columns added to one table, each left for the rebuild that gives the table its final form.
bool addColumns(TLMUpgradeConnection &connection, const char *table,
                std::initializer_list<const char *> statements)
{
    for (const char *sql : statements) {
        if (!connection.addColumn(table, sql, true))
            return false;
    }
    return true;
}

// The tombstone tables of step 10, in the order made.
constexpr const char *tombstoneTables[] = {"removedaccounts",  "removedcategories", "removedentries",
                                           "removedfilters",   "removedfolders",    "removedschedules",
                                           "removedsummaries", "removedtypes"};

// An account's identifier as a key of the set of accounts that exist.
using AccountKey = QPair<qint32, qint32>;
// A removed record's identifier as a key of the set of those removed.
using RecordKey = QPair<qint32, qint32>;

// Step 13's records: the query of each table for the records of accounts that no longer exist
// (the whole document's summaries, of account 0/0, and smart folders, of 2147483647/0, stay), and
// the rows that belong to a record and go with it. A record's own row is removed by its rowid.
enum class RecordColumn { rowid, creator, number };
constexpr const char *recordColumnList = "rowid,creator,number";
static_assert(TLMSQLiteColumnListEndsAt<RecordColumn>(recordColumnList, RecordColumn::number));

enum class Removal { rowOnly, withSplitLines, withScheduleSplitLines, asSmartFolder };

struct RecordTable
{
    const char *select;
    const char *removeRow;
    Removal removal;
};

const RecordTable recordTables[] = {
    {"SELECT rowid,creator,number FROM entries WHERE upgradeAccountIsMissing(accountCreator,accountNumber)",
     "DELETE FROM entries WHERE rowid=?", Removal::withSplitLines},
    {"SELECT rowid,creator,number FROM schedules WHERE upgradeAccountIsMissing(accountCreator,accountNumber)",
     "DELETE FROM schedules WHERE rowid=?", Removal::withScheduleSplitLines},
    {"SELECT rowid,creator,number FROM summaries WHERE upgradeAccountIsMissing(accountCreator,accountNumber) "
     "AND NOT (accountCreator=0 AND accountNumber=0)",
     "DELETE FROM summaries WHERE rowid=?", Removal::rowOnly},
    {"SELECT rowid,creator,number FROM types WHERE upgradeAccountIsMissing(accountCreator,accountNumber)",
     "DELETE FROM types WHERE rowid=?", Removal::rowOnly},
    {"SELECT rowid,creator,number FROM filters WHERE upgradeAccountIsMissing(accountCreator,accountNumber) "
     "AND NOT (accountCreator=2147483647 AND accountNumber=0)",
     nullptr, Removal::asSmartFolder},
    {"SELECT rowid,creator,number FROM folders WHERE upgradeAccountIsMissing(accountCreator,accountNumber)",
     "DELETE FROM folders WHERE rowid=?", Removal::rowOnly},
};

// upgradeAccountIsMissing(accountCreator, accountNumber): whether no account has that identifier;
// the context is the set of the accounts' identifiers.
void accountIsMissing(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto &accounts = *static_cast<const QSet<AccountKey> *>(sqlite3_user_data(context));
    sqlite3_result_int(context,
                       !accounts.contains({sqlite3_value_int(values[0]), sqlite3_value_int(values[1])}));
}

// The split lines of the records removed go in one pass over their table, rather than a
// statement for each record, which would need an index on the lines to find them: on a large
// register, making it costs more than the pass.
const char *splitLinesRemoval(Removal removal)
{
    switch (removal) {
    case Removal::withSplitLines:
        return "DELETE FROM splitlineitems WHERE upgradeIsRemovedRecord(entryCreator,entryNumber)";
    case Removal::withScheduleSplitLines:
        return "DELETE FROM schedulesplitlineitems WHERE upgradeIsRemovedRecord(entryCreator,entryNumber)";
    default:
        return nullptr;
    }
}

// upgradeIsRemovedRecord(entryCreator, entryNumber): whether a split line belongs to a record
// removed; the context is the set of their identifiers. As in "entryCreator=? AND entryNumber=?",
// only integers match: a line whose identifier holds a text or a real belongs to none.
void isRemovedRecord(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto &removed = *static_cast<const QSet<RecordKey> *>(sqlite3_user_data(context));
    const auto identifierPart = [](sqlite3_value *value) -> std::optional<qint32> {
        if (sqlite3_value_type(value) != SQLITE_INTEGER)
            return std::nullopt;
        const qint64 part = sqlite3_value_int64(value);
        if (part < std::numeric_limits<qint32>::min() || part > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return qint32(part);
    };
    const std::optional<qint32> creator = identifierPart(values[0]);
    const std::optional<qint32> number = identifierPart(values[1]);
    sqlite3_result_int(context, creator && number && removed.contains({*creator, *number}));
}

struct CompletionTable
{
    const char *select;
    const char *remove;
};

const CompletionTable completionTables[] = {
    {"SELECT accountCreator,accountNumber FROM preferreddebitdescriptions",
     "DELETE FROM preferreddebitdescriptions WHERE accountCreator=? AND accountNumber=?"},
    {"SELECT accountCreator,accountNumber FROM preferreddepositdescriptions",
     "DELETE FROM preferreddepositdescriptions WHERE accountCreator=? AND accountNumber=?"},
    {"SELECT accountCreator,accountNumber FROM preferredtos",
     "DELETE FROM preferredtos WHERE accountCreator=? AND accountNumber=?"},
    {"SELECT accountCreator,accountNumber FROM preferredfroms",
     "DELETE FROM preferredfroms WHERE accountCreator=? AND accountNumber=?"},
};

enum class AccountColumn { creator, number };

// The identifiers of the accounts, read once: step 13 deletes records, never accounts, so the set
// answers the existence test of every record without a look-up per record.
bool readAccounts(const TLMUpgradeConnection &connection, QSet<AccountKey> &accounts)
{
    TLMSQLiteStatement select;
    if (!select.prepare(connection.database(), "SELECT creator,number FROM accounts"))
        return false;
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        const TLMSQLiteRow<AccountColumn> row(select);
        accounts.insert({row.integer(AccountColumn::creator), row.integer(AccountColumn::number)});
    }
    return result == SQLITE_DONE;
}

// Every record of the table whose account is missing goes, with the rows that belong to it. The
// records are found in one pass and removed after it; `found`, when given, are the records found
// already.
bool removeRecordsOfMissingAccounts(const TLMUpgradeConnection &connection, const RecordTable &table,
                                    const std::optional<TLMUpgradeConnection::MissingEntries> &found)
{
    QList<std::pair<qint64, QVUIID>> missing;
    if (found) {
        missing = *found;
    } else {
        TLMSQLiteStatement select;
        if (!select.prepare(connection.database(), table.select))
            return false;
        int result;
        while ((result = select.step()) == SQLITE_ROW) {
            const TLMSQLiteRow<RecordColumn> row(select);
            missing.append({row.integer64(RecordColumn::rowid), row.uiid(RecordColumn::creator)});
        }
        if (result != SQLITE_DONE)
            return false;
    }
    if (table.removal == Removal::asSmartFolder) {
        // The filter with its condition groups and their conditions, and no tombstone.
        for (const auto &[rowid, idee] : missing) {
            if (!TLMFilter::removeFilterIdee(idee, connection.database(), 0))
                return false;
        }
        return true;
    }
    if (missing.isEmpty())
        return true;
    TLMSQLiteStatement removeRow;
    if (!removeRow.prepare(connection.database(), table.removeRow))
        return false;
    QSet<RecordKey> removed;
    for (const auto &[rowid, idee] : missing) {
        if (!removeRow.bindInteger(rowid).stepDone())
            return false;
        removeRow.reset();
        removed.insert({idee.creator, idee.number});
    }
    const char *linesSQL = splitLinesRemoval(table.removal);
    if (!linesSQL)
        return true;
    const TLMUpgradeFunction isRemoved(connection, "upgradeIsRemovedRecord", 2, isRemovedRecord, &removed);
    return isRemoved.isDefined() && connection.exec(linesSQL);
}

// A completion list's rows of missing accounts go, with one DELETE for each distinct account.
bool removeCompletionsOfMissingAccounts(const TLMUpgradeConnection &connection, const CompletionTable &table,
                                        const QSet<AccountKey> &accounts)
{
    TLMSQLiteIntIntLists lists;
    if (QVsqlite3_exec(connection.database(), table.select, TLMSQLiteExecCollectIntInt, &lists) !=
        SQLITE_OK) {
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToExecDatabaseStatement"),
            QVsqlite3_statementErrorDetails(table.select, connection.database()));
        return false;
    }
    TLMSQLiteStatement remove;
    QSet<AccountKey> tested;
    for (qsizetype i = 0; i < lists[0].size(); ++i) {
        const AccountKey account{qint32(lists[0][i]), qint32(lists[1][i])};
        if (tested.contains(account))
            continue;
        tested.insert(account);
        if (accounts.contains(account))
            continue;
        if (!remove.handle() && !remove.prepare(connection.database(), table.remove))
            return false;
        if (!remove.bindInteger(account.first).bindInteger(account.second).stepDone())
            return false;
        remove.reset();
    }
    return true;
}

// Whether the file has much room to give back: a tenth of its pages or more free. One that has
// less (the repair before the steps has just written it anew) is compact already, and a VACUUM
// would only copy it once more. A file whose counts cannot be read is compacted.
bool isWorthCompacting(const TLMUpgradeConnection &connection)
{
    enum class PagesColumn { free, total };
    TLMSQLiteStatement count;
    if (!count.prepare(connection.database(), "SELECT (SELECT freelist_count FROM pragma_freelist_count), "
                                              "(SELECT page_count FROM pragma_page_count)") ||
        count.step() != SQLITE_ROW)
        return true;
    const TLMSQLiteRow<PagesColumn> row(count);
    return row.integer64(PagesColumn::free) * 10 >= row.integer64(PagesColumn::total);
}

// The seconds since 1 January 2001 of the start of a date number's day in the system time zone;
// NaN for a number that names no day.
double startOfDay(int32_t dateNumber)
{
    const QDateTime day = QVNSDateAdditions::dateWithDateNumber(dateNumber);
    return day.isValid() ? QVTimeIntervalSinceReferenceDate(day) : qQNaN();
}

// upgradeCreatedDate(date, modifiedDate): the earlier of the last change (none reads as 0) and the
// start of the entry's day; the last change alone for a date that names no day. Entries share
// their days: the context keeps each day's start once worked out.
void creationDate(sqlite3_context *context, int, sqlite3_value **values)
{
    auto &dayStarts = *static_cast<QHash<int32_t, double> *>(sqlite3_user_data(context));
    const int32_t date = sqlite3_value_int(values[0]);
    const double modified = sqlite3_value_double(values[1]);
    auto start = dayStarts.constFind(date);
    if (start == dayStarts.cend())
        start = dayStarts.insert(date, startOfDay(date));
    sqlite3_result_double(context, qIsNaN(*start) ? modified : std::min(modified, *start));
}

// The days' starts as the pass begins, none worked out yet; a part of the pass written by another
// thread works its days out for itself.
std::shared_ptr<void> freshDayStarts(const void * = nullptr)
{
    return std::make_shared<QHash<int32_t, double>>();
}

// upgradeRandom(): a random 64-bit number, as SQLite's random() gives, from a generator of the
// upgrade's own (SplitMix64) whose state is the context, seeded from SQLite's. random() takes a
// lock and makes its number a byte at a time, a cost that every entry of the register would pay.
void randomNumber(sqlite3_context *context, int, sqlite3_value **)
{
    quint64 &state = *static_cast<quint64 *>(sqlite3_user_data(context));
    quint64 mixed = state += 0x9E3779B97F4A7C15ull;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
    sqlite3_result_int64(context, qint64(mixed ^ (mixed >> 31)));
}

// A generator seeded from SQLite's; another thread's part of the pass has one of its own, so
// that its numbers are not the same as these.
std::shared_ptr<void> freshGenerator(const void * = nullptr)
{
    auto seed = std::make_shared<quint64>();
    sqlite3_randomness(sizeof *seed, seed.get());
    return seed;
}

} // namespace

bool TLMReadEntriesOfMissingAccounts(sqlite3 *database, QList<std::pair<qint64, QVUIID>> &entries)
{
    // The accounts and the entries' condition as step 13 reads them.
    QSet<AccountKey> accounts;
    const QVsqlite3StatementPointer accountsSelect =
        QVsqlite3_prepareQuietly(database, "SELECT creator,number FROM accounts");
    if (!accountsSelect)
        return false;
    int result;
    while ((result = sqlite3_step(accountsSelect.get())) == SQLITE_ROW) {
        const TLMSQLiteRow<AccountColumn> row(accountsSelect.get());
        accounts.insert({row.integer(AccountColumn::creator), row.integer(AccountColumn::number)});
    }
    if (result != SQLITE_DONE ||
        sqlite3_create_function_v2(database, "upgradeAccountIsMissing", 2,
                                   SQLITE_UTF8 | SQLITE_DIRECTONLY | SQLITE_DETERMINISTIC, &accounts,
                                   accountIsMissing, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const QVsqlite3StatementPointer select = QVsqlite3_prepareQuietly(database, recordTables[0].select);
    while (select && (result = sqlite3_step(select.get())) == SQLITE_ROW) {
        const TLMSQLiteRow<RecordColumn> row(select.get());
        entries.append({row.integer64(RecordColumn::rowid), row.uiid(RecordColumn::creator)});
    }
    const bool read = select && result == SQLITE_DONE;
    sqlite3_create_function_v2(database, "upgradeAccountIsMissing", 2, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
    return read;
}

bool TLMUpgradeStep9(TLMUpgradeConnection &connection)
{
    return execAll(connection, {"ALTER TABLE summaries ADD COLUMN modifiedDate double",
                                "ALTER TABLE types ADD COLUMN modifiedDate double"});
}

bool TLMUpgradeStep10(TLMUpgradeConnection &connection)
{
    for (const char *table : tombstoneTables) {
        const QByteArray sql =
            QByteArray("CREATE TABLE ") + table + " (creator integer,number integer,removedDate double)";
        if (!connection.execAddingNamedError(sql.constData()))
            return false;
    }
    return true;
}

bool TLMUpgradeStep11(TLMUpgradeConnection &connection)
{
    // Every general row takes the checksum with the column; step 22 makes it with the table's
    // current form.
    return connection.addColumn("general", "ALTER TABLE general ADD COLUMN databaseChecksum text", true,
                                "'<quorvexDatabaseChecksum>00000000000000000000</"
                                "quorvexDatabaseChecksum><quorvexDatabaseChecksum>00000000000000000000</"
                                "quorvexDatabaseChecksum>'");
}

bool TLMUpgradeStep12(TLMUpgradeConnection &connection)
{
    QByteArray definition;
    QByteArray names;
    QByteArray selected;
    for (const TLMUpgradeColumn &column : TLMUpgradeAccountsColumns) {
        const QByteArray separator = definition.isEmpty() ? QByteArray() : QByteArrayLiteral(", ");
        definition += separator + column.name + ' ' + column.type;
        names += separator + column.name;
        const QByteArray name(column.name);
        selected +=
            separator + (name == "textImportSkipFirstRows" ? QByteArray("textImportSkipFirstRow") : name);
    }
    const QByteArray createTemp = "CREATE TEMPORARY TABLE accountsTemp (" + definition + ")";
    const QByteArray copyToTemp =
        "INSERT INTO accountsTemp (" + names + ") SELECT " + selected + " FROM accounts";
    const QByteArray create = "CREATE TABLE accounts (" + definition + ")";
    return execAll(connection,
                   {createTemp.constData(), copyToTemp.constData(), "DROP TABLE accounts", create.constData(),
                    "INSERT INTO accounts SELECT * FROM accountsTemp", "DROP TABLE accountsTemp"});
}

bool TLMUpgradeStep13(TLMUpgradeConnection &connection)
{
    // A VACUUM may give the entries other rowids than those read aside, which then go unused, as
    // do the file's bytes for the pass over every entry. It runs only outside a transaction: the
    // steps' own is committed first and begun again after it.
    const bool compacting = isWorthCompacting(connection);
    if (compacting) {
        connection.forgetFileBytesBeforeSteps();
        const bool inTransaction = !sqlite3_get_autocommit(connection.database());
        if ((inTransaction && !connection.commitSteps()) || !connection.execAddingNamedError("VACUUM") ||
            (inTransaction && !connection.beginSteps()))
            return false;
    }
    QSet<AccountKey> accounts;
    if (!readAccounts(connection, accounts))
        return false;
    const TLMUpgradeFunction accountIsMissingFunction(connection, "upgradeAccountIsMissing", 2,
                                                      accountIsMissing, &accounts);
    if (!accountIsMissingFunction.isDefined())
        return false;
    for (const RecordTable &table : std::span(recordTables).subspan(1)) {
        if (!removeRecordsOfMissingAccounts(connection, table, std::nullopt))
            return false;
    }
    for (const CompletionTable &table : completionTables) {
        if (!removeCompletionsOfMissingAccounts(connection, table, accounts))
            return false;
    }
    // The entries go right after the pass over every entry, which keeps their rowids, and before
    // the work that reads what it wrote: where a large file's are read aside, the reading has ended
    // by then rather than holding the steps up here. No step before the pass reads them, and the
    // pass's changes of one entry depend on no other.
    connection.afterEntryChanges([compacting, accounts](TLMUpgradeConnection &due) mutable {
        const TLMUpgradeFunction accountIsMissingFunction(due, "upgradeAccountIsMissing", 2, accountIsMissing,
                                                          &accounts);
        return accountIsMissingFunction.isDefined() &&
               removeRecordsOfMissingAccounts(due, recordTables[0],
                                              compacting ? std::nullopt
                                                         : due.takeEntriesOfMissingAccountsReadAside());
    });
    return true;
}

bool TLMUpgradeStep14(TLMUpgradeConnection &)
{
    // The file was closed and opened again here, which changes nothing in it: the connection stays
    // open, rather than reading the whole schema once more.
    return true;
}

bool TLMUpgradeStep15(TLMUpgradeConnection &connection)
{
    // Made, as the columns of steps 19 and 20, with the accounts' current form in step 22.
    return connection.addColumn("accounts", "ALTER TABLE accounts ADD COLUMN checkPrintingTemplateID text",
                                true);
}

bool TLMUpgradeStep16(TLMUpgradeConnection &connection)
{
    // The counter goes again with step 22's rebuild of the general table, unread.
    if (!connection.addColumn("general", "ALTER TABLE general ADD COLUMN checkAddressCounter integer", true,
                              "10000") ||
        !connection.addColumn("entries", "ALTER TABLE entries ADD COLUMN checkAddressCreator integer",
                              true) ||
        !connection.addColumn("entries", "ALTER TABLE entries ADD COLUMN checkAddressNumber integer", true))
        return false;
    // Every entry's check address becomes a null identifier: the null creator and a random number.
    static_assert(QVUIIDNullCreator == 2147483647);
    connection.changeEveryEntry("checkAddressCreator=2147483647");
    connection.changeEveryEntry({"checkAddressNumber=upgradeRandom()", "upgradeRandom", 0, randomNumber,
                                 freshGenerator(), TLMUpgradeFunction::Results::varying, freshGenerator});
    if (!execAll(
            connection,
            {"CREATE TABLE checkaddresses (creator integer,number integer,address TEXT,checkTo "
             "TEXT,modifiedDate double)",
             "CREATE TABLE checktos (checkTo TEXT,lastCheckAddressCreator integer,lastCheckAddressNumber "
             "integer,modifiedDate double)",
             "CREATE TABLE removedcheckaddresses (creator integer,number integer,removedDate double)"}))
        return false;
    // One tombstone per identifier: the latest.
    for (const char *table : tombstoneTables) {
        const QByteArray sql = QByteArray("DELETE FROM ") + table +
                               " where rowid not in (SELECT rowid from (SELECT rowid,creator,number,"
                               "max(removedDate) from " +
                               table + " group by creator,number))";
        if (!connection.execAddingNamedError(sql.constData()))
            return false;
    }
    return true;
}

bool TLMUpgradeStep17(TLMUpgradeConnection &connection)
{
    if (!connection.addColumn("entries", "ALTER TABLE entries ADD COLUMN createdDate double", true))
        return false;
    connection.changeEveryEntry({"createdDate=upgradeCreatedDate(date,modifiedDate)", "upgradeCreatedDate", 2,
                                 creationDate, freshDayStarts(),
                                 TLMUpgradeFunction::Results::sameForSameArguments, freshDayStarts});
    return true;
}

bool TLMUpgradeStep18(TLMUpgradeConnection &connection)
{
    // The columns that the steps before have added count, though the pass has not made them yet.
    QStringList columns;
    if (!connection.readColumns("entries", columns))
        return false;
    return columns.contains(QLatin1String("createdDate")) ||
           connection.addColumn("entries", "ALTER TABLE entries ADD COLUMN createdDate double", true);
}

bool TLMUpgradeStep19(TLMUpgradeConnection &connection)
{
    return addColumns(connection, "entries",
                      {"ALTER TABLE entries ADD COLUMN importIdentificationDataVersion INTEGER DEFAULT 0",
                       "ALTER TABLE entries ADD COLUMN importIdentificationDataImportedDate INTEGER",
                       "ALTER TABLE entries ADD COLUMN importIdentificationDataOriginalDate INTEGER",
                       "ALTER TABLE entries ADD COLUMN importIdentificationDataOriginalAmount DOUBLE",
                       "ALTER TABLE entries ADD COLUMN importIdentificationDataOriginalDataHash BLOB DEFAULT "
                       "NULL"}) &&
           addColumns(connection, "accounts",
                      {"ALTER TABLE accounts ADD COLUMN OFXImport_FindDuplicates INTEGER DEFAULT 1",
                       "ALTER TABLE accounts ADD COLUMN OFXImport_FindDuplicatesStyle INTEGER DEFAULT 0",
                       "ALTER TABLE accounts ADD COLUMN QIFImport_FindDuplicates INTEGER DEFAULT 1",
                       "ALTER TABLE accounts ADD COLUMN QIFImport_FindDuplicatesStyle INTEGER DEFAULT 0",
                       "ALTER TABLE accounts ADD COLUMN textImportFindDuplicates INTEGER DEFAULT 1",
                       "ALTER TABLE accounts ADD COLUMN textImportFindDuplicatesStyle INTEGER DEFAULT 0"});
}

bool TLMUpgradeStep20(TLMUpgradeConnection &connection)
{
    return addColumns(
        connection, "accounts",
        {"ALTER TABLE accounts ADD COLUMN OFXImport_FindDuplicatesCompareTo INTEGER DEFAULT 0",
         "ALTER TABLE accounts ADD COLUMN QIFImport_FindDuplicatesCompareTo INTEGER DEFAULT 0",
         "ALTER TABLE accounts ADD COLUMN textImportFindDuplicatesCompareTo INTEGER DEFAULT 0"});
}

bool TLMUpgradeStep21(TLMUpgradeConnection &connection)
{
    constexpr int entryCategory = 90;
    // The retired category and the Entry category's qualifier it becomes: resolved, reconciled,
    // tax-deductible and void.
    constexpr std::pair<int, int> retired[] = {{6, 130}, {60, 140}, {7, 160}, {9, 150}};
    TLMSQLiteStatement update;
    if (!update.prepare(connection.database(),
                        "UPDATE filterconditions SET category=?,qualifier=? WHERE category=?"))
        return false;
    for (const auto &[category, qualifier] : retired) {
        if (!update.bindInteger(entryCategory).bindInteger(qualifier).bindInteger(category).stepDone())
            return false;
        update.reset();
    }
    return true;
}

// Steps 9 to 21 of the upgrade: the layouts of data versions 9 to 21 brought on to version 22. Each
// statement is one of the program's own texts; values that vary are bound.
#include "store/TLMUpgradeSteps.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/identifiers/QVUIID.h"
#include "model/filters/TLMFilter.h"
#include "sqlite/QVsqlite3.h"
#include "sqlite/TLMSQLiteExecCollectIntInt.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/TLMUpgradeAccountsColumns.h"
#include "store/TLMUpgradeConnection.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtNumeric>

#include <sqlite3.h>

#include <algorithm>
#include <initializer_list>

namespace {

bool execAll(const TLMUpgradeConnection &connection, std::initializer_list<const char *> statements)
{
    for (const char *sql : statements) {
        if (!connection.execAddingNamedError(sql))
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

// Step 13's records: the row query of each table, the account whose records are the whole
// document's, and the rows that belong to a record and go with it. A record's own row is removed
// by its rowid.
enum class RecordColumn { rowid, creator, number, accountCreator, accountNumber };
constexpr const char *recordColumnList = "rowid,creator,number,accountCreator,accountNumber";
static_assert(TLMSQLiteColumnListEndsAt<RecordColumn>(recordColumnList, RecordColumn::accountNumber));

enum class Removal { rowOnly, withSplitLines, withScheduleSplitLines, asSmartFolder };

struct RecordTable
{
    const char *select;
    const char *removeRow;
    // Records of this account belong to the whole document and stay; null: every record is tested.
    const AccountKey *documentAccount;
    Removal removal;
};

constexpr AccountKey wholeDocumentSummaries{0, 0};
constexpr AccountKey wholeDocumentSmartFolders{QVUIIDNullCreator, 0};

const RecordTable recordTables[] = {
    {"SELECT rowid,creator,number,accountCreator,accountNumber FROM entries",
     "DELETE FROM entries WHERE rowid=?", nullptr, Removal::withSplitLines},
    {"SELECT rowid,creator,number,accountCreator,accountNumber FROM schedules",
     "DELETE FROM schedules WHERE rowid=?", nullptr, Removal::withScheduleSplitLines},
    {"SELECT rowid,creator,number,accountCreator,accountNumber FROM summaries",
     "DELETE FROM summaries WHERE rowid=?", &wholeDocumentSummaries, Removal::rowOnly},
    {"SELECT rowid,creator,number,accountCreator,accountNumber FROM types", "DELETE FROM types WHERE rowid=?",
     nullptr, Removal::rowOnly},
    {"SELECT rowid,creator,number,accountCreator,accountNumber FROM filters", nullptr,
     &wholeDocumentSmartFolders, Removal::asSmartFolder},
    {"SELECT rowid,creator,number,accountCreator,accountNumber FROM folders",
     "DELETE FROM folders WHERE rowid=?", nullptr, Removal::rowOnly},
};

const char *splitLinesRemoval(Removal removal)
{
    switch (removal) {
    case Removal::withSplitLines:
        return "DELETE FROM splitlineitems WHERE entryCreator=? AND entryNumber=?";
    case Removal::withScheduleSplitLines:
        return "DELETE FROM schedulesplitlineitems WHERE entryCreator=? AND entryNumber=?";
    default:
        return nullptr;
    }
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
// answers the existence test of every record without a statement per record.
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
// records are found in one walk and removed after it.
bool removeRecordsOfMissingAccounts(const TLMUpgradeConnection &connection, const RecordTable &table,
                                    const QSet<AccountKey> &accounts)
{
    QList<std::pair<qint64, QVUIID>> missing;
    {
        TLMSQLiteStatement select;
        if (!select.prepare(connection.database(), table.select))
            return false;
        int result;
        while ((result = select.step()) == SQLITE_ROW) {
            const TLMSQLiteRow<RecordColumn> row(select);
            const AccountKey account{row.integer(RecordColumn::accountCreator),
                                     row.integer(RecordColumn::accountNumber)};
            if ((table.documentAccount && account == *table.documentAccount) || accounts.contains(account))
                continue;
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
    TLMSQLiteStatement removeRow;
    TLMSQLiteStatement removeLines;
    const char *linesSQL = splitLinesRemoval(table.removal);
    if (!removeRow.prepare(connection.database(), table.removeRow) ||
        (linesSQL && !removeLines.prepare(connection.database(), linesSQL)))
        return false;
    for (const auto &[rowid, idee] : missing) {
        if (!removeRow.bindInteger(rowid).stepDone() || (linesSQL && !removeLines.bindUIID(idee).stepDone()))
            return false;
        removeRow.reset();
        if (linesSQL)
            removeLines.reset();
    }
    return true;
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

// The number of pages the file could give back; -1 when it cannot be read.
qint64 freePages(const TLMUpgradeConnection &connection)
{
    TLMSQLiteStatement count;
    if (!count.prepare(connection.database(), "PRAGMA freelist_count") || count.step() != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(count, 0);
}

// The seconds since 1 January 2001 of the start of a date number's day in the system time zone;
// NaN for a number that names no day.
double startOfDay(int32_t dateNumber)
{
    const QDateTime day = QVNSDateAdditions::dateWithDateNumber(dateNumber);
    return day.isValid() ? QVTimeIntervalSinceReferenceDate(day) : qQNaN();
}

enum class CreationColumn { rowid, date, modifiedDate };
constexpr const char *creationColumnList = "rowid,date,modifiedDate";
static_assert(TLMSQLiteColumnListEndsAt<CreationColumn>(creationColumnList, CreationColumn::modifiedDate));

enum class TableInfoColumn { cid, name };

} // namespace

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
    return execAll(connection,
                   {"ALTER TABLE general ADD COLUMN databaseChecksum text",
                    "UPDATE general SET databaseChecksum='<quorvexDatabaseChecksum>00000000000000000000</"
                    "quorvexDatabaseChecksum><quorvexDatabaseChecksum>00000000000000000000</"
                    "quorvexDatabaseChecksum>'"});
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
    // A file that has no free pages is compact already (the repair before the steps has just
    // written it anew): a VACUUM would only copy it once more.
    const qint64 free = freePages(connection);
    if (free != 0 && !connection.execAddingNamedError("VACUUM"))
        return false;
    QSet<AccountKey> accounts;
    if (!readAccounts(connection, accounts))
        return false;
    for (const RecordTable &table : recordTables) {
        if (!removeRecordsOfMissingAccounts(connection, table, accounts))
            return false;
    }
    for (const CompletionTable &table : completionTables) {
        if (!removeCompletionsOfMissingAccounts(connection, table, accounts))
            return false;
    }
    return true;
}

bool TLMUpgradeStep14(TLMUpgradeConnection &connection)
{
    return connection.close() && connection.open();
}

bool TLMUpgradeStep15(TLMUpgradeConnection &connection)
{
    return connection.execAddingNamedError("ALTER TABLE accounts ADD COLUMN checkPrintingTemplateID text");
}

bool TLMUpgradeStep16(TLMUpgradeConnection &connection)
{
    if (!execAll(connection, {"ALTER TABLE general ADD COLUMN checkAddressCounter integer",
                              "UPDATE general SET checkAddressCounter=10000",
                              "ALTER TABLE entries ADD COLUMN checkAddressCreator integer",
                              "ALTER TABLE entries ADD COLUMN checkAddressNumber integer"}))
        return false;
    // Every entry's check address becomes a null identifier: the null creator and a random number.
    TLMSQLiteStatement nullCreator;
    if (!nullCreator.prepare(connection.database(), "UPDATE entries SET checkAddressCreator=?") ||
        !nullCreator.bindInteger(QVUIIDNullCreator).stepDone())
        return false;
    if (!execAll(
            connection,
            {"UPDATE entries SET checkAddressNumber=random()",
             "CREATE TABLE checkaddresses (creator integer,number integer,address TEXT,checkTo "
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
    if (!connection.execAddingNamedError("ALTER TABLE entries ADD COLUMN createdDate double"))
        return false;
    TLMSQLiteStatement select;
    TLMSQLiteStatement update;
    // The rows are addressed by rowid: no look-up of an identifier per entry.
    if (!select.prepare(connection.database(), "SELECT rowid,date,modifiedDate FROM entries") ||
        !update.prepare(connection.database(), "UPDATE entries SET createdDate=? WHERE rowid=?") ||
        !connection.execAddingNamedError("BEGIN"))
        return false;
    // Entries share their days: each day's start is worked out once.
    QHash<int32_t, double> dayStarts;
    bool updated = true;
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        const TLMSQLiteRow<CreationColumn> row(select);
        const double modified = row.real(CreationColumn::modifiedDate); // NULL reads as 0
        const int32_t date = row.integer(CreationColumn::date);
        auto start = dayStarts.constFind(date);
        if (start == dayStarts.cend())
            start = dayStarts.insert(date, startOfDay(date));
        // A date that names no day leaves the last change as the creation.
        const double created = qIsNaN(*start) ? modified : std::min(modified, *start);
        if (!update.bindDouble(created).bindInteger(row.integer64(CreationColumn::rowid)).stepDone()) {
            updated = false;
            break;
        }
        update.reset();
    }
    // What was written stays, as every completed statement of the upgrade does.
    const bool ended = connection.execAddingNamedError("END");
    return updated && result == SQLITE_DONE && ended;
}

bool TLMUpgradeStep18(TLMUpgradeConnection &connection)
{
    TLMSQLiteStatement columns;
    if (!columns.prepare(connection.database(), "pragma table_info('entries')"))
        return false;
    int result;
    while ((result = columns.step()) == SQLITE_ROW) {
        if (TLMSQLiteRow<TableInfoColumn>(columns).text(TableInfoColumn::name) ==
            QLatin1String("createdDate"))
            return true;
    }
    return result == SQLITE_DONE &&
           connection.execAddingNamedError("ALTER TABLE entries ADD COLUMN createdDate double");
}

bool TLMUpgradeStep19(TLMUpgradeConnection &connection)
{
    return execAll(
        connection,
        {"ALTER TABLE entries ADD COLUMN importIdentificationDataVersion INTEGER DEFAULT 0",
         "ALTER TABLE entries ADD COLUMN importIdentificationDataImportedDate INTEGER",
         "ALTER TABLE entries ADD COLUMN importIdentificationDataOriginalDate INTEGER",
         "ALTER TABLE entries ADD COLUMN importIdentificationDataOriginalAmount DOUBLE",
         "ALTER TABLE entries ADD COLUMN importIdentificationDataOriginalDataHash BLOB DEFAULT NULL",
         "ALTER TABLE accounts ADD COLUMN OFXImport_FindDuplicates INTEGER DEFAULT 1",
         "ALTER TABLE accounts ADD COLUMN OFXImport_FindDuplicatesStyle INTEGER DEFAULT 0",
         "ALTER TABLE accounts ADD COLUMN QIFImport_FindDuplicates INTEGER DEFAULT 1",
         "ALTER TABLE accounts ADD COLUMN QIFImport_FindDuplicatesStyle INTEGER DEFAULT 0",
         "ALTER TABLE accounts ADD COLUMN textImportFindDuplicates INTEGER DEFAULT 1",
         "ALTER TABLE accounts ADD COLUMN textImportFindDuplicatesStyle INTEGER DEFAULT 0"});
}

bool TLMUpgradeStep20(TLMUpgradeConnection &connection)
{
    return execAll(connection,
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

// Steps 22 to 27 of the upgrade: the layouts of data versions 22 to 27 brought on to the current
// one. Each statement is one of the program's own texts; values that vary are bound, and the
// column names of the rebuilds come from the lists below.
#include "store/upgrade/TLMUpgradeSteps.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/identifiers/QVUIID.h"
#include "foundation/text/TLMLocalized.h"
#include "platform/QVLocalizedStandardCompare.h"
#include "sqlite/TLMSQLiteRow.h"
#include "sqlite/TLMSQLiteStatement.h"
#include "store/upgrade/TLMUpgradeAccountsColumns.h"
#include "store/upgrade/TLMUpgradeConnection.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

using namespace QVUIIDAdditions;

namespace {

constexpr int32_t folderRenumbering = 1000000;
constexpr int linkedEntryFlag = 0x4;

bool execAll(const TLMUpgradeConnection &connection, std::initializer_list<const char *> statements)
{
    for (const char *sql : statements) {
        if (!connection.exec(sql))
            return false;
    }
    return true;
}

// A read of the general row that must find it: a file without one cannot say what it selected.
bool stepToRequiredRow(TLMSQLiteStatement &statement, const char *sql)
{
    const int result = statement.step();
    if (result == SQLITE_DONE)
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToReadDatabase"),
            QVFormat(QStringLiteral("%@:  %s"), TLMLocalized("Statement"), sql));
    return result == SQLITE_ROW;
}

// The identifiers of a comma-separated list; no text gives an empty list, and an element without
// "-" reads as a null identifier.
QList<QVUIID> identifiersOfList(const std::optional<QString> &list)
{
    QList<QVUIID> identifiers;
    if (!list)
        return identifiers;
    for (const QString &element : list->split(QLatin1Char(',')))
        identifiers.append(asUIID(element));
    return identifiers;
}

QVUIID elementAtPosition(const QList<QVUIID> &list, qint64 position)
{
    return position >= 0 && position < list.size() ? list[position] : QVUIIDNull();
}

// A folder list with every number raised by the renumbering, whatever its creator; a number past
// the largest 32-bit one wraps around, as the identifier's own arithmetic does.
QString renumberedFoldersOrder(const QString &list)
{
    QStringList elements;
    for (const QString &element : list.split(QLatin1Char(','))) {
        QVUIID idee = asUIID(element);
        idee.number = int32_t(uint32_t(idee.number) + uint32_t(folderRenumbering));
        elements.append(stringFromUIID(idee));
    }
    return elements.join(QLatin1Char(','));
}

enum class NamedColumn { creator, number, name };
constexpr const char *namedColumnList = "creator,number,name";
static_assert(TLMSQLiteColumnListEndsAt<NamedColumn>(namedColumnList, NamedColumn::name));

// The identifiers of the summaries the statement selects, by name as people sort them; summaries
// without a name are left out.
QList<QVUIID> summariesByName(TLMSQLiteStatement &select, bool &read)
{
    QList<std::pair<QVUIID, QString>> summaries;
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        const TLMSQLiteRow<NamedColumn> row(select);
        if (!row.isNull(NamedColumn::name))
            summaries.append({row.uiid(NamedColumn::creator), row.text(NamedColumn::name)});
    }
    read = result == SQLITE_DONE;
    std::stable_sort(summaries.begin(), summaries.end(), [](const auto &a, const auto &b) {
        return QVLocalizedStandardCompare::localizedStandardCompare(a.second, b.second) < 0;
    });
    QList<QVUIID> identifiers;
    for (const auto &summary : summaries)
        identifiers.append(summary.first);
    return identifiers;
}

// The selections that step 22 turns from list positions into identifiers, kept until its rebuilds
// of the general and accounts tables write them into their new columns.
struct Selections
{
    enum General { summary, account, subAccount };
    QVUIID general[3] = {QVUIIDNull(), QVUIIDNull(), QVUIIDNull()};
    // Each account's selected summary, by the account's identifier.
    QHash<QPair<qint32, qint32>, QVUIID> accountSummaries;
};

void resultPart(sqlite3_context *context, const QVUIID &idee, int part)
{
    sqlite3_result_int(context, part == 0 ? idee.creator : idee.number);
}

// upgradeSelection(i): the creator (even i) or number (odd i) of the general row's selection i / 2
// (summary, account, sub-account); the context is the Selections.
void generalSelection(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto &selections = *static_cast<const Selections *>(sqlite3_user_data(context));
    const int index = sqlite3_value_int(values[0]);
    if (index < 0 || index >= 6) {
        sqlite3_result_null(context);
        return;
    }
    resultPart(context, selections.general[index / 2], index % 2);
}

// upgradeAccountSelection(creator, number, part): the creator (part 0) or number (part 1) of the
// account's selected summary; NULL for an account without an identifier, which no update by
// identifier would reach.
void accountSelection(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto &selections = *static_cast<const Selections *>(sqlite3_user_data(context));
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto found =
        selections.accountSummaries.constFind({sqlite3_value_int(values[0]), sqlite3_value_int(values[1])});
    if (found == selections.accountSummaries.cend()) {
        sqlite3_result_null(context);
        return;
    }
    resultPart(context, *found, sqlite3_value_int(values[2]));
}

enum class FoldersOrderColumn { rowid, foldersOrder };

bool renumberFolders(TLMUpgradeConnection &connection)
{
    if (!execAll(connection, {"UPDATE folders SET number = number + 1000000 WHERE creator != 2147483647",
                              "UPDATE removedFolders SET number = number + 1000000"}))
        return false;
    // The entries' folders with the other changes of every entry.
    connection.changeEveryEntry(
        "folderNumber=CASE WHEN folderCreator != 2147483647 THEN folderNumber + 1000000 "
        "ELSE folderNumber END");
    TLMSQLiteStatement select;
    TLMSQLiteStatement update;
    if (!select.prepare(connection.database(), "SELECT rowid,foldersOrder FROM accounts") ||
        !update.prepare(connection.database(), "UPDATE accounts SET foldersOrder=? WHERE rowid=?"))
        return false;
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        const TLMSQLiteRow<FoldersOrderColumn> row(select);
        if (row.isNull(FoldersOrderColumn::foldersOrder))
            continue;
        if (!update.bindText(renumberedFoldersOrder(row.text(FoldersOrderColumn::foldersOrder)))
                 .bindInteger(row.integer64(FoldersOrderColumn::rowid))
                 .stepDone())
            return false;
        update.reset();
    }
    return result == SQLITE_DONE;
}

// The columns of the selections, whose values the rebuilds of the general and accounts tables
// write: each column waits for its table's rebuild rather than being added and then updated.
bool addSelectionColumns(TLMUpgradeConnection &connection)
{
    const struct
    {
        const char *column;
        const char *value;
    } generalColumns[] = {
        {"ALTER TABLE general ADD COLUMN selectedSummaryCreator integer", "upgradeSelection(0)"},
        {"ALTER TABLE general ADD COLUMN selectedSummaryNumber integer", "upgradeSelection(1)"},
        {"ALTER TABLE general ADD COLUMN selectedAccountCreator integer", "upgradeSelection(2)"},
        {"ALTER TABLE general ADD COLUMN selectedAccountNumber integer", "upgradeSelection(3)"},
        {"ALTER TABLE general ADD COLUMN selectedSubAccountCreator integer", "upgradeSelection(4)"},
        {"ALTER TABLE general ADD COLUMN selectedSubAccountNumber integer", "upgradeSelection(5)"},
    };
    for (const auto &added : generalColumns) {
        if (!connection.addColumn("general", added.column, false, added.value))
            return false;
    }
    return connection.addColumn("accounts", "ALTER TABLE accounts ADD COLUMN selectedSummaryCreator integer",
                                false, "upgradeAccountSelection(creator,number,0)") &&
           connection.addColumn("accounts", "ALTER TABLE accounts ADD COLUMN selectedSummaryNumber integer",
                                false, "upgradeAccountSelection(creator,number,1)");
}

enum class PositionColumn { position };
enum class PositionAndListColumn { position, list };
enum class AccountListsColumn { smartFoldersOrder, foldersOrder };

std::optional<QString> textOrNone(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// The document's selected summary, by its position among the document's summaries sorted by name.
bool convertSelectedSummary(const TLMUpgradeConnection &connection, Selections &selections)
{
    constexpr const char *positionSQL = "SELECT selectedSummary FROM general";
    TLMSQLiteStatement position;
    if (!position.prepare(connection.database(), positionSQL) || !stepToRequiredRow(position, positionSQL))
        return false;
    const qint64 selected = TLMSQLiteRow<PositionColumn>(position).integer(PositionColumn::position);
    TLMSQLiteStatement summaries;
    if (!summaries.prepare(
            connection.database(),
            "SELECT creator,number,name FROM summaries WHERE accountCreator=0 AND accountNumber=0"))
        return false;
    bool read = false;
    const QList<QVUIID> byName = summariesByName(summaries, read);
    selections.general[Selections::summary] = elementAtPosition(byName, selected);
    return read;
}

// The selected account, by its position in the accounts order; answers its position, or nullopt
// after a failure.
std::optional<qint64> convertSelectedAccount(const TLMUpgradeConnection &connection, Selections &selections)
{
    constexpr const char *sql = "SELECT selectedAccount,accountsOrder FROM general";
    TLMSQLiteStatement select;
    if (!select.prepare(connection.database(), sql) || !stepToRequiredRow(select, sql))
        return std::nullopt;
    const qint64 position =
        TLMSQLiteRow<PositionAndListColumn>(select).integer(PositionAndListColumn::position);
    selections.general[Selections::account] = elementAtPosition(
        identifiersOfList(
            textOrNone(select, TLMSQLiteRow<PositionAndListColumn>::index(PositionAndListColumn::list))),
        position);
    return position;
}

// The selected sub-account: a smart folder or folder of the selected account, by its position in
// the account's smart folders followed by its folders; without a selected account, a smart folder
// of the whole document.
bool convertSelectedSubAccount(const TLMUpgradeConnection &connection, qint64 accountPosition,
                               Selections &selections)
{
    const QVUIID &account = selections.general[Selections::account];
    std::optional<QString> list;
    qint64 position = -1;
    if (accountPosition >= 0) {
        TLMSQLiteStatement lists;
        if (!lists.prepare(
                connection.database(),
                "SELECT smartFoldersOrder,foldersOrder FROM accounts WHERE creator=? AND number=?"))
            return false;
        const int found = lists.bindUIID(account).step();
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return false;
        if (found == SQLITE_ROW) {
            const std::optional<QString> smartFolders = textOrNone(
                lists, TLMSQLiteRow<AccountListsColumn>::index(AccountListsColumn::smartFoldersOrder));
            const std::optional<QString> folders =
                textOrNone(lists, TLMSQLiteRow<AccountListsColumn>::index(AccountListsColumn::foldersOrder));
            list = smartFolders && folders ? *smartFolders + QLatin1Char(',') + *folders
                   : smartFolders          ? smartFolders
                                           : folders;
            constexpr const char *sql = "SELECT selectedSubAccount FROM general";
            TLMSQLiteStatement select;
            if (!select.prepare(connection.database(), sql) || !stepToRequiredRow(select, sql))
                return false;
            position = TLMSQLiteRow<PositionColumn>(select).integer(PositionColumn::position);
        }
    } else {
        constexpr const char *sql = "SELECT selectedSubAccount,smartFoldersOrder FROM general";
        TLMSQLiteStatement select;
        if (!select.prepare(connection.database(), sql) || !stepToRequiredRow(select, sql))
            return false;
        position = TLMSQLiteRow<PositionAndListColumn>(select).integer(PositionAndListColumn::position);
        list = textOrNone(select, TLMSQLiteRow<PositionAndListColumn>::index(PositionAndListColumn::list));
    }
    selections.general[Selections::subAccount] = elementAtPosition(identifiersOfList(list), position);
    return true;
}

enum class AccountSummaryColumn { creator, number, selectedSummary };
constexpr const char *accountSummaryColumnList = "creator,number,selectedSummary";
static_assert(TLMSQLiteColumnListEndsAt<AccountSummaryColumn>(accountSummaryColumnList,
                                                              AccountSummaryColumn::selectedSummary));

// Each account's selected summary, by its position among the account's summaries sorted by name.
bool convertAccountsSelectedSummaries(const TLMUpgradeConnection &connection, Selections &selections)
{
    TLMSQLiteStatement accounts;
    TLMSQLiteStatement summaries;
    if (!accounts.prepare(connection.database(), "SELECT creator,number,selectedSummary FROM accounts") ||
        !summaries.prepare(
            connection.database(),
            "SELECT creator,number,name FROM summaries WHERE accountCreator=? AND accountNumber=?"))
        return false;
    int result;
    while ((result = accounts.step()) == SQLITE_ROW) {
        const TLMSQLiteRow<AccountSummaryColumn> row(accounts);
        const QVUIID account = row.uiid(AccountSummaryColumn::creator);
        bool read = false;
        const QList<QVUIID> byName = summariesByName(summaries.bindUIID(account), read);
        if (!read)
            return false;
        // A later account of the same identifier takes the place of an earlier one, as an update
        // by identifier would.
        selections.accountSummaries.insert(
            {account.creator, account.number},
            elementAtPosition(byName, row.integer(AccountSummaryColumn::selectedSummary)));
        summaries.reset();
    }
    return result == SQLITE_DONE;
}

// The general table's current form, column by column.
constexpr TLMUpgradeColumn generalColumns[] = {
    {"creator", "BINARY DEFAULT NULL"},
    {"currency", "VARCHAR(16) DEFAULT NULL"},
    {"password", "BLOB DEFAULT NULL"},
    {"allAccountsFilterType", "INTEGER"},
    {"allAccountsFilterData", "VARCHAR(64)"},
    {"allAccountsResolvedFilterType", "INTEGER"},
    {"allAccountsTaxDeductibleFilterType", "INTEGER"},
    {"allAccountsReconciledFilterType", "INTEGER"},
    {"allAccountsDateFilterType", "INTEGER"},
    {"allAccountsDateFilterStartDate", "INTEGER"},
    {"allAccountsDateFilterEndDate", "INTEGER"},
    {"appVersion", "VARCHAR(16) DEFAULT NULL"},
    {"dataVersion", "INTEGER DEFAULT NULL"},
    {"accountsOrder", "VARCHAR(256)"},
    {"smartFoldersOrder", "VARCHAR(256)"},
    {"creatorCreatedInode", "INTEGER DEFAULT NULL"},
    {"creatorCreatedTimeSeconds", "INTEGER DEFAULT NULL"},
    {"creatorCreatedTimeNanoseconds", "INTEGER"},
    {"creatorCreatedVolumeID", "BINARY DEFAULT NULL"},
    {"printInfo", "BINARY"},
    {"documentID", "TEXT"},
    {"modifiedDate", "DOUBLE"},
    {"databaseChecksum", "TEXT"},
    {"selectedSummaryCreator", "INTEGER"},
    {"selectedSummaryNumber", "INTEGER"},
    {"selectedAccountCreator", "INTEGER"},
    {"selectedAccountNumber", "INTEGER"},
    {"selectedSubAccountCreator", "INTEGER"},
    {"selectedSubAccountNumber", "INTEGER"},
};

// The accounts table's columns after those of its first rebuild.
constexpr TLMUpgradeColumn laterAccountsColumns[] = {
    {"checkPrintingTemplateID", "TEXT"},
    {"OFXImport_FindDuplicates", "INTEGER DEFAULT 1"},
    {"OFXImport_FindDuplicatesStyle", "INTEGER DEFAULT 0"},
    {"QIFImport_FindDuplicates", "INTEGER DEFAULT 1"},
    {"QIFImport_FindDuplicatesStyle", "INTEGER DEFAULT 0"},
    {"textImportFindDuplicates", "INTEGER DEFAULT 1"},
    {"textImportFindDuplicatesStyle", "INTEGER DEFAULT 0"},
    {"OFXImport_FindDuplicatesCompareTo", "INTEGER DEFAULT 0"},
    {"QIFImport_FindDuplicatesCompareTo", "INTEGER DEFAULT 0"},
    {"textImportFindDuplicatesCompareTo", "INTEGER DEFAULT 0"},
    {"selectedSummaryCreator", "INTEGER"},
    {"selectedSummaryNumber", "INTEGER"},
};

// The columns that step 24 adds to the accounts, as its ALTER TABLE statements write them; step
// 22's rebuild makes them already when it runs.
constexpr TLMUpgradeColumn step24AccountsColumns[] = {
    {"hidden", "integer"},
    {"excludedFromAllAccounts", "integer"},
    {"schedulesDisabled", "integer"},
};

// Rebuilds a table with exactly these columns, as one whole: the rows kept aside in a temporary
// table, the old table dropped, the new one made and filled from them. The columns that earlier
// steps added and left for the rebuild take their values, or their defaults. A failure leaves the
// whole open, to be undone (TLMUpgradeConnection::beginWhole), and the table as it was.
//
// The table holds a few rows: keeping them aside costs nothing next to renaming the table, which
// makes SQLite parse the whole schema three times over.
//
// `later` are columns of a later step, made at the end of the definition as its ALTER TABLE would
// write them, every row left to their defaults: none of the file's rows has them yet.
bool rebuildTable(TLMUpgradeConnection &connection, const char *table, const QList<TLMUpgradeColumn> &columns,
                  std::span<const TLMUpgradeColumn> later = {})
{
    QByteArray definition;
    QList<QByteArray> named;
    for (const TLMUpgradeColumn &column : columns) {
        const QByteArray separator = definition.isEmpty() ? QByteArray() : QByteArrayLiteral(", ");
        definition += separator + column.name + ' ' + column.type;
        named.append(column.name);
    }
    for (const TLMUpgradeColumn &column : later)
        definition += QByteArrayLiteral(", ") + column.name + ' ' + column.type;
    QByteArray names;
    QByteArray values;
    for (const auto &[column, value] : connection.rebuildSelection(table, named)) {
        const QByteArray separator = names.isEmpty() ? QByteArray() : QByteArrayLiteral(", ");
        names += separator + column;
        values += separator + value + " AS " + column;
    }
    const QByteArray name(table);
    const QByteArray former = "temp.upgradeFormer" + name;
    const QByteArray keep = "CREATE TEMPORARY TABLE upgradeFormer" + name + " AS SELECT " + values +
                            " FROM " + name + " ORDER BY rowid";
    const QByteArray drop = "DROP TABLE " + name;
    const QByteArray create = "CREATE TABLE " + name + " (" + definition + ")";
    const QByteArray copy =
        "INSERT INTO " + name + " (" + names + ") SELECT " + names + " FROM " + former + " ORDER BY rowid";
    const QByteArray dropFormer = "DROP TABLE " + former;
    return connection.beginWhole() &&
           execAll(connection, {keep.constData(), drop.constData(), create.constData(), copy.constData(),
                                dropFormer.constData()}) &&
           connection.endWhole();
}

QList<TLMUpgradeColumn> currentAccountsColumns()
{
    QList<TLMUpgradeColumn> columns;
    // The first rebuild's types, written in capitals as the current layout has them.
    static const QList<QByteArray> capitals = [] {
        QList<QByteArray> types;
        for (const TLMUpgradeColumn &column : TLMUpgradeAccountsColumns)
            types.append(QByteArray(column.type).toUpper());
        return types;
    }();
    for (size_t i = 0; i < TLMUpgradeAccountsColumns.size(); ++i) {
        if (QByteArray(TLMUpgradeAccountsColumns[i].name) != "selectedSummary")
            columns.append(
                TLMUpgradeColumn{TLMUpgradeAccountsColumns[i].name, capitals[qsizetype(i)].constData()});
    }
    for (const TLMUpgradeColumn &column : laterAccountsColumns)
        columns.append(column);
    return columns;
}

enum class ExchangeAccountColumn { creator, number, currency };

using AccountKey = QPair<qint32, qint32>;
using Currencies = QHash<AccountKey, QString>;

// Whether an entry or schedule is a transfer between two accounts of different currencies, which
// keeps what it was exchanged at: `values` are its entryFlags, accountCreator, accountNumber,
// linkedAccountCreator and linkedAccountNumber; `currencies` the currency of every account that has
// one.
bool keepsExchange(const Currencies &currencies, sqlite3_value **values)
{
    const QVUIID account = QVUIIDMake(sqlite3_value_int(values[1]), sqlite3_value_int(values[2]));
    const QVUIID linkedAccount = QVUIIDMake(sqlite3_value_int(values[3]), sqlite3_value_int(values[4]));
    const auto currency = currencies.constFind({account.creator, account.number});
    const auto linkedCurrency = currencies.constFind({linkedAccount.creator, linkedAccount.number});
    return (sqlite3_value_int(values[0]) & linkedEntryFlag) && !QVUIIDIsNull(account) &&
           !QVUIIDIsNull(linkedAccount) && currency != currencies.cend() &&
           linkedCurrency != currencies.cend() && *currency != *linkedCurrency;
}

// upgradeKeepsExchange(entryFlags, accountCreator, accountNumber, linkedAccountCreator,
// linkedAccountNumber): keepsExchange; the context holds the currencies.
void keepsExchangeFunction(sqlite3_context *context, int, sqlite3_value **values)
{
    sqlite3_result_int(context,
                       keepsExchange(*static_cast<const Currencies *>(sqlite3_user_data(context)), values));
}

// Only transfers are asked.
constexpr const char *keepsExchangeCall =
    "(entryFlags & 4 AND upgradeKeepsExchange(entryFlags,accountCreator,"
    "accountNumber,linkedAccountCreator,linkedAccountNumber))";

// The exchange of the entries: the accounts' currencies, and the entries that keep their exchange,
// noted as the pass over every entry asks.
struct EntriesExchange
{
    Currencies currencies;
    QSet<AccountKey> kept;
};

// upgradeKeepsEntryExchange(creator, number, entryFlags, accountCreator, accountNumber,
// linkedAccountCreator, linkedAccountNumber): keepsExchange of an entry, noted when it keeps it; the
// context is the EntriesExchange.
void keepsEntryExchange(sqlite3_context *context, int, sqlite3_value **values)
{
    auto &exchange = *static_cast<EntriesExchange *>(sqlite3_user_data(context));
    const bool keeps = keepsExchange(exchange.currencies, values + 2);
    if (keeps)
        exchange.kept.insert({sqlite3_value_int(values[0]), sqlite3_value_int(values[1])});
    sqlite3_result_int(context, keeps);
}

constexpr const char *keepsEntryExchangeCall =
    "(entryFlags & 4 AND upgradeKeepsEntryExchange(creator,number,entryFlags,accountCreator,"
    "accountNumber,linkedAccountCreator,linkedAccountNumber))";

// A part of the pass written by another thread reads the same currencies and notes its own kept
// entries, which then join these.
std::shared_ptr<void> forkEntriesExchange(const void *context)
{
    return std::make_shared<EntriesExchange>(
        EntriesExchange{static_cast<const EntriesExchange *>(context)->currencies, {}});
}

void joinEntriesExchange(void *context, const void *forked)
{
    static_cast<EntriesExchange *>(context)->kept.unite(static_cast<const EntriesExchange *>(forked)->kept);
}

// upgradeIsKeptEntry(entryCreator, entryNumber): whether a split line's entry keeps its exchange.
void isKeptEntry(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto &kept = *static_cast<const QSet<AccountKey> *>(sqlite3_user_data(context));
    sqlite3_result_int(context, kept.contains({sqlite3_value_int(values[0]), sqlite3_value_int(values[1])}));
}

enum class ShiftedEntryColumn {
    checkAddressCreator,
    checkAddressNumber,
    createdDate,
    importIdentificationDataVersion,
    importIdentificationDataImportedDate,
    importIdentificationDataOriginalDate,
    importIdentificationDataOriginalAmount,
    rowid
};
constexpr const char *shiftedEntryColumnList =
    "checkAddressCreator,checkAddressNumber,createdDate,importIdentificationDataVersion,"
    "importIdentificationDataImportedDate,importIdentificationDataOriginalDate,"
    "importIdentificationDataOriginalAmount,rowid";
static_assert(TLMSQLiteColumnListEndsAt<ShiftedEntryColumn>(shiftedEntryColumnList,
                                                            ShiftedEntryColumn::rowid));

enum class ShiftedScheduleColumn {
    userModifiedDate,
    repeatIntervalType,
    repeatInterval,
    customIntervalType,
    customIntervalQualifier,
    customIntervalData,
    repeatUntilType,
    repeatUntil,
    rowid
};
constexpr const char *shiftedScheduleColumnList =
    "userModifiedDate,repeatIntervalType,repeatInterval,customIntervalType,customIntervalQualifier,"
    "customIntervalData,repeatUntilType,repeatUntil,rowid";
static_assert(TLMSQLiteColumnListEndsAt<ShiftedScheduleColumn>(shiftedScheduleColumnList,
                                                               ShiftedScheduleColumn::rowid));

// The entries that step 27 puts right: their user-modification date stands where the check
// address's creator belongs.
constexpr const char *shiftedEntriesCondition = "userModifiedDate=0x7FFFFFFF";
constexpr qint64 shiftedEntriesMark = 0x7FFFFFFF;

// Puts right the entries to put right: among the rows that the pass noted, each read by its rowid,
// or, when no pass ran, every entry of the register.
bool shiftEntriesRight(const TLMUpgradeConnection &connection, double now,
                       const std::optional<QList<qint64>> &noted)
{
    const QByteArray columns =
        "SELECT checkAddressCreator,checkAddressNumber,createdDate,importIdentificationDataVersion,"
        "importIdentificationDataImportedDate,importIdentificationDataOriginalDate,"
        "importIdentificationDataOriginalAmount,rowid FROM entries WHERE ";
    TLMSQLiteStatement select;
    TLMSQLiteStatement update;
    if (!select.prepare(connection.database(),
                        (columns + (noted ? "rowid=? AND " : "") + shiftedEntriesCondition).constData()) ||
        !update.prepare(connection.database(),
                        "UPDATE entries SET modifiedDate=?,userModifiedDate=?,checkAddressCreator=?,"
                        "checkAddressNumber=?,createdDate=?,importIdentificationDataVersion=?,"
                        "importIdentificationDataImportedDate=?,importIdentificationDataOriginalDate=?,"
                        "importIdentificationDataOriginalAmount=?,importIdentificationDataOriginalDataHash=? "
                        "WHERE rowid=?"))
        return false;
    using C = ShiftedEntryColumn;
    // Every row that the selection gives, until it ends.
    const auto shiftSelected = [&] {
        int result;
        while ((result = select.step()) == SQLITE_ROW) {
            const TLMSQLiteRow<C> row(select);
            // The hash was written where the original amount belongs: its bytes, whatever it holds.
            const QByteArray hash = row.isNull(C::importIdentificationDataOriginalAmount)
                                        ? QByteArray()
                                        : row.blob(C::importIdentificationDataOriginalAmount);
            if (!update.bindDouble(now)
                     .bindDouble(now)
                     .bindInteger(QVUIIDNullCreator)
                     .bindInteger(row.integer(C::checkAddressCreator))
                     .bindDouble(row.real(C::checkAddressNumber))
                     .bindInteger(row.integer(C::createdDate))
                     .bindInteger(row.integer(C::importIdentificationDataVersion))
                     .bindInteger(row.integer(C::importIdentificationDataImportedDate))
                     .bindDouble(row.real(C::importIdentificationDataOriginalDate))
                     .bindBlob(hash)
                     .bindInteger(row.integer64(C::rowid))
                     .stepDone())
                return false;
            update.reset();
        }
        return result == SQLITE_DONE;
    };
    if (!noted)
        return shiftSelected();
    for (const qint64 rowid : *noted) {
        select.bindInteger(rowid);
        if (!shiftSelected())
            return false;
        select.reset();
    }
    return true;
}

bool shiftSchedulesRight(const TLMUpgradeConnection &connection, double now)
{
    TLMSQLiteStatement select;
    TLMSQLiteStatement update;
    if (!select.prepare(connection.database(),
                        "SELECT userModifiedDate,repeatIntervalType,repeatInterval,customIntervalType,"
                        "customIntervalQualifier,customIntervalData,repeatUntilType,repeatUntil,rowid FROM "
                        "schedules WHERE userModifiedDate < 25 AND alternateDayStyle IS NULL") ||
        !update.prepare(
            connection.database(),
            "UPDATE schedules SET modifiedDate=?,userModifiedDate=?,repeatIntervalType=?,"
            "repeatInterval=?,customIntervalType=?,customIntervalQualifier=?,customIntervalData=?,"
            "repeatUntilType=?,repeatUntil=?,alternateDayStyle=? WHERE rowid=?"))
        return false;
    using C = ShiftedScheduleColumn;
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        const TLMSQLiteRow<C> row(select);
        update.bindDouble(now).bindDouble(now);
        for (const C column :
             {C::userModifiedDate, C::repeatIntervalType, C::repeatInterval, C::customIntervalType,
              C::customIntervalQualifier, C::customIntervalData, C::repeatUntilType, C::repeatUntil})
            update.bindInteger(row.integer(column));
        if (!update.bindInteger(row.integer64(C::rowid)).stepDone())
            return false;
        update.reset();
    }
    return result == SQLITE_DONE;
}

} // namespace

bool TLMUpgradeStep22(TLMUpgradeConnection &connection)
{
    // The selections are read first and written by the rebuilds, with the columns that hold them.
    Selections selections;
    if (!renumberFolders(connection) || !convertSelectedSummary(connection, selections))
        return false;
    const std::optional<qint64> accountPosition = convertSelectedAccount(connection, selections);
    if (!accountPosition || !convertSelectedSubAccount(connection, *accountPosition, selections) ||
        !convertAccountsSelectedSummaries(connection, selections))
        return false;
    const TLMUpgradeFunction general(connection, "upgradeSelection", 1, generalSelection, &selections);
    const TLMUpgradeFunction accounts(connection, "upgradeAccountSelection", 3, accountSelection,
                                      &selections);
    return general.isDefined() && accounts.isDefined() && addSelectionColumns(connection) &&
           rebuildTable(connection, "general",
                        QList<TLMUpgradeColumn>(std::begin(generalColumns), std::end(generalColumns))) &&
           rebuildTable(connection, "accounts", currentAccountsColumns(), step24AccountsColumns) &&
           connection.noteColumnsMadeAhead("accounts");
}

bool TLMUpgradeStep23(TLMUpgradeConnection &connection)
{
    if (!connection.beginWhole())
        return false;
    auto exchange = std::make_shared<EntriesExchange>();
    {
        TLMSQLiteStatement accounts;
        if (!accounts.prepare(connection.database(), "SELECT creator,number,currency FROM accounts"))
            return false;
        int result;
        while ((result = accounts.step()) == SQLITE_ROW) {
            const TLMSQLiteRow<ExchangeAccountColumn> row(accounts);
            if (!row.isNull(ExchangeAccountColumn::currency))
                exchange->currencies.insert(
                    {row.integer(ExchangeAccountColumn::creator), row.integer(ExchangeAccountColumn::number)},
                    row.text(ExchangeAccountColumn::currency));
        }
        if (result != SQLITE_DONE)
            return false;
    }
    // Every record but a transfer between two currencies takes its own amount, and so do its split
    // lines: each table in one statement. The entries' amounts go with the other changes of every
    // entry, whose pass notes the few entries that keep their exchange; their split lines then take
    // their own amounts but those of the noted entries, where a look-up of each line's entry, or a
    // reading of the entries of its own, would read the register once more.
    const TLMUpgradeFunction keeps(connection, "upgradeKeepsExchange", 5, keepsExchangeFunction,
                                   &exchange->currencies);
    if (!keeps.isDefined())
        return false;
    const QByteArray schedules =
        QByteArray("UPDATE schedules SET linkedExchangedAmount=amount WHERE NOT ") + keepsExchangeCall;
    const QByteArray scheduleLines =
        QByteArray("UPDATE schedulesplitlineitems SET exchangedAmount=amount WHERE "
                   "(entryCreator,entryNumber) IN (SELECT creator,number FROM "
                   "schedules WHERE NOT ") +
        keepsExchangeCall + ")";
    if (!connection.exec(scheduleLines.constData()) || !connection.exec(schedules.constData()))
        return false;
    connection.changeEveryEntry({QByteArray("linkedExchangedAmount=CASE WHEN ") + keepsEntryExchangeCall +
                                     " THEN linkedExchangedAmount ELSE amount END",
                                 "upgradeKeepsEntryExchange", 7, keepsEntryExchange, exchange,
                                 TLMUpgradeFunction::Results::sameForSameArguments, forkEntriesExchange,
                                 joinEntriesExchange});
    connection.afterEntryChanges([exchange](const TLMUpgradeConnection &changed) {
        const TLMUpgradeFunction isKept(changed, "upgradeIsKeptEntry", 2, isKeptEntry, &exchange->kept);
        return isKept.isDefined() &&
               changed.exec("UPDATE splitlineitems SET exchangedAmount=amount WHERE NOT "
                            "upgradeIsKeptEntry(entryCreator,entryNumber)");
    });
    return connection.endWhole();
}

bool TLMUpgradeStep24(TLMUpgradeConnection &connection)
{
    // The accounts' columns were made by step 22's rebuild when it ran: each ALTER TABLE of its own
    // would make SQLite read the whole schema again.
    if (!connection.takeColumnsMadeAhead("accounts")) {
        for (const TLMUpgradeColumn &column : step24AccountsColumns) {
            const QByteArray sql =
                "ALTER TABLE accounts ADD COLUMN " + QByteArray(column.name) + ' ' + column.type;
            if (!connection.exec(sql.constData()))
                return false;
        }
    }
    return execAll(connection, {"ALTER TABLE summaries ADD COLUMN subtotalChartStyle integer",
                                "UPDATE summaries SET subtotalChartStyle=1"});
}

bool TLMUpgradeStep26(TLMUpgradeConnection &connection)
{
    if (!connection.addColumn("entries", "ALTER TABLE entries ADD COLUMN userModifiedDate double", false) ||
        !execAll(connection, {"ALTER TABLE schedules ADD COLUMN userModifiedDate double",
                              "UPDATE schedules SET userModifiedDate = modifiedDate"}))
        return false;
    connection.changeEveryEntry("userModifiedDate = modifiedDate");
    return true;
}

bool TLMUpgradeStep27(TLMUpgradeConnection &connection)
{
    // It reads what the changes of every entry write; the pass notes the entries to put right as
    // it writes them, where a selection of its own would read the whole register once more.
    std::optional<QList<qint64>> noted;
    if (!connection.applyEntryChanges({"userModifiedDate", shiftedEntriesMark}, noted))
        return false;
    const double now = QVTimeIntervalSinceReferenceDate();
    return shiftEntriesRight(connection, now, noted) && shiftSchedulesRight(connection, now);
}

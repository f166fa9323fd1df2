// Loading an account from its row of `accounts`: the row's columns, the account's currency and its
// nine child lists are read into the account's dictionary form, which the account (or the
// document's loader, which adds itself as the account's document) then takes. Every query binds
// its values; the currency is matched by code with letter case ignored, never as a pattern.
#include "model/accounts/TLMAccountRegister.h"

#include "foundation/diagnostics/QVInvisibleErrorScope.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/accounts/TLMAccountSQLite3Columns.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/filters/TLMFilter.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/summaries/TLMAccountSummaryRows.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <tuple>

using namespace QVUIIDAdditions;

namespace {

using Column = TLMAccountSQLite3Column;
using Row = TLMSQLiteRow<Column>;

// The one column of a preferred list's SELECT.
enum class NameColumn { name };

// How a column goes into the dictionary. The number half of an identifier is read with its
// creator half.
enum class Kind { text, blob, identifier, identifierNumber, real, boolean, encoding, currency, integer };

Kind kindOf(Column column)
{
    switch (column) {
    case Column::name:
    case Column::entryFilterData:
    case Column::reconcileFilterData:
    case Column::QIFImportDecimalSeparator:
    case Column::QIFImportThousandsSeparator:
    case Column::textImportDataLayout:
    case Column::textImportDecimalSeparator:
    case Column::textImportThousandsSeparator:
    case Column::textImportEntryKindRuleFieldName:
    case Column::textImportEntryKindRuleValue:
    case Column::foldersOrder:
    case Column::smartFoldersOrder:
    case Column::checkPrintingTemplateID:
        return Kind::text;
    case Column::icon:
    case Column::highResolutionIcon:
    case Column::password:
        return Kind::blob;
    case Column::creator:
    case Column::selectedSummaryCreator:
    case Column::lastFromAccountCreator:
    case Column::lastToAccountCreator:
    case Column::defaultDepositTypeCreator:
    case Column::defaultDebitTypeCreator:
        return Kind::identifier;
    case Column::number:
    case Column::selectedSummaryNumber:
    case Column::lastFromAccountNumber:
    case Column::lastToAccountNumber:
    case Column::defaultDepositTypeNumber:
    case Column::defaultDebitTypeNumber:
        return Kind::identifierNumber;
    case Column::balance:
    case Column::startingBalance:
    case Column::statementBalance:
    case Column::modifiedDate:
    case Column::reconciledBalance:
        return Kind::real;
    case Column::OFXImportZeroAmountsAsDeposits:
    case Column::OFXImport_FindDuplicates:
    case Column::QIFImportZeroAmountsAsDeposits:
    case Column::QIFImportAllCategories:
    case Column::QIFImportSplitLineItems:
    case Column::QIFImport_FindDuplicates:
    case Column::textImportZeroAmountsAsDeposits:
    case Column::textImportEntryKindRuleEnabled:
    case Column::textImportFindDuplicates:
    case Column::hidden:
    case Column::excludedFromAllAccounts:
    case Column::schedulesDisabled:
        return Kind::boolean;
    case Column::QIFImportEncoding:
    case Column::textImportEncoding:
    case Column::textExportEncoding:
        return Kind::encoding;
    case Column::currency:
        return Kind::currency;
    default:
        return Kind::integer;
    }
}

// The dictionary key of a column: its name, but for the identifiers (the name without "Creator")
// and the modification time, which the dictionary form calls "modDate".
QString keyOf(Column column)
{
    static const QStringList names = QString::fromLatin1(TLMAccountSQLite3ColumnList).split(QLatin1Char(','));
    if (column == Column::creator)
        return QStringLiteral("idee");
    if (column == Column::modifiedDate)
        return QStringLiteral("modDate");
    QString name = names.at(Row::index(column));
    if (kindOf(column) == Kind::identifier)
        name.chop(int(qstrlen("Creator")));
    return name;
}

// Runs `sql` (one of this file's own texts) with `account` bound and hands each row to `read`;
// false after a reported failure.
bool readRowsOfAccount(sqlite3 *database, const char *sql, const QVUIID &account,
                       const std::function<void(sqlite3_stmt *)> &read)
{
    return TLMSQLiteReadRows(
        database, sql, [&](TLMSQLiteStatement &statement) { statement.bindUIID(account); }, read);
}

// The currency dictionary of that code, letter case ignored; nothing when no currency has it.
// False after a reported failure.
bool readCurrency(sqlite3 *database, const QString &code, QVariantMap &dictionary)
{
    static const QByteArray sql = QByteArray("SELECT ") + TLMCurrency::SQLite3ColumnList +
                                  " FROM currencies WHERE code=? COLLATE NOCASE";
    TLMSQLiteStatement statement;
    if (!statement.prepareCached(database, sql.constData()))
        return false;
    statement.bindText(code);
    const int result = statement.step();
    if (result == SQLITE_ROW)
        dictionary.insert(QStringLiteral("currency"), TLMCurrency::SQLite3ToCurrencyDictionary(statement));
    return result == SQLITE_ROW || result == SQLITE_DONE;
}

QByteArray selectOfAccount(const char *columns, const char *table)
{
    return QByteArray("SELECT ") + columns + " FROM " + table + " WHERE accountCreator=? AND accountNumber=?";
}

// A child list whose rows each give one dictionary; a row that gives an empty one is skipped.
struct RecordList
{
    const char *key;
    QByteArray sql;
    QVariantMap (*read)(sqlite3_stmt *);
};

bool readRecordList(sqlite3 *database, const RecordList &list, const QVUIID &account, QVariantMap &dictionary)
{
    QVariantList records;
    const bool read = readRowsOfAccount(database, list.sql.constData(), account, [&](sqlite3_stmt *row) {
        const QVariantMap record = list.read(row);
        if (!record.isEmpty())
            records.append(record);
    });
    if (read)
        dictionary.insert(QString::fromLatin1(list.key), records);
    return read;
}

// The lists of records in the order they are read; the summaries are read between the first two
// and the last two.
bool readRecordLists(sqlite3 *database, const QVUIID &account, QVariantMap &dictionary, std::size_t first,
                     std::size_t last)
{
    static const RecordList lists[] = {
        {"types", selectOfAccount(TLMAccountEntryType::SQLite3ColumnList, "types"),
         &TLMAccountEntryType::SQLite3ToEntryTypeDictionary},
        {"schedules", selectOfAccount(TLMAccountSchedule::SQLite3ColumnList, "schedules"),
         &TLMAccountSchedule::SQLite3ToScheduleDictionary},
        {"smartFolders", selectOfAccount(TLMFilter::SQLite3ColumnList, "filters"),
         &TLMFilter::SQLite3ToFilterDictionary},
        {"folders", selectOfAccount(TLMAccountFolder::SQLite3ColumnList, "folders"),
         &TLMAccountFolder::SQLite3ToFolderDictionary},
    };
    return std::all_of(lists + first, lists + last, [&](const RecordList &list) {
        return readRecordList(database, list, account, dictionary);
    });
}

bool readSummaries(sqlite3 *database, const QVUIID &account, QVariantMap &dictionary)
{
    const auto options = TLMSummaryOptionsOfAccountWithSQLite3(account, database);
    if (!options)
        return false;
    QVariantList summaries;
    for (const QVariantMap &summary : *options)
        summaries.append(summary);
    dictionary.insert(QStringLiteral("summaries"), summaries);
    return true;
}

// The four preferred lists: the texts of each, NULL names left out.
bool readPreferredLists(sqlite3 *database, const QVUIID &account, QVariantMap &dictionary)
{
    static const char *const tables[] = {"preferredDepositDescriptions", "preferredDebitDescriptions",
                                         "preferredTos", "preferredFroms"};
    static const QByteArray selects[] = {
        selectOfAccount("name", tables[0]), selectOfAccount("name", tables[1]),
        selectOfAccount("name", tables[2]), selectOfAccount("name", tables[3])};
    for (size_t i = 0; i < std::size(tables); ++i) {
        QVariantList names;
        if (!readRowsOfAccount(database, selects[i].constData(), account, [&](sqlite3_stmt *statement) {
                const TLMSQLiteRow<NameColumn> row(statement);
                if (!row.isNull(NameColumn::name))
                    names.append(row.text(NameColumn::name));
            }))
            return false;
        dictionary.insert(QString::fromLatin1(tables[i]), names);
    }
    return true;
}

// The row's own columns, with the currency read where its code stands; false after the currency's
// read failed.
bool readColumns(const Row &row, sqlite3 *database, QVariantMap &dictionary)
{
    for (int i = 0; i <= Row::index(Column::schedulesDisabled); ++i) {
        const auto column = static_cast<Column>(i);
        const int index = Row::index(column);
        switch (kindOf(column)) {
        case Kind::text:
            if (!row.isNull(column))
                dictionary.insert(keyOf(column), row.text(column));
            break;
        case Kind::blob:
            if (const QByteArray bytes = row.blob(column); !bytes.isEmpty())
                dictionary.insert(keyOf(column), bytes);
            break;
        case Kind::identifier:
            dictionary.insert(keyOf(column), dataWithUIID(row.uiid(column)));
            break;
        case Kind::identifierNumber:
            break;
        case Kind::real:
            dictionary.insert(keyOf(column), row.real(column));
            break;
        case Kind::boolean:
            dictionary.insert(keyOf(column), (row.integer(column) & 0xff) != 0);
            break;
        case Kind::encoding:
            dictionary.insert(keyOf(column), quint64(sqlite3_column_int64(row.statement(), index)));
            break;
        case Kind::currency:
            if (!row.isNull(column) && !readCurrency(database, row.text(column), dictionary))
                return false;
            break;
        case Kind::integer:
            dictionary.insert(keyOf(column), int32_t(row.integer(column)));
            break;
        }
    }
    return true;
}

} // namespace

QVariantMap TLMAccount::SQLite3ToAccountDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    QVInvisibleErrorScope scope;
    sqlite3 *database = sqlite3_db_handle(statement);
    const Row row(statement);
    const QVUIID account = row.uiid(Column::creator);
    QVariantMap dictionary;
    // Each read stops the reading at its first failure; the keys read so far are answered.
    std::ignore = readColumns(row, database, dictionary) &&
                  readRecordLists(database, account, dictionary, 0, 2) &&
                  readSummaries(database, account, dictionary) &&
                  readRecordLists(database, account, dictionary, 2, 4) &&
                  readPreferredLists(database, account, dictionary);
    return dictionary;
}

std::shared_ptr<TLMAccount> TLMAccount::accountWithSQLite3(sqlite3_stmt *statement)
{
    if (!statement)
        return nullptr;
    auto account = std::make_shared<TLMAccount>();
    account->initWithSQLite3(statement);
    return account;
}

void TLMAccount::initWithSQLite3(sqlite3_stmt *statement)
{
    if (!statement)
        return;
    QVariantMap dictionary = SQLite3ToAccountDictionary(statement);
    initWithDictionary(dictionary);
    // The register is read now, as the document's loader does; without a document the read fails
    // and leaves its error in the caller's scope, with an empty register.
    std::ignore = entries();
}

// The document's lists and their tables: categories, currencies, All Accounts smart folders and
// summaries, and accounts, each loaded whole when the document opens and saved whole when the
// model is written to a new database. Every query selects the columns of its record's reader,
// named by the reader's own list, and binds every value it compares with. Every saver runs in one
// savepoint, so that a failure leaves every table as it was and no transaction open.
#include "store/document/TLMAccountsDocument.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountRegistersReader.h"
#include "model/accounts/TLMAccountSQLite3Columns.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/filters/TLMFilter.h"
#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryRows.h"
#include "sqlite/QVsqlite3Savepoint.h"
#include "sqlite/TLMSQLiteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

QByteArray selectFrom(const char *columns, const char *rest)
{
    return QByteArray("SELECT ") + columns + " FROM " + rest;
}

template <typename Item> void sortByName(QList<std::shared_ptr<Item>> &items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
}

// Writes every record of the list in the saver's savepoint, after `before` (when given) ran.
template <typename Item>
bool saveList(sqlite3 *database, const char *savepoint, const QList<std::shared_ptr<Item>> &items,
              const std::function<bool()> &before = {}, const std::function<bool()> &after = {})
{
    return QVsqlite3RunWriterInSavepoint(database, savepoint, QVsqlite3ErrorScope::callers, [&] {
        return (!before || before()) &&
               std::all_of(items.cbegin(), items.cend(),
                           [&](const auto &item) { return item->writeToSQLite3(database); }) &&
               (!after || after());
    });
}

bool runWrite(sqlite3 *database, const char *sql, const std::function<void(TLMSQLiteStatement &)> &bind = {})
{
    TLMSQLiteStatement statement;
    if (!statement.prepareCached(database, sql))
        return false;
    if (bind)
        bind(statement);
    return statement.stepDone();
}

} // namespace

bool TLMAccountsDocument::categories_Load()
{
    static const QByteArray sql =
        selectFrom(TLMAccountEntryCategory::SQLite3ColumnList, "categories WHERE parentCreator=?");
    m_categories.clear();
    const bool loaded = TLMSQLiteReadRows(
        database(), sql.constData(),
        [](TLMSQLiteStatement &statement) { statement.bindInteger(QVUIIDNullCreator); },
        [this](sqlite3_stmt *row) {
            if (auto category = TLMAccountEntryCategory::categoryWithSQLite3(row))
                m_categories.append(category);
        });
    // Also after a failure: the categories read are looked up like any others.
    sortByName(m_categories);
    recacheAllCategories();
    return loaded;
}

bool TLMAccountsDocument::categories_Save(sqlite3 *database)
{
    return saveList(database, "categories_Save", m_categories,
                    [database] { return runWrite(database, "DELETE FROM categories"); });
}

bool TLMAccountsDocument::currencies_Load()
{
    static const QByteArray sql = selectFrom(TLMCurrency::SQLite3ColumnList, "currencies");
    m_currencies.clear();
    m_currency.reset();
    sqlite3 *database = this->database();
    if (!TLMSQLiteReadRows(database, sql.constData(), {}, [this](sqlite3_stmt *row) {
            if (auto currency = TLMCurrency::currencyWithSQLite3(row))
                m_currencies.append(currency);
        }))
        return false;
    if (m_currencies.isEmpty()) {
        m_currencies = defaultCurrencies();
        // Best effort: the defaults serve this session from memory all the same, and a failed
        // write leaves its errors in the caller's scope.
        std::ignore = currencies_Save();
        updateLastModifiedDate();
    }

    QString wanted = localCurrencyCode();
    TLMSQLiteStatement general;
    if (!general.prepareCached(database, "SELECT currency FROM general"))
        return false;
    const int result = general.step();
    if (result == SQLITE_ROW && sqlite3_column_type(general, 0) != SQLITE_NULL)
        wanted = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(general, 0)),
                                   sqlite3_column_bytes(general, 0));
    else if (result != SQLITE_ROW && result != SQLITE_DONE)
        return false;

    std::stable_sort(m_currencies.begin(), m_currencies.end(),
                     [](const auto &a, const auto &b) { return a->codeIsGreaterThan(*b) < 0; });
    std::shared_ptr<TLMCurrency> base = currencyWithCode(wanted);
    if (!base)
        base = currencyWithCode(QStringLiteral("USD"));
    if (!base) {
        base = currency(); // a new US dollar: the document has no currency yet
        m_currencies.append(base);
    }
    setCurrency(base);
    std::ignore = base->setRate(1.0); // 1.0 is always a rate a currency takes
    return true;
}

bool TLMAccountsDocument::currencies_Save(sqlite3 *database)
{
    const QString baseCode = currency()->code();
    return saveList(
        database, "currencies_Save", m_currencies,
        [database] { return runWrite(database, "DELETE FROM currencies"); },
        [&] {
            return runWrite(database, "UPDATE general SET currency=?",
                            [&](TLMSQLiteStatement &statement) { statement.bindText(baseCode); });
        });
}

bool TLMAccountsDocument::smartFolders_Load()
{
    static const QByteArray sql = selectFrom(TLMFilter::SQLite3ColumnList, "filters WHERE accountCreator=?");
    removeAllSmartFolders();
    return TLMSQLiteReadRows(
        database(), sql.constData(),
        [](TLMSQLiteStatement &statement) { statement.bindInteger(QVUIIDNullCreator); },
        [this](sqlite3_stmt *row) {
            if (auto filter = TLMFilter::filterWithSQLite3(row))
                m_smartFolders.append(filter);
        });
}

bool TLMAccountsDocument::smartFolders_Save(sqlite3 *database)
{
    return saveList(database, "smartFolders_Save", m_smartFolders);
}

bool TLMAccountsDocument::summaries_Load()
{
    // The selection is not owned: it would outlive the summary it points at. The general row
    // selects again once the list is read.
    m_selectedSummary = nullptr;
    m_summaries.clear();
    auto summaries = TLMAllAccountsSummariesWithSQLite3(database());
    if (!summaries)
        return false;
    m_summaries = std::move(*summaries);
    return true;
}

bool TLMAccountsDocument::summaries_Save(sqlite3 *database)
{
    return writeSummariesToSQLite3(database);
}

bool TLMAccountsDocument::accounts_Load()
{
    static const QByteArray sql = selectFrom(TLMAccountSQLite3ColumnList, "accounts");
    m_accounts.clear();
    TLMAccountsDocumentServices *const document = this;
    const bool accountsRead = TLMSQLiteReadRows(database(), sql.constData(), {}, [&](sqlite3_stmt *row) {
        QVariantMap dictionary = TLMAccount::SQLite3ToAccountDictionary(row);
        // With its document known while it reads the dictionary, the account takes the document's
        // currency of its code.
        dictionary.insert(QStringLiteral("accountsController"),
                          QVariant::fromValue(static_cast<void *>(document)));
        auto account = std::make_shared<TLMAccount>();
        account->initWithDictionary(dictionary);
        m_accounts.append(account);
    });
    QList<QVUIID> accounts;
    for (const auto &account : std::as_const(m_accounts))
        accounts.append(account->idee());
    TLMAccountRegistersReader registers(database(), accounts);
    // After one register fails the others are left to be read when shown: the load fails anyway,
    // and each would add the same errors.
    for (qsizetype index = 0; index < m_accounts.size(); ++index) {
        if (!m_accounts[index]->entries_Load(registers.take(index)))
            return false;
    }
    return accountsRead;
}

bool TLMAccountsDocument::accounts_Save(sqlite3 *database)
{
    return saveList(database, "accounts_Save", m_accounts);
}

bool TLMAccountsDocument::categories_Save()
{
    return categories_Save(database());
}

bool TLMAccountsDocument::currencies_Save()
{
    return currencies_Save(database());
}

bool TLMAccountsDocument::smartFolders_Save()
{
    return smartFolders_Save(database());
}

bool TLMAccountsDocument::summaries_Save()
{
    return summaries_Save(database());
}

bool TLMAccountsDocument::accounts_Save()
{
    return accounts_Save(database());
}

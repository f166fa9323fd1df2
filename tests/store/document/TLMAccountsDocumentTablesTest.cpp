// The document's lists loaded from their tables and saved whole: which rows belong to the
// document, the order of the lists, the base currency, and savers that leave every table as it
// was when any of their statements fails.

#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <QDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

// Midnight UTC on 2 January 2001 is 86400 seconds after 1 January 2001, so a change stamped by
// this clock reads as the round 86400 that the test of the empty currencies table expects.
const QDateTime kTablesNow(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC);

// The rows are deliberately out of code order, and none of the rates is 1. A sorted list or a base
// currency at rate 1.0 can therefore come only from the loader.
constexpr const char *kCurrencies =
    "INSERT INTO currencies (code,description,symbol,symbolPrecedesAmounts,thousandsSeparator,"
    "decimalSeparator,rate,lastUpdate) VALUES ('USD','US Dollar','$',1,',','.',0.8,20010101),"
    "('EUR','Euro','E',0,'.',',',0.5,20010101),('CHF','Swiss Franc','Fr',1,'''','.',2,20010101);";

// A document of every kind of row: the document's own and an account's smart folders and
// summaries, a category tree with a row whose parent is missing, and two accounts.
constexpr const char *kTablesDocument =
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Utilities',0,1,5,2147483647,0),('Auto',0,2,5,2147483647,77),('Fuel',0,3,5,0,2),('Lost',0,4,5,9,9);"
    "INSERT INTO filters (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
    "('Doc B',0,61,2147483647,0,5),('Doc A',0,60,2147483647,5,5),('Acct',0,62,0,10001,5);"
    "INSERT INTO summaries (accountCreator,accountNumber,name,creator,number) VALUES "
    "(0,0,'Zed',0,80),(0,0,'Alpha',0,81),(0,10001,'Acct',0,82);"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'eur'),"
    "('Savings',0,10002,28,'USD');"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit) VALUES "
    "(0,10001,'Check',0,70,1,0);";

// Rows already in the database a saver writes to.
constexpr const char *kTarget =
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Stray',0,9,5,2147483647,0);"
    "INSERT INTO currencies (code,description,rate) VALUES ('JPY','Yen',100);"
    "INSERT INTO filters (name,creator,number,accountCreator,accountNumber) VALUES "
    "('Stray',0,70,2147483647,0);"
    "INSERT INTO summaries (accountCreator,accountNumber,name,creator,number) VALUES (0,0,'Old',0,90),"
    "(0,10001,'Kept',0,91);"
    "UPDATE general SET currency='JPY';";

// The document reads from one database file, while the saver tests write to a second one seeded
// separately. What a saver left alone, replaced or added can then be told apart by name.
class DocumentTables : public TestErrorScopes
{
protected:
    // The document works on a database from the template with `sql` run on it.
    void open(const char *sql)
    {
        // Assigning the new file destroys the one before it. A test that calls this more than once
        // must close the document's database first, as the loop over the currency cases does.
        file = std::make_unique<TestDatabase>(TestDatabase::TemplateLayout{}, sql);
        // The fixture gives up its own handle, so the document's connection is the one the tests
        // work through.
        file->close();
        document.setWorkingDatabasePath(file->path());
        // A fatal assertion leaves this helper only, not the test that called it; the test would
        // go on with a null handle.
        ASSERT_NE(document.database(), nullptr);
    }
    // Currencies come before accounts because an account's stored code is matched to a currency
    // already in the document's list. As in open(), a failed assertion ends just this helper.
    void loadAll()
    {
        ASSERT_TRUE(document.categories_Load());
        ASSERT_TRUE(document.currencies_Load());
        ASSERT_TRUE(document.smartFolders_Load());
        ASSERT_TRUE(document.summaries_Load());
        ASSERT_TRUE(document.accounts_Load());
    }
    // Gives the first column of the first row. No row, or an SQL NULL, gives a null string, while
    // a statement that doesn't compile gives a marker text, so a mistyped query can't pass for an
    // empty result.
    static QString text(sqlite3 *database, const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK)
            return QStringLiteral("<unprepared>");
        QString value;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // The text was copied into the QString above, since SQLite's pointer dies with the
        // statement. An unfinalized statement would also keep the connection from closing cleanly.
        sqlite3_finalize(statement);
        return value;
    }
    // Joins the dumps of the listed tables, each under its name, into one string to compare before
    // and after a call. A change in a table missing from this list goes unnoticed, so a table that
    // a saver starts to write belongs here.
    static QString tables(sqlite3 *database)
    {
        QString dump;
        for (const char *table :
             {"general", "categories", "currencies", "filters", "filterconditiongroups", "filterconditions",
              "summaries", "accounts", "types", "folders", "schedules", "preferredtos", "preferredfroms",
              "preferreddebitdescriptions", "preferreddepositdescriptions"})
            dump += QString::fromLatin1(table) + QLatin1Char('\n') + TestTableDump(database, table);
        return dump;
    }
    // Keeps the order of the document's list, so the tests check the sorting as well as the
    // contents.
    QStringList currencyCodes()
    {
        QStringList codes;
        for (const auto &currency : document.currencies())
            codes.append(currency->code());
        return codes;
    }

    // Members are built in this order and destroyed in reverse: the clock is set before the
    // document exists, and the document goes before its file and the clock.
    TestClock clock{kTablesNow};
    std::unique_ptr<TestDatabase> file;
    TLMAccountsDocument document;
};

TEST_F(DocumentTables, CurrenciesLoadWithTheBaseCurrencyAtRateOne)
{
    struct Case
    {
        const char *name;
        const char *rows;
        // Null stands for a general row without a currency.
        const char *generalCurrency;
        // Expected in list order. In the last case the dollar is added after sorting: the list is
        // EUR, XAF, USD, where sorting by code would put USD before XAF.
        QStringList codes;
        const char *base;
    };
    const Case cases[] = {
        {"sorted by code; the general row names the base", kCurrencies, "CHF", {"CHF", "EUR", "USD"}, "CHF"},
        {"letter case of the general code ignored", kCurrencies, "eur", {"CHF", "EUR", "USD"}, "EUR"},
        {"an unknown general code falls back to USD", kCurrencies, "GBP", {"CHF", "EUR", "USD"}, "USD"},
        {"no general code: the locale's", kCurrencies, nullptr, {"CHF", "EUR", "USD"}, "USD"},
        {"without USD a US dollar is added last",
         "INSERT INTO currencies (code,description,rate) VALUES ('XAF','Franc',600),('EUR','Euro',0.5);",
         "GBP",
         {"EUR", "XAF", "USD"},
         "USD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.rows);
        sqlite3_stmt *update = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(document.database(), "UPDATE general SET currency=?", -1, &update, nullptr),
            SQLITE_OK);
        // Binding a null pointer stores SQL NULL, which is how the case without a general code is
        // made. SQLITE_STATIC is enough because the string literals outlive the statement.
        sqlite3_bind_text(update, 1, c.generalCurrency, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);
        // Taken after the update above, so a difference later can come only from the load.
        const QString before = tables(document.database());

        ASSERT_TRUE(document.currencies_Load());
        EXPECT_EQ(currencyCodes(), c.codes);
        EXPECT_EQ(document.currency()->code(), QString::fromLatin1(c.base));
        // Compares pointers: the base is the very object in the list, not a copy with the same
        // code.
        EXPECT_EQ(document.currency(), document.currencyWithCode(QString::fromLatin1(c.base)));
        // The stored rates were 0.8, 0.5 or 2, so the loader sets the base to 1. The unchanged
        // tables checked next show that it does so in memory only.
        EXPECT_EQ(document.currency()->rate(), 1.0);
        // Loading a table that has currencies writes nothing.
        EXPECT_EQ(tables(document.database()), before);
        EXPECT_EQ(document.lastModifiedDate(), 0);
        EXPECT_TRUE(actual().isEmpty());
        // The next round replaces the file, so the document must let go of this one first.
        ASSERT_TRUE(document.closeDatabase());
    }
}

TEST_F(DocumentTables, AnEmptyCurrenciesTableGetsTheDefaultsAtOnce)
{
    // With no SQL to run, the currencies table stays as the template has it: empty.
    open(nullptr);
    ASSERT_TRUE(document.currencies_Load());
    // The test locale is US English: the listed US dollar is the local currency, and every listed
    // currency is stored at rate 1.
    const QStringList codes = currencyCodes();
    // The local currency is already among the defaults and must not be added a second time.
    EXPECT_EQ(codes.count(QStringLiteral("USD")), 1);
    EXPECT_EQ(document.currency()->description(), QStringLiteral("US Dollar"));
    // Compares the stored codes, sorted by SQL, with the list in memory, which checks both that
    // everything was stored and that the list is in code order.
    EXPECT_EQ(text(document.database(),
                   "SELECT group_concat(code) FROM (SELECT code FROM currencies ORDER BY code)"),
              codes.join(QLatin1Char(',')));
    EXPECT_EQ(text(document.database(), "SELECT count(*) FROM currencies WHERE rate <> 1.0"),
              QStringLiteral("0"));
    EXPECT_EQ(text(document.database(), "SELECT currency FROM general"), QStringLiteral("USD"));
    // Storing the defaults counts as a change to the document, unlike the plain load in the test
    // above, which leaves the date at 0.
    EXPECT_EQ(document.lastModifiedDate(), 86400);
    EXPECT_TRUE(actual().isEmpty());
}

// Auto has the null creator 2147483647 with parent number 77 and still loads at the top level: the
// creator alone decides. Lost names parent 9/9, which doesn't exist, and appears in neither list.
TEST_F(DocumentTables, CategoriesLoadAsATreeSortedByNameAndSaveWhole)
{
    open(kTablesDocument);
    ASSERT_TRUE(document.categories_Load());
    QStringList top, all;
    for (const auto &category : document.categories())
        top.append(category->name());
    for (const auto &category : document.allCategories())
        all.append(category->fullName());
    EXPECT_EQ(top, QStringList({QStringLiteral("Auto"), QStringLiteral("Utilities")}));
    // The flat list runs depth first, each parent directly before its children.
    EXPECT_EQ(
        all, QStringList({QStringLiteral("Auto"), QStringLiteral("Auto:Fuel"), QStringLiteral("Utilities")}));

    TestDatabase target(TestDatabase::TemplateLayout{}, kTarget);
    ASSERT_TRUE(document.categories_Save(target.handle()));
    // Rowid order is the order of insertion, so parents are written before their children. Stray
    // is gone because the save replaces the table, and Auto's leftover parent number 77 is written
    // back as 0.
    EXPECT_EQ(
        target.text("SELECT group_concat(name||'/'||number||'/'||parentCreator||'/'||parentNumber) FROM "
                    "(SELECT * FROM categories ORDER BY rowid)"),
        QStringLiteral("Auto/2/2147483647/0,Fuel/3/0/2,Utilities/1/2147483647/0"));
    EXPECT_FALSE(target.inTransaction());
}

// The two tables mark the document's rows differently: filters by the null account creator
// 2147483647, whatever the account number (Doc A has 5), and summaries by account 0/0. Rows of
// account 0/10001 are not the document's in either.
TEST_F(DocumentTables, SmartFoldersAndSummariesAreTheDocumentsOwn)
{
    open(kTablesDocument);
    ASSERT_TRUE(document.smartFolders_Load());
    ASSERT_TRUE(document.summaries_Load());
    TestDatabase target(TestDatabase::TemplateLayout{}, kTarget);
    ASSERT_TRUE(document.smartFolders_Save(target.handle()));
    ASSERT_TRUE(document.summaries_Save(target.handle()));
    // The order of the smart folders lives in the general row and is written by this separate
    // call.
    ASSERT_TRUE(document.writeSmartFoldersOrderToSQLite3(target.handle()));

    // Smart folders are written over what is there, and a row of a folder not in the list stays.
    EXPECT_EQ(target.text("SELECT group_concat(name) FROM (SELECT name FROM filters ORDER BY rowid)"),
              QStringLiteral("Stray,Doc B,Doc A"));
    // Each folder is written as creator-number, so Doc B (0, 61) gives 0-61. Stray is in the table
    // but not in the document's list, so it isn't named.
    EXPECT_EQ(target.text("SELECT smartFoldersOrder FROM general"), QStringLiteral("0-61,0-60"));
    // Summaries replace the document's rows, in name order; an account's stay.
    EXPECT_EQ(target.text("SELECT group_concat(name) FROM (SELECT name FROM summaries ORDER BY rowid)"),
              QStringLiteral("Kept,Alpha,Zed"));
    EXPECT_TRUE(actual().isEmpty());
}

TEST_F(DocumentTables, AccountsLoadWithTheDocumentsCurrencyAndSaveWithTheirChildren)
{
    // The joined QByteArray is a temporary that lives until the end of this statement, long enough
    // for open() to run it.
    open((QByteArray(kCurrencies) + kTablesDocument).constData());
    ASSERT_TRUE(document.currencies_Load());
    ASSERT_TRUE(document.accounts_Load());
    // The account of code "eur" took the document's Euro; none was added to the list.
    EXPECT_EQ(currencyCodes(),
              QStringList({QStringLiteral("CHF"), QStringLiteral("EUR"), QStringLiteral("USD")}));

    TestDatabase target(TestDatabase::TemplateLayout{});
    ASSERT_TRUE(document.accounts_Save(target.handle()));
    // Checking was read as 'eur' and is written as 'EUR': the saved code is that of the currency
    // object, not the text that was loaded.
    EXPECT_EQ(target.text("SELECT group_concat(name||'/'||number||'/'||currency) FROM "
                          "(SELECT * FROM accounts ORDER BY number)"),
              QStringLiteral("Checking/10001/EUR,Savings/10002/USD"));
    EXPECT_EQ(target.text("SELECT group_concat(name) FROM types"), QStringLiteral("Check"));
    // Only the account's own filter is written here. Doc A and Doc B are left to
    // smartFolders_Save, as Alpha and Zed are to summaries_Save.
    EXPECT_EQ(target.text("SELECT group_concat(name) FROM filters"), QStringLiteral("Acct"));
    EXPECT_EQ(target.text("SELECT group_concat(name) FROM summaries"), QStringLiteral("Acct"));
}

// Any failing statement of a saver leaves the database it writes to byte for byte as it was.
TEST_F(DocumentTables, AFailedSaverLeavesEveryTableAsItWas)
{
    struct Case
    {
        // The middle of a CREATE TRIGGER statement: timing, event, table and an optional WHEN that
        // picks the row to refuse.
        const char *trigger;
        std::function<bool(TLMAccountsDocument &, sqlite3 *)> save;
    };
    // Several cases refuse a row that isn't the first, so earlier statements have already
    // succeeded and must be undone. With 'Fuel', the old categories are deleted and Auto is
    // inserted before the failure.
    const Case cases[] = {
        {"BEFORE DELETE ON categories", [](auto &d, sqlite3 *db) { return d.categories_Save(db); }},
        {"BEFORE INSERT ON categories WHEN NEW.name='Fuel'",
         [](auto &d, sqlite3 *db) { return d.categories_Save(db); }},
        {"BEFORE INSERT ON currencies WHEN NEW.code='USD'",
         [](auto &d, sqlite3 *db) { return d.currencies_Save(db); }},
        {"BEFORE UPDATE ON general", [](auto &d, sqlite3 *db) { return d.currencies_Save(db); }},
        {"BEFORE INSERT ON filters WHEN NEW.name='Doc A'",
         [](auto &d, sqlite3 *db) { return d.smartFolders_Save(db); }},
        {"BEFORE INSERT ON summaries WHEN NEW.name='Zed'",
         [](auto &d, sqlite3 *db) { return d.summaries_Save(db); }},
        {"BEFORE INSERT ON accounts WHEN NEW.name='Savings'",
         [](auto &d, sqlite3 *db) { return d.accounts_Save(db); }},
        {"BEFORE INSERT ON types", [](auto &d, sqlite3 *db) { return d.accounts_Save(db); }},
    };
    // One loaded document serves every case, so a failed save must also leave the document fit for
    // the next one. Each case gets a fresh target.
    open((QByteArray(kCurrencies) + kTablesDocument).constData());
    loadAll();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trigger);
        TestDatabase target(TestDatabase::TemplateLayout{}, kTarget);
        // RAISE(ABORT) undoes just the statement that fired it and leaves the transaction open
        // with its earlier work, so restoring the tables takes a rollback by the saver.
        target.exec(
            (QByteArray("CREATE TRIGGER fail ") + c.trigger + " BEGIN SELECT RAISE(ABORT,'injected'); END")
                .constData());
        const QString before = tables(target.handle());
        // Drops the errors of the previous round, so the check below sees those of this save
        // alone.
        errors().removeAllErrors();
        EXPECT_FALSE(c.save(document, target.handle()));
        EXPECT_EQ(tables(target.handle()), before);
        EXPECT_FALSE(target.inTransaction());
        EXPECT_FALSE(actual().isEmpty());
        // The same saver goes through once nothing refuses it.
        target.exec("DROP TRIGGER fail");
        EXPECT_TRUE(c.save(document, target.handle()));
        // The successful save does change the tables, which shows that the equality above wasn't
        // met merely because there was nothing to write.
        EXPECT_NE(tables(target.handle()), before);
    }
}

TEST_F(DocumentTables, SaversWithoutADatabaseAnswerNo)
{
    // SQLite creates a missing file but not a missing folder, so no database can be opened at this
    // path. The calls below pass no handle and depend on the document's own.
    document.setWorkingDatabasePath(QDir::temp().filePath(QStringLiteral("no-such-folder/Accounts.db")));
    EXPECT_FALSE(document.categories_Save());
    EXPECT_FALSE(document.currencies_Save());
    EXPECT_FALSE(document.smartFolders_Save());
    EXPECT_FALSE(document.summaries_Save());
    EXPECT_FALSE(document.accounts_Save());
    EXPECT_FALSE(document.categories_Load());
    EXPECT_FALSE(document.accounts_Load());
}

} // namespace

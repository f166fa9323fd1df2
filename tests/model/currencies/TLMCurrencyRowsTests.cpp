/*
 * Checks how currencies are stored in the currencies table, against a live SQLite database that
 * each test gets anew through its fixture. A test writes or inserts rows, then looks at them in
 * plain SQL or by reading a row back into a new currency. The last test breaks the table in two
 * ways to show which named error each failing stage of a write reports.
 */
#include "model/currencies/TLMCurrency.h"

#include "support/TestDatabase.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

namespace {

class CurrencyRows : public TestErrorScopes
{
protected:
    // Steps the statement once, so a query with several rows yields its first, and one with no
    // rows yields null. The currency is built before the statement is finalised, because the
    // column values belong to the current row.
    std::shared_ptr<TLMCurrency> readFirst(const char *sql = "SELECT * FROM currencies")
    {
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(database.handle(), sql, -1, &statement, nullptr), SQLITE_OK);
        std::shared_ptr<TLMCurrency> currency;
        if (sqlite3_step(statement) == SQLITE_ROW)
            currency = TLMCurrency::currencyWithSQLite3(statement);
        sqlite3_finalize(statement);
        return currency;
    }

    TestDatabase database{TestDatabase::TemplateLayout{}};
};

TEST_F(CurrencyRows, WritesAndReadsEveryColumn)
{
    auto euro = TLMCurrency::initWithCode("EUR", "Euro", "€", false, ".", ",", 1.1, 20250101);
    ASSERT_TRUE(euro->writeToSQLite3(database.handle()));
    auto read = readFirst();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->asDictionary(), euro->asDictionary());

    // A null separator is stored as SQL NULL, not as empty text, which is why the column is tested
    // with IS NULL.
    TLMCurrency none;
    none.setThousandsSeparator(QString());
    none.setCode("NON");
    ASSERT_TRUE(none.writeToSQLite3(database.handle()));
    EXPECT_EQ(database.integer("SELECT thousandsSeparator IS NULL FROM currencies WHERE code='NON'"), 1);
    // A NULL column leaves the field at its default.
    EXPECT_EQ(readFirst("SELECT * FROM currencies WHERE code='NON'")->thousandsSeparator(), ",");
    EXPECT_FALSE(TLMCurrency::currencyWithSQLite3(nullptr));
}

TEST_F(CurrencyRows, CodesMatchIgnoringCaseAndNeverAsPatterns)
{
    database.exec("INSERT INTO currencies (code, description, rate) VALUES ('USD', 'US Dollar', 1.0),"
                  " ('EUR', 'Euro', 1.1)");
    // The code 'usd' finds the 'USD' row, so the write updates it: the count stays at 2 and the
    // stored code takes the new spelling.
    TLMCurrency lower(QVariantMap{{"code", "usd"}, {"description", "dollars"}});
    ASSERT_TRUE(lower.writeToSQLite3(database.handle()));
    EXPECT_EQ(database.integer("SELECT count(*) FROM currencies"), 2);
    EXPECT_EQ(database.text("SELECT code FROM currencies WHERE description='dollars'"), "usd");

    // Compared with LIKE, '%' would match every row. It must instead be added as a third row, and
    // removing it must leave the other two.
    TLMCurrency wildcard(QVariantMap{{"code", "%"}});
    ASSERT_TRUE(wildcard.writeToSQLite3(database.handle()));
    EXPECT_EQ(database.integer("SELECT count(*) FROM currencies"), 3);
    ASSERT_TRUE(wildcard.removeFromSQLite3(database.handle()));
    EXPECT_EQ(database.integer("SELECT count(*) FROM currencies"), 2);

    ASSERT_TRUE(lower.removeFromSQLite3(database.handle()));
    EXPECT_EQ(database.text("SELECT group_concat(code) FROM currencies"), "EUR");
}

TEST_F(CurrencyRows, FailuresAreNamedErrors)
{
    TLMCurrency currency;
    EXPECT_FALSE(currency.writeToSQLite3(nullptr));
    EXPECT_FALSE(currency.removeFromSQLite3(nullptr));

    database.exec("DROP TABLE currencies");
    EXPECT_FALSE(currency.writeToSQLite3(database.handle()));
    EXPECT_TRUE(errors().containsErrorNamed("unableToPrepareDatabaseStatement"));

    // This table has the expected columns, so the statement prepares; the CHECK refuses 'x' when
    // the statement is stepped.
    database.exec("CREATE TABLE currencies (code TEXT, description TEXT NOT NULL CHECK (description <> 'x'), "
                  "symbol, symbolPrecedesAmounts, thousandsSeparator, decimalSeparator, rate, lastUpdate)");
    currency.setDescription("x");
    EXPECT_FALSE(currency.writeToSQLite3(database.handle()));
    EXPECT_TRUE(errors().containsErrorNamed("unableToStepDatabaseStatement"));
}

} // namespace

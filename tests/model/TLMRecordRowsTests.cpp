/*
 * Reads entry types and split lines from SQLite rows and checks the resulting fields, then checks
 * the type's setters, copy and ordering without a database. A row test inserts its data, calls
 * select to stand on the first row and hands the statement to the reader. A null statement gives
 * an empty dictionary or a null item.
 */
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"

#include "foundation/numbers/QVNumeric.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The template database, and a statement standing on the first row of a query.
class Rows : public testing::Test
{
protected:
    // Runs before the members are destroyed, so the statement is finalized while the database is
    // still open. Finalizing null does nothing, which covers a test that prepared none.
    void TearDown() override { sqlite3_finalize(statement); }
    void select(const char *sql)
    {
        ASSERT_EQ(sqlite3_prepare_v2(db.handle(), sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    }

    TestDatabase db{TestDatabase::TemplateLayout{}};
    sqlite3_stmt *statement = nullptr;
};

} // namespace

TEST_F(Rows, EntryTypeFromRow)
{
    db.exec(
        "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
        "VALUES (1,2,'Débit card',3,4,1,0,12.5),(1,2,NULL,3,5,0,1,13.5)");
    // Ordering by number puts the card (4) on the first row and the unnamed type (5) on the
    // second.
    select(
        "SELECT accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate FROM types "
        "ORDER BY number");
    const TLMAccountEntryType card(TLMAccountEntryType::SQLite3ToEntryTypeDictionary(statement));
    EXPECT_EQ(card.name(), QStringLiteral("Débit card"));
    EXPECT_EQ(card.idee(), QVUIIDMake(3, 4));
    EXPECT_TRUE(card.isCheck());
    EXPECT_FALSE(card.isDeposit());
    EXPECT_EQ(card.modifiedDate(), 12.5);

    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const QVariantMap unnamed = TLMAccountEntryType::SQLite3ToEntryTypeDictionary(statement);
    // A NULL name leaves its key out of the dictionary, and the type made from it then has an
    // empty name that is not a null string.
    EXPECT_FALSE(unnamed.contains(QStringLiteral("name")));
    const TLMAccountEntryType deposit(unnamed);
    EXPECT_TRUE(deposit.name().isEmpty() && !deposit.name().isNull());
    EXPECT_TRUE(deposit.isDeposit());

    EXPECT_TRUE(TLMAccountEntryType::SQLite3ToEntryTypeDictionary(nullptr).isEmpty());
}

TEST_F(Rows, SplitLineFromRow)
{
    db.exec("INSERT INTO splitlineitems "
            "(entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
            "amount,exchangedAmount) VALUES (1,2,3,4,NULL,'Fuel',10.005,8.004)");
    select("SELECT entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,amount,"
           "exchangedAmount FROM splitlineitems");
    const auto item = TLMAccountEntrySplitLineItem::splitLineItemWithSQLite3(statement);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->category(), QVUIIDMake(3, 4));
    EXPECT_TRUE(item->toFrom().isEmpty() && !item->toFrom().isNull());
    EXPECT_EQ(item->description(), QStringLiteral("Fuel"));
    // Amounts are read to the cent: 10.005 has to come out as 10.01, and 8.004 as 8.0.
    EXPECT_EQ(item->amount(), QVRoundToCents(10.01));
    EXPECT_EQ(item->exchangedAmount(), 8.0);
    // The row names entry 1-2, but the item comes back attached to no entry.
    EXPECT_EQ(item->entry(), nullptr);
    EXPECT_EQ(TLMAccountEntrySplitLineItem::splitLineItemWithSQLite3(nullptr), nullptr);
}

TEST(TLMAccountEntryType, CopyNameAndOrder)
{
    TLMAccountEntryType type;
    EXPECT_TRUE(QVUIIDIsNull(type.idee()));
    type.setName(QStringLiteral("Payment 2"));
    // A null string is ignored, so the name set before stays.
    type.setName(QString());
    EXPECT_EQ(type.name(), QStringLiteral("Payment 2"));
    type.setIdee(QVUIIDMake(8, 9));
    type.setIsCheck(true);
    type.setModifiedDate(77.25);

    const auto copy = type.copy();
    EXPECT_EQ(copy->name(), type.name());
    EXPECT_EQ(copy->idee(), type.idee());
    EXPECT_EQ(copy->modifiedDate(), 77.25);
    EXPECT_TRUE(copy->isCheck());
    EXPECT_FALSE(copy->isDeposit());

    TLMAccountEntryType later;
    later.setName(QStringLiteral("payment 10"));
    // Here -1 means sorting before the other type. Case aside, the digits are compared as numbers:
    // 2 comes before 10, whereas character by character the 1 of 10 would come first.
    EXPECT_EQ(type.nameIsGreaterThan(later), -1);
    EXPECT_EQ(later.nameIsGreaterThan(type), 1);
    EXPECT_EQ(type.nameIsGreaterThan(*copy), 0);
}

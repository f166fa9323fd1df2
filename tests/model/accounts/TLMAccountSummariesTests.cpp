/*
 * Covers the summaries an account keeps, from the list in memory to the rows in the database. The
 * fixture ties an account to a document and gives it one entry. One test follows the list through
 * adding, selecting, removing and replacing; the other writes and removes rows next to those of a
 * second account, which must survive.
 */
#include "model/TestRegisterEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/summaries/TLMAccountSummary.h"

#include "support/TestAccountsDocument.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<TLMAccountSummary> makeSummary(int32_t number, const char *name)
{
    auto summary = std::make_shared<TLMAccountSummary>();
    summary->setIdee(QVUIIDMake(9, number));
    summary->setName(QString::fromLatin1(name));
    return summary;
}

// Joins the names in list order, so one string comparison checks both content and order.
QString summaryNames(const TLMAccount &account)
{
    QStringList list;
    for (const auto &summary : account.summaries())
        list.append(summary->name());
    return list.join(QLatin1Char(','));
}

class AccountSummaries : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        TestErrorScopes::SetUp();
        account.setAccountsController(&document);
        account.setIdee(QVUIIDMake(1, 2));
        // With one entry present, comparing a summary's entries with the account's is not a match
        // of two empty lists.
        account.setEntries({makeRegisterEntry(1, 20200101, 5)});
    }

    QString text(const char *sql) { return document.file().text(sql); }

    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
};

TEST_F(AccountSummaries, TheListKeepsNameOrderAndAnswersTheFirstWhenNoneIsSelected)
{
    EXPECT_EQ(account.selectedSummary(), nullptr);
    const auto travel = makeSummary(1, "Travel"), budget = makeSummary(2, "Budget");
    account.addSummary(travel);
    account.addSummary(budget);
    // A summary already in the list and a null one are both ignored.
    account.addSummary(budget);
    account.addSummary(nullptr);
    // Travel was added first, yet Budget comes first by name.
    EXPECT_EQ(summaryNames(account), QStringLiteral("Budget,Travel"));
    // Adding a summary also hands it the account's entries.
    EXPECT_EQ(budget->entries(), account.entries());
    EXPECT_EQ(account.selectedSummary(), budget);

    account.selectSummaryAtIndex(1);
    // With two summaries index 2 is out of range, and the selection stays on index 1.
    account.selectSummaryAtIndex(2);
    EXPECT_EQ(account.selectedSummary(), travel);
    EXPECT_EQ(account.summaryWithIdee(QVUIIDMake(9, 2)), budget.get());
    EXPECT_EQ(account.summaryWithIdee(QVUIIDMake(9, 3)), nullptr);
    account.removeSummary(budget.get());
    EXPECT_EQ(summaryNames(account), QStringLiteral("Travel"));
    // Replacing the whole list keeps the given order; the sorting seen with addSummary does not
    // apply.
    account.setSummaries({makeSummary(4, "Zoo"), makeSummary(5, "Ant")});
    EXPECT_EQ(summaryNames(account), QStringLiteral("Zoo,Ant"));
}

// The rows carry the account as owner; the full writer rewrites them with the account, and a
// removal adds a tombstone only with bit 0x1.
TEST_F(AccountSummaries, RowsAreWrittenAndRemovedForTheAccount)
{
    sqlite3 *db = document.database();
    // Old belongs to this account and is missing from its list, so the full write drops it. Other
    // belongs to account number 3 and must stay.
    document.file().exec("INSERT INTO summaries (accountCreator,accountNumber,name,creator,number) VALUES "
                         "(1,2,'Old',9,7),(1,3,'Other',9,8)");
    const auto budget = makeSummary(2, "Budget"), travel = makeSummary(1, "Travel");
    account.addSummary(travel);
    account.addSummary(budget);
    ASSERT_TRUE(account.writeToSQLite3(db));
    EXPECT_EQ(text("SELECT group_concat(name||':'||accountNumber) FROM summaries"),
              QStringLiteral("Other:3,Budget:2,Travel:2"));

    budget->setName(QStringLiteral("Plan"));
    // The renamed summary keeps its identifier, so its row is replaced and Budget does not remain
    // beside Plan.
    ASSERT_TRUE(account.writeSummary(*budget, db));
    ASSERT_TRUE(account.updateSummaryModifiedDate(*travel, db));
    EXPECT_EQ(text("SELECT group_concat(name) FROM summaries WHERE accountNumber=2"),
              QStringLiteral("Plan,Travel"));

    // 0x2 does not contain bit 0x1, so the row goes without a tombstone.
    ASSERT_TRUE(account.removeSummary(*budget, db, 0x2));
    EXPECT_EQ(text("SELECT count(*) FROM removedsummaries"), QStringLiteral("0"));
    // With bit 0x1 set the removal is recorded under the identifier (9,1).
    ASSERT_TRUE(account.removeSummary(*travel, db, 0x1));
    EXPECT_EQ(text("SELECT group_concat(creator||'-'||number) FROM removedsummaries"), QStringLiteral("9-1"));
    ASSERT_TRUE(account.writeSummariesToSQLite3(db));
    // Removal in bulk is limited to the rows of this account.
    ASSERT_TRUE(account.removeSummariesFromSQLite3(db));
    EXPECT_EQ(text("SELECT group_concat(name) FROM summaries"), QStringLiteral("Other"));
    EXPECT_FALSE(errors().hasActualErrors());
}

} // namespace

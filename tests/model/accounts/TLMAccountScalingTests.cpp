/*
 * Divides the amounts of a stored account by a factor and compares them, in memory and in the
 * database, with the values before. The fixture fills one account with each kind of amount under
 * test, and amounts() lists them in a fixed order, so a test can compare whole lists around a call
 * to scaleAmounts. The document subclass plays the far side of a transfer and logs the entries it
 * is asked to sync, which shows what was mirrored. SetUp writes the account row before the
 * statement balance is set and caches the running balances last, when all the amounts are in
 * place.
 */
#include "model/TestRegisterEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/schedules/TLMAccountSchedule.h"

#include "support/TestAccountsDocument.h"
#include "support/TestDocumentQueries.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A document whose transfers have their other half here: syncing one brings it in line.
class TransferDocument : public TestAccountsDocument
{
public:
    using TestAccountsDocument::TestAccountsDocument;

    // Logs the entry before syncing it, so a refused scaling can be recognised by an empty log.
    std::shared_ptr<TLMAccountEntry> entry_SyncToLinkedEntry(TLMAccountEntry &entry) override
    {
        synced.append(&entry);
        entry.syncToEntry(*otherHalf);
        return otherHalf;
    }

    // Starts with an amount of 0, so a later 4.00 can only have come through a sync.
    std::shared_ptr<TLMAccountEntry> otherHalf = makeRegisterEntry(90, 20200101, 0);
    // Raw pointers kept for identity checks; the fixture's shared pointers own the entries.
    QList<TLMAccountEntry *> synced;
};

// The stored account (1,2) with a statement balance of 100.00: an own entry of 10.00, a split entry
// of 3.00 and 4.02, a transfer of -8.00, an entry of -6.00 in a folder and a schedule of 20.00.
class AccountScaling : public TestErrorScopes, protected TestDocumentQueries
{
protected:
    // Bases are constructed before members, so the document does not exist yet at this point; the
    // query helpers can be used once the fixture is fully built.
    AccountScaling() : TestDocumentQueries(document) {}

    void SetUp() override
    {
        TestErrorScopes::SetUp();
        account.setAccountsController(&document);
        account.setIdee(QVUIIDMake(1, 2));
        ASSERT_TRUE(account.writeToSQLite3(db()));
        ASSERT_TRUE(account.setStatementBalance(100));
        split->addSplitLineItemWithCategory(QVUIIDNull(), QString(), QString(), 3.00);
        split->addSplitLineItemWithCategory(QVUIIDNull(), QString(), QString(), 4.02);
        // Takes the total of the two lines, 3.00 + 4.02 = 7.02, so that entry and lines agree
        // before scaling.
        split->setAmount(split->splitTotal());
        // Of the entries here this one alone is marked as linked, and it alone is expected in the
        // sync log.
        transfer->setIsLinked(true);
        document.otherHalf->setAccount(&account); // the same currency: the half takes the opposite amount
        account.setEntries({plain, split, transfer});
        for (const auto &entry : {plain, split, transfer})
            entry->setAccount(&account);
        auto folder = std::make_shared<TLMAccountFolder>();
        folder->setIdee(QVUIIDMake(3, 1));
        folder->setEntries({filed});
        account.addFolder(folder);
        schedule->setAmount(20);
        account.addSchedule(schedule);
        account.setStartingBalance(1);
        // Needs the entries, the folder and the starting balance first: 1 + 10 + 7.02 - 8 - 6 =
        // 4.02. The schedule's 20 is not part of it.
        account.cacheRunningBalances();
    }

    // The order is a contract with the expected list in the first test. The last two values are
    // the same statement balance, from memory and from the row, so a change that reaches just one
    // of them shows.
    QList<double> amounts() const
    {
        return {plain->amount(),
                split->amount(),
                split->splitLineItems().value(0)->amount(),
                split->splitLineItems().value(1)->amount(),
                transfer->amount(),
                filed->amount(),
                schedule->amount(),
                account.statementBalance(),
                text("SELECT statementBalance FROM accounts").toDouble()};
    }

    // Declared before the account so that it is destroyed after it; the account is given a pointer
    // to this document.
    TransferDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
    std::shared_ptr<TLMAccountEntry> plain = makeRegisterEntry(1, 20200101, 10);
    std::shared_ptr<TLMAccountEntry> split = makeRegisterEntry(2, 20200102, 0);
    std::shared_ptr<TLMAccountEntry> transfer = makeRegisterEntry(3, 20200103, -8);
    std::shared_ptr<TLMAccountEntry> filed = makeRegisterEntry(4, 20200104, -6);
    std::shared_ptr<TLMAccountSchedule> schedule = std::make_shared<TLMAccountSchedule>();
};

TEST_F(AccountScaling, EveryAmountIsDividedAndTheStatementBalanceStored)
{
    ASSERT_TRUE(account.scaleAmounts(2.0));

    // The split entry's amount is the sum of its rounded lines (1.50 + 2.01), not 7.02 / 2.
    const QList<double> expected = {5.00, 3.51, 1.50, 2.01, -4.00, -3.00, 10.00, 50.00, 50.00};
    const QList<double> scaled = amounts();
    // Must stop the test on a mismatch, because the loop indexes both lists by the expected size.
    ASSERT_EQ(scaled.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(scaled[i], expected[i]) << "amount " << i;
    EXPECT_DOUBLE_EQ(split->storedAmount(), 3.51);
    // Running balances are those of the new amounts: 1 + 5 + 3.51 - 4 - 3.
    EXPECT_DOUBLE_EQ(account.balance(), 2.51);
    // The filed entry has the latest date, so its running balance equals the balance of the whole
    // account.
    EXPECT_DOUBLE_EQ(filed->cachedRunningBalance(), 2.51);
    // Only the transfer is mirrored, into its other half.
    EXPECT_EQ(document.synced, (QList<TLMAccountEntry *>{transfer.get()}));
    // The transfer went from -8.00 to -4.00 and its half holds the opposite.
    EXPECT_DOUBLE_EQ(document.otherHalf->amount(), 4.00);
    EXPECT_FALSE(errors().hasActualErrors());
}

TEST_F(AccountScaling, TheStatementBalanceIsRoundedToCents)
{
    // 100 / 3 is 33.333..., kept as 33.33 in memory and in the row, and 10 / 3 becomes 3.33.
    ASSERT_TRUE(account.scaleAmounts(3.0));
    EXPECT_DOUBLE_EQ(account.statementBalance(), 33.33);
    EXPECT_EQ(text("SELECT statementBalance FROM accounts"), QStringLiteral("33.33"));
    EXPECT_DOUBLE_EQ(plain->amount(), 3.33);
}

TEST_F(AccountScaling, ARefusedFactorChangesNothing)
{
    const QList<double> before = amounts();
    const double balance = account.balance();
    struct Case
    {
        const char *name;
        double factor;
    };
    // Negative zero compares equal to zero, and NaN makes every ordered comparison false, so a
    // plain test for factor <= 0 would let NaN and infinity through.
    const Case cases[] = {
        {"zero", 0.0},
        {"negative zero", -0.0},
        {"negative", -2.0},
        {"infinite", std::numeric_limits<double>::infinity()},
        {"not a number", std::nan("")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the errors of earlier cases would add up and the count of one below would
        // fail from the second case on.
        errors().removeAllErrors();
        EXPECT_FALSE(account.scaleAmounts(c.factor));
        EXPECT_EQ(amounts(), before);
        EXPECT_DOUBLE_EQ(account.balance(), balance);
        EXPECT_EQ(actual().size(), 1);
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToScaleAmounts")));
    }
    EXPECT_TRUE(document.synced.isEmpty());
}

// The statement balance is written first: when it cannot be, no amount has changed yet.
TEST_F(AccountScaling, AStatementBalanceThatCannotBeStoredLeavesEveryAmount)
{
    const QList<double> before = amounts();
    // The trigger aborts updates of the accounts table but not reads, so amounts() can still query
    // the row afterwards.
    document.file().exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON accounts BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_FALSE(account.scaleAmounts(2.0));
    EXPECT_EQ(amounts(), before);
    EXPECT_TRUE(errors().hasActualErrors());
    EXPECT_TRUE(document.synced.isEmpty());
    // The failed write must also end its transaction, or later writes would land inside it.
    EXPECT_FALSE(document.file().inTransaction());
}

} // namespace

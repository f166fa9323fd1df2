/*
 * Checks how an edited transfer entry rewrites its counterpart in the other account through
 * syncToEntry. Each test sets up the edited half, syncs it, and reads the counterpart: signs flip,
 * debit and deposit trade places, and the link fields point back at the edited half. Whether the
 * two accounts share a currency object decides if an amount and its exchanged amount also swap.
 * Everything happens on objects in memory, with no database involved.
 */
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"

#include <gtest/gtest.h>

namespace {

// Two accounts, "Checking" and "Savings", sharing one currency object unless a test gives
// Savings another.
class Mirroring : public ::testing::Test
{
protected:
    Mirroring()
    {
        checking.setName(QStringLiteral("Checking"));
        checking.setIdee(QVUIIDMake(1, 1));
        checking.setCurrency(dollars);
        savings.setName(QStringLiteral("Savings"));
        savings.setIdee(QVUIIDMake(1, 2));
        savings.setCurrency(dollars);
        changed.setAccount(&checking);
        changed.setIdee(QVUIIDMake(2, 10));
        changed.setDate(20240601);
        changed.setCategory(QVUIIDMake(3, 3));
        changed.setDescription(QStringLiteral("to savings"));
        other.setAccount(&savings);
        other.setIdee(QVUIIDMake(2, 11));
    }

    // The currency and the accounts are declared before the entries that are given pointers to the
    // accounts. Members are destroyed in reverse order, so the entries go first.
    std::shared_ptr<TLMCurrency> dollars = std::make_shared<TLMCurrency>();
    TLMAccount checking, savings;
    TLMAccountEntry changed, other;
};

// Collects the pairs in line order, so one comparison notices a missing line, a changed order, or
// an amount swapped with its exchanged amount.
QList<std::pair<double, double>> lineAmounts(const TLMAccountEntry &entry)
{
    QList<std::pair<double, double>> amounts;
    for (const auto &line : entry.splitLineItems())
        amounts.append({line->amount(), line->exchangedAmount()});
    return amounts;
}

} // namespace

TEST_F(Mirroring, DebitBecomesDepositInTheSameCurrency)
{
    changed.setAmount(-50);
    changed.setIsDebit(true);
    // Only the counterpart gets these four values. Finding them after the sync shows that they
    // were not overwritten from the changed half, where none of them is set.
    other.setNotes(QStringLiteral("mine"));
    other.setCheckNumber(44);
    other.setCleared(true);
    other.setType(QVUIIDMake(0, 100));
    changed.syncToEntry(other);

    EXPECT_TRUE(other.isDeposit());
    EXPECT_FALSE(other.isDebit());
    EXPECT_TRUE(other.isLinked());
    EXPECT_DOUBLE_EQ(other.amount(), 50);
    // No exchanged amount was set on the changed half, so within one currency this value follows
    // from the amount itself: -50 becomes 50 in both places.
    EXPECT_DOUBLE_EQ(other.linkedExchangedAmount(), 50);
    EXPECT_EQ(other.toFrom(), QStringLiteral("Checking"));
    EXPECT_EQ(other.linkedEntry(), changed.idee());
    EXPECT_EQ(other.linkedAccount(), checking.idee());
    EXPECT_EQ(other.category(), changed.category());
    EXPECT_EQ(other.description(), QStringLiteral("to savings"));
    EXPECT_EQ(other.date(), 20240601);
    // What belongs to each half alone stays.
    EXPECT_EQ(other.notes(), QStringLiteral("mine"));
    EXPECT_EQ(other.checkNumber(), 44);
    EXPECT_TRUE(other.cleared());
    EXPECT_EQ(other.type(), QVUIIDMake(0, 100));
    // The changed half is left alone.
    EXPECT_TRUE(changed.isDebit());
    EXPECT_FALSE(changed.isLinked());
    EXPECT_DOUBLE_EQ(changed.amount(), -50);
}

TEST_F(Mirroring, KindAndVoidFollowTheChangedHalf)
{
    struct Case
    {
        const char *name;
        int32_t kind; // flag bits of the changed half
        bool isVoid;
        bool otherDebit;
    };
    // An entry with neither flag is mirrored like a deposit, so its counterpart becomes a debit.
    // Only a changed half with the debit flag produces a deposit.
    const Case cases[] = {{"deposit", TLMAccountEntry::DepositFlag, false, true},
                          {"neither kind", 0, false, true},
                          {"void debit", TLMAccountEntry::DebitFlag, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both entries are reused by all the cases, so the flags of the previous case are cleared
        // before the new one is set.
        changed.setEntryFlag(TLMAccountEntry::DebitFlag | TLMAccountEntry::DepositFlag, false);
        changed.setEntryFlag(c.kind, c.kind != 0);
        changed.setVoid(c.isVoid);
        // Starts the counterpart with the opposite void state, so the sync has to change it for
        // the check to pass.
        other.setVoid(!c.isVoid);
        changed.syncToEntry(other);
        EXPECT_EQ(other.isDebit(), c.otherDebit);
        EXPECT_EQ(other.isDeposit(), !c.otherDebit);
        EXPECT_EQ(other.isVoid(), c.isVoid);
    }
}

TEST_F(Mirroring, AcrossCurrenciesTheAmountsSwap)
{
    // A second currency object, with nothing set on it, is enough for the two accounts to count as
    // having different currencies.
    savings.setCurrency(std::make_shared<TLMCurrency>());
    changed.setIsDeposit(true);
    changed.setAmount(100);
    // The deposit is 100 in its own currency and 80 in that of Savings. The counterpart therefore
    // gets -80 as its amount and -100 as its exchanged amount.
    changed.setLinkedExchangedAmount(80);
    changed.syncToEntry(other);
    EXPECT_TRUE(other.isDebit());
    EXPECT_DOUBLE_EQ(other.amount(), -80);
    EXPECT_DOUBLE_EQ(other.linkedExchangedAmount(), -100);

    changed.setIsDebit(true);
    changed.addSplitLineItemWithCategory(QVUIIDMake(3, 4), QStringLiteral("a"), QString(), 10);
    changed.addSplitLineItemWithCategory(QVUIIDMake(3, 5), QStringLiteral("b"), QString(), 5);
    changed.splitLineItems()[0]->setExchangedAmount(8);
    changed.splitLineItems()[1]->setExchangedAmount(4);
    changed.syncToEntry(other);
    EXPECT_EQ(lineAmounts(other), (QList<std::pair<double, double>>{{-8, -10}, {-4, -5}}));
    EXPECT_DOUBLE_EQ(other.amount(), -12);
    EXPECT_DOUBLE_EQ(other.linkedExchangedAmount(), -15);
    EXPECT_TRUE(other.isSplit());
    EXPECT_EQ(other.splitLineItems()[1]->description(), QStringLiteral("b"));
    EXPECT_EQ(other.splitLineItems()[1]->category(), QVUIIDMake(3, 5));
    // A mirrored line must name its new owner and not the entry it was mirrored from.
    EXPECT_EQ(other.splitLineItems()[0]->entry(), &other);
    // The changed half's lines are not touched.
    EXPECT_EQ(lineAmounts(changed), (QList<std::pair<double, double>>{{10, 8}, {5, 4}}));
}

TEST_F(Mirroring, LinesAreReplacedInTheSameCurrency)
{
    changed.setIsDebit(true);
    // -10.004 is negated and rounded to 10, while the exchanged -7 becomes 7. The pair stays in
    // its order because the currency is shared; across currencies it would swap. The three lines
    // already on the counterpart must disappear.
    changed.addSplitLineItemWithCategory(QVUIIDMake(3, 4), QString(), QString(), -10.004);
    changed.splitLineItems()[0]->setExchangedAmount(-7);
    for (int i = 0; i < 3; ++i)
        other.addSplitLineItemWithCategory(QVUIIDMake(3, 9), QString(), QString(), 1);
    changed.syncToEntry(other);
    EXPECT_EQ(lineAmounts(other), (QList<std::pair<double, double>>{{10, 7}}));
    EXPECT_DOUBLE_EQ(other.amount(), 10);

    // A half without lines leaves the other without lines and not split.
    changed.removeAllSplitLineItems();
    changed.setAmount(-3);
    changed.syncToEntry(other);
    EXPECT_TRUE(other.splitLineItems().isEmpty());
    EXPECT_FALSE(other.isSplit());
    EXPECT_DOUBLE_EQ(other.amount(), 3);
}

#include "model/TestRegisterEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "support/TestAccountsDocument.h"

#include <gtest/gtest.h>

namespace {

using F = TLMAccountEntry;

// A check debit, or a deposit marked as a check, with that number.
std::shared_ptr<TLMAccountEntry> check(int32_t number, int32_t flags = 0, bool deposit = false)
{
    // The sign of the amount makes the entry a debit or a deposit; the check flag is set for both.
    auto entry = makeRegisterEntry(number, 20200101, deposit ? 1 : -1, F::CheckFlag | flags);
    entry->setCheckNumber(number);
    return entry;
}

TEST(AccountCheckNumbers, TheNextCheckNumberOffered)
{
    struct Case
    {
        const char *name;
        int32_t starting, last;
        QList<int32_t> checks;
        QList<int32_t> excluded;
        int32_t next, highest;
    };
    // With last check 100 and 100, 101, 102 and 105 taken, the search starts at 101 and stops at
    // 103, although 105 is the highest. With no counted checks at all, the highest is one below
    // the starting number, so 1 gives 0.
    const Case cases[] = {
        {"a new account", 1, -1, {}, {}, 1, 0},
        {"a starting number above the last check", 500, 120, {98, 130}, {}, 500, 499},
        {"the first gap after the last check", 1, 100, {98, 99, 100, 101, 102, 105}, {}, 103, 105},
        {"every number up to the last check taken", 1, 100, {98, 99, 100}, {}, 101, 100},
        {"the last check above the highest", 1, 110, {98, 99, 100}, {}, 101, 100},
        {"an excluded check leaves its number free", 1, 100, {100, 102}, {101}, 101, 102},
        {"gaps before the last check are not offered", 1, 100, {90, 100, 101}, {}, 102, 101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLMAccount account;
        account.setStartingCheckNumber(c.starting);
        account.setLastCheckNumber(c.last);
        TLMAccountEntryList entries;
        for (int32_t number : c.checks)
            entries.append(check(number));
        for (int32_t number : c.excluded)
            entries.append(check(number, F::ExcludedFromAutomaticCheckNumberingFlag));
        // An entry without the check flag is present in each case and must not change either
        // answer.
        entries.append(makeRegisterEntry(0, 20200101, -1));
        account.setEntries(entries);
        EXPECT_EQ(account.nextAvailableCheckNumber(), c.next);
        EXPECT_EQ(account.highestCheckNumber(), c.highest);
    }
}

// Deposits marked as checks are in use but never counted; checks in folders count as the others.
TEST(AccountCheckNumbers, NumbersInUse)
{
    TLMAccount account;
    // Zero, negative and excluded numbers stay out of the set, which leaves 7 and 9 here and 8
    // from the folder.
    account.setEntries({check(7), check(9, 0, true), check(0), check(-3),
                        check(11, F::ExcludedFromAutomaticCheckNumberingFlag)});
    auto folder = std::make_shared<TLMAccountFolder>();
    folder->setEntries({check(8)});
    account.addFolder(folder);
    EXPECT_EQ(account.checkNumbers(), QVIndexSet({7, 8, 9}));
    EXPECT_EQ(account.highestCheckNumber(), 8);

    TLMAccount depositsOnly;
    depositsOnly.setEntries({check(9, 0, true)});
    EXPECT_EQ(depositsOnly.highestCheckNumber(), 0);
    EXPECT_EQ(depositsOnly.nextAvailableCheckNumber(), 1);
}

// A document whose flag writer answers as told.
class FlagsDocument : public TestAccountsDocument
{
public:
    bool updateEntryFlagsInEntries(const TLMAccountEntryList &entries) override
    {
        // The size is recorded before answering, so refused writes show up too.
        written.append(entries.size());
        return stores;
    }
    bool stores = true;
    QList<qsizetype> written;
};

TEST(AccountCheckNumbers, ArchivingExcludesEveryCheckOrPutsTheFlagsBack)
{
    // Declared before the account, so it outlives the account that is given its address.
    FlagsDocument document;
    TLMAccount account;
    account.setAccountsController(&document);
    account.setStartingCheckNumber(50);
    const auto kept = check(60), deposit = check(61, 0, true), plain = makeRegisterEntry(1, 20200101, -1);
    account.setEntries({kept, deposit, plain});

    document.stores = false;
    EXPECT_FALSE(account.archiveCheckNumbers());
    EXPECT_FALSE(kept->excludedFromAutomaticCheckNumbering());
    EXPECT_FALSE(deposit->excludedFromAutomaticCheckNumbering());
    // The highest is 60, not 61, because 61 belongs to a deposit.
    EXPECT_EQ(account.highestCheckNumber(), 60);

    document.stores = true;
    EXPECT_TRUE(account.archiveCheckNumbers());
    EXPECT_TRUE(kept->excludedFromAutomaticCheckNumbering());
    EXPECT_TRUE(deposit->excludedFromAutomaticCheckNumbering());
    EXPECT_FALSE(plain->excludedFromAutomaticCheckNumbering());
    // No counted check is left, so the answer is the starting number 50 less one.
    EXPECT_EQ(account.highestCheckNumber(), 49);
    EXPECT_TRUE(account.checkNumbers().empty());
    EXPECT_TRUE(account.archiveCheckNumbers());
    // The refused and the accepted call each pass both check entries. The third finds nothing left
    // to exclude, yet still passes an empty list and succeeds.
    EXPECT_EQ(document.written, QList<qsizetype>({2, 2, 0}));

    // Without a controller archiving fails, and number 5 stays in use.
    TLMAccount orphan;
    orphan.setEntries({check(5)});
    EXPECT_FALSE(orphan.archiveCheckNumbers());
    EXPECT_EQ(orphan.checkNumbers(), QVIndexSet({5}));
}

} // namespace

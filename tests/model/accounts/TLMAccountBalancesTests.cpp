/*
 * Checks an account's running balances, its totals, today's balance and the stored statement
 * balance. A test fills an account, and often a folder in it, has cacheRunningBalances walk the
 * entries and reads the figures. cacheRunningBalancesIfChanged may keep earlier figures or part of
 * them, so its results are compared with those of a whole walk. Running balances are stored in the
 * entries themselves: a second account that walks the same entries overwrites them, so figures
 * have to be copied out before the second walk.
 */
#include "model/TestRegisterEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/accounts/TLMAccountRegister.h"
#include "model/entries/TLMAccountEntry.h"
#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestCommaLocale.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

// Noon of 15 March 2020 in New York, where the tests run.
const QDateTime kBalancesNow(QDate(2020, 3, 15), QTime(16, 0), Qt::UTC);
// Dates are numbers made of year, month and day, so adding a few days, as in kTomorrow + 5, gives
// a real date just within the month. Sorting needs no more than the order of the numbers.
constexpr int32_t kYesterday = 20200314, kToday = 20200315, kTomorrow = 20200316;

// Holds the clock at kBalancesNow so that yesterday, today and tomorrow keep their meaning, and
// gives each test an empty account.
class AccountBalances : public TestErrorScopes
{
protected:
    TestClock clock{kBalancesNow};
    TLMAccount account;
};

// Starting at 100.00: +10.00 yesterday, -5.00 today, +20.00 tomorrow and a void -50.00 yesterday
// that sorts before the +10.00 entry by its identifier.
TEST_F(AccountBalances, RunningBalancesInDateOrderWithTodaysBalance)
{
    const auto voided = makeRegisterEntry(1, kYesterday, -50, TLMAccountEntry::VoidFlag),
               plus = makeRegisterEntry(2, kYesterday, 10), minus = makeRegisterEntry(3, kToday, -5),
               later = makeRegisterEntry(4, kTomorrow, 20);
    account.setStartingBalance(100);
    // The list is deliberately out of date order, and the void entry is filed in the folder, so
    // the walk has to sort and to merge both lists.
    account.setEntries({later, minus, plus});
    auto folder = std::make_shared<TLMAccountFolder>();
    folder->setEntries({voided});
    account.addFolder(folder);
    account.cacheRunningBalances();

    // The walk goes 100, 110, 105, 125. Today's balance stops before tomorrow's entry, at 105, and
    // the void entry shows the balance that stood before it, 100, without adding its -50.
    EXPECT_DOUBLE_EQ(account.balance(), 125);
    EXPECT_DOUBLE_EQ(account.todaysBalance(), 105);
    EXPECT_DOUBLE_EQ(voided->cachedRunningBalance(), 100);
    EXPECT_DOUBLE_EQ(plus->cachedRunningBalance(), 110);
    EXPECT_DOUBLE_EQ(minus->cachedRunningBalance(), 105);
    EXPECT_DOUBLE_EQ(later->cachedRunningBalance(), 125);

    // Locked, the balance reads 0.0; every other figure still counts the entries.
    later->setCleared(true);
    minus->setCleared(true);
    account.setAuthenticated(false);
    EXPECT_DOUBLE_EQ(account.balance(), 0);
    EXPECT_DOUBLE_EQ(account.todaysBalance(), 105);
    // The cleared entries give 100 - 5 + 20 = 115. The unresolved balance of -115 matches the
    // locked balance of 0 less that 115, while the deposits are still 10 + 20.
    EXPECT_DOUBLE_EQ(account.resolvedBalance(), 115);
    EXPECT_DOUBLE_EQ(account.unresolvedBalance(), -115);
    EXPECT_DOUBLE_EQ(account.depositsTotal(), 30);
}

TEST_F(AccountBalances, TodaysBalanceAtTheEdgesOfToday)
{
    struct Case
    {
        // Each entry adds 1 to the starting 100.01. When they all lie after today, today's balance
        // is the starting balance itself; when none does, it equals the full balance.
        const char *name;
        QList<int32_t> dates;
        double todays, balance;
    };
    const Case cases[] = {
        {"no entries", {}, 100.01, 100.01},
        {"every entry after today", {kTomorrow, kTomorrow + 1}, 100.01, 102.01},
        {"an entry dated today", {kToday}, 101.01, 101.01},
        {"every entry through today", {kYesterday, kToday}, 102.01, 102.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLMAccount fresh;
        fresh.setStartingBalance(100.01);
        TLMAccountEntryList entries;
        for (int i = 0; i < c.dates.size(); ++i)
            entries.append(makeRegisterEntry(i, c.dates[i], 1));
        fresh.setEntries(entries);
        fresh.cacheRunningBalances();
        EXPECT_DOUBLE_EQ(fresh.todaysBalance(), c.todays);
        EXPECT_DOUBLE_EQ(fresh.balance(), c.balance);
        // The amounts are all positive, so they are deposits and the debits stay at zero.
        EXPECT_DOUBLE_EQ(fresh.debitsTotal(), 0);
    }
}

// The running balances follow the date order (then the identifiers) whatever order the list
// keeps the entries in, partly ordered or not at all.
TEST_F(AccountBalances, RunningBalancesWhateverTheListOrder)
{
    // The amounts are powers of two, so a wrong sum tells which entry was missed or counted twice.
    // In order they give 101, 103, 107 and 115, and the void 16 leaves 115 unchanged.
    const auto a = makeRegisterEntry(1, kYesterday, 1), b = makeRegisterEntry(2, kYesterday, 2),
               c = makeRegisterEntry(3, kToday, 4), d = makeRegisterEntry(4, kTomorrow, 8),
               e = makeRegisterEntry(5, kTomorrow, 16, TLMAccountEntry::VoidFlag);
    // Sorted, reversed, the first pair of one day swapped, the last pair of one day swapped, and
    // today's entry moved to the front.
    const QList<TLMAccountEntryList> orders = {
        {a, b, c, d, e}, {e, d, c, b, a}, {b, a, c, d, e}, {a, b, c, e, d}, {c, a, b, d, e},
    };
    for (qsizetype i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(i);
        TLMAccount fresh;
        fresh.setStartingBalance(100);
        // The same entries go from one account to the next, and each walk replaces the running
        // balances the previous one stored in them.
        fresh.setEntries(orders[i]);
        fresh.cacheRunningBalances();
        EXPECT_DOUBLE_EQ(a->cachedRunningBalance(), 101);
        EXPECT_DOUBLE_EQ(b->cachedRunningBalance(), 103);
        EXPECT_DOUBLE_EQ(c->cachedRunningBalance(), 107);
        EXPECT_DOUBLE_EQ(d->cachedRunningBalance(), 115);
        EXPECT_DOUBLE_EQ(e->cachedRunningBalance(), 115);
        EXPECT_DOUBLE_EQ(fresh.todaysBalance(), 107);
        EXPECT_DOUBLE_EQ(fresh.balance(), 115);
    }
}

// A split entry adds its lines' total.
TEST_F(AccountBalances, ASplitEntryAddsItsLinesTotal)
{
    const auto a = makeRegisterEntry(1, kYesterday, 1.1), b = makeRegisterEntry(2, kYesterday, 2.2);
    // The entry's own amount is 0, so its effect comes from the lines: -1.25 - 2.5 = -3.75, which
    // takes 3.3 to -0.45. It stands first in the list but is dated last.
    const auto split = makeRegisterEntry(3, kToday, 0);
    split->addSplitLineItemWithCategory(QVUIIDMake(4, 1), QString(), QString(), -1.25);
    split->addSplitLineItemWithCategory(QVUIIDMake(4, 2), QString(), QString(), -2.5);
    account.setEntries({split, b, a});
    account.cacheRunningBalances();
    EXPECT_DOUBLE_EQ(a->cachedRunningBalance(), 1.1);
    EXPECT_DOUBLE_EQ(b->cachedRunningBalance(), 3.3);
    EXPECT_DOUBLE_EQ(split->cachedRunningBalance(), -0.45);
    EXPECT_DOUBLE_EQ(account.balance(), -0.45);
}

// The balances (and the first and last entry dates) worked out once stand while nothing they come
// from changes; after any change that could move them, asking again gives what a fresh walk gives.
TEST_F(AccountBalances, CachedBalancesAreNeverStale)
{
    // An account with entries of its own, one filed in a folder and one split, built anew for each
    // case so that no change carries over. The own list also keeps its entries reachable, by
    // position, for a case that takes them out of the account.
    struct Fixture
    {
        TLMAccount account;
        std::shared_ptr<TLMAccountFolder> folder = std::make_shared<TLMAccountFolder>();
        TLMAccountEntryList own{makeRegisterEntry(1, kYesterday, 10), makeRegisterEntry(2, kToday, -5),
                                makeRegisterEntry(3, kTomorrow, 20), makeRegisterEntry(4, kToday, 7)};
        std::shared_ptr<TLMAccountEntry> filed = makeRegisterEntry(5, kYesterday, 3);
        std::shared_ptr<TLMAccountEntry> split = makeRegisterEntry(6, kYesterday, 0);
        Fixture()
        {
            split->addSplitLineItemWithCategory(QVUIIDMake(4, 1), QString(), QString(), -1.25);
            split->addSplitLineItemWithCategory(QVUIIDMake(4, 2), QString(), QString(), -2.5);
            account.setStartingBalance(100);
            account.setEntries(own + TLMAccountEntryList{split});
            folder->setEntries({filed});
            account.addFolder(folder);
        }
    };
    struct Case
    {
        const char *name;
        std::function<void(Fixture &)> change;
    };
    // Changes made through the account, through an entry, through a split line or straight in a
    // folder's list must all be noticed. The passing day touches no account at all, yet moves
    // today's balance.
    const Case cases[] = {
        {"amount edited", [](Fixture &f) { f.own[0]->setAmount(11); }},
        {"date edited past today", [](Fixture &f) { f.own[1]->setDate(kTomorrow); }},
        {"date edited past the last one", [](Fixture &f) { f.own[2]->setDate(kTomorrow + 5); }},
        {"date edited into the order of one day", [](Fixture &f) { f.own[3]->setDate(kYesterday); }},
        {"voided", [](Fixture &f) { f.own[0]->setVoid(true); }},
        {"void undone",
         [](Fixture &f) {
             // The walk in between stores the figures of the voided entry. Without it the flag
             // would be back where the first walk saw it, and there would be nothing to notice.
             f.own[0]->setVoid(true), f.account.cacheRunningBalances(), f.own[0]->setVoid(false);
         }},
        {"new entry", [](Fixture &f) { f.account.addNewEntry(makeRegisterEntry(9, kYesterday, 1)); }},
        {"entry removed", [](Fixture &f) { f.account.removeEntry(f.own[0].get()); }},
        {"entry replaced",
         [](Fixture &f) { f.account.replaceEntry(f.own[0].get(), makeRegisterEntry(9, kToday, 2)); }},
        {"entry taken out of a folder's list", [](Fixture &f) { f.folder->entries().clear(); }},
        {"entry put into a folder's list",
         [](Fixture &f) { f.folder->entries().append(makeRegisterEntry(9, kToday, 2)); }},
        {"folder's list replaced",
         [](Fixture &f) { f.folder->setEntries({makeRegisterEntry(9, kToday, 2)}); }},
        {"own list replaced", [](Fixture &f) { f.account.setEntries({f.own[2]}); }},
        {"split line amount edited", [](Fixture &f) { f.split->splitLineItems().first()->setAmount(-9); }},
        {"split line removed", [](Fixture &f) { f.split->removeSplitLineItemAtIndex(0); }},
        {"split line added",
         [](Fixture &f) {
             f.split->addSplitLineItemWithCategory(QVUIIDMake(4, 3), QString(), QString(), 4);
         }},
        {"split lines replaced", [](Fixture &f) { f.split->setSplitLineItems({}); }},
        {"starting balance", [](Fixture &f) { f.account.setStartingBalance(50); }},
        {"a day passes", [](Fixture &) { QVSetCurrentDateOverride([] { return kBalancesNow.addDays(1); }); }},
        {"reconciled, which moves nothing", [](Fixture &f) { f.own[0]->setReconciled(true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case because the one in which a day passes replaces the clock, and the next
        // case must start from the same day.
        QVSetCurrentDateOverride([] { return kBalancesNow; });
        Fixture f;
        f.account.cacheRunningBalances();
        c.change(f);
        f.account.cacheRunningBalancesIfChanged();
        const auto figures = [&f] {
            QList<double> values{f.account.balance(), f.account.todaysBalance()};
            // The dates are optional, so an account without entries adds none to the list.
            if (const auto dates = f.account.firstAndLastEntryDates())
                values << dates->first << dates->second;
            TLMAccountRegister::forEachEntry(
                f.account, [&values](const TLMAccountEntry &e) { values.append(e.cachedRunningBalance()); });
            return values;
        };
        // Copied before the whole walk below, which rewrites the running balances in the same
        // entries. The two lists are compared exactly, with no tolerance.
        const QList<double> cached = figures();
        f.account.cacheRunningBalances();
        EXPECT_EQ(cached, figures());
    }
    QVSetCurrentDateOverride([] { return kBalancesNow; });

    // Nothing changed: the figures are not worked out again.
    Fixture f;
    f.account.cacheRunningBalances();
    // Plants a figure that no walk would produce. If it is still there at the end, neither the new
    // description nor the cleared flag caused a recalculation.
    f.own[0]->setCachedRunningBalance(999);
    f.own[0]->setDescription(QStringLiteral("moves no balance"));
    f.own[0]->setCleared(true);
    f.account.cacheRunningBalancesIfChanged();
    EXPECT_DOUBLE_EQ(f.own[0]->cachedRunningBalance(), 999);
}

// Entries added to a list out of date order are placed into the order the last walk found; the
// figures are those of an account that sorts the same list afresh, wherever the entries land.
TEST_F(AccountBalances, AddedEntriesGiveTheFiguresOfAFreshSort)
{
    using F = TLMAccountEntry;
    // A split entry whose own amount is 0 and whose lines add 0.35 - 1.1 = -0.75.
    const auto split = [](int32_t number, int32_t date) {
        auto entry = makeRegisterEntry(number, date, 0);
        entry->addSplitLineItemWithCategory(QVUIIDMake(4, 1), QString(), QString(), 0.35);
        entry->addSplitLineItemWithCategory(QVUIIDMake(4, 2), QString(), QString(), -1.1);
        return entry;
    };
    // The entries come from a function so that they are made when the case runs. An empty change
    // means that the listed entries are left alone between the two walks.
    struct Case
    {
        const char *name;
        std::function<TLMAccountEntryList()> added;
        // Run on the listed entries after the first walk, before the entries are added.
        std::function<void(const TLMAccountEntryList &)> change = {};
    };
    // Entries of one day are ordered by identifier: number 0 goes before today's 3 and 4, and 20
    // goes after yesterday's 1 and 2. In the last case one entry leaves and another arrives, so
    // the list ends with six entries as it began and its length alone shows no change.
    const Case cases[] = {
        {"at the start", [] { return TLMAccountEntryList{makeRegisterEntry(20, kYesterday - 9, 0.3)}; }},
        {"in the middle", [] { return TLMAccountEntryList{makeRegisterEntry(20, kToday, -0.7)}; }},
        {"at the end", [] { return TLMAccountEntryList{makeRegisterEntry(20, kTomorrow + 9, 0.1)}; }},
        {"before its equals by identifier",
         [] { return TLMAccountEntryList{makeRegisterEntry(0, kToday, 0.2)}; }},
        {"after its equals by identifier",
         [] { return TLMAccountEntryList{makeRegisterEntry(20, kYesterday, 0.2)}; }},
        {"void", [] { return TLMAccountEntryList{makeRegisterEntry(20, kYesterday, 5, F::VoidFlag)}; }},
        {"split", [split] { return TLMAccountEntryList{split(20, kToday)}; }},
        {"several, unordered among themselves",
         [split] {
             // Dated tomorrow, yesterday and today in that order, so the three belong in different
             // places and cannot be placed as one run.
             return TLMAccountEntryList{makeRegisterEntry(22, kTomorrow, 0.1), split(21, kYesterday),
                                        makeRegisterEntry(20, kToday, 0.3)};
         }},
        {"with a listed entry moved meanwhile", [] { return TLMAccountEntryList{makeRegisterEntry(20, kToday, 1)}; },
         [](const TLMAccountEntryList &listed) { listed[1]->setDate(kTomorrow + 3); }},
        {"with a listed entry taken out meanwhile",
         [] { return TLMAccountEntryList{makeRegisterEntry(20, kToday, 1)}; },
         [](const TLMAccountEntryList &listed) { listed.first()->account()->removeEntry(listed[0].get()); }},
        {"none, two listed entries taken out meanwhile", [] { return TLMAccountEntryList{}; },
         [](const TLMAccountEntryList &listed) {
             // The positions refer to the test's own list, which does not shrink when the account
             // loses an entry, so index 4 still means the same entry after the first removal.
             listed.first()->account()->removeEntry(listed[1].get());
             listed.first()->account()->removeEntry(listed[4].get());
         }},
        {"in place of the last listed entry, taken out meanwhile",
         [] { return TLMAccountEntryList{makeRegisterEntry(20, kYesterday - 5, 0.4)}; },
         [](const TLMAccountEntryList &listed) { listed.first()->account()->removeEntry(listed[5].get()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Out of date order, so that the first walk sorts; cents whose running sums depend on the
        // order they are added in.
        const TLMAccountEntryList listed{
            makeRegisterEntry(5, kTomorrow, 0.1),  makeRegisterEntry(1, kYesterday, 0.2),
            makeRegisterEntry(3, kToday, -0.3),    makeRegisterEntry(2, kYesterday, 0.7, F::VoidFlag),
            makeRegisterEntry(4, kToday, 0.6),     makeRegisterEntry(6, kYesterday - 3, -0.1),
        };
        TLMAccount placed;
        placed.setStartingBalance(0.1);
        placed.setEntries(listed);
        // The cases that remove entries find the account through listed.first()->account(), so
        // this has to be set before they run.
        for (const auto &entry : listed)
            entry->setAccount(&placed);
        // This walk finds the order into which the later entries are placed.
        placed.cacheRunningBalances();
        if (c.change)
            c.change(listed);
        for (const auto &entry : c.added())
            placed.addNewEntry(entry);
        placed.cacheRunningBalancesIfChanged();
        const auto figures = [](TLMAccount &account) {
            QList<double> values{account.balance(), account.todaysBalance()};
            TLMAccountRegister::forEachEntry(
                account, [&values](const TLMAccountEntry &e) { values.append(e.cachedRunningBalance()); });
            return values;
        };
        // Taken before the fresh account walks, because both accounts hold the same entries and
        // the fresh walk overwrites their running balances.
        const QList<double> placedFigures = figures(placed);

        TLMAccount fresh;
        fresh.setStartingBalance(0.1);
        // The fresh account gets the list in the order the first one keeps it, so both lists of
        // figures name the same entries at the same positions.
        fresh.setEntries(placed.entries());
        fresh.cacheRunningBalances();
        EXPECT_EQ(placedFigures, figures(fresh));
    }
}

// After any mix of the changes commands make, told to the account or not, the next walk (which
// may start at the earliest change) gives what a whole walk of the same lists gives, in the account
// and in the one entries move to: every running balance, the balance, today's balance and the
// first and last dates.
TEST_F(AccountBalances, AnyMixOfChangesGivesTheFiguresOfAWholeWalk)
{
    // The seed is fixed, so that a failing step comes back when the same build runs again.
    std::mt19937 random(20200315);
    // Gives a number from 0 to bound - 1. The bound must be above zero, since it divides.
    const auto below = [&random](int bound) { return int(random() % uint32_t(bound)); };
    int32_t nextNumber = 1000;
    // Makes an entry of -10.00 to 10.00, about one in eight void, dated from kToday - 20 to kToday
    // + 19. Some of these numbers, such as 20200295, are no calendar dates, but they still sort as
    // numbers. The growing number keeps the order of entries with equal dates definite.
    const auto newEntry = [&](TLMAccount *account) {
        auto entry = makeRegisterEntry(nextNumber++, kToday - 20 + below(40), (below(2001) - 1000) / 100.0,
                                       below(8) == 0 ? TLMAccountEntry::VoidFlag : 0);
        entry->setAccount(account);
        return entry;
    };
    TLMAccount account, other;
    account.setStartingBalance(0.1);
    auto folder = std::make_shared<TLMAccountFolder>();
    TLMAccountEntryList own, filed;
    // Sixty own entries and ten filed ones over forty possible dates make equal dates certain, so
    // that the order by identifier is exercised as well.
    for (int i = 0; i < 60; ++i)
        own.append(newEntry(&account));
    for (int i = 0; i < 10; ++i)
        filed.append(newEntry(&account));
    account.setEntries(own);
    folder->setEntries(filed);
    account.addFolder(folder);
    other.setEntries({newEntry(&other)});
    // Some of the entries of the lists, from a fresh copy of the whole list.
    const auto anyListed = [&](TLMAccount &holder) {
        const TLMAccountEntryList all = holder.allEntries();
        return all.isEmpty() ? nullptr : all.at(below(int(all.size())));
    };

    // Up to six different entries of the lists, as a list and as a set.
    const auto someListed = [&](TLMAccount &holder) {
        std::pair<TLMAccountEntryList, QVPointerSet<TLMAccountEntry>> some;
        // Draws one to five times and skips an entry drawn before, so the list has no duplicates.
        // The set, used for removing, holds plain pointers; the list, used for adding, keeps the
        // entries alive in between.
        for (int n = below(5); n >= 0; --n)
            if (auto e = anyListed(holder); e && some.second.insert(e.get()))
                some.first.append(e);
        return some;
    };

    using Change = std::function<void()>;
    // Each change picks its entries when it runs, from the lists as the earlier changes left them,
    // and does nothing when it finds none to work on.
    const std::vector<std::pair<const char *, Change>> changes = {
        {"amount", [&] { if (auto e = anyListed(account)) e->setAmount((below(2001) - 1000) / 100.0); }},
        {"date", [&] { if (auto e = anyListed(account)) e->setDate(kToday - 25 + below(50)); }},
        {"void", [&] { if (auto e = anyListed(account)) e->setVoid(!e->isVoid()); }},
        {"identifier", [&] { if (auto e = anyListed(account)) e->setIdee(QVUIIDMake(below(3), nextNumber++)); }},
        {"added", [&] { account.addNewEntry(newEntry(nullptr)); }},
        {"removed", [&] { if (auto e = anyListed(account)) account.removeEntry(e.get()); }},
        {"moved to the other account",
         [&] {
             if (auto e = anyListed(account)) {
                 // Removed from the one account before the other takes it, so that the entry is
                 // not listed in both.
                 account.removeEntry(e.get());
                 other.addNewEntry(e);
             }
         }},
        {"moved back",
         [&] {
             if (auto e = anyListed(other)) {
                 other.removeEntry(e.get());
                 account.addNewEntry(e);
             }
         }},
        {"several moved to the other account at once",
         [&] {
             const auto [moving, leaving] = someListed(account);
             account.removeEntries(leaving);
             other.addEntries(moving, nullptr);
         }},
        {"several moved back into the folder at once",
         [&] {
             const auto [moving, leaving] = someListed(other);
             other.removeEntries(leaving);
             account.addEntries(moving, folder.get());
         }},
        {"several filed within the account",
         [&] {
             // The entries leave and return to the same account, which may change the list they
             // are in but not the account's total.
             const auto [moving, leaving] = someListed(account);
             account.removeEntries(leaving);
             account.addEntries(moving, below(2) ? folder.get() : nullptr);
         }},
        {"split line added",
         [&] {
             if (auto e = anyListed(account))
                 e->addSplitLineItemWithCategory(QVUIIDMake(4, 1), QString(), QString(), below(500) / 100.0);
         }},
        {"split line changed",
         [&] {
             if (auto e = anyListed(account); e && !e->splitLineItems().isEmpty())
                 e->splitLineItems().first()->setAmount(-below(500) / 100.0);
         }},
        {"split lines removed", [&] { if (auto e = anyListed(account)) e->removeAllSplitLineItems(); }},
        {"own list replaced, reversed",
         [&] {
             // Reverses a copy and hands it back, so the entries stay the same and their order in
             // the list is the one thing that changes.
             TLMAccountEntryList list = account.entries();
             std::reverse(list.begin(), list.end());
             account.setEntries(list);
         }},
        {"put into the folder's list directly", [&] { folder->entries().append(newEntry(&account)); }},
        {"taken out of the folder's list directly",
         [&] {
             if (!folder->entries().isEmpty())
                 folder->entries().removeFirst();
         }},
        {"put back as it was",
         [&] {
             if (auto e = anyListed(account)) {
                 // Changes the entry, lets the account store figures for that state, then restores
                 // the old values. The walk that follows must notice that they differ from what
                 // was last stored, although they equal what was stored before.
                 const int32_t date = e->date();
                 const double amount = e->amount();
                 e->setDate(kToday + 30), e->setAmount(amount + 1);
                 account.cacheRunningBalances();
                 e->setDate(date), e->setAmount(amount);
             }
         }},
        {"a day passes",
         [&] {
             // Moves the clock by -1, 0 or 1 day, so today's balance has to follow a day going
             // back as well. The new time is captured by value because the override outlives this
             // function.
             const QDateTime next = QVCurrentDate().addDays(below(3) - 1);
             QVSetCurrentDateOverride([next] { return next; });
         }},
        {"starting balance", [&] { account.setStartingBalance(below(1000) / 100.0); }},
    };
    const auto figures = [](TLMAccount &holder) {
        QList<double> values{holder.balance(), holder.todaysBalance()};
        if (const auto dates = holder.firstAndLastEntryDates())
            values << dates->first << dates->second;
        TLMAccountRegister::forEachEntry(
            holder, [&values](const TLMAccountEntry &e) { values.append(e.cachedRunningBalance()); });
        return values;
    };
    // Builds the expected figures from a new account that has no earlier order or balances to
    // reuse. It takes the folder's entries as part of one flat list. Its walk writes into the
    // holder's own entries, so the holder's figures must be read first.
    const auto wholeWalk = [&figures](TLMAccount &holder) {
        TLMAccount fresh;
        fresh.setStartingBalance(holder.startingBalance());
        fresh.setEntries(holder.allEntries());
        fresh.cacheRunningBalances();
        QList<double> values = figures(fresh);
        return values;
    };
    // The first walks give the later ones stored figures to start from.
    account.cacheRunningBalances();
    other.cacheRunningBalances();
    for (int step = 0; step < 600; ++step) {
        QStringList made;
        // One to three changes happen between walks, so that a walk may have to deal with several
        // at once.
        for (int n = 1 + below(3); n > 0; --n) {
            const auto &[name, change] = changes[size_t(below(int(changes.size())))];
            made << QString::fromLatin1(name);
            change();
        }
        // A failure names the step and the changes made in it, in their order.
        SCOPED_TRACE(QStringLiteral("step %1: %2").arg(step).arg(made.join(QStringLiteral(", "))).toStdString());
        for (TLMAccount *holder : {&account, &other}) {
            // Both ways of asking are mixed, since each must cope with whatever figures the other
            // left behind.
            if (below(2))
                holder->cacheRunningBalances();
            else
                holder->cacheRunningBalancesIfChanged();
            const QList<double> walked = figures(*holder);
            // An assertion ends the test at the first difference, because the later steps build on
            // these figures.
            ASSERT_EQ(walked, wholeWalk(*holder));
        }
    }
    QVSetCurrentDateOverride([] { return kBalancesNow; });
}

// Which entries each figure on demand takes.
TEST_F(AccountBalances, FiguresOnDemand)
{
    using F = TLMAccountEntry;
    account.setStartingBalance(1000);
    // The amounts are signed powers of two, so a sum shows which entries went into it. No walk is
    // run first: these figures are worked out from the entries when asked.
    account.setEntries({
        makeRegisterEntry(1, 20200101, -1, F::ClearedFlag),
        makeRegisterEntry(2, 20200102, 2, F::ClearedFlag),
        makeRegisterEntry(3, 20200103, -4, F::ClearedFlag | F::ReconciledFlag),
        makeRegisterEntry(4, 20200104, 8, F::ClearedFlag | F::ReconciledFlag),
        makeRegisterEntry(5, 20200105, -16),
        makeRegisterEntry(6, 20200106, 32),
        makeRegisterEntry(7, 20200103, -64, F::ClearedFlag | F::VoidFlag),
    });
    struct Case
    {
        const char *name;
        double value, expected;
    };
    // The cleared entries give 1000 - 1 + 2 - 4 + 8 = 1005, and the reconciled ones 1000 - 4 + 8 =
    // 1004. Before 3 January the balance is 1001, and through that day 997. The void -64 enters
    // none of the figures. Counts are turned into doubles to share the column.
    const Case cases[] = {
        {"resolvedBalance", account.resolvedBalance(), 1005},
        {"reconciledTotal", account.reconciledTotal(), 1004},
        {"runningBalanceBeforeDate", account.runningBalanceBeforeDate(20200103), 1001},
        {"runningBalanceThroughDate", account.runningBalanceThroughDate(20200103), 997},
        {"debitsTotal", account.debitsTotal(), -21},
        {"depositsTotal", account.depositsTotal(), 42},
        {"resolvedUnreconciledDebitsTotal", account.resolvedUnreconciledDebitsTotal(), -1},
        {"resolvedUnreconciledDepositsTotal", account.resolvedUnreconciledDepositsTotal(), 2},
        {"resolvedUnreconciledTotal", account.resolvedUnreconciledTotal(), 1},
        {"resolvedUnreconciledDebitsCount", double(account.resolvedUnreconciledDebitsCount()), 1},
        {"resolvedUnreconciledDepositsCount", double(account.resolvedUnreconciledDepositsCount()), 1},
        {"resolvedUnreconciledCount", double(account.resolvedUnreconciledCount()), 2},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(c.value, c.expected) << c.name;
}

// The reconcile button asks whether anything waits to be reconciled: a void entry counts, and so
// does one filed in a folder, after the own list.
TEST_F(AccountBalances, ResolvedUnreconciledEntriesAreFoundInFoldersAndVoidOnesCount)
{
    using F = TLMAccountEntry;
    // One entry stands in the own list and one in a folder, each with its own flags, so a case can
    // place the resolved entry in either.
    struct Case
    {
        const char *name;
        int32_t ownFlags, filedFlags;
        bool expected;
    };
    // The last case differs from resolvedUnreconciledCount, which leaves a void entry out: here a
    // cleared void entry alone is enough for a yes.
    const Case cases[] = {
        {"nothing resolved", 0, 0, false},
        {"all reconciled", F::ClearedFlag | F::ReconciledFlag, F::ClearedFlag | F::ReconciledFlag, false},
        {"resolved in the own list", F::ClearedFlag, 0, true},
        {"resolved in a folder only", F::ClearedFlag | F::ReconciledFlag, F::ClearedFlag, true},
        {"a resolved void entry", F::ClearedFlag | F::VoidFlag, 0, true},
    };
    for (const Case &c : cases) {
        TLMAccount holder;
        holder.setEntries({makeRegisterEntry(1, 20200101, -1, c.ownFlags)});
        auto folder = std::make_shared<TLMAccountFolder>();
        folder->setEntries({makeRegisterEntry(2, 20200102, 2, c.filedFlags)});
        holder.addFolder(folder);
        EXPECT_EQ(holder.hasResolvedUnreconciledEntries(), c.expected) << c.name;
    }
}

// The statement balance is bound, so a decimal comma cannot change it; a write that fails keeps
// the previous value.
TEST_F(AccountBalances, TheStatementBalanceIsStoredOrKeptAsItWas)
{
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    account.setAccountsController(&document);
    account.setIdee(QVUIIDMake(1, 2));
    // The account's row has to exist before the statement balance can be stored in it.
    ASSERT_TRUE(account.writeToSQLite3(document.database()));
    {
        const TestCommaLocale comma;
        // Without an active comma locale the check below would prove nothing, so the test stops
        // here.
        ASSERT_TRUE(comma.isActive()) << comma.failure().toStdString();
        EXPECT_TRUE(account.setStatementBalance(12.504));
    }
    // 12.504 is kept to the cent, as 12.5.
    EXPECT_DOUBLE_EQ(account.statementBalance(), 12.5);
    // The type shows that a number was stored and not a text, which a comma could have spoiled.
    EXPECT_EQ(document.file().text("SELECT typeof(statementBalance)||':'||statementBalance FROM accounts"),
              QStringLiteral("real:12.5"));

    // From here on the database refuses an update of the accounts table, so storing 99 has to
    // fail, keep 12.5, report an error and leave no transaction open.
    document.file().exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON accounts BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_FALSE(account.setStatementBalance(99));
    EXPECT_DOUBLE_EQ(account.statementBalance(), 12.5);
    EXPECT_TRUE(errors().hasActualErrors());
    EXPECT_FALSE(document.file().inTransaction());

    // An account without a controller has no database to write to, so the call fails and the
    // balance stays at zero.
    TLMAccount orphan;
    EXPECT_FALSE(orphan.setStatementBalance(5));
    EXPECT_DOUBLE_EQ(orphan.statementBalance(), 0);
}

} // namespace

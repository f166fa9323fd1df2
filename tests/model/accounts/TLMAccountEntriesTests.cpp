/*
 * Checks how an account reads, holds, changes and searches its register entries, both those in its
 * own list and those in its folders. Some tests write rows straight to the database, so that the
 * account has to read them when entries() is first called; others hand it ready lists through
 * setEntries. The document counts the requests for its database, and comparing that count before
 * and after a call shows whether a list was read again or answered from memory. Lists are compared
 * as joined entry numbers, so one check covers both content and order.
 */
#include "model/TestRegisterEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "support/TestAccountsDocument.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

namespace {

using EntryPointer = std::shared_ptr<TLMAccountEntry>;

// Only the number of the identifier is used, not its creator, so entries 1-5 and 2-5 would look
// alike here. An empty list gives an empty text.
QString entryNumbers(const TLMAccountEntryList &entries)
{
    QStringList list;
    for (const auto &entry : entries)
        list.append(QString::number(entry->idee().number));
    return list.join(QLatin1Char(','));
}

// The same text for lists of plain pointers, which the other overload's list type cannot hold.
QString entryNumbers(const TLMAccountEntryPointers &entries)
{
    QStringList list;
    for (const auto *entry : entries)
        list.append(QString::number(entry->idee().number));
    return list.join(QLatin1Char(','));
}

// A document that counts how often its database is asked for.
class CountingDocument : public TestAccountsDocument
{
public:
    using TestAccountsDocument::TestAccountsDocument;
    sqlite3 *database() override
    {
        // Calls made by the tests themselves count too, stored() among them, so a test notes the
        // count after its set-up and compares with that, not with zero.
        ++asked;
        return TestAccountsDocument::database();
    }
    int asked = 0;
};

class AccountEntries : public TestErrorScopes
{
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so the base version runs only because it is called
        // here.
        TestErrorScopes::SetUp();
        account.setAccountsController(&document);
        account.setIdee(QVUIIDMake(1, 2));
    }

    // Stores an entry of the account (or of another one) as the entry writer does.
    EntryPointer stored(int32_t number, int32_t date, double amount, TLMAccount *owner = nullptr)
    {
        // The owner has to be set before the write, because the stored row is later matched to its
        // account by the owner's identifier. The write is checked with EXPECT_TRUE since
        // ASSERT_TRUE cannot be used in a function that returns a value.
        auto entry = makeRegisterEntry(number, date, amount);
        entry->setAccount(owner ? owner : &account);
        entry->setToFrom(QStringLiteral("Payee"));
        EXPECT_TRUE(entry->writeToSQLite3(document.database()));
        return entry;
    }

    // Declared before the account, so it is destroyed after it and the account never outlives the
    // document it points at.
    CountingDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
};

// The own list holds the account's rows filed in no folder, in the order they were stored, each
// pointing back at the account, with split lines and the running balances worked out.
TEST_F(AccountEntries, TheOwnListIsReadOnceWithItsSplitLinesAndBalances)
{
    // Differs from the tested account only in the number, 1-3 against 1-2, so a read that compared
    // just the creator would pick up entry 20 as well.
    TLMAccount other;
    other.setIdee(QVUIIDMake(1, 3));
    // Entry 30 is stored before 10 although its date and number are greater. The expected "30,10"
    // therefore cannot come from sorting by either.
    stored(30, 20200103, 5);
    // Built by hand because stored() writes at once, and the split lines have to be in place
    // before the write.
    auto split = makeRegisterEntry(10, 20200101, 0);
    split->setAccount(&account);
    split->addSplitLineItemWithCategory(QVUIIDMake(4, 1), QStringLiteral("a"), QStringLiteral("A"), -2.25);
    split->addSplitLineItemWithCategory(QVUIIDMake(4, 2), QStringLiteral("b"), QStringLiteral("B"), -1.5);
    ASSERT_TRUE(split->writeToSQLite3(document.database()));
    stored(20, 20200102, 7, &other);
    stored(40, 20200104, 9);
    // Files entry 40 in folder 5-6 behind the account's back, which keeps it out of the own list
    // read below.
    document.file().exec("UPDATE entries SET folderCreator=5, folderNumber=6 WHERE number=40");
    account.setStartingBalance(100);

    const TLMAccountEntryList &entries = account.entries();
    EXPECT_EQ(entryNumbers(entries), QStringLiteral("30,10"));
    for (const auto &entry : entries)
        EXPECT_EQ(entry->account(), &account);
    EXPECT_EQ(entries.at(1)->splitLineItems().size(), 2);
    // The entry was made with amount 0; its lines give -2.25 - 1.5 = -3.75.
    EXPECT_DOUBLE_EQ(entries.at(1)->amount(), -3.75);
    EXPECT_DOUBLE_EQ(account.balance(), 101.25);
    // Running balances follow the dates, not the list order: 100 - 3.75 = 96.25 after entry 10 of
    // 1 January, then + 5 = 101.25 after entry 30 of 3 January. In list order entry 30 would show
    // 105.
    EXPECT_DOUBLE_EQ(entries.at(0)->cachedRunningBalance(), 101.25);

    const int asked = document.asked;
    EXPECT_EQ(&account.entries(), &entries);
    EXPECT_EQ(document.asked, asked);

    // Read again after uncacheEntries, which also drops the completion lists cached meanwhile.
    account.setEntries({});
    EXPECT_EQ(account.preferredFroms(), QStringList());
    account.uncacheEntries();
    // Two entries again, because setEntries({}) emptied the list in memory and left the rows
    // alone.
    EXPECT_EQ(account.entries().size(), 2);
    EXPECT_GT(document.asked, asked);
    EXPECT_EQ(account.preferredFroms(), QStringList({QStringLiteral("Payee")}));

    // A folder's entries are read by the folder's identifier.
    const auto filed =
        TLMAccountEntry::entriesOfAccountWithSQLite3(document.database(), account.idee(), QVUIIDMake(5, 6));
    ASSERT_TRUE(filed.has_value());
    EXPECT_EQ(entryNumbers(*filed), QStringLiteral("40"));
    EXPECT_FALSE(errors().hasActualErrors());
}

// A read that fails leaves one empty list that later calls answer without asking the database
// again; the failure is in the caller's error scope.
TEST_F(AccountEntries, AFailedReadLeavesTheSameEmptyListForGood)
{
    stored(1, 20200101, 5);
    // The entries table and its row stay, so the empty list below comes from the failed read of
    // the split lines and not from a lack of entries.
    document.file().exec("DROP TABLE splitlineitems");
    const TLMAccountEntryList &entries = account.entries();
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
    const int asked = document.asked;
    EXPECT_EQ(&account.entries(), &entries);
    EXPECT_TRUE(account.entries().isEmpty());
    EXPECT_EQ(document.asked, asked);

    // Cleared so that the next check can only be met by an error the orphan raises itself.
    errors().removeAllErrors();
    // This account gets no accounts controller and so has no database to read from; it ends in the
    // same error and the same empty list.
    TLMAccount orphan;
    EXPECT_TRUE(orphan.entries().isEmpty());
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToPrepareDatabaseStatement")));
    auto added = makeRegisterEntry(2, 20200101, 1);
    // The empty list left by the failed read is still usable: the entry goes into it and is
    // pointed at the account.
    orphan.addNewEntry(added);
    EXPECT_EQ(orphan.entries().size(), 1);
    EXPECT_EQ(added->account(), &orphan);
}

// Adding goes to the selected folder; removing finds the entry in the own list or a folder;
// replacing only touches the own list.
TEST_F(AccountEntries, EntriesGoToAndLeaveTheListThatHoldsThem)
{
    const EntryPointer own = makeRegisterEntry(1, 20200101, 1), filed = makeRegisterEntry(2, 20200101, 2),
                       added = makeRegisterEntry(3, 20200101, 3), stray = makeRegisterEntry(4, 20200101, 4);
    account.setEntries({own});
    auto folder = std::make_shared<TLMAccountFolder>();
    // The folder receives its entries before it belongs to an account, so addFolder has to pass
    // the account on to them, as the check of filed->account() shows.
    folder->setEntries({filed});
    account.addFolder(folder);
    // Adding the same folder twice keeps one copy; otherwise its entries would appear twice in
    // allEntries().
    account.addFolder(folder);
    EXPECT_EQ(account.folders().size(), 1);
    EXPECT_EQ(filed->account(), &account);

    account.setSubAccount(folder.get());
    account.addNewEntry(added);
    // A null entry is ignored and leaves no gap in the folder's list.
    account.addNewEntry(nullptr);
    EXPECT_EQ(entryNumbers(account.entries()), QStringLiteral("1"));
    EXPECT_EQ(entryNumbers(folder->entries()), QStringLiteral("2,3"));
    // The own entries come first, then those of the folder.
    EXPECT_EQ(entryNumbers(account.allEntries()), QStringLiteral("1,2,3"));
    EXPECT_EQ(entryNumbers(account.allEntries_NoRetain()), QStringLiteral("1,2,3"));
    EXPECT_EQ(added->account(), &account);

    // Neither call changes anything: filed sits in the folder, which replaceEntry does not search,
    // and a null replacement is refused.
    account.replaceEntry(filed.get(), stray);
    account.replaceEntry(own.get(), nullptr);
    EXPECT_EQ(entryNumbers(account.allEntries()), QStringLiteral("1,2,3"));
    // Stray is in no list yet, so removing it does nothing, while filed is found in the folder.
    account.removeEntry(stray.get());
    account.removeEntry(filed.get());
    EXPECT_EQ(entryNumbers(account.allEntries()), QStringLiteral("1,3"));
    // The replacement takes the place of the old entry, so 4 stands where 1 stood, ahead of the
    // folder's 3.
    account.replaceEntry(own.get(), stray);
    EXPECT_EQ(entryNumbers(account.allEntries()), QStringLiteral("4,3"));

    // With no folder selected, new entries go to the end of the own list again.
    account.setSubAccount(std::monostate());
    account.addNewEntry(own);
    EXPECT_EQ(entryNumbers(account.entries()), QStringLiteral("4,1"));
}

TEST_F(AccountEntries, DerivedListsKeepTheAllEntriesOrder)
{
    const EntryPointer a = makeRegisterEntry(1, 20200101, -1, TLMAccountEntry::ClearedFlag),
                       b = makeRegisterEntry(2, 20200101, 2,
                                             TLMAccountEntry::ClearedFlag | TLMAccountEntry::VoidFlag),
                       c = makeRegisterEntry(3, 20200101, -3,
                                             TLMAccountEntry::ClearedFlag | TLMAccountEntry::ReconciledFlag),
                       d = makeRegisterEntry(4, 20200101, 4);
    // The own list is 4,3 and the folder holds 2,1, so the order over both is 4,3,2,1. The derived
    // lists must be picked from it without sorting by number.
    account.setEntries({d, c});
    auto folder = std::make_shared<TLMAccountFolder>();
    folder->setEntries({b, a});
    account.addFolder(folder);
    EXPECT_EQ(entryNumbers(account.debits()), QStringLiteral("3,1"));
    // Entry 2 is void and still counts as a deposit; only the sign of the amount decides.
    EXPECT_EQ(entryNumbers(account.deposits()), QStringLiteral("4,2"));
    // Entry 3 drops out as reconciled and entry 4 as not cleared; the void entry 2 stays.
    EXPECT_EQ(entryNumbers(account.resolvedUnreconciledEntries()), QStringLiteral("2,1"));
    EXPECT_EQ(account.entryWithIdee(QVUIIDMake(1, 1)), a);
    // The number alone is not enough: 2-1 shares it with entry 1-1 but has another creator.
    EXPECT_EQ(account.entryWithIdee(QVUIIDMake(2, 1)), nullptr);
}

TEST_F(AccountEntries, FirstLastAndLastEnteredEntries)
{
    EXPECT_EQ(account.firstEntry(), nullptr);
    TLMAccount empty;
    empty.setEntries({});
    EXPECT_EQ(empty.firstEntry(), nullptr);
    EXPECT_EQ(empty.lastEntry(), nullptr);
    EXPECT_EQ(empty.lastEnteredEntry(), nullptr);
    EXPECT_EQ(empty.entryWithIdee(QVUIIDMake(1, 1)), nullptr);

    // Entries 1 and 3 share the smallest date, 2 and 4 the greatest; 5 and 6 are the newest
    // changes, with the same time, so the greater identifier wins.
    const EntryPointer e1 = makeRegisterEntry(1, 20200101, -1), e2 = makeRegisterEntry(2, 20200301, -2),
                       e3 = makeRegisterEntry(3, 20200101, -3), e4 = makeRegisterEntry(4, 20200301, -4),
                       e5 = makeRegisterEntry(5, 20200201, -5), e6 = makeRegisterEntry(6, 20200201, 6);
    const double times[] = {10, 20, 30, 40, 50, 50};
    const EntryPointer all[] = {e1, e2, e3, e4, e5, e6};
    // Gives categories 7-0 to e1, e3, e5 and 7-1 to the others, the payee Market to e1 to e3, and
    // the linked account 8-1 to e1 and e2. Each search below then has several candidates, and the
    // latest change decides.
    for (int i = 0; i < 6; ++i) {
        all[i]->setModifiedDate(times[i]);
        all[i]->setCategory(QVUIIDMake(7, i % 2));
        all[i]->setToFrom(i < 3 ? QStringLiteral("Market") : QStringLiteral("Landlord"));
        all[i]->setLinkedAccount(QVUIIDMake(8, i < 2 ? 1 : 2));
    }
    account.setEntries({e3, e4, e5});
    auto folder = std::make_shared<TLMAccountFolder>();
    folder->setEntries({e1, e2, e6});
    account.addFolder(folder);

    // Over both lists the order is 3,4,5,1,2,6. On equal dates the entry met first wins at both
    // ends, so e3 beats e1 as the first and e4 beats e2 as the last.
    EXPECT_EQ(account.firstEntry(), e3);
    EXPECT_EQ(account.lastEntry(), e4);
    EXPECT_EQ(account.lastEnteredEntry(), e6);
    EXPECT_EQ(account.lastEnteredEntryWithCategory(QVUIIDMake(7, 0)), e5);
    // Market names e1, e2 and e3, changed at 10, 20 and 30, so e3 is found; upper and lower case
    // are not told apart.
    EXPECT_EQ(account.lastEnteredEntryWithToFrom(QStringLiteral("market")), e3);
    EXPECT_EQ(account.lastEnteredEntryWithToFrom(QString()), nullptr);
    EXPECT_EQ(account.lastEnteredEntryWithToFromAccount(QVUIIDMake(8, 1)), e2);
    EXPECT_EQ(account.lastEnteredEntryWithToFromAccount(QVUIIDMake(8, 3)), nullptr);
}

// The category of the latest change that names the payee: the entry's own when its payee matches,
// else that of its last matching split line.
TEST_F(AccountEntries, TheCategoryLastUsedWithAPayee)
{
    struct Case
    {
        const char *name;
        const char *entryPayee;
        QStringList linePayees;
        int32_t expected; // the number of the category; -1 for none
    };
    const Case cases[] = {
        {"only the second line", "Other", {"x", "Grocer", "y"}, 102},
        {"the entry and a line", "grocer", {"Grocer"}, 1},
        {"the first and third lines", "Other", {"GROCER", "x", "Grocer"}, 103},
        {"nowhere", "Other", {"x"}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = makeRegisterEntry(1, 20200101, 0);
        entry->setToFrom(QString::fromLatin1(c.entryPayee));
        entry->setCategory(QVUIIDMake(9, 1));
        for (int i = 0; i < c.linePayees.size(); ++i)
            entry->addSplitLineItemWithCategory(QVUIIDMake(9, 101 + i), QString(), c.linePayees[i], -1);
        entry->setUserModifiedDate(10);
        TLMAccount register_;
        register_.setEntries({entry});
        const QVUIID found = register_.lastCategoryForToFrom(QStringLiteral("Grocer"), nullptr);
        // A missing category is recognised by the null creator, so the number is not looked at in
        // that case.
        if (c.expected < 0)
            EXPECT_EQ(found.creator, QVUIIDNullCreator);
        else
            EXPECT_EQ(found.number, c.expected);
    }

    // The latest user change wins, and the excepted entry is skipped.
    auto older = makeRegisterEntry(1, 20200101, -1), newer = makeRegisterEntry(2, 20200101, -1);
    older->setToFrom(QStringLiteral("Grocer"));
    older->setCategory(QVUIIDMake(9, 1));
    older->setUserModifiedDate(10);
    newer->setToFrom(QStringLiteral("Grocer"));
    newer->setCategory(QVUIIDMake(9, 2));
    newer->setUserModifiedDate(20);
    account.setEntries({older, newer});
    EXPECT_EQ(account.lastCategoryForToFrom(QStringLiteral("grocer"), nullptr).number, 2);
    // With the newer entry excepted the search falls back to the older one and its category 1.
    EXPECT_EQ(account.lastCategoryForToFrom(QStringLiteral("grocer"), newer.get()).number, 1);
    EXPECT_EQ(account.lastCategoryForToFrom(QString(), nullptr).creator, QVUIIDNullCreator);
}

} // namespace

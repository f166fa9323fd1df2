// The write guard of entry commands: a command that fails at any write leaves every table byte for
// byte as it was and the entries, accounts and category tree in memory as they were, and shows the
// errors it collected; one that succeeds keeps everything once.

#include "store/TestLoadedDocument.h"

#include "model/entries/TLMAccountEntryCategory.h"
#include "store/rows/TLMEntryWriteGuard.h"
#include "support/TestShownErrors.h"
#include "support/TestTableDump.h"

#include <QObject>

namespace {

// Checking (10001) with a deposit of 100 and a debit of 30; Savings (10002) with a deposit of 10.
constexpr const char *kWriteGuardAccounts =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES "
    "('Checking',0,10001,28,'USD'),('Savings',0,10002,28,'USD');"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,toFrom,"
    "folderCreator,modifiedDate) VALUES "
    "(0,10001,0,20001,20240105,100,2,'Employer',2147483647,5),"
    "(0,10001,0,20002,20240106,-30,1,'Grocer',2147483647,5),"
    "(0,10002,0,20003,20240107,10,2,'Bank',2147483647,5);";

// Every table the transfer below can touch, and the one for removed entries. The fixed order lets
// two dumps be compared item by item.
const char *const kWriteGuardTables[] = {"entries", "splitlineitems", "removedentries", "accounts",
                                         "categories"};

// Starts each test from the loaded accounts, with a display handler that counts shown errors and
// notes which object they were shown for. Tests run a command under a guard and then compare table
// dumps and the objects in memory with copies taken beforehand.
class EntryWriteGuard : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kWriteGuardAccounts);
        TestCountShownErrors(shownErrors, &shownFor);
    }
    void TearDown() override
    {
        // The handler is shared by the whole program and reports into members of this fixture, so
        // it must be removed before they are gone.
        QVErrorController::setDisplayHandler(nullptr);
        TestLoadedDocument::TearDown();
    }
    QStringList dump()
    {
        QStringList tables;
        for (const char *table : kWriteGuardTables)
            tables << TestTableDump(db(), table);
        return tables;
    }
    // A transfer as a command makes it: 20002 changed into a split debit to Savings, a new mirror
    // there, a new category, both accounts written; false at the first write that fails.
    bool transfer(TLMEntryWriteGuard &guard)
    {
        TLMAccount &checking = account("Checking");
        TLMAccount &savings = account("Savings");
        auto debit = entry(20002);
        // The records are taken before the first change, because they hold the values at the
        // moment of recording. A record taken after setAmount would put back -45 instead of -30.
        guard.recordEntry(*debit);
        guard.recordAccount(checking);
        guard.recordAccount(savings);
        // Recorded before the new full name is added, which brings both Food and its child
        // Groceries into the tree.
        guard.recordCategories();
        const auto category = document.addCategoryWithFullName(QStringLiteral("Food:Groceries"));
        if (!category)
            return false;
        debit->setAmount(-45);
        debit->setCategory(category->idee());
        debit->addSplitLineItemWithCategory(category->idee(), QStringLiteral("Bread"), QString(), -45);
        auto mirror = std::make_shared<TLMAccountEntry>();
        // The mirror needs its identifier before the debit can point to it.
        mirror->setIdee(document.nextID());
        mirror->setAccount(&savings);
        debit->setIsLinked(true);
        debit->setLinkedEntry(mirror->idee());
        debit->setLinkedAccount(savings.idee());
        // Done once the debit has its amount and link. The mirror ends up with the opposite
        // amount, 45, which takes Savings from 10 to 55.
        debit->syncToEntry(*mirror);
        savings.addNewEntry(mirror);
        checking.setLastToAccount(savings.idee());
        // Balances are refreshed before the account rows are written, so that those rows store the
        // new ones: Checking 100 less 45, Savings 10 plus 45.
        checking.cacheRunningBalances();
        savings.cacheRunningBalances();
        // The chain stops at the first failure. When the update of Savings is refused, the debit,
        // Checking and the mirror have already been written, so the guard has the most to undo.
        return debit->writeToSQLite3(db()) && checking.writePostEntryEditDataToSQLite3(db()) &&
               mirror->writeToSQLite3(db()) && savings.writePostEntryEditDataToSQLite3(db());
    }

    int shownErrors = 0;
    QObject *shownFor = nullptr;
};

// Each case refuses one kind of write with a temporary trigger, runs the transfer, and compares
// everything with the state from just before. Dropping the trigger at the end lets the following
// case, and the successful run last, start from that same state.
TEST_F(EntryWriteGuard, AFailedWriteAnywhereLeavesTablesAndMemoryAsTheyWere)
{
    const struct
    {
        const char *name;
        const char *trigger;
    } cases[] = {
        {"entry insert", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON entries "
                         "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"mirror's account", "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON accounts WHEN NEW.number=10002 "
                             "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"split line", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON splitlineitems "
                       "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(c.trigger);
        const QStringList before = dump();
        TLMAccount &checking = account("Checking");
        TLMAccount &savings = account("Savings");
        // The copies keep the old lists even if the account's own list changes. Comparing them
        // compares pointers, so the very same entry objects have to be back in the same order.
        const TLMAccountEntryList checkingEntries = checking.entries();
        const TLMAccountEntryList savingsEntries = savings.entries();
        const double checkingBalance = checking.balance();
        const double savingsBalance = savings.balance();
        const qsizetype categoryCount = document.allCategories().size();
        const auto debit = entry(20002);
        const auto running = debit->cachedRunningBalance();
        const QVUIID category = debit->category();
        const QVUIID lastTo = checking.lastToAccount();
        // Stands in for the window of a command; its address alone is compared.
        QObject window;
        shownErrors = 0;
        {
            TLMEntryWriteGuard guard(document, &window);
            ASSERT_TRUE(guard.isOpen());
            // The transfer runs first, as the argument, and its false result is what tells the
            // guard to undo. The inner block then destroys the guard before anything is checked.
            EXPECT_FALSE(guard.finish(transfer(guard)));
        }
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(checking.entries(), checkingEntries);
        EXPECT_EQ(savings.entries(), savingsEntries);
        EXPECT_EQ(checking.balance(), checkingBalance);
        EXPECT_EQ(savings.balance(), savingsBalance);
        EXPECT_TRUE(QVUIIDEqual(checking.lastToAccount(), lastTo));
        EXPECT_EQ(document.allCategories().size(), categoryCount);
        // The parent category must be gone too, not just the full name the command asked for.
        EXPECT_EQ(document.categoryWithFullName(QStringLiteral("Food")), nullptr);
        EXPECT_EQ(debit->amount(), -30);
        EXPECT_EQ(debit->cachedRunningBalance(), running);
        EXPECT_FALSE(debit->isLinked());
        EXPECT_FALSE(debit->isSplit());
        EXPECT_TRUE(debit->splitLineItems().isEmpty());
        EXPECT_TRUE(QVUIIDEqual(debit->category(), category));
        EXPECT_GE(shownErrors, 1);
        EXPECT_EQ(shownFor, &window);
        exec("DROP TRIGGER refuse;");
    }

    // Without a trigger the same command stores everything once.
    TLMEntryWriteGuard guard(document, nullptr);
    EXPECT_TRUE(guard.finish(transfer(guard)));
    // The original deposit of 10 and one mirror; a third row would mean the mirror had been stored
    // twice.
    EXPECT_EQ(text("SELECT count(*) FROM entries WHERE accountNumber=10002"), QStringLiteral("2"));
    EXPECT_EQ(text("SELECT amount FROM entries WHERE number=20002"), QStringLiteral("-45.0"));
    // Both new categories must have reached the table, so its count equals the one in memory.
    EXPECT_EQ(text("SELECT count(*) FROM categories"), QString::number(document.allCategories().size()));
    EXPECT_EQ(text("SELECT balance FROM accounts WHERE number=10002"), QStringLiteral("55.0"));
    EXPECT_EQ(account("Savings").balance(), 55);
}

// Here every write succeeds and finish is not called, so undoing falls to the guard's destructor
// at the end of the block.
TEST_F(EntryWriteGuard, AGuardLeftUnfinishedUndoesTheCommand)
{
    const QStringList before = dump();
    const TLMAccountEntryList entries = account("Checking").entries();
    {
        TLMEntryWriteGuard guard(document, nullptr);
        // Recording the account is enough for an entry that is new: putting back the account's
        // list drops it.
        guard.recordAccount(account("Checking"));
        auto added = std::make_shared<TLMAccountEntry>();
        added->setIdee(document.nextID());
        added->setAmount(5);
        account("Checking").addNewEntry(added);
        ASSERT_TRUE(added->writeToSQLite3(db()));
    }
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(account("Checking").entries(), entries);
    // 100 less 30; the added entry would have made it 75.
    EXPECT_EQ(account("Checking").balance(), 70);
}

TEST_F(EntryWriteGuard, AFailedCommandPutsBackWhatEachEntryHadBeforeItHoweverItWasRecorded)
{
    // Recorded by its flags alone, whole, or both ways in either order: the values put back are
    // the ones from before the command, whichever record came first.
    const struct
    {
        const char *name;
        // These choose which records are taken and when: flags before the first change, the whole
        // entry between the two changes, flags after the second.
        bool flagsFirst, whole, flagsAfter;
    } cases[] = {
        {"flags", true, false, false},
        {"whole", false, true, false},
        {"flags, then whole", true, true, false},
        {"whole, then flags", false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto debit = entry(20002);
        const int32_t flags = debit->entryFlags();
        const double modified = debit->modifiedDate();
        {
            TLMEntryWriteGuard guard(document, nullptr);
            // Voiding the debit also alters the balance of Checking, so the account is recorded as
            // well.
            guard.recordAccount(account("Checking"));
            if (c.flagsFirst)
                guard.recordEntryFlags(*debit);
            // Changed between the records, as a command changing one and then another would.
            debit->setVoid(true);
            // The time acts as a marker: the original plus 1 after the first change, plus 2 after
            // the second. The value put back tells which moment a record came from.
            debit->setModifiedDate(modified + 1);
            if (c.whole)
                guard.recordEntry(*debit);
            debit->setTaxDeductible(true);
            debit->setModifiedDate(modified + 2);
            if (c.flagsAfter)
                guard.recordEntryFlags(*debit);
            // Nothing was written to the tables, so this case is about the values in memory.
            EXPECT_FALSE(guard.finish(false));
        }
        // The whole record alone was taken after the first change, which it keeps.
        const bool firstChangeKept = c.whole && !c.flagsFirst;
        EXPECT_EQ(debit->isVoid(), firstChangeKept);
        EXPECT_FALSE(debit->isTaxDeductible());
        // The void bit is masked out because a kept first change leaves it set; all other flags
        // have to match the original.
        EXPECT_EQ(debit->entryFlags() & ~TLMAccountEntry::VoidFlag, flags);
        EXPECT_EQ(debit->modifiedDate(), firstChangeKept ? modified + 1 : modified);
        // A void debit does not count, so the balance is 100 while the first change is kept, and
        // 100 less 30 otherwise.
        EXPECT_EQ(account("Checking").balance(), firstChangeKept ? 100 : 70);
        // Takes back a first change that was kept, then refreshes the balance, so the next case
        // starts from a debit that is not void and a balance of 70.
        debit->setVoid(false);
        debit->setModifiedDate(modified);
        account("Checking").cacheRunningBalances();
    }
}

} // namespace

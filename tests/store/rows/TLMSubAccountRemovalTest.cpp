// Removing a folder with its entries, and a smart folder: the rows, split lines and tombstones read
// back with SQL, the other half of a transfer that stays behind as a plain entry, the balance that
// drops, and a failure at any step that must leave every table byte for byte and the folder with
// its entries in memory.

#include "store/TestLoadedDocument.h"

#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "store/rows/TLMSubAccountRemoval.h"
#include "support/TestShownErrors.h"
#include "support/TestTableDump.h"

#include <QObject>

namespace {

// Checking (10001): a deposit of 100 of its own, and the folder "Old" (30001) holding a split
// debit of 30 (two lines) and a transfer of 50 out to Savings. Savings (10002): the transfer's
// other half, and a deposit of 10. Checking has a smart folder (40001), All Accounts one (40002).
constexpr const char *kRemovalAccounts =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency,balance,startingBalance) VALUES "
    "('Checking',0,10001,28,'USD',20,0),('Savings',0,10002,28,'USD',60,0);"
    "INSERT INTO folders (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
    "('Old',0,30001,0,10001,5);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,toFrom,"
    "folderCreator,folderNumber,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,"
    "linkedAccountNumber,modifiedDate) VALUES "
    "(0,10001,0,20001,20240105,100,2,'Employer',2147483647,1,NULL,NULL,NULL,NULL,5),"
    "(0,10001,0,20002,20240106,-30,513,'Grocer',0,30001,NULL,NULL,NULL,NULL,5),"
    "(0,10001,0,20003,20240107,-50,5,'Savings',0,30001,0,20004,0,10002,5),"
    "(0,10002,0,20004,20240107,50,6,'Checking',2147483647,2,0,20003,0,10001,5),"
    "(0,10002,0,20005,20240108,10,2,'Bank',2147483647,3,NULL,NULL,NULL,NULL,5);"
    "INSERT INTO splitlineitems (entryCreator,entryNumber,toFrom,description,amount,exchangedAmount) VALUES "
    "(0,20002,'Grocer','Bread',-10,-10),(0,20002,'Grocer','Milk',-20,-20);"
    "INSERT INTO filters (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
    "('Big',0,40001,0,10001,5),('Recent',0,40002,2147483647,1,5);";

// Covers the rows that are removed, the tables that record removals, and the accounts whose stored
// balance changes, so a partly undone removal shows in at least one dump.
const char *const kRemovalTables[] = {"entries",        "splitlineitems", "removedentries", "folders",
                                      "removedfolders", "accounts",       "filters",        "removedfilters"};

// Loads the two accounts afresh for each test and counts the errors shown. Tests call the removal
// functions directly, then read the tables with SQL and the loaded objects through the document,
// since both have to agree after a success as well as after a failure.
class SubAccountRemoval : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kRemovalAccounts);
        TestCountShownErrors(shownErrors, &shownFor);
    }
    void TearDown() override
    {
        // Removed before the base class tears down, as the handler still points at this fixture's
        // members.
        QVErrorController::setDisplayHandler(nullptr);
        TestLoadedDocument::TearDown();
    }
    QStringList dump()
    {
        QStringList tables;
        for (const char *table : kRemovalTables)
            tables << TestTableDump(db(), table);
        return tables;
    }
    // Looked up anew on each call, and null once Checking has no folder left. The pointer is not
    // owned, so it must not be used after a successful removal.
    TLMAccountFolder *folder()
    {
        TLMAccount &checking = account("Checking");
        return checking.folders().isEmpty() ? nullptr : checking.folders().first().get();
    }
    // Keeps the order of the list. Numbers are enough to tell the loaded entries apart, as all of
    // them have creator 0.
    QList<int32_t> numbers(const TLMAccountEntryList &entries)
    {
        QList<int32_t> result;
        for (const auto &each : entries)
            result << each->idee().number;
        return result;
    }

    int shownErrors = 0;
    QObject *shownFor = nullptr;
};

TEST_F(SubAccountRemoval, AFolderGoesWithItsEntriesTheirLinesAndTombstonesAndTheOtherHalfTurnsPlain)
{
    TLMAccount &checking = account("Checking");
    ASSERT_NE(folder(), nullptr);
    // 100 less 30 less 50, the starting point for the balance checked after the removal.
    ASSERT_DOUBLE_EQ(checking.balance(), 20);
    QObject window;

    ASSERT_TRUE(TLMSubAccountRemoval::removeFolder(document, checking, *folder(), &window));

    // Just the two entries filed in the folder leave a tombstone. The other half, 20004, belongs
    // to Savings and stays.
    EXPECT_EQ(text("SELECT group_concat(number) FROM (SELECT number FROM removedentries ORDER BY number)"),
              "20002,20003");
    // The loaded rows carry the time 5, so a later time shows that the tombstone was stamped at
    // removal instead of copying the entry's old time.
    EXPECT_EQ(text("SELECT count(*) FROM removedentries WHERE removedDate IS NULL OR removedDate<=5"), "0");
    EXPECT_EQ(text("SELECT group_concat(number) FROM (SELECT number FROM removedfolders)"), "30001");
    EXPECT_EQ(text("SELECT count(*) FROM folders"), "0");
    // Both stored lines belonged to 20002, so none may be left behind without an entry.
    EXPECT_EQ(text("SELECT count(*) FROM splitlineitems"), "0");
    EXPECT_EQ(text("SELECT group_concat(number) FROM (SELECT number FROM entries ORDER BY number)"),
              "20001,20004,20005");
    EXPECT_EQ(text("SELECT balance FROM accounts WHERE number=10001"), "100.0") << "20 less -30 and -50";
    // Bit 4 is set in the loaded flags of both transfer halves (5 and 6) and in no other entry.
    // For 20004 it must now be cleared, and both link creators must hold the null creator.
    EXPECT_EQ(text("SELECT (entryFlags & 4) || '|' || linkedEntryCreator || '|' || linkedAccountCreator "
                   "FROM entries WHERE number=20004"),
              QStringLiteral("0|%1|%1").arg(QVUIIDNullCreator));

    EXPECT_TRUE(checking.folders().isEmpty());
    EXPECT_DOUBLE_EQ(checking.balance(), 100);
    EXPECT_FALSE(entry(20004)->isLinked());
    // Five entries were loaded and two went with the folder.
    EXPECT_EQ(numbers(document.allAccountsEntries()).size(), 3);
    EXPECT_EQ(shownErrors, 0);
}

// Each case refuses a different step of the same removal, so whatever the earlier steps did has to
// be undone in the tables and in memory. The folder is still there after each round, which is what
// lets the next case use it again.
TEST_F(SubAccountRemoval, AFailureAtAnyStepLeavesEveryTableAndTheFolderWithItsEntries)
{
    const struct
    {
        const char *name;
        // Conditions on a number narrow a trigger to one row: the tombstone for 20003 is refused
        // while the one for 20002 is let through, which leaves work half done within a single
        // step.
        const char *trigger;
    } cases[] = {
        {"split lines", "CREATE TEMP TRIGGER refuse BEFORE DELETE ON splitlineitems "
                        "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"other half", "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON entries WHEN OLD.number=20004 "
                       "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"tombstone", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON removedentries WHEN NEW.number=20003 "
                      "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"folder row", "CREATE TEMP TRIGGER refuse BEFORE DELETE ON folders "
                       "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
        {"balance", "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON accounts "
                    "BEGIN SELECT RAISE(ABORT,'refused'); END;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(c.trigger);
        // Taken before the call, with the trigger already in place; a temporary trigger does not
        // appear in these tables.
        const QStringList before = dump();
        TLMAccount &checking = account("Checking");
        // Kept to check afterwards that the account still holds this very object, not a copy read
        // back from the table.
        TLMAccountFolder *old = folder();
        ASSERT_NE(old, nullptr);
        const QList<int32_t> filed = numbers(old->entries());
        ASSERT_EQ(filed, QList<int32_t>({20002, 20003}));
        QObject window;
        // Reset for each case, so errors counted in an earlier round cannot satisfy the check
        // below.
        shownErrors = 0;

        EXPECT_FALSE(TLMSubAccountRemoval::removeFolder(document, checking, *old, &window));

        EXPECT_EQ(dump(), before);
        EXPECT_EQ(folder(), old);
        EXPECT_EQ(numbers(old->entries()), filed);
        // The lines must survive in memory too, not just in their table.
        EXPECT_EQ(entry(20002)->splitLineItems().size(), 2);
        EXPECT_DOUBLE_EQ(checking.balance(), 20);
        EXPECT_TRUE(entry(20004)->isLinked());
        // A flag alone would not do: the other half must again name 20003 as its partner.
        EXPECT_EQ(entry(20004)->linkedEntry(), QVUIIDMake(0, 20003));
        EXPECT_GT(shownErrors, 0);
        EXPECT_EQ(shownFor, &window);
        exec("DROP TRIGGER refuse");
    }
}

TEST_F(SubAccountRemoval, ASmartFolderLeavesItsOwnersListWithATombstone)
{
    TLMAccount &checking = account("Checking");
    // Loading puts 40001 in the list of Checking and 40002 in the document's own, so each list
    // starts with one smart folder.
    ASSERT_EQ(checking.smartFolders().size(), 1);
    ASSERT_EQ(document.smartFolders().size(), 1);
    QObject window;

    ASSERT_TRUE(TLMSubAccountRemoval::removeSmartFolder(document, &checking, *checking.smartFolders().first(),
                                                        &window));
    EXPECT_TRUE(checking.smartFolders().isEmpty());
    // Removing the account's smart folder must leave the document-wide one alone.
    EXPECT_EQ(document.smartFolders().size(), 1);
    // A document-wide one is found in the document's list, whatever account is shown.
    ASSERT_TRUE(TLMSubAccountRemoval::removeSmartFolder(document, &checking, *document.smartFolders().first(),
                                                        &window));
    EXPECT_TRUE(document.smartFolders().isEmpty());
    EXPECT_EQ(text("SELECT count(*) FROM filters"), "0");
    // One tombstone for each of the two removals, whichever list the smart folder came from.
    EXPECT_EQ(text("SELECT group_concat(number) FROM (SELECT number FROM removedfilters ORDER BY number)"),
              "40001,40002");

    // The document is already loaded, so a row inserted with SQL does not reach memory. A smart
    // folder with the same identifier is therefore added by hand below, and the refused delete
    // then concerns both.
    exec("INSERT INTO filters (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
         "('Again',0,40003,0,10001,5);"
         "CREATE TEMP TRIGGER refuse BEFORE DELETE ON filters BEGIN SELECT RAISE(ABORT,'refused'); END;");
    auto again = std::make_shared<TLMFilter>();
    again->setIdee(QVUIIDMake(0, 40003));
    checking.addSmartFolder(again);
    const QStringList before = dump();
    EXPECT_FALSE(TLMSubAccountRemoval::removeSmartFolder(document, &checking, *again, &window));
    EXPECT_EQ(dump(), before);
    // The list must still hold the smart folder, since its row is still stored.
    EXPECT_EQ(checking.smartFolders().size(), 1);
    EXPECT_GT(shownErrors, 0);
}

} // namespace

/*
 * Checks the folders and smart folders of an account: their order, their rows in the database,
 * their removal with or without a tombstone, and their part as selectable sub-accounts. The
 * fixture stores the account first and then adds two folders in memory only, so folder rows appear
 * once a test calls a writer. Tests change the lists, write, and compare the tables through short
 * SQL queries. A fixed clock makes removal times and day-dependent totals exact. The last fixture
 * test makes single statements fail and compares the tables before and after.
 */
#include "model/TestRegisterEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestDocumentQueries.h"
#include "support/TestErrorScopes.h"
#include "support/TestTableDump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

const QDateTime kFoldersNow(QDate(2001, 1, 2), QTime(0, 0),
                            Qt::UTC); // 86400 seconds after the reference date

std::shared_ptr<TLMAccountFolder> makeFolder(int32_t creator, int32_t number, const char *name)
{
    auto folder = std::make_shared<TLMAccountFolder>();
    folder->setIdee(QVUIIDMake(creator, number));
    folder->setName(QString::fromLatin1(name));
    // The fraction shows up again in the stored rows, so a date cut to whole seconds would be
    // noticed.
    folder->setModifiedDate(10.5);
    return folder;
}

std::shared_ptr<TLMFilter> makeSmartFolder(int32_t number, const char *name)
{
    // Smart folders use creator 6 and the fixture's folders creator 3, so a lookup by identifier
    // can match only one of the two kinds.
    auto filter = std::make_shared<TLMFilter>();
    filter->setIdee(QVUIIDMake(6, number));
    filter->setName(QString::fromLatin1(name));
    return filter;
}

// Works for both folder and smart folder lists, as it needs only items that point to something
// with a name().
template <typename List> QString joinedNames(const List &items)
{
    QStringList list;
    for (const auto &item : items)
        list.append(item->name());
    return list.join(QLatin1Char(','));
}

// The account (1,2), stored, with two folders 3-17 and 3-18.
class AccountFolders : public TestErrorScopes, protected TestDocumentQueries
{
protected:
    // Bases are built before members, so the document does not exist yet at this point. The query
    // helper may only keep hold of it here and must not use it until the fixture is complete.
    AccountFolders() : TestDocumentQueries(document) {}

    void SetUp() override
    {
        TestErrorScopes::SetUp();
        account.setAccountsController(&document);
        account.setIdee(QVUIIDMake(1, 2));
        // The account row has to exist before the order writers run, since they update it. It is
        // written before the folders are added, so no folder rows are stored yet.
        ASSERT_TRUE(account.writeToSQLite3(db()));
        account.addFolder(first);
        account.addFolder(second);
    }

    // Declared first, so the fixed time is in force before the document, the account and the
    // folders are built.
    TestClock clock{kFoldersNow};
    TestAccountsDocument document{TestDatabase::TemplateLayout{}};
    TLMAccount account;
    std::shared_ptr<TLMAccountFolder> first = makeFolder(3, 17, "Bills");
    std::shared_ptr<TLMAccountFolder> second = makeFolder(3, 18, "Trips");
};

TEST_F(AccountFolders, OrdersAreStoredAsIdentifierTextsAndAppliedToTheLists)
{
    ASSERT_TRUE(account.writeFoldersOrderToSQLite3(db()));
    ASSERT_TRUE(account.writeSmartFoldersOrderToSQLite3(db()));
    // In SQL a NULL on either side of || makes the whole result NULL, so this also shows that an
    // empty smart folder list is stored as an empty text.
    EXPECT_EQ(text("SELECT foldersOrder||'|'||smartFoldersOrder FROM accounts"),
              QStringLiteral("3-17,3-18|"));

    // Named items first, in the text's order; unknown and repeated ones skipped; the rest after.
    account.applyFoldersOrder(QStringLiteral("3-18,9-9"));
    EXPECT_EQ(joinedNames(account.folders()), QStringLiteral("Trips,Bills"));
    auto third = makeFolder(3, 19, "Gifts");
    account.addFolder(third);
    // The list is Trips, Bills, Gifts before this call. 3-19 and 3-17 bring Gifts and Bills to the
    // front, the second 3-19 is skipped, and Trips, which is not named, follows.
    account.applyFoldersOrder(QStringLiteral("3-19,3-17,3-19"));
    EXPECT_EQ(joinedNames(account.folders()), QStringLiteral("Gifts,Bills,Trips"));

    account.setSmartFolders({makeSmartFolder(1, "Big"), makeSmartFolder(2, "Small")});
    account.applySmartFoldersOrder(QStringLiteral("6-2"));
    EXPECT_EQ(joinedNames(account.smartFolders()), QStringLiteral("Small,Big"));
    // setSmartFolders also points the filters back at the account.
    EXPECT_EQ(account.smartFolders().first()->account(), &account);
}

// The full writer stores the smart folders, the folders and both orders; the
// folder writer replaces every folder row of the account, and a folder dropped from the list
// leaves neither row nor tombstone.
TEST_F(AccountFolders, TheFullWriterStoresTheOwnedRecords)
{
    // A folder of another account, 1-3. It has to outlive the writes below, which replace the rows
    // of account 1-2 only.
    document.file().exec(
        "INSERT INTO folders (name,creator,number,accountCreator,accountNumber,modifiedDate) "
        "VALUES ('Other',5,5,1,3,1)");
    account.addSmartFolder(makeSmartFolder(1, "Big"));
    ASSERT_TRUE(account.writeToSQLite3(db()));
    // The inner query sorts by rowid so that the names are joined in the order the rows were
    // stored: the foreign row first, then the two folders in list order.
    EXPECT_EQ(
        text("SELECT group_concat(name||':'||creator||'-'||number||':'||accountNumber||':'||modifiedDate) "
             "FROM (SELECT * FROM folders ORDER BY rowid)"),
        QStringLiteral("Other:5-5:3:1.0,Bills:3-17:2:10.5,Trips:3-18:2:10.5"));
    EXPECT_EQ(text("SELECT foldersOrder||'|'||smartFoldersOrder FROM accounts"),
              QStringLiteral("3-17,3-18|6-1"));
    EXPECT_EQ(text("SELECT name||':'||accountNumber FROM filters"), QStringLiteral("Big:2"));

    // This overload takes the folder out of the list in memory and leaves its row; the one that
    // also takes a database deletes the row and leaves the list.
    account.removeFolder(first.get());
    ASSERT_TRUE(account.writeFoldersToSQLite3(db()));
    EXPECT_EQ(text("SELECT group_concat(name) FROM folders"), QStringLiteral("Other,Trips"));
    EXPECT_EQ(text("SELECT count(*) FROM removedfolders"), QStringLiteral("0"));

    // One folder written alone is updated in place.
    second->setName(QStringLiteral("Travel"));
    const QString rowid = text("SELECT rowid FROM folders WHERE number=18");
    ASSERT_TRUE(account.writeFolder(*second, db()));
    EXPECT_EQ(text("SELECT rowid||':'||name FROM folders WHERE number=18"),
              rowid + QStringLiteral(":Travel"));
    // The first folder has left the list and its row is gone, so writing it alone adds a row. That
    // makes two for the account, and the foreign folder is not counted.
    ASSERT_TRUE(account.writeFolder(*first, db()));
    EXPECT_EQ(text("SELECT count(*) FROM folders WHERE accountNumber=2"), QStringLiteral("2"));
    EXPECT_FALSE(errors().hasActualErrors());
}

// An account whose lists were never read leaves their stored rows and orders alone; one whose
// lists were emptied stores them empty, the folder rows going without tombstones.
TEST_F(AccountFolders, TheFullWriterStoresEmptiedListsAndLeavesUnreadOnes)
{
    account.addSmartFolder(makeSmartFolder(1, "Big"));
    ASSERT_TRUE(account.writeToSQLite3(db()));
    // quote() writes NULL and an empty text differently, so an order that was emptied can be told
    // from one that was never set.
    const char *stored = "SELECT (SELECT group_concat(name) FROM folders)||'|'||quote(foldersOrder)||'|'||"
                         "quote(smartFoldersOrder) FROM accounts";

    // A second object for the same stored account, with none of its lists read. If its writer took
    // an unread list for an empty one, the rows and orders stored above would be lost.
    TLMAccount unread;
    unread.setAccountsController(&document);
    unread.setIdee(account.idee());
    ASSERT_TRUE(unread.writeToSQLite3(db()));
    EXPECT_EQ(text(stored), QStringLiteral("Bills,Trips|'3-17,3-18'|'6-1'"));

    account.removeFolder(first.get());
    // Trips has moved up to index 0 after the first removal, so this empties the list.
    account.removeFolderAtIndex(0);
    account.removeSmartFolderAtIndex(0);
    ASSERT_TRUE(account.writeToSQLite3(db()));
    EXPECT_EQ(text("SELECT (SELECT count(*) FROM folders)||'|'||(SELECT count(*) FROM removedfolders)||'|'||"
                   "quote(foldersOrder)||'|'||quote(smartFoldersOrder) FROM accounts"),
              QStringLiteral("0|0|''|''"));
    EXPECT_FALSE(errors().hasActualErrors());
}

TEST_F(AccountFolders, RemovingAFolderRowAddsATombstoneOnlyWhenAskedTo)
{
    // The fixture's folders exist only in memory, so they need rows before a row can be removed.
    ASSERT_TRUE(account.writeFoldersToSQLite3(db()));
    ASSERT_TRUE(account.removeFolder(*first, db(), 0));
    EXPECT_EQ(text("SELECT group_concat(name) FROM folders"), QStringLiteral("Trips"));
    EXPECT_EQ(text("SELECT count(*) FROM removedfolders"), QStringLiteral("0"));
    // The last argument selects the removal style: 0 above leaves no trace, while this value adds
    // a tombstone.
    ASSERT_TRUE(account.removeFolder(*second, db(), 0x1 | 0x2));
    EXPECT_EQ(text("SELECT count(*) FROM folders"), QStringLiteral("0"));
    // The removal time is the fixed clock's, one day after the reference date: 24 * 3600 = 86400
    // seconds.
    EXPECT_EQ(text("SELECT creator||'-'||number||':'||removedDate FROM removedfolders"),
              QStringLiteral("3-18:86400.0"));
    // The folder stays in the list: the caller takes it out.
    EXPECT_EQ(account.folders().size(), 2);
}

// An entry filed in a folder stores the folder's identifier and reads back into that folder.
TEST_F(AccountFolders, AnEntryInAFolderIsStoredWithTheFolderAndReadBackIntoIt)
{
    auto own = makeRegisterEntry(1, 20200101, 5);
    auto filed = makeRegisterEntry(2, 20200102, -3);
    // Reads the own list while the table holds no entries, so whatever it contains later was put
    // there by addNewEntry.
    std::ignore = account.entries();
    account.addNewEntry(own);
    account.setSubAccount(second.get());
    account.addNewEntry(filed);
    ASSERT_EQ(account.folderWithEntry(filed.get()), second.get());
    EXPECT_EQ(account.folderWithEntry(own.get()), nullptr);
    // Both entries are written only after they have been placed, as the row records the folder
    // that holds the entry at that moment.
    ASSERT_TRUE(own->writeToSQLite3(db()));
    ASSERT_TRUE(filed->writeToSQLite3(db()));
    // An entry outside any folder is stored with 2147483647, the largest 32-bit value, as its
    // folder creator; the query turns that into 'none'.
    EXPECT_EQ(text("SELECT group_concat(number||':'||CASE WHEN folderCreator=2147483647 THEN 'none' ELSE "
                   "folderCreator||'-'||folderNumber END) FROM (SELECT * FROM entries ORDER BY number)"),
              QStringLiteral("1:none,2:3-18"));

    // A fresh object with the same identifier, so the entries below can only come from the
    // database.
    TLMAccount reread;
    reread.setAccountsController(&document);
    reread.setIdee(account.idee());
    auto folder = makeFolder(3, 18, "Trips");
    // The folder needs its account before its entries are asked for, because it reaches the
    // database through it. Only the identifier 3-18 ties this new folder object to the stored
    // rows.
    reread.addFolder(folder);
    ASSERT_EQ(folder->entries().size(), 1);
    EXPECT_EQ(folder->entries().first()->idee().number, 2);
    EXPECT_EQ(folder->entries().first()->account(), &reread);
    ASSERT_EQ(reread.entries().size(), 1);
    EXPECT_EQ(reread.entries().first()->idee().number, 1);

    // Identity, not equality: an equal object in a folder does not take the own entry there.
    reread.entries().first()->setAccount(&reread);
    folder->entries().append(reread.entries().first());
    EXPECT_EQ(reread.folderWithEntry(reread.entries().first().get()), nullptr);
    EXPECT_FALSE(errors().hasActualErrors());
}

TEST_F(AccountFolders, SubAccountsAreTheSmartFoldersThenTheFolders)
{
    auto big = makeSmartFolder(1, "Big");
    account.addSmartFolder(big);
    account.addSmartFolder(big);
    const auto list = account.subAccounts();
    // Three, although big was added twice: the smart folder is at index 0, Bills at 1 and Trips at
    // 2.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(account.subAccountAtIndex(0), TLMAccount::SubAccount(big.get()));
    EXPECT_EQ(account.subAccountAtIndex(2), TLMAccount::SubAccount(second.get()));
    // An index past the end or below zero gives the empty choice and does not fail.
    EXPECT_EQ(account.subAccountAtIndex(3), TLMAccount::SubAccount());
    EXPECT_EQ(account.subAccountAtIndex(-1), TLMAccount::SubAccount());
    EXPECT_EQ(account.subAccountWithIdee(QVUIIDMake(3, 17)), TLMAccount::SubAccount(first.get()));
    EXPECT_EQ(account.subAccountWithIdee(QVUIIDMake(6, 1)), TLMAccount::SubAccount(big.get()));
    EXPECT_EQ(account.subAccountWithIdee(QVUIIDMake(9, 9)), TLMAccount::SubAccount());

    // The selection is one value that holds either kind, so choosing a smart folder makes folder()
    // null.
    account.setSubAccount(big.get());
    EXPECT_EQ(account.smartFolder(), big.get());
    EXPECT_EQ(account.folder(), nullptr);
    // Removing the selected smart folder also clears the selection, which would otherwise still
    // point at an item the account no longer holds.
    account.removeSmartFolderAtIndex(0);
    EXPECT_TRUE(account.smartFolders().isEmpty());
    EXPECT_EQ(big->account(), nullptr);
    EXPECT_EQ(account.subAccount(), TLMAccount::SubAccount());
    account.setSubAccount(first.get());
    EXPECT_EQ(account.folder(), first.get());
    // The index counts within the folders only, so 0 is Bills and not the first sub-account.
    account.removeFolderAtIndex(0);
    EXPECT_EQ(account.subAccount(), TLMAccount::SubAccount());
    // Unlike a removed smart folder, a removed folder keeps its pointer to the account.
    EXPECT_EQ(first->account(), &account);
    account.removeAllFolders();
    EXPECT_TRUE(account.folders().isEmpty());
}

TEST(AccountFolder, ValuesTotalsAndTheDictionaryForm)
{
    TestClock clock{QDateTime(QDate(2020, 1, 2), QTime(12, 0), Qt::UTC)};
    TLMAccountFolder folder;
    EXPECT_EQ(folder.name(), QStringLiteral("Untitled"));
    EXPECT_EQ(folder.idee().creator, QVUIIDNullCreator);
    folder.setName(QStringLiteral("Bills"));
    // A null name brings the default name back.
    folder.setName(QString());
    EXPECT_EQ(folder.name(), QStringLiteral("Untitled"));
    // No account, no database: the list reads as empty.
    EXPECT_TRUE(folder.entries().isEmpty());

    folder.setEntries({makeRegisterEntry(1, 20200101, 10.25), makeRegisterEntry(2, 20200102, -0.5),
                       makeRegisterEntry(3, 20200103, 7),
                       makeRegisterEntry(4, 20200101, 100, TLMAccountEntry::VoidFlag)});
    // 10.25 - 0.5 + 7 = 16.75; the void entry of 100 is left out.
    EXPECT_DOUBLE_EQ(folder.total(), 16.75);
    // The clock stands at noon on 2 January 2020, so the 7 dated 3 January does not count yet:
    // 10.25 - 0.5 = 9.75.
    EXPECT_DOUBLE_EQ(folder.todaysTotal(), 9.75);

    folder.setName(QStringLiteral("Bills"));
    folder.setIdee(QVUIIDMake(3, 17));
    folder.setModifiedDate(12.5);
    const TLMAccountFolder copy(folder.asDictionary());
    EXPECT_EQ(copy.name(), QStringLiteral("Bills"));
    EXPECT_TRUE(QVUIIDEqual(copy.idee(), QVUIIDMake(3, 17)));
    EXPECT_EQ(copy.modifiedDate(), 12.5);
    ASSERT_NE(copy.heldEntries(), nullptr);
    // The void entry is missing from the totals but is still carried over with the others.
    EXPECT_EQ(copy.heldEntries()->size(), 4);

    // Bad input: not a list leaves the list; an item that is no dictionary is skipped.
    EXPECT_FALSE(folder.initEntries(QStringLiteral("text")).has_value());
    EXPECT_EQ(folder.entries().size(), 4);
    const auto read =
        folder.initEntries(QVariantList{QStringLiteral("x"), makeRegisterEntry(5, 1, 1)->asDictionary()});
    ASSERT_TRUE(read.has_value());
    // A list that can be read replaces the old entries, so one remains of the former four, and the
    // text item is passed over.
    EXPECT_EQ(folder.entries().size(), 1);
    EXPECT_FALSE(folder.initEntries(QVariant()).has_value());
}

// A trigger makes one statement of a folder writer or remover fail: it answers no with the step
// error and leaves the tables as they were, and the account removal takes the smart folders too.
TEST_F(AccountFolders, AFailedStepLeavesTheTablesAsTheyWere)
{
    // Row triggers fire only for rows a statement touches, so the delete and update cases need
    // stored folders.
    ASSERT_TRUE(account.writeFoldersToSQLite3(db()));
    using Write = std::function<bool()>;
    struct Case
    {
        // The event and table of the trigger, placed after BEFORE in its CREATE TRIGGER statement.
        const char *failing;
        Write write;
    };
    // The calls capture by reference and run later in the loop, so they see the smart folders and
    // the new name set after this table.
    const Case cases[] = {
        {"DELETE ON folders", [&] { return account.writeFoldersToSQLite3(db()); }},
        {"INSERT ON folders", [&] { return account.writeFoldersToSQLite3(db()); }},
        {"UPDATE ON folders", [&] { return account.writeFolder(*first, db()); }},
        {"DELETE ON folders", [&] { return account.removeFolder(*first, db(), 0); }},
        {"INSERT ON removedfolders", [&] { return account.removeFolder(*first, db(), 1); }},
        {"DELETE ON folders", [&] { return account.removeFoldersFromSQLite3(db()); }},
        {"UPDATE ON accounts", [&] { return account.writeFoldersOrderToSQLite3(db()); }},
        {"UPDATE ON accounts", [&] { return account.writeSmartFoldersOrderToSQLite3(db()); }},
        {"INSERT ON filters", [&] { return account.writeSmartFoldersToSQLite3(db()); }},
        {"INSERT ON filters", [&] { return account.writeToSQLite3(db()); }},
        {"DELETE ON filters", [&] { return TLMAccount::removeAccountIdee(account.idee(), db(), 3); }},
        {"INSERT ON removedfilters", [&] { return TLMAccount::removeAccountIdee(account.idee(), db(), 3); }},
    };
    account.addSmartFolder(makeSmartFolder(1, "Big"));
    account.addSmartFolder(makeSmartFolder(2, "Small"));
    // Makes the list differ from the stored rows, so a folder write that partly went through would
    // change the dump.
    first->setName(QStringLiteral("Renamed"));
    const auto dump = [&] {
        QString tables;
        for (const char *table : {"accounts", "folders", "removedfolders", "filters", "removedfilters"})
            tables += TestTableDump(db(), table);
        return tables;
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(index++) + " " + c.failing);
        // The index has already been raised, so this is the eleventh case, shown as 10 in the
        // trace. The writes before it failed and left no filter rows, but the last two cases need
        // some to remove, so a full write stores them now.
        if (index == 11) {
            ASSERT_TRUE(account.writeToSQLite3(db()));
        }
        errors().removeAllErrors();
        const QString before = dump();
        // ABORT undoes only the statement that failed. What the same call changed before it has to
        // be rolled back by the call itself, and the equal dumps below show that it was.
        document.file().exec((QByteArray("CREATE TRIGGER fail BEFORE ") + c.failing +
                              " BEGIN SELECT RAISE(ABORT,'injected'); END")
                                 .constData());
        EXPECT_FALSE(c.write());
        EXPECT_EQ(dump(), before);
        EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("unableToStepDatabaseStatement")));
        // A transaction left open would spill into the next case.
        EXPECT_FALSE(document.file().inTransaction());
        // The next case creates a trigger of the same name, so this one has to go first.
        document.file().exec("DROP TRIGGER fail");
    }
    // The failed calls left the list in memory alone as well.
    EXPECT_EQ(account.folders().size(), 2);

    // Without the trigger the removal takes both smart folders, each with its tombstone at style 3.
    ASSERT_TRUE(TLMAccount::removeAccountIdee(account.idee(), db(), 3));
    EXPECT_EQ(text("SELECT count(*) FROM filters"), QStringLiteral("0"));
    EXPECT_EQ(text("SELECT group_concat(creator||'-'||number) FROM removedfilters"),
              QStringLiteral("6-1,6-2"));
}

} // namespace

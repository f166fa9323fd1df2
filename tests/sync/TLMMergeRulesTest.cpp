/*
 * Checks which records the receiving file holds after a merge. Each test writes rows and
 * tombstones, the dated entries of the removed... tables, into the two databases, calls merge()
 * and queries the receiving file. Dates decide first; then come the rules that override them, for
 * records still in use, for records owned by a removed account and for removed records that
 * something still names. Identifiers are pairs of creator and number, except for currencies, which
 * go by their code.
 */
#include "TestMergeFiles.h"

#include <gtest/gtest.h>

namespace {

using TLMMergeRulesTest = TestMergeFiles;

// One category (0,5), "Mine" in the receiving file and "Theirs" in the incoming one, and the
// receiving name it has after the merge ("" when it is gone).
struct DateCase
{
    const char *name;
    const char *receivingSQL;
    const char *incomingSQL;
    const char *expectedName;
    // Rows left in removedcategories after the merge, which shows whether a tombstone was kept,
    // dropped or taken over.
    int receivingTombstones;
};

// Between two rows the incoming one needs a strictly newer date, and fractions count: 100.5 beats
// 100. Between a row and a tombstone the row wins a tie, whichever file it is in. A row that beats
// the receiving tombstone also clears it, hence 0 in that case, while an incoming tombstone dated
// 101 removes the row dated 100 and is recorded here, hence 1. An incoming tombstone that loses is
// not copied.
const DateCase dateCases[] = {
    {"equalDatesKeepTheReceivingRow",
     "INSERT INTO categories (name,creator,number,modifiedDate) VALUES ('Mine',0,5,100)",
     "INSERT INTO categories (name,creator,number,modifiedDate) VALUES ('Theirs',0,5,100)", "Mine", 0},
    {"aNewerIncomingRowReplacesIt",
     "INSERT INTO categories (name,creator,number,modifiedDate) VALUES ('Mine',0,5,100)",
     "INSERT INTO categories (name,creator,number,modifiedDate) VALUES ('Theirs',0,5,100.5)", "Theirs", 0},
    {"anOlderIncomingRowIsIgnored",
     "INSERT INTO categories (name,creator,number,modifiedDate) VALUES ('Mine',0,5,100)",
     "INSERT INTO categories (name,creator,number,modifiedDate) VALUES ('Theirs',0,5,99)", "Mine", 0},
    {"aRowDatedLikeTheReceivingTombstoneBeatsIt", "INSERT INTO removedcategories VALUES (0,5,100)",
     "INSERT INTO categories (name,creator,number,modifiedDate) VALUES ('Theirs',0,5,100)", "Theirs", 0},
    {"aRowOneSecondOlderThanTheTombstoneStaysRemoved", "INSERT INTO removedcategories VALUES (0,5,100)",
     "INSERT INTO categories (name,creator,number,modifiedDate) VALUES ('Theirs',0,5,99)", "", 1},
    {"aTombstoneDatedLikeTheRowKeepsIt",
     "INSERT INTO categories (name,creator,number,modifiedDate) VALUES ('Mine',0,5,100)",
     "INSERT INTO removedcategories VALUES (0,5,100)", "Mine", 0},
    {"aNewerTombstoneRemovesTheRow",
     "INSERT INTO categories (name,creator,number,modifiedDate) VALUES ('Mine',0,5,100)",
     "INSERT INTO removedcategories VALUES (0,5,101)", "", 1},
    {"aRowTheReceivingFileNeverHadIsAdded", "",
     "INSERT INTO categories (name,creator,number,modifiedDate) VALUES "
     "('Theirs',0,5,1)",
     "Theirs", 0},
};

TEST_F(TLMMergeRulesTest, theNewerDateWinsAndEqualDatesKeepTheReceivingRowButBeatItsTombstone)
{
    for (const DateCase &dates : dateCases) {
        SCOPED_TRACE(dates.name);
        // The cases share one pair of databases and the same identifier (0,5), so both tables are
        // emptied in both files; a row or tombstone left from the case before would change the
        // outcome.
        receiving.exec("DELETE FROM categories; DELETE FROM removedcategories;");
        incoming.exec("DELETE FROM categories; DELETE FROM removedcategories;");
        receiving.exec(dates.receivingSQL);
        incoming.exec(dates.incomingSQL);

        ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

        EXPECT_EQ(receiving.text("SELECT name FROM categories WHERE creator=0 AND number=5"),
                  QString::fromLatin1(dates.expectedName));
        EXPECT_EQ(receiving.integer("SELECT count(*) FROM removedcategories"), dates.receivingTombstones);
    }
}

// In SQL a doubled quote stands for one, so the codes are A'B, C'D and X'Y. Put unescaped into a
// statement, such a code would end its string literal early. The three codes cover a replacement
// (200 beats 100), an addition and a removal (300 beats 100), each of which has to find or write
// the row by its code.
TEST_F(TLMMergeRulesTest, aCurrencyCodeHoldingAQuoteMergesLikeAnyOther)
{
    receiving.exec("INSERT INTO currencies (code,description,modifiedDate) VALUES ('A''B','Mine',100);"
                   "INSERT INTO currencies (code,description,modifiedDate) VALUES ('X''Y','Mine',100);");
    incoming.exec("INSERT INTO currencies (code,description,modifiedDate) VALUES ('A''B','Theirs',200);"
                  "INSERT INTO currencies (code,description,modifiedDate) VALUES ('C''D','Theirs',1);"
                  "INSERT INTO removedcurrencies VALUES ('X''Y',300);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text("SELECT group_concat(code || '=' || description) FROM "
                             "(SELECT * FROM currencies ORDER BY code)"),
              QStringLiteral("A'B=Theirs,C'D=Theirs"));
}

// Entry 10 is new and brings its lines a and b. Entry 11 is dated 500, later than the tombstone of
// its account (0,2) at 100, yet it stays out together with its line: the removed account decides,
// not the entry's own date. Entry 12 is replaced, 200 against 100, and its split lines are
// replaced as a set, so three old lines give way to the single new one.
TEST_F(TLMMergeRulesTest, entriesArriveWithTheirSplitLinesUnlessTheirAccountWasRemovedHere)
{
    receiving.exec(
        "INSERT INTO removedaccounts VALUES (0,2,100);"
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,modifiedDate) VALUES "
        "(0,1,0,12,100);"
        "INSERT INTO splitlineitems (entryCreator,entryNumber,description) VALUES (0,12,'old one'),"
        "(0,12,'old two'),(0,12,'old three');");
    incoming.exec("INSERT INTO entries (accountCreator,accountNumber,creator,number,modifiedDate) VALUES "
                  "(0,1,0,10,1),(0,2,0,11,500),(0,1,0,12,200);"
                  "INSERT INTO splitlineitems (entryCreator,entryNumber,description) VALUES "
                  "(0,10,'a'),(0,10,'b'),(0,11,'lost'),(0,12,'new');");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text("SELECT group_concat(number) FROM (SELECT number FROM entries ORDER BY number)"),
              QStringLiteral("10,12"));
    EXPECT_EQ(receiving.text("SELECT group_concat(entryNumber || description) FROM "
                             "(SELECT * FROM splitlineitems ORDER BY entryNumber, description)"),
              QStringLiteral("10a,10b,12new"));
}

// Groups and conditions carry no date here and follow their filter. Filter 70 wins with 200
// against 100, so group (0,71) and its condition go, and (0,72) and (3,60) come in. Matching
// creators and numbers separately, 0 or 3 with 72 or 60, would also hit (0,60) of filter 90; the
// pair has to be compared as a whole.
TEST_F(TLMMergeRulesTest, aChangedSmartFolderHoldsExactlyTheIncomingGroupsAndConditions)
{
    // The other filter's group shares a creator with one incoming group and a number with the
    // other: its condition belongs to neither and stays.
    receiving.exec(
        "INSERT INTO filters (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
        "('Big',0,70,0,1,100),('Other',0,90,0,1,100);"
        "INSERT INTO filterconditiongroups (creator,number,filterCreator,filterNumber) VALUES "
        "(0,71,0,70),(0,60,0,90);"
        "INSERT INTO filterconditions (data,conditiongroupCreator,conditiongroupNumber) VALUES "
        "('mine',0,71),('other',0,60);");
    incoming.exec(
        "INSERT INTO filters (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
        "('Bigger',0,70,0,1,200);"
        "INSERT INTO filterconditiongroups (creator,number,filterCreator,filterNumber) VALUES "
        "(0,72,0,70),(3,60,0,70);"
        "INSERT INTO filterconditions (data,conditiongroupCreator,conditiongroupNumber) VALUES "
        "('a',0,72),('b',3,60),('c',3,60);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text("SELECT group_concat(name) FROM (SELECT name FROM filters ORDER BY name)"),
              QStringLiteral("Bigger,Other"));
    EXPECT_EQ(receiving.text("SELECT group_concat(creator || ':' || number || '>' || filterNumber) FROM "
                             "(SELECT * FROM filterconditiongroups ORDER BY filterNumber, creator, number)"),
              QStringLiteral("0:72>70,3:60>70,0:60>90"));
    EXPECT_EQ(
        receiving.text("SELECT group_concat(data) FROM (SELECT data FROM filterconditions ORDER BY data)"),
        QStringLiteral("a,b,c,other"));
}

// The tombstones dated 200 are newer than the rows dated 100, so by date alone all of these
// records would go. Being used comes first: Rent is held by the split line, Home by being the
// parent of Rent, Fee and EUR by the account. Spare, Unused and GBP have no such user and are
// removed.
TEST_F(TLMMergeRulesTest, removedRecordsStillInUseStayAndUnusedOnesGo)
{
    // Home > Rent, where only a split line uses Rent; Spare is used by nothing; the type Fee is
    // only an account's default debit type; the currency EUR is an account's.
    execBoth("INSERT INTO accounts (name,creator,number,currency,modifiedDate,defaultDebitTypeCreator,"
             "defaultDebitTypeNumber) VALUES ('Checking',0,1,'EUR',100,0,20);"
             "INSERT INTO entries (accountCreator,accountNumber,creator,number,modifiedDate) VALUES "
             "(0,1,0,10,100);"
             "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber) VALUES "
             "(0,10,0,30);"
             "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
             "('Home',0,29,100,2147483647,0),('Rent',0,30,100,0,29),('Spare',0,31,100,2147483647,0);"
             "INSERT INTO types (accountCreator,accountNumber,name,creator,number,modifiedDate) VALUES "
             "(0,1,'Fee',0,20,100),(0,1,'Unused',0,21,100);"
             "INSERT INTO currencies (code,modifiedDate) VALUES ('EUR',100),('GBP',100);");
    // Only the categories, types and currencies are deleted over there. The account, the entry and
    // the split line stay the same in both files, so the references that keep the records alive
    // are still present after the merge.
    incoming.exec("DELETE FROM categories; DELETE FROM types; DELETE FROM currencies;"
                  "INSERT INTO removedcategories VALUES (0,29,200),(0,30,200),(0,31,200);"
                  "INSERT INTO removedtypes VALUES (0,20,200),(0,21,200);"
                  "INSERT INTO removedcurrencies VALUES ('EUR',200),('GBP',200);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text("SELECT group_concat(name) FROM (SELECT name FROM categories ORDER BY name)"),
              QStringLiteral("Home,Rent"));
    EXPECT_EQ(receiving.text("SELECT group_concat(name) FROM types"), QStringLiteral("Fee"));
    EXPECT_EQ(receiving.text("SELECT group_concat(code) FROM currencies"), QStringLiteral("EUR"));
}

// Entry 10 uses Ping, whose parent is Pong, whose parent is Ping again. A walk that only stops at
// a category without a parent would go 40, 41, 40 and so on without end. Both stay: Ping because
// it is used, Pong because it is an ancestor of a used category.
TEST_F(TLMMergeRulesTest, aLoopOfParentsEndsTheWalkUpACategorysAncestors)
{
    // Two categories that name each other as parent, one of them in use, both removed over there.
    execBoth(
        "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
        "('Ping',0,40,100,0,41),('Pong',0,41,100,0,40);"
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,categoryCreator,categoryNumber,"
        "modifiedDate) VALUES (0,1,0,10,0,40,100);");
    incoming.exec("DELETE FROM categories; INSERT INTO removedcategories VALUES (0,40,200),(0,41,200);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text("SELECT group_concat(name) FROM (SELECT name FROM categories ORDER BY name)"),
              QStringLiteral("Ping,Pong"));
}

// The incoming file still holds account 1 and its records beside the tombstone, so the merge has
// to delete them here and also not bring them back. Removal follows the ownership down: account 1
// to entry 10 and its split line, and to filter 70, group 72 and condition x. The records of
// account 2 are in the same tables and show that the deletion is limited to one owner.
TEST_F(TLMMergeRulesTest, aRemovedAccountGoesWithEverythingOfItsOwn)
{
    execBoth(
        "INSERT INTO accounts (name,creator,number,modifiedDate) VALUES ('Old',0,1,100),('Kept',0,2,100);"
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,modifiedDate) VALUES "
        "(0,1,0,10,100),(0,2,0,11,100);"
        "INSERT INTO splitlineitems (entryCreator,entryNumber) VALUES (0,10),(0,11);"
        "INSERT INTO filters (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
        "('Old''s',0,70,0,1,100),('Kept''s',0,71,0,2,100);"
        "INSERT INTO filterconditiongroups (creator,number,filterCreator,filterNumber) VALUES (0,72,0,70);"
        "INSERT INTO filterconditions (data,conditiongroupCreator,conditiongroupNumber) VALUES ('x',0,72);");
    incoming.exec("INSERT INTO removedaccounts VALUES (0,1,200);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text("SELECT group_concat(name) FROM accounts"), QStringLiteral("Kept"));
    EXPECT_EQ(receiving.text("SELECT group_concat(number) FROM entries"), QStringLiteral("11"));
    EXPECT_EQ(receiving.text("SELECT group_concat(entryNumber) FROM splitlineitems"), QStringLiteral("11"));
    EXPECT_EQ(receiving.text("SELECT group_concat(name) FROM filters"), QStringLiteral("Kept's"));
    EXPECT_EQ(receiving.integer("SELECT count(*) FROM filterconditiongroups"), 0);
    EXPECT_EQ(receiving.integer("SELECT count(*) FROM filterconditions"), 0);
}

// By date the incoming rows would lose, 50 against tombstones of 100. They return because entry 10
// names type 20 and category 30, and Home follows as the parent of Rent, although no entry names
// it. The tombstone of a record that returns is deleted, or the record would be present and
// removed at once. Type 22 is neither named here nor present in the incoming file, so its
// tombstone stays.
TEST_F(TLMMergeRulesTest, aTombstonedRecordStillNamedHereComesBackFromTheIncomingFile)
{
    // The receiving file removed the type Fee and the category Rent (under Home, removed too)
    // while an entry still names them; the incoming file has older versions of all three.
    receiving.exec("INSERT INTO entries (accountCreator,accountNumber,creator,number,typeCreator,typeNumber,"
                   "categoryCreator,categoryNumber,modifiedDate) VALUES (0,1,0,10,0,20,0,30,100);"
                   "INSERT INTO removedtypes VALUES (0,20,100),(0,22,100);"
                   "INSERT INTO removedcategories VALUES (0,29,100),(0,30,100);");
    incoming.exec(
        "INSERT INTO types (accountCreator,accountNumber,name,creator,number,modifiedDate) VALUES "
        "(0,1,'Fee',0,20,50);"
        "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
        "('Home',0,29,50,2147483647,0),('Rent',0,30,50,0,29);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text("SELECT group_concat(name) FROM types"), QStringLiteral("Fee"));
    EXPECT_EQ(receiving.text("SELECT group_concat(name) FROM (SELECT name FROM categories ORDER BY name)"),
              QStringLiteral("Home,Rent"));
    EXPECT_EQ(receiving.text("SELECT group_concat(number) FROM removedtypes"), QStringLiteral("22"));
    EXPECT_EQ(receiving.integer("SELECT count(*) FROM removedcategories"), 0);
}

} // namespace

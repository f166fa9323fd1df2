/*
 * Merges files that hold the same thing under different identifiers and checks that one row
 * remains, with references to the dropped row moved to it. Schedule commitments, types, categories
 * and check addresses each have their own rule for what counts as the same. The receiving file's
 * identifier survives in these cases, while the contents can come from the incoming side when that
 * is newer. Some tests read the incoming file as well, since the merge rewrites it on the way.
 */
#include "TestMergeFiles.h"

#include "model/entries/TLMAccountEntryCategory.h"
#include "support/TestLogCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TLMMergeUnificationsTest = TestMergeFiles;

TEST_F(TLMMergeUnificationsTest, anOccurrenceCommittedOnBothSidesEndsAsOneEntry)
{
    execBoth("INSERT INTO schedules (accountCreator,accountNumber,creator,number,modifiedDate) VALUES "
             "(0,1,0,40,1);");
    // Both sides committed schedule 0-40 for 20240105, the receiving one as entry 3-10044 dated
    // 100 and the incoming one as 1-10044 dated 200. The shared occurrence makes them one,
    // although their identifiers differ.
    receiving.exec("INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) "
                   "VALUES (0,1,3,10044,-10,100);"
                   "INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES (3,10044,-10);"
                   "INSERT INTO schedulecommittedentries VALUES (0,40,3,10044,2147483647,7,20240105);");
    incoming.exec("INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate) "
                  "VALUES (0,1,1,10044,-12,200);"
                  "INSERT INTO splitlineitems (entryCreator,entryNumber,amount) VALUES (1,10044,-12);"
                  "INSERT INTO removedentries VALUES (1,10044,50);"
                  "INSERT INTO schedulecommittedentries VALUES (0,40,1,10044,2147483647,9,20240105);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    // Identifier and contents come from different sides: 3-10044 is the receiving key, -12 the
    // amount of the incoming entry, which is newer (200 against 100).
    EXPECT_EQ(receiving.text("SELECT group_concat(creator || '-' || number || ':' || amount) FROM entries"),
              QStringLiteral("3-10044:-12.0"));
    EXPECT_EQ(receiving.text("SELECT group_concat(entryCreator || ':' || amount) FROM splitlineitems"),
              QStringLiteral("3:-12.0"));
    EXPECT_EQ(receiving.integer("SELECT count(*) FROM schedulecommittedentries"), 1);
    // The incoming removal is dated 50, before the entry's last change at 200, so it must not
    // reach the receiving file; in the incoming one it is renamed to the surviving key.
    EXPECT_EQ(receiving.integer("SELECT count(*) FROM removedentries"), 0);
    EXPECT_EQ(incoming.text("SELECT creator || '-' || number FROM removedentries"),
              QStringLiteral("3-10044"));
    // The link follows the receiving side as well: 7 replaces the incoming 9.
    EXPECT_EQ(incoming.text("SELECT entryCreator || ',' || linkedEntryNumber FROM schedulecommittedentries"),
              QStringLiteral("3,7"));
}

TEST_F(TLMMergeUnificationsTest, aTypeOfOneAccountNameAndKindBecomesOneAndItsDuplicateCannotComeBack)
{
    execBoth(
        "INSERT INTO accounts (name,creator,number,currency,modifiedDate) VALUES ('Checking',0,1,'USD',1);");
    receiving.exec(
        "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isDeposit,modifiedDate) "
        "VALUES (0,1,'Fee',0,20,0,1);");
    // Only number 21 matches the receiving type 20 in account, exact name and kind; 22 differs in
    // case and 23 in isDeposit. The account and an entry refer to 21, so both references have to
    // move. The account's date of 5 makes the incoming row the newer one, which brings its default
    // type along.
    incoming.exec(
        "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isDeposit,modifiedDate) "
        "VALUES (0,1,'Fee',0,21,0,1),(0,1,'fee',0,22,0,1),(0,1,'Fee',0,23,1,1);"
        "UPDATE accounts SET defaultDebitTypeCreator=0,defaultDebitTypeNumber=21,modifiedDate=5;"
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,typeCreator,typeNumber,"
        "modifiedDate) VALUES (0,1,0,10,0,21,1);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text("SELECT group_concat(number) FROM (SELECT number FROM types ORDER BY number)"),
              QStringLiteral("20,22,23"))
        << "names compare exactly and a deposit type is another kind";
    EXPECT_EQ(receiving.text("SELECT typeNumber FROM entries"), QStringLiteral("20"));
    EXPECT_EQ(receiving.text("SELECT defaultDebitTypeNumber FROM accounts"), QStringLiteral("20"));
    EXPECT_EQ(receiving.text("SELECT group_concat(number) FROM removedtypes"), QStringLiteral("21"));
    // This is the largest finite double, so no modification date can be later than the removal and
    // type 21 stays removed in later merges.
    EXPECT_EQ(receiving.integer("SELECT removedDate = 1.7976931348623157e308 FROM removedtypes"), 1);
}

TEST_F(TLMMergeUnificationsTest, categoriesOfOnePathIgnoringCaseBecomeOne)
{
    // Food and food are one path when case is ignored, yet both are in the receiving file already
    // and both must stay.
    receiving.exec(
        "INSERT INTO categories (name,creator,number,parentCreator,parentNumber,modifiedDate) VALUES "
        "('Expenses',0,1,2147483647,0,1),('Home',0,2,0,1,1),('Food',0,3,2147483647,0,1),"
        "('food',0,4,2147483647,0,1);");
    // Paths are compared from the top: 1-6 is EXPENSES/home and equals Expenses/Home, so it
    // becomes 0-2 and the entry filed under it must follow.
    incoming.exec(
        "INSERT INTO categories (name,creator,number,parentCreator,parentNumber,modifiedDate) VALUES "
        "('EXPENSES',1,5,2147483647,0,1),('home',1,6,1,5,1),('Food',0,3,2147483647,0,1);"
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,categoryCreator,categoryNumber,"
        "modifiedDate) VALUES (0,1,1,10,1,6,1);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(
        receiving.text("SELECT group_concat(creator || '-' || number) FROM (SELECT * FROM categories ORDER "
                       "BY number)"),
        QStringLiteral("0-1,0-2,0-3,0-4"));
    EXPECT_EQ(receiving.text("SELECT categoryCreator || '-' || categoryNumber FROM entries"),
              QStringLiteral("0-2"));
    EXPECT_EQ(incoming.text("SELECT group_concat(number) FROM categories"), QStringLiteral("3"))
        << "a category both files hold under one identifier stays itself";
}

// A chain of `levels` categories "Level 1" … under creator `creator`, each the child of the one
// before; the first is a top-level category.
QByteArray categoryChain(int creator, int levels)
{
    // The parent number is i-1 throughout, so level 7 hangs under 6, and level 1 gets 0 beside the
    // creator value of a top-level category.
    return QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<") +
           QByteArray::number(levels) +
           ") INSERT INTO categories (name,creator,number,parentCreator,parentNumber,modifiedDate) "
           "SELECT 'Level ' || i," +
           QByteArray::number(creator) + ",i,CASE WHEN i=1 THEN 2147483647 ELSE " +
           QByteArray::number(creator) + " END,i-1,1 FROM n;";
}

TEST_F(TLMMergeUnificationsTest, aCategoryChainIsUnifiedOnlyAsDeepAsTheDocumentReadsCategories)
{
    // Levels 1 to readable stand at depths 0 to SQLite3ReadDepth; the rest are never read.
    constexpr int readable = TLMAccountEntryCategory::SQLite3ReadDepth + 1;
    // The expected results fit a read depth of 100: levels 1 to 101 can be unified and 200 more
    // lie below them, 301 in each file.
    constexpr int levels = readable + 200;
    receiving.exec(categoryChain(0, levels).constData());
    incoming.exec(categoryChain(1, levels).constData());
    incoming.exec(
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,categoryCreator,"
        "categoryNumber,modifiedDate) VALUES (0,1,1,10,1,50,1),(0,1,1,11,1,101,1),(0,1,1,12,1,102,1);");
    TestLogCapture log;

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text("SELECT group_concat(categoryCreator || '-' || categoryNumber) FROM (SELECT * "
                             "FROM entries ORDER BY number)"),
              QStringLiteral("0-50,0-101,1-102"));
    // The receiving 301 stay and the 200 incoming levels below the readable ones are added, 501 in
    // all.
    EXPECT_EQ(receiving.integer("SELECT count(*) FROM categories"), levels + (levels - readable));
    EXPECT_EQ(
        receiving.text("SELECT parentCreator || '-' || parentNumber FROM categories WHERE creator=1 AND "
                       "number=102"),
        QStringLiteral("0-101"))
        << "the first level left out hangs under the unified level above it";
    const QString tooDeep =
        QStringLiteral("is more than %1 levels deep").arg(TLMAccountEntryCategory::SQLite3ReadDepth);
    EXPECT_EQ(log.lines().filter(tooDeep).size(), 2) << "once for each file's chain";
}

TEST_F(TLMMergeUnificationsTest, aLoopOfParentsOrAMissingParentEndsAPathAndTheMergeGoesOn)
{
    receiving.exec(
        "INSERT INTO categories (name,creator,number,parentCreator,parentNumber,modifiedDate) VALUES "
        "('Home',0,3,2147483647,0,1),('Loop',0,4,0,5,1),('Round',0,5,0,4,1);");
    // The incoming home names a parent 1-99 that has no row, so its path is just home and equals
    // the top-level Home. Loop and Round are each other's parent, and following them upwards would
    // go on for ever without a stop.
    incoming.exec(
        "INSERT INTO categories (name,creator,number,parentCreator,parentNumber,modifiedDate) VALUES "
        "('Loop',1,1,1,2,1),('Round',1,2,1,1,1),('home',1,3,1,99,1),('Rent',1,4,1,3,1);"
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,categoryCreator,categoryNumber,"
        "modifiedDate) VALUES (0,1,1,10,1,4,1);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text("SELECT parentCreator || '-' || parentNumber FROM categories WHERE name='Rent'"),
              QStringLiteral("0-3"))
        << "a path ends where its parent row is missing";
    EXPECT_EQ(receiving.integer("SELECT count(*) FROM categories"), 4)
        << "the same loop in both files is one";
}

TEST_F(TLMMergeUnificationsTest, checkAddressesOfOnePayeeAndAddressBecomeOneButNeverWithoutAnAddress)
{
    receiving.exec("INSERT INTO checkaddresses (creator,number,checkTo,address,modifiedDate) VALUES "
                   "(0,80,'Landlord','1 Main St',1),(0,81,'Nobody',NULL,1);");
    // Payee and address match 80 when case is ignored, so 90 gives way to it. The two Nobody rows
    // have NULL addresses, so the name alone doesn't make them one and 81 and 91 both stay.
    incoming.exec("INSERT INTO checkaddresses (creator,number,checkTo,address,modifiedDate) VALUES "
                  "(1,90,'LANDLORD','1 main st',1),(1,91,'Nobody',NULL,1);"
                  "INSERT INTO entries (accountCreator,accountNumber,creator,number,checkAddressCreator,"
                  "checkAddressNumber,modifiedDate) VALUES (0,1,1,10,1,90,1);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text(
                  "SELECT group_concat(number) FROM (SELECT number FROM checkaddresses ORDER BY number)"),
              QStringLiteral("80,81,91"));
    EXPECT_EQ(receiving.text("SELECT checkAddressNumber FROM entries"), QStringLiteral("80"));
}

} // namespace

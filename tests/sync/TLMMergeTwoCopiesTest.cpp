/*
 * Lets two copies of one document drift apart, merges the incoming copy into the receiving one and
 * reads the result back from the receiving file. The copies edit different entries, each adds two
 * entries under its own creator, and the incoming one removes two, so the expected text shows at
 * once whether anything was lost, doubled or brought back.
 */
#include "TestMergeFiles.h"

#include <gtest/gtest.h>

namespace {

using TLMMergeTwoCopiesTest = TestMergeFiles;

// One document of twenty entries by creator A, opened on two devices: each copy gained its own
// creator at index 1 (B here, C there).
constexpr const char *sharedDocument = R"sql(
INSERT INTO accounts (name,creator,number,currency,modifiedDate) VALUES ('Checking',0,1,'USD',100);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 20)
INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate)
    SELECT 0,1,0,i,i,100 FROM n;
)sql";

TEST_F(TLMMergeTwoCopiesTest, everyEditAndAdditionOfBothCopiesStaysAndNothingRemovedComesBack)
{
    execBoth(sharedDocument);
    receiving.exec("INSERT INTO creators VALUES (x'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa',0),"
                   "(x'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb',1);"
                   "UPDATE entries SET amount=1000+number,modifiedDate=200 WHERE number<=5;"
                   "INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate)"
                   " VALUES (0,1,1,1,-1,200),(0,1,1,2,-2,200);");
    // Creator index 1 is cccc… here and bbbb… in the receiving copy, so both files hold different
    // entries under the keys 1-1 and 1-2; the merge has to renumber the incoming pair, which the
    // expected text shows as 2-1 and 2-2.
    incoming.exec("INSERT INTO creators VALUES (x'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa',0),"
                  "(x'cccccccccccccccccccccccccccccccc',1);"
                  "UPDATE entries SET amount=2000+number,modifiedDate=200 WHERE number BETWEEN 6 AND 10;"
                  "INSERT INTO entries (accountCreator,accountNumber,creator,number,amount,modifiedDate)"
                  " VALUES (0,1,1,1,-3,200),(0,1,1,2,-4,200);"
                  "DELETE FROM entries WHERE creator=0 AND number IN (11,12);"
                  "INSERT INTO removedentries VALUES (0,11,300),(0,12,300);");

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(
        receiving.text("SELECT group_concat(creator || '-' || number || '=' || CAST(amount AS integer), ' ') "
                       "FROM (SELECT * FROM entries ORDER BY creator,number)"),
        QStringLiteral("0-1=1001 0-2=1002 0-3=1003 0-4=1004 0-5=1005 0-6=2006 0-7=2007 0-8=2008 0-9=2009 "
                       "0-10=2010 0-13=13 0-14=14 0-15=15 0-16=16 0-17=17 0-18=18 0-19=19 0-20=20 "
                       "1-1=-1 1-2=-2 2-1=-3 2-2=-4"));
    // The removal records must cross over too: dated 300, they outlast the entries' 100.
    EXPECT_EQ(receiving.text("SELECT group_concat(number) FROM removedentries"), QStringLiteral("11,12"));
}

} // namespace

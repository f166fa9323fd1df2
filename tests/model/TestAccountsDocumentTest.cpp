/*
 * Checks how a document hands out identifiers and logs removed ones, on a schema with just the
 * tables this needs. Preparing the generator adds a row to creators; an identifier then pairs that
 * creator with a counter, and a used-up counter leads to a further creator.
 */
#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

namespace {

const char *const kSchema =
    "CREATE TABLE creators (creator blob, number integer);"
    "CREATE TABLE general (creator blob, dataVersion integer);"
    "INSERT INTO general (dataVersion) VALUES (28);"
    "CREATE TABLE removedentries (creator integer, number integer, removedDate double);";

using DocumentIdentifiers = TestErrorScopes;

TEST_F(DocumentIdentifiers, EveryOpeningAddsACreator)
{
    TestAccountsDocument document(kSchema);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(document.initIdeeGenerator());
        EXPECT_EQ(document.file().integer("SELECT count(*) FROM creators"), opening);
        // Creators are numbered from 0, so the second opening works as creator 1.
        EXPECT_EQ(document.generator().creator(), opening - 1);
        // The general table carries the creator of the latest opening, the one with the highest
        // number.
        EXPECT_EQ(document.file().text("SELECT hex(creator) FROM general"),
                  document.file().text("SELECT hex(creator) FROM creators ORDER BY number DESC"));
    }
    EXPECT_EQ(document.nextIdee(), QVUIIDMake(1, 10000));
}

TEST_F(DocumentIdentifiers, RunningOutOfNumbersStartsANewCreator)
{
    TestAccountsDocument document(kSchema);
    ASSERT_TRUE(document.initIdeeGenerator());
    document.generator().setCounter(2147483647);
    // The largest 32-bit number is still handed out; the request after it adds a creator and
    // starts again at 10000.
    EXPECT_EQ(document.nextIdee(), QVUIIDMake(0, 2147483647));
    EXPECT_EQ(document.nextIdee(), QVUIIDMake(1, 10000));
    EXPECT_EQ(document.file().integer("SELECT count(*) FROM creators"), 2);
}

TEST_F(DocumentIdentifiers, RemovedRecordsAreLoggedWithTheRemovalTime)
{
    TestClock clock(QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC));
    TestAccountsDocument document(kSchema);
    EXPECT_TRUE(document.addEntities({QVUIIDMake(0, 10000), QVUIIDMake(1, 5)},
                                     QStringLiteral("removedentries"), document.database()));
    // Times count seconds from the start of 2001 in UTC, so midnight of 2 January is 86400.
    EXPECT_EQ(document.file().text("SELECT group_concat(creator || '-' || number || '@' || removedDate, ' ') "
                                   "FROM removedentries"),
              QStringLiteral("0-10000@86400.0 1-5@86400.0"));
    // Writing to a table that does not exist fails and leaves no transaction open.
    EXPECT_FALSE(document.addEntities({QVUIIDMake(0, 1)}, QStringLiteral("nowhere"), document.database()));
    EXPECT_FALSE(document.file().inTransaction());
}

} // namespace

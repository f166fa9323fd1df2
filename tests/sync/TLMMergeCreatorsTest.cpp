/*
 * Checks how a merge translates creator indices. The same creator can have different indices in
 * two files, so identifiers from the incoming file are rewritten to the receiving file's indices.
 * The first test calls the renumbering functions directly with a small map; the others fill the
 * fixture's two databases with SQL, call merge() and query the result. The incoming file is
 * queried as well, because the merge rewrites its rows in place.
 */
#include "TestMergeFiles.h"

#include "foundation/identifiers/QVUIID.h"
#include "platform/QVKeyedArchive.h"
#include "sync/TLMMergeCreators.h"

#include <gtest/gtest.h>

using namespace QVUIIDAdditions;

namespace {

struct ListCase
{
    const char *name;
    const char *list;
    const char *expected;
};

TEST(TLMMergeCreatorsLists, piecesAreRenumberedAndThoseWithoutAValidCreatorDropped)
{
    // The position is the incoming creator and the value the receiving one, so 0 becomes 1, 1
    // becomes 0, and creators from 2 up have no translation.
    const QList<qint32> swapped{1, 0};
    // An item whose creator is not a position in the map is dropped, and the rest keep their
    // order. In "-1-3" the text before the first hyphen is empty and counts as creator 0, which
    // becomes 1; the number is read as 1.
    const ListCase cases[] = {
        {"outOfRangeAndGarbageDropped", "3-17,garbage,0-5", "1-5"},
        {"bothCreatorsSwapOnce", "0-1,1-2", "1-1,0-2"},
        {"nullDropped", "2147483647-4,1-9", "0-9"},
        {"textBeforeTheFirstHyphenIsTheCreator", "-1-3", "1-1"},
        {"emptyStaysEmpty", "", ""},
    };
    for (const ListCase &listCase : cases) {
        SCOPED_TRACE(listCase.name);
        EXPECT_EQ(TLMMergeRenumberIdentifierList(QString::fromLatin1(listCase.list), swapped),
                  QString::fromLatin1(listCase.expected));
    }
    // (0,7) becomes (1,7) and (1,9) becomes (0,9). (2,8) lies outside the map, and the string is
    // dropped although its text would be valid in a list.
    const QVariantList data{dataWithUIID(QVUIIDMake(0, 7)), dataWithUIID(QVUIIDMake(2, 8)),
                            QStringLiteral("1-1"), dataWithUIID(QVUIIDMake(1, 9))};
    EXPECT_EQ(TLMMergeRenumberIdentifierData(data, swapped),
              (QVariantList{dataWithUIID(QVUIIDMake(1, 7)), dataWithUIID(QVUIIDMake(0, 9))}));
}

using TLMMergeCreatorsTest = TestMergeFiles;

// Receiving creators A, B, C; incoming A, C, B, D: incoming 1 is receiving 2, 2 is 1, and D is new.
constexpr const char *receivingCreators = R"sql(
INSERT INTO creators VALUES (x'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa',0),(x'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb',1),
                            (x'cccccccccccccccccccccccccccccccc',2);
)sql";
// The map is 0 to 0, 1 to 2, 2 to 1 and 3 to 3. Because 1 and 2 trade places, two passes over the
// same rows, first 1 to 2 and then 2 to 1, would leave both at 1.
constexpr const char *incomingCreatorRecords = R"sql(
INSERT INTO creators VALUES (x'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa',0),(x'cccccccccccccccccccccccccccccccc',1),
                            (x'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb',2),(x'dddddddddddddddddddddddddddddddd',3);
INSERT INTO accounts (name,creator,number,currency,modifiedDate,foldersOrder,smartFoldersOrder)
    VALUES ('Checking',1,1,'USD',100,'1-60,2-61,3-62,garbage,9-1',NULL);
INSERT INTO entries (accountCreator,accountNumber,creator,number,categoryCreator,categoryNumber,typeCreator,
                     typeNumber,modifiedDate,folderCreator,folderNumber,checkAddressCreator,checkAddressNumber)
    VALUES (1,1,1,10,2,30,3,20,100,2147483647,0,2147483647,0),(1,1,2,11,1,30,0,20,100,1,60,2,80);
INSERT INTO summaries (accountCreator,accountNumber,name,creator,number,modifiedDate) VALUES (2,0,'All',3,50,100);
INSERT INTO removedentries VALUES (2,12,90);
UPDATE general SET accountsOrder='2-1,1-1', smartFoldersOrder='';
)sql";

TEST_F(TLMMergeCreatorsTest, everyIncomingCreatorIndexTakesTheReceivingIndexOfItsUUIDOnce)
{
    receiving.exec(receivingCreators);
    incoming.exec(incomingCreatorRecords);

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    EXPECT_EQ(receiving.text("SELECT group_concat(hex(creator) || number, ' ') FROM (SELECT * FROM creators "
                             "ORDER BY number)"),
              QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA0 BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB1 "
                             "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC2 DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD3"));
    // The incoming file holds the renumbered rows that were merged.
    EXPECT_EQ(
        incoming.text("SELECT group_concat(creator || ',' || categoryCreator || ',' || typeCreator || ',' || "
                      "folderCreator || ',' || checkAddressCreator, ' ') FROM (SELECT * FROM entries "
                      "ORDER BY number)"),
        QStringLiteral("2,1,3,2147483647,2147483647 1,2,0,2,1"));
    EXPECT_EQ(incoming.text("SELECT accountCreator || ',' || creator FROM summaries"), QStringLiteral("2,3"))
        << "an account number 0 means no account and keeps its creator";
    EXPECT_EQ(incoming.text("SELECT creator FROM removedentries"), QStringLiteral("1"));
    // Garbage names no creator and 9 is beyond the incoming indices 0 to 3, so both items are
    // gone.
    EXPECT_EQ(incoming.text("SELECT foldersOrder FROM accounts"), QStringLiteral("2-60,1-61,3-62"));
    // NULL has to stay NULL, and the empty order in general has to stay a string: a NULL there
    // would make the whole concatenation below NULL.
    EXPECT_EQ(incoming.text("SELECT smartFoldersOrder IS NULL FROM accounts"), QStringLiteral("1"));
    EXPECT_EQ(incoming.text("SELECT accountsOrder || '|' || smartFoldersOrder FROM general"),
              QStringLiteral("1-1,2-1|"));
    EXPECT_EQ(
        receiving.text("SELECT group_concat(creator || '-' || number) FROM (SELECT * FROM entries ORDER BY "
                       "number)"),
        QStringLiteral("2-10,1-11"));
}

TEST_F(TLMMergeCreatorsTest, archivedSelectionsAreRenumberedAndOtherBlobsKeepTheirBytes)
{
    receiving.exec(receivingCreators);
    incoming.exec(incomingCreatorRecords);
    // Creator 4 is not in the incoming file, so only (1,10) is left after the merge, as (2,10).
    const QByteArray selection = QVKeyedArchiveDataWithRootObject(
        QVariantMap{{QStringLiteral("selectedIdees"),
                     QVariantList{dataWithUIID(QVUIIDMake(1, 10)), dataWithUIID(QVUIIDMake(4, 10))}}});
    const QByteArray noSelection = QVKeyedArchiveDataWithRootObject(QVariantMap{{QStringLiteral("zoom"), 2}});
    const QByteArray notAnArchive("not an archive");
    sqlite3_stmt *insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(
                  incoming.handle(),
                  "INSERT INTO accountPreferences (accountCreator,accountNumber,uniqueID,preferences,"
                  "modifiedDate) VALUES (1,1,?,?,100)",
                  -1, &insert, nullptr),
              SQLITE_OK);
    for (const QByteArray *blob : {&selection, &noSelection, &notAnArchive}) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, since the hex string is a temporary
        // that ends with this statement. It also gives each row its own uniqueID.
        sqlite3_bind_text(insert, 1, blob->toHex().constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, blob->constData(), int(blob->size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        // A stepped statement takes no new bindings until it is reset.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);

    ASSERT_EQ(merge(), TLMDatabaseMergeResult::merged);

    // The account creator changes from 1 to 2 in all three rows, so a blob that is no archive
    // stops neither its row nor the merge. The rowids below follow the order of insertion.
    EXPECT_EQ(incoming.text("SELECT group_concat(accountCreator) FROM accountPreferences"),
              QStringLiteral("2,2,2"));
    EXPECT_EQ(incoming.text("SELECT hex(preferences) FROM accountPreferences WHERE rowid=2"),
              QString::fromLatin1(noSelection.toHex().toUpper()));
    EXPECT_EQ(incoming.text("SELECT hex(preferences) FROM accountPreferences WHERE rowid=3"),
              QString::fromLatin1(notAnArchive.toHex().toUpper()));
    const QByteArray rewritten = QByteArray::fromHex(
        incoming.text("SELECT hex(preferences) FROM accountPreferences WHERE rowid=1").toLatin1());
    EXPECT_EQ(QVKeyedArchiveObjectWithData(rewritten).toMap().value(QStringLiteral("selectedIdees")),
              QVariant(QVariantList{dataWithUIID(QVUIIDMake(2, 10))}));
}

TEST_F(TLMMergeCreatorsTest, anIncomingFileWithoutItsGeneralRowFailsBeforeTheCreatorsAreWritten)
{
    receiving.exec(receivingCreators);
    incoming.exec(incomingCreatorRecords);
    incoming.exec("DELETE FROM general");

    EXPECT_EQ(merge(), TLMDatabaseMergeResult::failed);

    // Adding D before the failure would make this four.
    EXPECT_EQ(receiving.integer("SELECT count(*) FROM creators"), 3);
    EXPECT_EQ(shown, 1);
}

} // namespace

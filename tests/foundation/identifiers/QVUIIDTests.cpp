// Record identifiers: text, data and value forms, order and the column reader.

#include "foundation/identifiers/QVUIID.h"

#include <QUuid>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace QVUIIDAdditions;

TEST(QVUIID, TextFormRoundTrips)
{
    const QVUIID uiid = QVUIIDMake(3, 10412);
    EXPECT_EQ(stringFromUIID(uiid), QStringLiteral("3-10412"));
    EXPECT_EQ(asUIID(QStringLiteral("3-10412")), uiid);
}

TEST(QVUIID, LenientTextReading)
{
    struct Row
    {
        const char *text;
        bool null;
        int32_t creator;
        int32_t number;
    };
    // The text is split at hyphens with no regard to signs: "-5-3" gives an empty part, 5 and 3,
    // hence creator 0 and number 5. Without a hyphen the result is null, even for a plain number
    // such as "17".
    const Row rows[] = {
        {"17", true, 0, 0},           // no hyphen
        {"-5-3", false, 0, 5},        // empty first part reads as 0
        {" 7-x", false, 7, 0},        // not a number reads as 0
        {"+4-12abc-9", false, 4, 12}, // further parts ignored, trailing junk ignored
        {"", true, 0, 0},
        {"1-99999999999", false, 1, 2147483647}, // too large: the largest integer, not wrapped
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const QVUIID uiid = asUIID(QString::fromUtf8(row.text));
        EXPECT_EQ(QVUIIDIsNull(uiid), row.null);
        if (!row.null) {
            EXPECT_EQ(uiid.creator, row.creator);
            EXPECT_EQ(uiid.number, row.number);
        }
    }
}

TEST(QVUIID, NullIsTestedByCreatorOnly)
{
    const QVUIID a = QVUIIDNull();
    const QVUIID b = QVUIIDNull();
    EXPECT_TRUE(QVUIIDIsNull(a));
    EXPECT_TRUE(QVUIIDIsNull(b));
    EXPECT_TRUE(QVUIIDIsNull(QVUIIDMake(0x7fffffff, 0)));
    EXPECT_FALSE(QVUIIDIsNull(QVUIIDMake(0, 0)));
    // The cast picks the pointer overload. A pointer to nothing is not a null identifier, so a
    // true answer here means there is an identifier to look at.
    EXPECT_FALSE(QVUIIDIsNull(static_cast<const QVUIID *>(nullptr)));
    EXPECT_TRUE(QVUIIDIsAlternateNull(QVUIIDAlternateNull()));
    // The two null values are distinct: a caller that must catch both has to make both tests.
    EXPECT_FALSE(QVUIIDIsNull(QVUIIDAlternateNull()));
}

// The result is 1 when the first identifier is the smaller, so sorting puts the largest first. The
// creator decides and the number breaks ties: (2, 0) comes before (1, 9). Creators compare as
// signed values, which puts -1 after 1.
TEST(QVUIID, CompareIsDescending)
{
    EXPECT_EQ(QVUIIDCompare(QVUIIDMake(1, 5), QVUIIDMake(1, 9)), 1);
    EXPECT_EQ(QVUIIDCompare(QVUIIDMake(2, 0), QVUIIDMake(1, 9)), -1);
    EXPECT_EQ(QVUIIDCompare(QVUIIDMake(4, 4), QVUIIDMake(4, 4)), 0);
    EXPECT_EQ(QVUIIDCompare(QVUIIDMake(-1, 0), QVUIIDMake(1, 0)), 1);
}

TEST(QVUIID, DataForms)
{
    const QByteArray data = dataWithUIID(QVUIIDMake(1, 2));
    // Creator, then number, four bytes for each with the lowest byte first.
    EXPECT_EQ(data, QByteArray::fromHex("0100000002000000"));
    EXPECT_EQ(asUIID(data), QVUIIDMake(1, 2));
    EXPECT_EQ(asUIID(dataWithUIID(QVUIIDMake(-7, 2147483647))), QVUIIDMake(-7, 2147483647));
    // Short data must not be read past its end.
    EXPECT_TRUE(QVUIIDIsNull(asUIID(QByteArray::fromHex("010000"))));
    // Nineteen bytes are one short of the full form, 16 for the UUID and 4 for the number, and the
    // UUID comes back as zeros although all the bytes given were 1.
    EXPECT_TRUE(QVUUIDBytesAreZero(asEncodedUIID(QByteArray(19, '\x01')).creatorUUID));

    const QUuid uuid = QUuid::createUuid();
    const QByteArray bytes = uuid.toRfc4122();
    const QVEncodedUIID encoded = QVEncodedUIIDMake(reinterpret_cast<const uint8_t *>(bytes.constData()), 42);
    const QByteArray encodedData = dataWithEncodedUIID(encoded);
    ASSERT_EQ(encodedData.size(), 20);
    EXPECT_EQ(encodedData.left(16), bytes);
    EXPECT_EQ(asEncodedUIID(encodedData), encoded);
}

TEST(QVUIID, EncodedTextKeepsTheHyphenatedUUID)
{
    const QUuid uuid = QUuid::createUuid();
    // The UUID has four hyphens of its own, so the number has to be taken from behind the last
    // one. Splitting at the first, as plain identifiers allow, would cut the UUID apart.
    const QString text = uuid.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-42");
    const QVEncodedUIID encoded = asEncodedUIID(text);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(encoded.creatorUUID), 16), uuid.toRfc4122());
    EXPECT_EQ(encoded.number, 42);

    // The two halves fail separately: an unreadable UUID becomes zeros while the number 5 is still
    // read.
    const QVEncodedUIID bad = asEncodedUIID(QStringLiteral("not a uuid-5"));
    EXPECT_TRUE(QVUUIDBytesAreZero(bad.creatorUUID));
    EXPECT_EQ(bad.number, 5);
    EXPECT_TRUE(QVUUIDBytesAreZero(asEncodedUIID(QStringLiteral("nohyphen")).creatorUUID));
}

TEST(QVUIID, ValueForms)
{
    EXPECT_EQ(UIIDValue(valueWithUIID(QVUIIDMake(5, 6))), QVUIIDMake(5, 6));
    EXPECT_TRUE(QVUIIDIsNull(UIIDValue(QVariant(12))));
    uint8_t bytes[16];
    // The values 1 to 16 all differ and none is zero, so a swapped or dropped byte shows.
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(i + 1);
    uint8_t back[16] = {};
    CFUUIDBytesValue(valueWithCFUUIDBytes(bytes), back);
    EXPECT_EQ(0, memcmp(bytes, back, 16));
    // The buffer still holds 1 to 16 from the read above, so this shows that a variant of the
    // wrong type clears it.
    CFUUIDBytesValue(QVariant(QStringLiteral("x")), back);
    EXPECT_TRUE(QVUUIDBytesAreZero(back));
}

TEST(QVUIID, ColumnReaderCutsToLow32Bits)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT 2147483647, 4294967297", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The index names the creator's column and the number comes from the one after it. 4294967297
    // is 2^32 + 1, so its low 32 bits are 1.
    const QVUIID uiid = QVsqlite3_column_UIID(statement, 0);
    EXPECT_TRUE(QVUIIDIsNull(uiid));
    EXPECT_EQ(uiid.number, 1);
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Text encodings by their stored numbers: each offered encoding reads back what it wrote, bytes that
// are not valid stop decoding at their line and column, detection finds byte-order marks, UTF-8
// and other encodings, and encoding lists the characters it could not hold.

#include "platform/QVStringEncoding.h"

#include "platform/QVLocalizedStandardCompare.h"

#include <gtest/gtest.h>

namespace {

// Passes bytes and text through the static encoding functions, partly over the encodings on offer
// and partly over tables of stored numbers with known bytes. Decoding is strict: it either yields
// the whole text or reports where the first invalid bytes are. Detection supplies an encoding when
// the given one fails, and encoding reports the characters it had to replace. The menu is checked
// last, against the same list of offered encodings.
TEST(StringEncoding, EveryOfferedEncodingReadsBackWhatItWrote)
{
    const QList<QVStringEncodingItem> items = QVStringEncoding::availableStringEncodings();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first().encoding, QVUTF8StringEncoding);
    for (const QVStringEncodingItem &item : items) {
        SCOPED_TRACE(item.name.toStdString());
        EXPECT_FALSE(item.name.isEmpty());
        EXPECT_EQ(QVStringEncoding::localizedNameOfStringEncoding(item.encoding), item.name);
        // Only ASCII characters, so that each encoding on offer can hold them. The CR LF pairs
        // must come back unchanged, not turned into single line feeds.
        const QString text = QStringLiteral("!Type:Bank\r\nT-12.50\r\n^");
        QList<QVUnencodableCharacter> unencodable;
        const QByteArray bytes = QVStringEncoding::encode(text, item.encoding, &unencodable);
        EXPECT_TRUE(unencodable.isEmpty());
        QString decoded;
        ASSERT_TRUE(QVStringEncoding::decode(bytes, item.encoding, &decoded));
        EXPECT_EQ(decoded, text);
    }
}

struct StoredNumberRow
{
    const char *name;
    QVStringEncodingNumber encoding;
    // Keeps its own length, since the UTF-16 rows contain zero bytes at which a plain C string
    // would end.
    QByteArray bytes;
    const char16_t *text;
};

// Marks choose the byte order and are dropped from the text. Without one, number 10 still has to
// find the order: a zero after each letter reads as little-endian, a zero before it as big-endian.
// Some literals are split because a letter such as c or a right after a hex escape would be taken
// as part of it.
const StoredNumberRow storedNumberRows[] = {
    {"UTF8WithoutMark", 4, "caf\xC3\xA9", u"café"},
    {"UTF8MarkDropped", 4,
     "\xEF\xBB\xBF"
     "caf\xC3\xA9",
     u"café"},
    {"Latin1", 5, "caf\xE9", u"café"},
    {"Windows1252Euro", 12, "\x80 5", u"€ 5"},
    {"MacRoman", 30, "caf\x8E", u"café"},
    {"Latin2", 9, "\xB1", u"ą"},
    {"Windows1250", 15, "\xB9", u"ą"},
    {"Windows1251", 11, "\xC4", u"Д"},
    {"ShiftJIS", 8, "\x82\xA0", u"あ"},
    {"EUCJP", 3, "\xA4\xA2", u"あ"},
    {"GB18030", 0x80000632, "\xC4\xE3", u"你"},
    {"UTF16LittleEndianMark", 10,
     QByteArray("\xFF\xFE"
                "a\0b\0",
                6),
     u"ab"},
    {"UTF16BigEndianMark", 10, QByteArray("\xFE\xFF\0a\0b", 6), u"ab"},
    {"UTF16LittleEndianWithoutMark", 10, QByteArray("a\0b\0", 4), u"ab"},
    {"UTF16BigEndianWithoutMark", 10, QByteArray("\0a\0b", 4), u"ab"},
    {"UnknownNumberAsUTF8", 0x80001234, "caf\xC3\xA9", u"café"},
};

TEST(StringEncoding, StoredNumbersDecodeInTheirEncodings)
{
    for (const StoredNumberRow &row : storedNumberRows) {
        SCOPED_TRACE(row.name);
        QString text;
        ASSERT_TRUE(QVStringEncoding::decode(row.bytes, row.encoding, &text));
        EXPECT_EQ(text, QString::fromUtf16(row.text));
    }
    // An unlisted number is reported as unknown, yet it still has a converter, UTF-8, which is why
    // the last row of the table decodes.
    EXPECT_FALSE(QVStringEncoding::isKnownStringEncoding(0x80001234));
    EXPECT_EQ(QString::fromLatin1(QVStringEncoding::converterNameOfStringEncoding(0x80001234)),
              QStringLiteral("UTF-8"));
}

struct FaultRow
{
    const char *name;
    QVStringEncodingNumber encoding;
    QByteArray bytes;
    // Counted from 0, while the line and column below it count from 1.
    qsizetype byteOffset;
    qsizetype line;
    qsizetype column;
};

const FaultRow faultRows[] = {
    {"UTF8BadByteOnSecondLine", 4, "ab\r\ncd\xFF", 6, 2, 3},
    {"UTF8TruncatedSequence", 4, "a\nb\nc\xC3", 5, 3, 2},
    {"ASCIIHighByte", 1, "\xE9", 0, 1, 1},
    {"ASCIIHighByteOnSecondLine", 1, "x\n\x81", 2, 2, 1},
    {"ColumnsCountCharacters", 4, "\xC3\xA9\xC3\xA9\xFE", 4, 1, 3},
};

TEST(StringEncoding, DecodingStopsAtTheFirstInvalidBytes)
{
    for (const FaultRow &row : faultRows) {
        SCOPED_TRACE(row.name);
        // A preset text shows that a failed decode leaves the caller's string alone instead of
        // storing the part before the fault.
        QString text = QStringLiteral("unchanged");
        QVStringDecodingFault fault;
        EXPECT_FALSE(QVStringEncoding::decode(row.bytes, row.encoding, &text, &fault));
        EXPECT_EQ(text, QStringLiteral("unchanged"));
        EXPECT_EQ(fault.byteOffset, row.byteOffset);
        EXPECT_EQ(fault.line, row.line);
        EXPECT_EQ(fault.column, row.column);
    }
}

TEST(StringEncoding, DetectionByMarkThenUTF8ThenGuess)
{
    EXPECT_EQ(QVStringEncoding::detectedStringEncoding("\xEF\xBB\xBFx"), QVUTF8StringEncoding);
    EXPECT_EQ(QVStringEncoding::detectedStringEncoding(QByteArray("\xFF\xFEx\0", 4)),
              QVUnicodeStringEncoding);
    EXPECT_EQ(QVStringEncoding::detectedStringEncoding("plain caf\xC3\xA9"), QVUTF8StringEncoding);
    // Not valid UTF-8, because the first accented byte is followed by a space. The test does not
    // demand a particular encoding, as the result is a guess, only that there is one and that it
    // reads the accents correctly.
    const QByteArray latin = "Le caf\xE9 est tr\xE8s bon et la cr\xE8me br\xFBl\xE9"
                             "e aussi, merci beaucoup.";
    const QVStringEncodingNumber guessed = QVStringEncoding::detectedStringEncoding(latin);
    EXPECT_NE(guessed, 0u);
    QString text;
    QVStringEncodingNumber used = 0;
    // UTF-8 is tried first and fails, so detection takes over, and the encoding reported as used
    // must be the one guessed above.
    ASSERT_TRUE(QVStringEncoding::decodeDetectingOnFailure(latin, QVUTF8StringEncoding, &text, &used));
    EXPECT_EQ(used, guessed);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Le caf\u00E9 est tr\u00E8s")));
}

TEST(StringEncoding, EncodingListsWhatItCannotHold)
{
    QList<QVUnencodableCharacter> unencodable;
    const QByteArray bytes = QVStringEncoding::encode(QStringLiteral("a\u20ACb\U0001F600c"),
                                                      QVISOLatin1StringEncoding, &unencodable);
    ASSERT_EQ(unencodable.size(), 2);
    // Positions count UTF-16 units in the source text: a is 0, the euro sign 1, b 2, and the last
    // symbol starts at 3.
    EXPECT_EQ(unencodable[0].position, 1);
    EXPECT_EQ(unencodable[0].character, U'\u20AC');
    EXPECT_EQ(unencodable[1].position, 3);
    EXPECT_EQ(unencodable[1].character, U'\U0001F600');
    // The text has six UTF-16 units but gives five bytes: the surrogate pair is one character and
    // gets one replacement byte, so c lands at index 4.
    EXPECT_EQ(bytes.size(), 5);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[4], 'c');
}

TEST(StringEncoding, LineAndColumn)
{
    qsizetype line = 0;
    qsizetype column = 0;
    QVTextLineAndColumn(u"ab\r\ncd\ref\ngh", 11, &line, &column);
    EXPECT_EQ(line, 4);
    EXPECT_EQ(column, 2);
}

} // namespace

TEST(StringEncoding, TheEncodingMenuStartsWithTheDefaultAndTheUnicodeFormsThenListsEveryOtherOnceByName)
{
    const struct
    {
        const char *name;
        QVStringEncodingNumber defaultEncoding;
        // The expected head of the menu. The default leads and is not repeated, so UTF-8 as the
        // default leaves two entries and another default gives three.
        QList<QVStringEncodingNumber> first;
    } rows[] = {{"UTF-8 as the default", 4, {4, 10}}, {"Windows Latin 1 as the default", 12, {12, 10, 4}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<QVStringEncodingItem> items = QVStringEncoding::populateEncodingMenu(row.defaultEncoding);
        QList<QVStringEncodingNumber> head;
        qsizetype separator = 0;
        // An item with an empty name is the separator. The index is tested first, so a menu
        // without one ends the loop at its size, and the assertion below then stops the test.
        while (separator < items.size() && !items.at(separator).name.isEmpty())
            head << items.at(separator++).encoding;
        EXPECT_EQ(head, row.first);
        ASSERT_LT(separator, items.size());
        // Starts from the head, so an encoding shown above the separator and listed again below it
        // is caught too.
        QList<QVStringEncodingNumber> seen = head;
        for (qsizetype i = separator + 1; i < items.size(); ++i) {
            EXPECT_FALSE(seen.contains(items.at(i).encoding)) << items.at(i).name.toStdString();
            seen << items.at(i).encoding;
            // The first item below the separator has only the separator before it, so comparing
            // names starts with the second.
            if (i > separator + 1)
                EXPECT_LE(QVLocalizedStandardCompare::localizedStandardCompare(items.at(i - 1).name,
                                                                               items.at(i).name),
                          0);
        }
        // With repeats ruled out above, an equal count means that no offered encoding is left out
        // of the menu.
        EXPECT_EQ(seen.size(), QVStringEncoding::availableStringEncodings().size());
    }
}

// Delimited text both ways, version order, capitalisation, character replacement and the home
// folder notation of paths.

#include "foundation/files/QVKitPaths.h"
#include "foundation/text/QVComboBoxCellAdditions.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace QVComboBoxCellAdditions;

namespace {

struct ReadCase
{
    const char *name;
    QString text;
    QList<QStringList> lines;
};

class SeparatedValuesReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(SeparatedValuesReading, GivesLinesOfFields)
{
    EXPECT_EQ(separatedValuesWithValueSeparator(GetParam().text, QLatin1Char(',')), GetParam().lines);
}

// A carriage return and a line feed each end a line, so "a\r\nb" has a line with one empty field
// in between, yet line ends before the first field are skipped. Inside quotes separators and line
// ends are plain text, and two quotes stand for one. Text after a closing quote still belongs to
// the field: "ab" in quotes followed by cd is abcd. A separator at the end opens one more, empty
// field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeparatedValuesReading,
    ::testing::Values(ReadCase{"Plain", "a,b,c", {{"a", "b", "c"}}},
                      ReadCase{"QuotedSeparator", "a,\"b,c\",d", {{"a", "b,c", "d"}}},
                      ReadCase{"DoubledQuotes", "\"\"\"hi\"\"\"", {{"\"hi\""}}},
                      ReadCase{"TrailingSeparator", "a,", {{"a", ""}}},
                      ReadCase{"CarriageReturnLineFeed", "a\r\nb", {{"a"}, {""}, {"b"}}},
                      ReadCase{"QuotedLineFeed", "\"a\nb\",c", {{"a\nb", "c"}}},
                      ReadCase{"LeadingLineEndsSkipped", "\n\r\na", {{"a"}}},
                      ReadCase{"TypographicQuotes", QString::fromUtf8("\u201ca,b\u201d,c"), {{"a,b", "c"}}},
                      ReadCase{"TextAfterClosingQuote", "\"ab\"cd,e", {{"abcd", "e"}}},
                      ReadCase{"QuoteLastInText", "\"ab\"", {{"ab"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SeparatedValues, LongFieldAndRoundTrip)
{
    const QString longField(5000, QLatin1Char('x'));
    // The fields cover what forces quoting: the separator, a quote and a line end. The second line
    // starts with an empty field, which must not be lost on reading back.
    const QList<QStringList> lines = {{"abc", "a,b", "say \"hi\"", "\n", longField}, {"", "last"}};
    const QString text = stringWithLinesWithComponents(lines, ",", "\n");
    // "abc" stays bare, the next three are quoted, and the quotes inside "say" are doubled.
    EXPECT_TRUE(text.startsWith("abc,\"a,b\",\"say \"\"hi\"\"\",\"\n\","));
    EXPECT_EQ(separatedValuesWithValueSeparator(text, QLatin1Char(',')), lines);
}

// The reader takes typographic quotes for quotes: a field holding them is quoted, each doubled, and
// reads back as the same one field. A plain field is written as it is.
TEST(SeparatedValues, TypographicQuotesRoundTrip)
{
    const QList<QStringList> lines = {
        {QString::fromUtf8("\u201chello, there\u201d"), QString::fromUtf8("a\u201db"), "plain"}};
    const QString text = stringWithLinesWithComponents(lines, ",", "\n");
    EXPECT_EQ(separatedValuesWithValueSeparator(text, QLatin1Char(',')), lines) << qPrintable(text);
    EXPECT_TRUE(text.endsWith(",plain"));
}

TEST(SeparatedValues, WritingLines)
{
    // The line end stands between lines, not after the last one.
    EXPECT_EQ(stringWithLinesWithComponents(QList<QStringList>{{"a", "b"}, {"c"}}, "\t", "\n"), "a\tb\nc");
    EXPECT_EQ(stringWithLinesWithComponents(QList<QStringList>{}, "\t", "\n"), "");
    // Anything that is not text leaves its field empty.
    EXPECT_EQ(stringWithLineComponents(QVariantList{"a", 5, "b"}, ","), "a,,b");
}

TEST(SeparatedValues, RangesNamesAndSingleLines)
{
    const QString text = "\nname,\"x\ny\"\nb,c";
    const QList<QVTextRange> ranges = separatedValuesLineRangesWithValueSeparator(text, QLatin1Char(','));
    ASSERT_EQ(ranges.size(), 2);
    // The leading line feed is skipped, so the first line starts at 1. It takes five characters
    // for "name," and five for the quoted field, whose inner line feed does not end the line.
    EXPECT_EQ(ranges[0], (QVTextRange{1, 10}));
    EXPECT_EQ(separatedValuesLineComponentsInRange(text, ranges[1], QLatin1Char(',')),
              QStringList({"b", "c"}));
    // Reading stops at the first line end, so "c" does not appear.
    EXPECT_EQ(separatedValuesLineComponentsWithValueSeparator("a;b\nc", QLatin1Char(';')),
              QStringList({"a", "b"}));
    // Names are paired with fields by position, and the third field, which has no name, is
    // dropped.
    const QList<QVariantMap> records =
        separatedValuesWithValueSeparator("1,2,3", QLatin1Char(','), QStringList({"one", "two"}));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0], (QVariantMap{{"one", "1"}, {"two", "2"}}));
}

struct VersionCase
{
    const char *name;
    QString a;
    QString b;
    int order;
};

class VersionOrder : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionOrder, ComparesBothWays)
{
    const VersionCase &c = GetParam();
    EXPECT_EQ(compareToVersionString(c.a, c.b), c.order);
    // With a null second version the negated order is not assumed. The reversed function must then
    // agree with a plain call that has its arguments swapped.
    EXPECT_EQ(compareToVersionString_Reversed(c.a, c.b),
              c.b.isNull() ? compareToVersionString(c.b, c.a) : -c.order);
}

// Missing parts count as zero, so 2.0 equals 2.0.0, but an empty part after a final dot makes
// "2.0." the later one. Parts compare as numbers, 9 before 10, and so do the digits behind a
// suffix letter, b9 before b10. A suffix puts a version before the bare number: 2.0b1 comes before
// 2.0. The part with twenty nines is beyond 64 bits and must still come out larger than 2.
INSTANTIATE_TEST_SUITE_P(Cases, VersionOrder,
                         ::testing::Values(VersionCase{"TrailingZeroPart", "2.0", "2.0.0", 0},
                                           VersionCase{"ShorterIsEarlier", "2.0", "2.0.1", -1},
                                           VersionCase{"NumbersNotText", "10.9", "10.10", -1},
                                           VersionCase{"BetaBeforeRelease", "2.0b1", "2.0", -1},
                                           VersionCase{"SuffixOrder", "1.0a", "1.0b", -1},
                                           VersionCase{"SuffixNumbers", "1.0b10", "1.0b9", 1},
                                           VersionCase{"LongNumbers", "1.99999999999999999999", "1.2", 1},
                                           VersionCase{"ZeroExtraPart", "2.0.00", "2.0", 0},
                                           VersionCase{"EmptyExtraPart", "2.0.", "2.0", 1},
                                           VersionCase{"AfterNothing", "1.0", QString(), 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TextCase, Capitalisation)
{
    EXPECT_EQ(stringByCapitalizingEveryWord("hELLO  wORLD"), "Hello  World");
    // A word's first letter is raised even behind a digit, 1b to 1B, and an apostrophe does not
    // start a new word.
    EXPECT_EQ(stringByCapitalizingEveryWord("a 1b o'neil"), "A 1B O'neil");
    EXPECT_EQ(stringByCapitalizingOnlyFirstWord("HELLO WORLD"), "Hello world");
    // Spaces and digits are passed over until the first letter, which need not be ASCII.
    EXPECT_EQ(stringByCapitalizingOnlyFirstWord("  42 élan"), "  42 Élan");
    // A word without letters, such as 42, does not count against the text in either check.
    EXPECT_TRUE(isOnlyFirstWordCapitalized("Hello world 42"));
    EXPECT_FALSE(isOnlyFirstWordCapitalized("Hello World"));
    EXPECT_FALSE(isOnlyFirstWordCapitalized("hello"));
    EXPECT_TRUE(isEveryWordCapitalized("Hello World 42"));
    EXPECT_FALSE(isEveryWordCapitalized("Hello WOrld"));
    // Empty text has no word that breaks the rule, so the answer is true.
    EXPECT_TRUE(isEveryWordCapitalized(""));
    // The result is random, so the test can compare only the letters, not their case.
    EXPECT_EQ(stringByRandomizingCase("ABC").toLower(), "abc");
}

TEST(TextEdits, ReplacingAndSmallOperations)
{
    const QVCharacterPredicate lineEnds = [](char32_t c) { return c == '\r' || c == '\n'; };
    // Characters are replaced one by one, so a carriage return and line feed leave two spaces, not
    // one.
    EXPECT_EQ(stringByReplacingCharactersInSet("a\r\nb", lineEnds, " "), "a  b");
    EXPECT_EQ(stringByReplacingCharactersInSet("a\r\nb", lineEnds, ""), "ab");
    // The replacement is not scanned again, even when it holds characters of the set.
    EXPECT_EQ(stringByReplacingCharactersInSet("a\nb", lineEnds, "\n\n"), "a\n\nb");
    EXPECT_EQ(withoutCharactersInSet("1-2-3", [](char32_t c) { return c == '-'; }), "123");

    // An accent stored as its own character moves together with its letter. Reversed unit by unit
    // it would come first, with no letter to sit on.
    EXPECT_EQ(stringByReversingString(QString::fromUtf8("abe\u0301")), QString::fromUtf8("e\u0301ba"));
    EXPECT_EQ(fileExtension("/x/Report.txt"), "txt");
    // In these samples a three-letter ending counts as an extension, while the six letters of
    // "backup" and the single "x" do not, so such names stay whole.
    EXPECT_EQ(fileExtension("Report.backup"), "");
    EXPECT_EQ(stringByDeletingFileExtension("Report.qif"), "Report");
    EXPECT_EQ(stringByDeletingFileExtension("Report.x"), "Report.x");
    EXPECT_EQ(stringByDeletingSuffix("Accounts.db", ".db"), "Accounts");
    EXPECT_TRUE(hasPrefix("Hello", "he", true));
    EXPECT_FALSE(hasPrefix("Hello", "he", false));
    EXPECT_TRUE(hasSuffix("Hello", "LO", true));
    EXPECT_EQ(substringToString("key=value", "="), "key");
    // Without the separator the whole text comes back, so a caller cannot tell this from a
    // separator at the very end.
    EXPECT_EQ(substringToString("keyvalue", "="), "keyvalue");
    // Parts are read leniently: the space is skipped, 2x gives 2 and y gives 0, so the list keeps
    // one entry for each part.
    EXPECT_EQ(componentsAsIntegerNumbersSeparatedByString("1, 2x,y", ","), QList<int32_t>({1, 2, 0}));
    EXPECT_EQ(componentsAsDoubleNumbersSeparatedByString("1.5;-2", ";"), QList<double>({1.5, -2}));
    EXPECT_EQ(QVComboBoxCellAdditions::SHA1("abc").toHex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Hashing text stops at the first null character: whatever follows it does not change the
    // digest.
    EXPECT_EQ(QVComboBoxCellAdditions::SHA1(QString("abc") + QChar(0) + "def"),
              QVComboBoxCellAdditions::SHA1("abc"));
}

TEST(TextEdits, TruncatingToBytes)
{
    // In UTF-8 the characters take 1, 2, 3, 4 and 1 bytes. With a limit of 8 the first three use 6
    // and the fourth would reach 10, so it is left out whole instead of being cut in the middle.
    const QString text = QString::fromUtf8("aé€😀b");
    EXPECT_EQ(stringByTruncatingToByteLength(text, 3, QStringConverter::Utf8), QString::fromUtf8("aé"));
    EXPECT_EQ(stringByTruncatingToByteLength(text, 8, QStringConverter::Utf8), QString::fromUtf8("aé€"));
    EXPECT_EQ(stringByTruncatingToByteLength(text, 10, QStringConverter::Utf8), QString::fromUtf8("aé€😀"));
    // A negative length means no limit, whereas 0 leaves nothing.
    EXPECT_EQ(stringByTruncatingToByteLength(text, -1, QStringConverter::Utf8), text);
    EXPECT_EQ(stringByTruncatingToByteLength(text, 0, QStringConverter::Utf8), "");
}

TEST(TextEdits, LineRanges)
{
    const QString text = "a\r\nb\nc";
    // Here a carriage return with its line feed is one line end, unlike in the separated values
    // reader, so the first line covers three characters.
    EXPECT_EQ(lineRanges(text), (QList<QVTextRange>{{0, 3}, {3, 2}, {5, 1}}));
    // The starts stay the same and the lengths lose the line ends: 3 becomes 1 and 2 becomes 1.
    EXPECT_EQ(lineRangesWithoutLineTerminators(text), (QList<QVTextRange>{{0, 1}, {3, 1}, {5, 1}}));
    EXPECT_TRUE(lineRanges("").isEmpty());
}

// Points HOME elsewhere, as a container would, for the lifetime of one test.
class HomeFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", "/var/containers/ann");
        // Asked for after HOME has changed, as the tests need the real home and HOME to be two
        // different folders. If it is empty, the assertion keeps the test body from running.
        m_realHome = QVRealHomeDirectory();
        ASSERT_FALSE(m_realHome.isEmpty());
    }
    // The environment belongs to the whole process, so later tests would otherwise see the made-up
    // folder.
    void TearDown() override { qputenv("HOME", m_savedHome); }

    // The value of HOME before the test, kept so that TearDown can put it back.
    QByteArray m_savedHome;
    QString m_realHome;
};

TEST_F(HomeFolders, AbbreviatesAndExpandsBothHomes)
{
    const QString inReal = m_realHome + "/Documents/x";
    // "!" stands for the real home and "~" for the folder in HOME, so both can be written and read
    // back without confusion.
    EXPECT_EQ(stringByAbbreviatingWithTildeOrExclamationMarkInPath(inReal), "!/Documents/x");
    EXPECT_EQ(stringByExpandingTildeOrExclamationMarkInPath("!/Documents/x"), inReal);
    EXPECT_EQ(stringByAbbreviatingWithTildeOrExclamationMarkInPath("/var/containers/ann/Library/y"),
              "~/Library/y");
    EXPECT_EQ(stringByExpandingTildeOrExclamationMarkInPath("~/Library/y"), "/var/containers/ann/Library/y");
    // This form writes "~" for the real home, so its result must be expanded by the function for
    // the real home on the next line; the general one would put it under HOME.
    EXPECT_EQ(stringByAbbreviatingAnyHomeDirectoryWithTildeInPath(inReal), "~/Documents/x");
    EXPECT_EQ(stringByExpandingTildeInPathWithRealHomeDirectory("~/Documents/x"), inReal);
    EXPECT_EQ(stringByExpandingExclamationMarkInPathWithRealHomeDirectory("!/Documents/x"), inReal);
    EXPECT_EQ(stringByAbbreviatingWithExclamationMarkInPath(inReal), "!/Documents/x");
    // A path that already starts with "~" passes through unchanged.
    EXPECT_EQ(stringByAbbreviatingWithExclamationMarkInPath("~/Documents/x"), "~/Documents/x");
}

TEST_F(HomeFolders, MatchesWholeFolderNamesOnly)
{
    // A neighbour whose name merely starts with the home folder's name is not inside it.
    EXPECT_EQ(stringByAbbreviatingWithTildeOrExclamationMarkInPath("/var/containers/annie/x"),
              "/var/containers/annie/x");
    // The home folder itself becomes the bare mark, with no slash after it.
    EXPECT_EQ(stringByAbbreviatingWithTildeOrExclamationMarkInPath("/var/containers/ann"), "~");
    // The mark counts at the start of a path only; further in, "~" is an ordinary folder name.
    EXPECT_EQ(stringByExpandingTildeOrExclamationMarkInPath("/tmp/~/x"), "/tmp/~/x");
}

} // namespace

TEST(ComboBoxItems, DisabledMarkAndTypedCase)
{
    const QString mark = disabledItemMark;
    // The mark has to be the very end of the item, so one space after it makes the item enabled
    // again. Three zero-width spaces do not pass for the mark, and an item that is nothing but the
    // mark is disabled.
    const struct
    {
        QString item;
        bool disabled;
    } disabledCases[] = {
        {QStringLiteral("Recent") + mark, true},
        {QStringLiteral("Recent") + mark + QStringLiteral(" "), false},
        {QStringLiteral("Recent") + QString(3, QChar(0x200B)), false},
        {mark, true},
        {QString(), false},
    };
    for (const auto &c : disabledCases)
        EXPECT_EQ(isDisabledInComboBoxes(c.item), c.disabled) << c.item.toStdString();

    // What was typed is kept as it is and only the rest comes from the completion: AB and abd give
    // ABd. The typed text must be at the start, so Xab completes nothing.
    const struct
    {
        const char *typed;
        QString completion;
        QString completed;
    } completionCases[] = {
        {"ab", QStringLiteral("Abc"), QStringLiteral("abc")},
        {"AB", QStringLiteral("abd"), QStringLiteral("ABd")},
        {"ab", QStringLiteral("ab"), QStringLiteral("ab")},
        {"ab", QStringLiteral("Xab"), QString()},
        {"ab", QString(), QString()},
    };
    for (const auto &c : completionCases)
        EXPECT_EQ(stringByCompletingTypedString(QString::fromLatin1(c.typed), c.completion), c.completed)
            << c.typed << " " << c.completion.toStdString();

    // Works like completion when the typed text starts the value, gro and Groceries giving
    // groceries, but otherwise returns the value itself instead of an empty text.
    const struct
    {
        QString value;
        const char *typed;
        QString kept;
    } caseCases[] = {
        {QStringLiteral("Groceries"), "groceries", QStringLiteral("groceries")},
        {QStringLiteral("Groceries"), "gro", QStringLiteral("groceries")},
        {QStringLiteral("Groceries"), "x", QStringLiteral("Groceries")},
        {QStringLiteral("Gas"), "", QStringLiteral("Gas")},
    };
    for (const auto &c : caseCases)
        EXPECT_EQ(stringKeepingTypedCase(c.value, QString::fromLatin1(c.typed)), c.kept) << c.typed;
}

TEST(ComboBoxItems, CompletionAndSpellingFromTheList)
{
    // Item 2 cannot be read.
    const QStringList items = {QStringLiteral("Abc"), QStringLiteral("abd"), QString(),
                               QStringLiteral("ABD")};
    // Returns nothing for the unreadable item, which differs from an item with empty text. It
    // refers to the local list, so it must not outlive this test.
    const QVComboBoxItemAtIndex itemAt = [&](qint64 index) {
        return index == 2 ? std::nullopt : std::optional<QString>(items.at(index));
    };
    // For "ab" the first fitting item, Abc, supplies the rest, giving abc. The spelling needs an
    // item equal to the whole text apart from case: abd gives ABD from index 3, although index 1
    // holds abd itself, so the unreadable item between them must not end the search. With no match
    // the completion is empty and the spelling is the text as typed.
    const struct
    {
        const char *text;
        QString completed;
        QString spelling;
    } cases[] = {
        {"ab", QStringLiteral("abc"), QStringLiteral("ab")},
        {"abd", QStringLiteral("abd"), QStringLiteral("ABD")},
        {"x", QString(), QStringLiteral("x")},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(stringByCompletingFromItems(text, items.size(), itemAt), c.completed) << c.text;
        EXPECT_EQ(listSpellingOfString(text, items.size(), itemAt), c.spelling) << c.text;
    }
}

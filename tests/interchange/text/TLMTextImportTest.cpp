// The delimited-text reader's rules on small texts: how the text splits into lines, how each field
// kind fills an entry, the entry-kind rule, split groups, skipped rows and the digest, the files it
// refuses with their line, and a file another program wrote. Every table runs in US English, with
// a decimal comma and under C.UTF-8.

#include "interchange/text/TLMTextImport.h"

#include "foundation/text/QVComboBoxCellAdditions.h"
#include "interchange/ImportTestLocales.h"

#include "TestSourcePaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// Each TEST_P on this fixture runs once per locale named in the suite at the end of the file, with
// that locale in force from SetUp to TearDown. Rules that do not hang on the locale are plain
// TESTs under TextImportRules and run once.
class TextImport : public testing::TestWithParam<ImportTestLocale>
{
protected:
    void SetUp() override
    {
        // The scope is made first and asked for its failure afterwards. An assertion that fails in
        // SetUp keeps the test body from running, so a locale that could not be set fails here
        // instead of letting the rows pass under another locale.
        m_locale = std::make_unique<ImportTestLocaleScope>(GetParam());
        ASSERT_EQ(m_locale->failure(), "");
    }
    // GoogleTest calls TearDown even when SetUp's assertion failed, so the scope ends with its
    // test either way.
    void TearDown() override { m_locale.reset(); }

    std::unique_ptr<ImportTestLocaleScope> m_locale;
};

// Lines apart by ";", fields by "|".
std::string joinedLines(const QList<QStringList> &lines)
{
    // Nothing is escaped: a field holding "|" or ";" would look like a boundary, so texts compared
    // through this function have to do without both characters.
    QStringList texts;
    for (const QStringList &line : lines)
        texts.append(line.join(QLatin1Char('|')));
    return texts.join(QLatin1Char(';')).toStdString();
}

struct LinesRow
{
    const char *name;
    const char *text;
    // 0 splits at commas. The table uses both 10 and 3 for tabs, because it is being non-zero that
    // counts.
    int32_t dataFormat;
    // The expected result in the form joinedLines gives, with line ends and quotes already taken
    // out.
    const char *lines;
};

// A line is dropped when its fields are all empty: ",,," goes, while " , " stays as two fields of
// one space each. Inside quotes a comma is plain text, a doubled quote stands for one quote, and
// "\r\n" comes out as a single "\r".
const LinesRow linesRows[] = {
    {"LineFeeds", "a,b\nc,d\n", 0, "a|b;c|d"},
    {"CarriageReturnLineFeeds", "a,b\r\nc,d\r\n", 0, "a|b;c|d"},
    {"LineFeedCarriageReturns", "a,b\n\rc,d\n\r", 0, "a|b;c|d"},
    {"CarriageReturns", "a,b\rc,d", 0, "a|b;c|d"},
    {"BlankLinesDropped", "\n\na,b\n\n\nc,d\n\n", 0, "a|b;c|d"},
    {"SeparatorsOnlyDropped", "a,b\n,,,\n , \nc,d", 0, "a|b; | ;c|d"},
    {"QuotedCommaAndDoubledQuote", "\"Smith, \"\"Jr\"\"\",5\n", 0, "Smith, \"Jr\"|5"},
    {"CurlyQuotes", "\u201CA, B\u201D,1\n", 0, "A, B|1"},
    {"LineEndInsideQuotes", "\"two\r\nlines\",1\n", 0, "two\rlines|1"},
    {"TabsKeepCommas", "a,b\tc\n", 10, "a,b|c"},
    {"AnyNonZeroFormatIsTabs", "a\tb\n", 3, "a|b"},
};

TEST_P(TextImport, TextSplitsIntoLines)
{
    for (const LinesRow &row : linesRows) {
        SCOPED_TRACE(row.name);
        // A fresh reader for each row keeps the format, the lines and any fault of one row out of
        // the next.
        TLMTextImport reader;
        reader.setDataFormat(row.dataFormat);
        reader.initWithString(QString::fromUtf8(row.text));
        // A refused text leaves no lines, so the fault is checked as well; its reason then
        // explains an empty result that the comparison below could only report as different.
        EXPECT_TRUE(reader.linesFault().isNull()) << reader.linesFault().reason.toStdString();
        EXPECT_EQ(joinedLines(reader.lines()), row.lines);
    }
}

// The text "a,b\tc" gives "a" and "b\tc" at commas, but "a,b" and "c" at tabs. The second result
// comes without another initWithString, so the reader has to keep the text itself and not just the
// lines it made from it.
TEST(TextImportRules, ChangingTheFormatSplitsAgain)
{
    TLMTextImport reader;
    reader.initWithString(QStringLiteral("a,b\tc\n"));
    EXPECT_EQ(joinedLines(reader.lines()), "a|b\tc");
    reader.setDataFormat(TLMTextImport::TabSeparated);
    EXPECT_EQ(joinedLines(reader.lines()), "a,b|c");
}

// One line of text read under one layout, with the single key of the resulting entry that the row
// is about. Several rows may share a line and look at different keys.
struct TextFieldRow
{
    const char *name;
    // The code at position i says what column i fills: {20, 30, 0} reads "01/15/24,Grocery,-45.10"
    // as the date 20240115, the description "Grocery" and the amount -45.10.
    std::vector<int> layout;
    // The test insists on exactly one entry, so this has to be one line with at least one field
    // that is not empty.
    const char *line;
    const char *key;
    QVariant value; // invalid: the key is absent
};

// Code 0 is a signed amount and 120 the same with its sign turned. 90 and 80 use the magnitude, 80
// as a negative: under {90, 80}, "0,12.00" gives -12, while "7.50,12.00" gives 7.5 because a
// non-zero 90 wins. Rows about an empty field carry an "x" in another column, since a line of
// empty fields would be dropped and give no entry.
const TextFieldRow textFieldRows[] = {
    {"LayoutDate", {20, 30, 0}, "01/15/24,Grocery,-45.10", "date", 20240115},
    {"LayoutDescription", {20, 30, 0}, "01/15/24,Grocery,-45.10", "description", QStringLiteral("Grocery")},
    {"LayoutAmount", {20, 30, 0}, "01/15/24,Grocery,-45.10", "amount", -45.10},
    {"LayoutDebit", {20, 30, 0}, "01/15/24,Grocery,-45.10", "isDeposit", false},
    {"ThousandsInQuotes", {0}, "\"1,234.50\"", "amount", 1234.50},
    {"ParenthesesAreNegative", {0}, "(15.00)", "amount", -15.0},
    {"EmptyAmountIsZero", {0}, ",x", "amount", 0.0},
    {"ZeroIsDepositByDefault", {0}, "0.00,x", "isDeposit", true},
    {"Flipped", {120}, "15.00", "amount", -15.0},
    {"FlippedNegative", {120}, "-15.00", "amount", 15.0},
    {"FlippedEmptyGivesZero", {120, 30}, ",x", "amount", 0.0},
    {"NegativeColumnWhenPositiveIsZero", {90, 80}, "0,12.00", "amount", -12.0},
    {"NegativeColumnGivesDebit", {90, 80}, "0,12.00", "isDeposit", false},
    {"PositiveColumnWins", {90, 80}, "7.50,12.00", "amount", 7.5},
    {"NegativeColumnTakesMagnitude", {80}, "-3", "amount", -3.0},
    {"PositiveColumnTakesMagnitude", {90}, "-3", "amount", 3.0},
    {"BothEmptyIsZero", {90, 80, 30}, ",,x", "amount", 0.0},
    {"BothEmptyKeepNoIntermediate", {90, 80, 30}, ",,x", "negativeAmount", QVariant()},
    {"AmountColumnBeatsPositive", {0, 90}, "-2,5", "amount", -2.0},
    {"RightmostColumnWins", {30, 30}, "first,second", "description", QStringLiteral("second")},
    {"TextKeptUntrimmed", {60}, " Grocer ", "toFrom", QStringLiteral(" Grocer ")},
    {"Category", {100}, "Food:Groceries", "category", QStringLiteral("Food:Groceries")},
    {"Notes", {110}, "paid", "notes", QStringLiteral("paid")},
    {"Type", {70}, "ATM", "type", QStringLiteral("ATM")},
    {"CheckNumber", {10}, "1234", "number", 1234},
    {"CheckNumberLeadingDigits", {10}, " 12a", "number", 12},
    {"CheckNumberTextIsZero", {10}, "abc", "number", 0},
    {"CheckNumberTooLargeGivesNone", {10}, "99999999999", "number", QVariant()},
    {"ResolvedN", {40}, "N", "cleared", false},
    {"ResolvedNo", {40}, " no\t", "cleared", false},
    {"ResolvedZero", {40}, "0", "cleared", false},
    {"ResolvedEmpty", {40, 30}, ",x", "cleared", false},
    {"ResolvedY", {40}, "Y", "cleared", true},
    {"ResolvedR", {40}, "R", "cleared", true},
    {"TaxDeductibleYes", {50}, "YES", "taxDeductible", true},
    {"TaxDeductibleX", {50}, " x ", "taxDeductible", true},
    {"TaxDeductibleOne", {50}, "1", "taxDeductible", true},
    {"TaxDeductibleNo", {50}, "no", "taxDeductible", QVariant()},
    {"TaxDeductibleTwo", {50}, "2", "taxDeductible", QVariant()},
    {"VoidY", {130}, "y", "void", true},
    {"VoidEmpty", {130, 30}, ",x", "void", QVariant()},
    {"SkipFieldWritesNothing", {-10, 30}, "ignored,kept", "description", QStringLiteral("kept")},
    {"UnknownCodeWritesNothing", {55}, "x", "description", QVariant()},
    {"ShortLineLeavesLaterColumns", {30, 60}, "only", "toFrom", QVariant()},
    {"ExtraFieldsIgnored", {30}, "a,b,c", "toFrom", QVariant()},
    {"SequenceID", {-20}, "7", "sequenceID", QStringLiteral("7")},
    {"Version", {0}, "1", "importIdentificationDataVersion", 4001},
};

TEST_P(TextImport, FieldKindsFillTheirKeys)
{
    for (const TextFieldRow &row : textFieldRows) {
        SCOPED_TRACE(row.name);
        TLMTextImport reader;
        // No date format is set, so the LayoutDate row also holds the reader to its default, which
        // takes "01/15/24" month first.
        reader.setDataLayout(QList<int>(row.layout.begin(), row.layout.end()));
        reader.initWithString(QString::fromUtf8(row.line));
        const QVariantList entries = reader.parse().value(TLMImportEntriesKey).toList();
        // Fatal, because entries[0] below would be out of range on an empty list.
        ASSERT_EQ(entries.size(), 1);
        const QVariantMap entry = entries[0].toMap();
        const QString key = QString::fromLatin1(row.key);
        // Presence is compared with validity, so a row without a value demands that the key be
        // missing. An entry holding the key with an empty or false value would fail.
        EXPECT_EQ(entry.contains(key), row.value.isValid());
        // Amounts such as -45.10 have no exact binary form, so doubles are compared within a few
        // units of the last place. The other kinds compare as QVariants, which convert between
        // integer types.
        if (row.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(entry.value(key).toDouble(), row.value.toDouble());
        else if (row.value.isValid())
            EXPECT_EQ(entry.value(key), row.value) << entry.value(key).toString().toStdString();
    }
}

// "-1.234,56" must read as -1234.56 in each locale of the suite, which shows that the separators
// set on the reader decide and not those of the locale.
TEST_P(TextImport, SeparatorsOfTheFileReadItsAmounts)
{
    TLMTextImport reader;
    reader.setDataLayout({0});
    // Tabs keep the amount in one field. Split at commas it would fall apart into "-1.234" and
    // "56".
    reader.setDataFormat(TLMTextImport::TabSeparated);
    reader.setDecimalSeparator(QStringLiteral(","));
    reader.setThousandsSeparator(QStringLiteral("."));
    reader.initWithString(QStringLiteral("-1.234,56\n"));
    // value(0) answers an invalid QVariant for an empty list, so a reader that made no entry fails
    // the comparison with 0 instead of reading out of range.
    EXPECT_DOUBLE_EQ(reader.entries().value(0).toMap().value(TLMImportAmountKey).toDouble(), -1234.56);
}

// The option has to reach a written "0" and an empty amount alike. The field "b" keeps the second
// line from being dropped as blank. The default, where zero is a deposit, is the
// ZeroIsDepositByDefault row above.
TEST(TextImportRules, ZeroAmountsFollowTheirOption)
{
    TLMTextImport reader;
    reader.setDataLayout({0, 30});
    reader.setImportZeroAmountsAsDeposits(false);
    reader.initWithString(QStringLiteral("0,a\n,b\n"));
    for (const QVariant &entry : reader.entries())
        EXPECT_FALSE(entry.toMap().value(TLMImportIsDepositKey).toBool());
}

// "C" for a deposit, "D" for a debit.
QString kindOf(const QVariantMap &record)
{
    // Entries and the records of the types list both carry this key, so the function serves
    // either. A record without the key reads as false and so as "D".
    return record.value(TLMImportIsDepositKey).toBool() ? QStringLiteral("C") : QStringLiteral("D");
}

struct RuleRow
{
    const char *name;
    bool enabled;
    // Counted from zero, so 3 is "debit" in "20,a,b,debit". An index below zero or past the end of
    // a line matches nothing and leaves the entry to its sign.
    int32_t fieldIndex;
    const char *value;
    const char *amounts; // each line's amount and kind, apart by ","
};

// Lines: "20,a,b,debit", "-5,a,b,credit", "7,a".
const RuleRow ruleRows[] = {
    {"MatchIgnoringCaseMakesDebit", true, 3, "DEBIT", "-20 D,-5 D,7 C"},
    {"Off", false, 3, "DEBIT", "20 C,-5 D,7 C"},
    {"NoValue", true, 3, "", "20 C,-5 D,7 C"},
    {"NegativeColumn", true, -1, "DEBIT", "20 C,-5 D,7 C"},
    {"ColumnBeyondLine", true, 9, "DEBIT", "20 C,-5 D,7 C"},
    {"OtherValueLeavesSign", true, 3, "credit", "20 C,-5 D,7 C"},
};

// A match can only turn an entry into a debit: "20" with "debit" becomes -20 D, while a match on
// "credit" leaves -5 a debit. The line "7,a" has no fourth field, so it stays 7 C throughout and
// shows that short lines pass the rule untouched.
TEST_P(TextImport, EntryKindRuleMarksDebits)
{
    for (const RuleRow &row : ruleRows) {
        SCOPED_TRACE(row.name);
        TLMTextImport reader;
        reader.setDataLayout({0});
        reader.setEntryKindRuleEnabled(row.enabled);
        reader.setEntryKindRuleFieldIndex(row.fieldIndex);
        reader.setEntryKindRuleValue(QString::fromUtf8(row.value));
        reader.initWithString(QStringLiteral("20,a,b,debit\n-5,a,b,credit\n7,a\n"));
        QStringList amounts;
        for (const QVariant &record : reader.entries()) {
            const QVariantMap entry = record.toMap();
            // A plain %1 formats numbers in the C locale, so the expected texts hold under the
            // decimal comma too.
            amounts.append(
                QStringLiteral("%1 %2").arg(entry.value(TLMImportAmountKey).toDouble()).arg(kindOf(entry)));
        }
        EXPECT_EQ(amounts.join(QLatin1Char(',')).toStdString(), row.amounts);
    }
}

// Each entry as amount, kind and its splits' amounts: "-15 D [-10 -5]".
std::string groupedEntries(const QVariantList &entries)
{
    QStringList texts;
    for (const QVariant &record : entries) {
        const QVariantMap entry = record.toMap();
        QString text =
            QStringLiteral("%1 %2").arg(entry.value(TLMImportAmountKey).toDouble()).arg(kindOf(entry));
        // The brackets follow the presence of the key, which tells a group with one split, "4 C
        // [4]", from an entry standing alone, "4 C".
        if (entry.contains(TLMImportSplitsKey)) {
            QStringList splits;
            for (const QVariant &split : entry.value(TLMImportSplitsKey).toList())
                splits.append(QString::number(split.toMap().value(TLMImportAmountKey).toDouble()));
            text += QStringLiteral(" [%1]").arg(splits.join(QLatin1Char(' ')));
        }
        texts.append(text);
    }
    return texts.join(QLatin1Char(',')).toStdString();
}

struct GroupRow
{
    const char *name;
    std::vector<int> layout;
    const char *text;
    // Decides the kind where the sum is zero, as in ZeroSumFollowsOption, where 3 and -3 cancel
    // out and give "0 D".
    bool zeroAsDeposit;
    const char *entries;
};

// Neighbouring lines with the same ID become one entry: the first is the parent, the rest its
// splits. The parent's own amount stays out of the sum, so 100 followed by 4 gives 4, and 0, -10,
// -5 gives -15. An ID that returns after another line does not join its earlier line, hence three
// entries in InterruptedGroups.
const GroupRow groupRows[] = {
    {"OneGroup", {-20, 0}, "7,0\n7,-10\n7,-5\n", true, "-15 D [-10 -5]"},
    {"InterruptedGroups", {-20, 0}, "7,0\n8,-10\n7,-5\n", true, "0 C,-10 D,-5 D"},
    {"ParentAmountNotCounted", {-20, 0}, "7,100\n7,4\n", true, "4 C [4]"},
    {"ZeroSumFollowsOption", {-20, 0}, "7,1\n7,3\n7,-3\n", false, "0 D [3 -3]"},
    {"RowsWithoutIDStandAlone", {-20, 0}, ",1\n,2\n", true, "1 C,2 C"},
    {"IDsComparedExactly", {-20, 0}, "a,1\nA,2\n", true, "1 C,2 C"},
    {"TwoGroupsInTurn", {-20, 0}, "1,0\n1,-2\n2,0\n2,3\n2,4\n", true, "-2 D [-2],7 C [3 4]"},
    {"WithoutIDColumnNoGrouping", {30, 0}, "7,1\n7,2\n", true, "1 C,2 C"},
};

TEST_P(TextImport, SplitGroupsBecomeOneEntry)
{
    for (const GroupRow &row : groupRows) {
        SCOPED_TRACE(row.name);
        TLMTextImport reader;
        reader.setDataLayout(QList<int>(row.layout.begin(), row.layout.end()));
        reader.setImportZeroAmountsAsDeposits(row.zeroAsDeposit);
        reader.initWithString(QString::fromUtf8(row.text));
        EXPECT_EQ(groupedEntries(reader.entries()), row.entries);
    }
}

// A digest belongs to the content of its row, so leaving out a header must not change the digests
// of the rows below it. Otherwise the same row would carry a different identity depending on the
// skip setting.
TEST(TextImportRules, SkippedRowsLeaveDigestsAsTheyWere)
{
    TLMTextImport reader;
    reader.setDataLayout({20, 30, 0});
    reader.initWithString(QStringLiteral("Date,Memo,Amount\n1/2/24,\"A, B\",5\n1/3/24,C,6\n"));
    // Nothing is skipped yet, so the header line counts as an entry too: three in all, of which
    // the last two are the ones to find again.
    const QVariantList all = reader.entries();
    ASSERT_EQ(all.size(), 3);
    // Set on a reader that has already given its entries, so entries() has to work from the
    // current settings at each call.
    reader.setSkipFirstRows(1);
    const QVariantList skipped = reader.entries();
    ASSERT_EQ(skipped.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_EQ(skipped[i].toMap().value(TLMImportIdentificationDataOriginalDataHashKey),
                  all[i + 1].toMap().value(TLMImportIdentificationDataOriginalDataHashKey));
    }
    // The fields joined by commas, quotes not restored.
    EXPECT_EQ(skipped[0].toMap().value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray(),
              QVComboBoxCellAdditions::SHA1(QStringLiteral("1/2/24,A, B,5")));
    // Skipping as many rows as the text has leaves nothing.
    reader.setSkipFirstRows(3);
    EXPECT_TRUE(reader.entries().isEmpty());
    // A negative count also gives no entries; it does not mean that nothing is skipped.
    reader.setSkipFirstRows(-1);
    EXPECT_TRUE(reader.entries().isEmpty());
}

// The fields are joined by commas whatever separated them in the text, so "5\tx" has the digest of
// "5,x" and a row gives the same digest from a tab-separated or a comma-separated text.
TEST(TextImportRules, TabSeparatedDigestJoinsWithCommas)
{
    TLMTextImport reader;
    reader.setDataFormat(TLMTextImport::TabSeparated);
    reader.setDataLayout({0});
    reader.initWithString(QStringLiteral("5\tx\n"));
    EXPECT_EQ(
        reader.entries().value(0).toMap().value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray(),
        QVComboBoxCellAdditions::SHA1(QStringLiteral("5,x")));
}

// Five lines give three types in the order they first appear. The second -ATM line repeats the
// first, the deposit under the same name counts as its own, the empty type is left out, and "atm"
// differs from "ATM" by case.
TEST(TextImportRules, TypesListedOncePerNameAndKind)
{
    TLMTextImport reader;
    reader.setDataLayout({0, 70});
    reader.initWithString(QStringLiteral("-1,ATM\n-2,ATM\n3,ATM\n4,\n5,atm\n"));
    const QVariantMap result = reader.parse();
    QStringList types;
    for (const QVariant &type : result.value(TLMImportTypesKey).toList())
        types.append(QStringLiteral("%1 %2")
                         .arg(type.toMap().value(QStringLiteral("name")).toString())
                         .arg(kindOf(type.toMap())));
    EXPECT_EQ(types.join(QLatin1Char(',')).toStdString(), "ATM D,ATM C,atm C");
}

struct TextRefusalRow
{
    const char *name;
    // Makes the file in the folder and answers its path.
    std::function<QString(const QDir &)> make;
    int32_t dataFormat;
    const char *reason; // a part of the reason
    // Counted from 1 in the lines of the file itself; 0 where the refusal concerns the file as a
    // whole.
    qsizetype line;
};

// Takes a QByteArray so that a NUL byte can be written, with its length given apart. The file
// closes as the function returns, so the bytes are on disk before the reader opens the path.
QString writeTextFile(const QDir &folder, const char *name, const QByteArray &bytes)
{
    QFile file(folder.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return file.fileName();
}

// Fields are the numbers from 0 up, so none is empty and the line cannot be dropped as blank. It
// has no line end; callers add one where they need it.
QByteArray wideLine(int fields, char separator)
{
    QByteArray line;
    for (int i = 0; i < fields; ++i) {
        if (i > 0)
            line += separator;
        line += QByteArray::number(i);
    }
    return line;
}

const TextRefusalRow textRefusalRows[] = {
    {"Missing", [](const QDir &folder) { return folder.filePath(QStringLiteral("missing.csv")); }, 0,
     std::strerror(ENOENT), 0},
    {"LargerThanTheLimit",
     [](const QDir &folder) {
         const QString path = writeTextFile(folder, "large.csv", "a,b\n");
         QFile file(path);
         EXPECT_TRUE(file.resize(TLMImportFileSizeLimit + 1)); // sparse: nothing is written
         return path;
     },
     0, "larger than 256 MB", 0},
    {"NulOnSecondLine",
     [](const QDir &folder) { return writeTextFile(folder, "nul.csv", QByteArray("a,b\r\nc,\0\n", 9)); }, 0,
     "NUL character", 2},
    {"QuoteNeverClosed",
     [](const QDir &folder) {
         return writeTextFile(folder, "quote.csv", "a,b\r\n\"c,d\",e\r\n\"f\"\"g\",h\r\nx,\"open,i\nj,k\n");
     },
     0, "never closed", 4},
    {"CurlyQuoteNeverClosed",
     [](const QDir &folder) {
         // The literal is broken after \x9C because a hex escape takes as many hex digits as
         // follow, and the "b" would be read as one of them.
         return writeTextFile(folder, "curly.csv",
                              "a\n\xE2\x80\x9C"
                              "b\n");
     },
     0, "never closed", 2},
    {"WideLine",
     [](const QDir &folder) {
         return writeTextFile(folder, "wide.csv", "a,\"x\ny\"\n" + wideLine(257, ',') + "\nb\n");
     },
     0, "257 fields", 3},
    {"WideTabLine",
     [](const QDir &folder) {
         return writeTextFile(folder, "wide.tsv", "a\n\n" + wideLine(300, '\t') + "\n");
     },
     10, "300 fields", 3},
};

TEST_P(TextImport, BrokenFilesRefusedWithTheirLine)
{
    for (const TextRefusalRow &row : textRefusalRows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = row.make(QDir(folder.path()));
        TLMTextImport reader;
        // With an amount column set, lines left over from a refused file would show up as entries
        // in the last check.
        reader.setDataLayout({0});
        ASSERT_FALSE(reader.initWithContentsOfFile(path, QVUTF8StringEncoding, row.dataFormat));
        const TLMImportFileRefusal &refusal = reader.refusal();
        EXPECT_EQ(refusal.path, path);
        // One of the reasons is the system's own message from strerror, which comes in the local
        // 8-bit encoding.
        EXPECT_TRUE(refusal.reason.contains(QString::fromLocal8Bit(row.reason)))
            << refusal.reason.toStdString();
        EXPECT_EQ(refusal.line, row.line);
        // Sound lines before the fault are not kept, so a refused file cannot be imported in part.
        EXPECT_TRUE(reader.lines().isEmpty());
        EXPECT_TRUE(reader.parse().value(TLMImportEntriesKey).toList().isEmpty());
    }
}

// 256 fields is the upper bound: the WideLine row above has one more and is refused.
TEST(TextImportRules, LinesOfTheMostFieldsAreRead)
{
    TLMTextImport reader;
    reader.initWithString(QString::fromLatin1(wideLine(256, ',')));
    EXPECT_TRUE(reader.linesFault().isNull());
    ASSERT_EQ(reader.lines().size(), 1);
    EXPECT_EQ(reader.lines()[0].size(), 256);
}

TEST_P(TextImport, FileOfAnotherProgram)
{
    TLMTextImport reader;
    ASSERT_TRUE(reader.initWithContentsOfFile(
        QStringLiteral(TALLOMIR_FIXTURES_DIR "/import/actual-data-payee-memo.csv"), QVUTF8StringEncoding))
        << reader.refusal().message().toStdString();
    // The four columns are read as date, amount, payee and notes. The settings come after the file
    // has been loaded and still take effect, since parse() applies them to the lines already
    // split.
    reader.setDataLayout({20, 0, 60, 110});
    reader.setSkipFirstRows(1);
    reader.setDateFormat(15);
    const QVariantList entries = reader.parse().value(TLMImportEntriesKey).toList();
    QStringList texts;
    for (const QVariant &record : entries) {
        const QVariantMap entry = record.toMap();
        // The payee and the notes go in through one arg call, so a "%5" inside a payee would stay
        // text and not be filled with the notes.
        texts.append(
            QStringLiteral("%1 %2 %3 %4|%5")
                .arg(entry.value(TLMImportDateKey).toInt())
                .arg(entry.value(TLMImportAmountKey).toDouble(), 0, 'f', 2)
                .arg(kindOf(entry))
                .arg(entry.value(TLMImportToFromKey).toString(), entry.value(TLMImportNotesKey).toString()));
    }
    EXPECT_EQ(texts.join(QLatin1Char(';')).toStdString(),
              "20190123 -10.00 D Payee Name|Note Text;20190123 -20.00 D Payee Name Only|;"
              "20190123 -30.00 D |Note Only Text;20190123 -40.00 D |");
}

// The decimal-comma locale is the one that would catch an amount such as "15.00" being read or
// printed by the rules of the locale.
INSTANTIATE_TEST_SUITE_P(Locales, TextImport,
                         testing::Values(ImportTestLocale::USEnglish, ImportTestLocale::DecimalComma,
                                         ImportTestLocale::CUTF8),
                         [](const testing::TestParamInfo<ImportTestLocale> &info) {
                             // Puts the locale's name into the test name, so a failure says which
                             // locale it happened in.
                             return importTestLocaleName(info.param);
                         });

} // namespace

// Dates and amounts as other programs write them, read under every date-format code's order, in
// US English, with a decimal comma in the C library and under C.UTF-8: the results never depend on
// the locale's numbers.

#include "interchange/TLMImportDatesAndAmounts.h"

#include "ImportTestLocales.h"
#include "support/TestClock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

struct DateRow
{
    const char *name;
    int32_t code;
    const char16_t *text;
    int32_t dateNumber;
};

// Today is 16 December 2026 for the rows that fall back to it.
constexpr int32_t today = 20261216;

const DateRow dateRows[] = {
    {"SpacePaddedDay", 0, u"1/ 2/98", 19980102},
    {"ApostropheBeforeYear", 0, u"1/ 2'02", 20020102},
    {"FourDigitYearUnderTwoDigitCode", 0, u"12/31/1999", 19991231},
    {"MonthThirteen", 0, u"13/1/2000", 0},
    {"FebruaryThirtieth", 0, u"2/30/2001", 0},
    {"LeapDay", 0, u"2/29/2024", 20240229},
    {"NoLeapDayIn1900", 0, u"2/29/1900", 0},
    {"SixDigits", 0, u"010298", 19980102},
    {"EightDigitsYearLast", 0, u"01022020", 20200102},
    {"EightDigitsYearLastFourDigitCode", 10, u"01022020", 20200102},
    {"EightDigitsYearMiddle", 11, u"01202002", 20200102},
    {"EightDigitsYearFirst", 15, u"20200102", 20200102},
    {"DotsDayFirst", 2, u"3.4.21", 20210403},
    {"DotsDayFirstFourDigitCode", 12, u"3.4.21", 20210403},
    {"MonthName", 0, u"Jan 2 2020", 20200102},
    {"FullMonthNameAnyCase", 2, u"2 JANUARY 2020", 20200102},
    {"IsoDate", 15, u"2022-09-23", 20220923},
    {"IsoDateTwoDigitCode", 5, u"2022-09-23", 20220923},
    {"SurroundingSpaces", 0, u"  1/2/03 ", 20030102},
    {"TextAfterThirdPart", 0, u"1/2/03 10:15", 20030102},
    {"Year49", 0, u"1/1/49", 20490101},
    {"Year50", 0, u"1/1/50", 19500101},
    {"Year99", 0, u"1/1/99", 19990101},
    {"Year100", 0, u"1/1/100", 1000101},
    {"Year9999", 0, u"12/31/9999", 99991231},
    {"YearBeyondDateNumbers", 0, u"1/1/99999999999", 0},
    {"TwoPartsGiveToday", 0, u"1/2", today},
    {"EmptyGivesToday", 0, u"", today},
    {"LettersGiveToday", 0, u"abc", today},
    {"LettersOfSixGiveNoDate", 0, u"abcdef", 0},
    {"OtherLengthGivesToday", 15, u"1234567", today},
};

struct AmountRow
{
    const char *name;
    const char16_t *decimalSeparator;
    const char16_t *thousandsSeparator;
    const char16_t *text;
    const char16_t *cleaned;
    double value;
};

const AmountRow amountRows[] = {
    {"Parentheses", u".", u",", u"(1,234.56)", u"-1234.56", -1234.56},
    {"CurrencySign", u".", u",", u"$1,234.56", u"1234.56", 1234.56},
    {"DecimalComma", u",", u".", u"1.234,56", u"1234.56", 1234.56},
    {"TwoMinusesCancel", u".", u",", u"--5.00", u"5.00", 5.0},
    {"MinusesApart", u".", u",", u"- -5", u"5", 5.0},
    {"TrailingMinus", u".", u",", u"5-", u"5-", 5.0},
    {"PlusDropped", u".", u",", u"+12", u"12", 12.0},
    {"SameSeparatorsLosePoint", u",", u",", u"1,5", u"15", 15.0},
    {"Negative", u".", u",", u" -1234.56 ", u"-1234.56", -1234.56},
    {"NoDigits", u".", u",", u"abc", u"", 0.0},
    {"NegativeZero", u".", u",", u"-0.00", u"-0.00", 0.0},
    {"EmptySeparatorsMatchNothing", u"", u"", u"1,234.5", u"1234.5", 1234.5},
};

class ImportDatesAndAmounts : public testing::TestWithParam<ImportTestLocale>
{
protected:
    void SetUp() override
    {
        m_locale = std::make_unique<ImportTestLocaleScope>(GetParam());
        ASSERT_EQ(m_locale->failure(), "");
    }
    void TearDown() override { m_locale.reset(); }

    TestClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0), QTimeZone::systemTimeZone())};
    std::unique_ptr<ImportTestLocaleScope> m_locale;
};

TEST_P(ImportDatesAndAmounts, DatesUnderTheirCodes)
{
    TLMImportDatesAndAmounts reader;
    for (const DateRow &row : dateRows) {
        SCOPED_TRACE(row.name);
        reader.setDateFormat(row.code);
        EXPECT_EQ(reader.dateStringToDateNumber(QString::fromUtf16(row.text)), row.dateNumber);
    }
}

TEST_P(ImportDatesAndAmounts, AmountsWithTheirSeparators)
{
    TLMImportDatesAndAmounts reader;
    for (const AmountRow &row : amountRows) {
        SCOPED_TRACE(row.name);
        reader.setDecimalSeparator(QString::fromUtf16(row.decimalSeparator));
        reader.setThousandsSeparator(QString::fromUtf16(row.thousandsSeparator));
        EXPECT_EQ(reader.tweakAmountString(QString::fromUtf16(row.text)).toStdString(),
                  QString::fromUtf16(row.cleaned).toStdString());
        EXPECT_DOUBLE_EQ(reader.amountValue(QString::fromUtf16(row.text)), row.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, ImportDatesAndAmounts,
                         testing::Values(ImportTestLocale::USEnglish, ImportTestLocale::DecimalComma,
                                         ImportTestLocale::CUTF8),
                         [](const testing::TestParamInfo<ImportTestLocale> &info) {
                             return importTestLocaleName(info.param);
                         });

TEST(ImportDateFormats, CodesSetOrderPatternAndFormatters)
{
    TLMImportDatesAndAmounts reader;
    EXPECT_EQ(reader.dateFormat(), 0);
    EXPECT_EQ(reader.dateFormatString(), QStringLiteral("M/d/yy"));
    reader.setDateFormat(14);
    EXPECT_EQ(reader.dateFormat(), 4);
    EXPECT_EQ(reader.dateFormatString(), QStringLiteral("yyyy/d/M"));
    EXPECT_EQ(reader.fourDigitYearDateFormatter().dateFormat(), QStringLiteral("yyyy/d/M"));
    EXPECT_EQ(reader.twoDigitYearDateFormatter().dateFormat(), QStringLiteral("yy/d/M"));
    // Codes outside 0-5 and 10-15 keep the current one.
    for (const int32_t code : {6, 9, 16, -1}) {
        reader.setDateFormat(code);
        EXPECT_EQ(reader.dateFormatString(), QStringLiteral("yyyy/d/M")) << code;
    }
}

TEST(ImportDateFormats, NullSeparatorsAreIgnoredAndNullAmountsStayNull)
{
    TLMImportDatesAndAmounts reader;
    reader.setDecimalSeparator(QString());
    reader.setThousandsSeparator(QString());
    EXPECT_EQ(reader.decimalSeparator(), QStringLiteral("."));
    EXPECT_EQ(reader.thousandsSeparator(), QStringLiteral(","));
    EXPECT_TRUE(reader.tweakAmountString(QString()).isNull());
}

} // namespace

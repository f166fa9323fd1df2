// Date patterns reduced to their tokens, month names, the shared formatters and list text, in the
// tests' US English locale and New York time.

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMDateFormatTokens.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "foundation/text/TLMListText.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

using namespace QVNSDateAdditions;

namespace {

// One pattern with the results of both normalizing functions, which differ in how they treat
// separators and standalone month letters.
struct PatternCase
{
    const char *name;
    QString pattern;
    QString normalized;
    QString kitNormalized;
};

class DatePatternTokens : public ::testing::TestWithParam<PatternCase>
{
};

TEST_P(DatePatternTokens, KeepLocaleOrderAndSeparator)
{
    EXPECT_EQ(TLMNormalizedDateFormat(GetParam().pattern), GetParam().normalized);
    EXPECT_EQ(QVNormalizedDateFormat(GetParam().pattern), GetParam().kitNormalized);
}

// Day and month shrink to one letter and the year to two. The first function keeps only the first
// character between tokens, the kit's keeps the whole ". ". A pattern with nothing between its
// tokens gets slashes. With "LLLL" as the month the first function keeps the month in front, while
// the kit's puts the day first.
INSTANTIATE_TEST_SUITE_P(Cases, DatePatternTokens,
                         ::testing::Values(PatternCase{"German", "d. MMMM y", "d.M.yy", "d. M. yy"},
                                           PatternCase{"American", "M/d/yy", "M/d/yy", "M/d/yy"},
                                           PatternCase{"YearFirst", "y-MM-dd", "yy-M-d", "yy-M-d"},
                                           PatternCase{"NoSeparator", "ddMMyyyy", "d/M/yy", "d/M/yy"},
                                           PatternCase{"StandaloneMonth", "LLLL d, u", "M d yy", "d M yy"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DatePatternTokens, GivenAndMissingTokens)
{
    // A token not given falls back to the short form, so the null month becomes "M".
    EXPECT_EQ(TLMDateFormatWithTokens("d.M.y", "dd", QString(), "yyyy"), "dd.M.yyyy");
    // The kit's variant keeps the pattern's own letters for tokens not given.
    EXPECT_EQ(QVDateFormatWithComponentTokens("d. MMMM yyyy", QString(), QString(), QString(), QString()),
              "d. MMMM. yyyy");
    // The pattern has no year, so one is added at the end as "yy", and the given separator
    // replaces the slash.
    EXPECT_EQ(QVDateFormatWithComponentTokens("MM/dd", "d", QString(), QString(), "-"), "MM-d-yy");
}

TEST(MonthNumbers, FromNumbersAndNames)
{
    // Case and a leading space do not matter, and both the short and the full month name are read.
    for (const char *text : {"3", "Mar", "MARCH", " 3"})
        EXPECT_EQ(QVMonthNumberFromString(text), 3) << text;
    // 0 stands for no month. A name with extra letters is refused rather than matched by its
    // beginning.
    for (const char *text : {"13", "0", "Marchy", ""})
        EXPECT_EQ(QVMonthNumberFromString(text), 0) << text;
    EXPECT_EQ(QVMonthNumberFromString("december"), 12);
}

TEST(SharedDateFormatters, StylePatterns)
{
    EXPECT_EQ(TLMShortDateFormatString(), "M/d/yy");
    EXPECT_EQ(TLMLongDateFormatString(), "MMMM d, y");
    // Only the date part is checked here; the text that joins it to the time is left open.
    EXPECT_TRUE(TLMShortDateTimeFormatString().startsWith("M/d/yy"));
    EXPECT_TRUE(TLMLongDateTimeFormatString().startsWith("MMMM d, y"));
}

TEST(SharedDateFormatters, PatternsAreTheGregorianCalendars)
{
    // A locale whose own calendar is another one still gets its Gregorian patterns, without the
    // era mark of its own calendar.
    const icu::Locale saved = icu::Locale::getDefault();
    // ICU functions return at once when handed a failed status, so it has to start at zero.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("ar_SA"), status);
    // The pattern and the text must both be made while the Arabic locale is the default, as
    // neither call takes a locale.
    const QString shortPattern = TLMShortDateFormatString();
    const QString formatted = QVDateFormatter(QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle)
                                  .stringFromDate(dateWithDateNumber(20240305));
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    icu::Locale::setDefault(saved, status);
    EXPECT_FALSE(shortPattern.contains(QLatin1Char('G'))) << qPrintable(shortPattern);
    // The year is 2024 in Arabic-Indic digits, so the date was counted in the Gregorian calendar
    // though written in the locale's own numerals.
    EXPECT_TRUE(formatted.contains(QString::fromUtf8("٢٠٢٤"))) << qPrintable(formatted);
}

TEST(SharedDateFormatters, MadeOnFirstUseAndRemade)
{
    // An earlier test may have left a formatter behind; releasing it makes the next call build one
    // from the locale's pattern.
    TLMReleaseSharedShortDateFormatter();
    const auto first = TLMSharedShortDateFormatter();
    EXPECT_EQ(TLMSharedShortDateFormatter(), first);
    EXPECT_EQ(first->stringFromDate(dateWithDateNumber(20240305)), "3/5/24");
    EXPECT_EQ(dateNumber(first->dateFromString("3/5/24")), 20240305);
    EXPECT_FALSE(first->dateFromString("not a date").isValid());

    // Making a formatter replaces the shared one, so later callers get the new pattern until it is
    // released.
    const auto remade = TLMMakeSharedShortDateFormatter("yyyy-MM-dd");
    EXPECT_NE(remade, first);
    EXPECT_EQ(TLMSharedShortDateFormatter()->stringFromDate(dateWithDateNumber(20240305)), "2024-03-05");
    TLMReleaseSharedShortDateFormatter();
    EXPECT_EQ(TLMSharedShortDateFormatter()->dateFormat(), TLMShortDateFormatString());
}

// A day that does not exist is no date: it never rolls into the next month or year.
TEST(SharedDateFormatters, ReadNoDayThatDoesNotExist)
{
    const auto shortDates = TLMMakeSharedShortDateFormatter("M/d/yyyy");
    // "31/02/2026" fails because the pattern puts the month first and there is no month 31; the
    // parts are not swapped to make it fit.
    for (const char *text : {"2/31/2026", "31/02/2026", "2/29/2026", "13/1/2026", "0/1/2026", "1/0/2026"})
        EXPECT_FALSE(shortDates->dateFromString(text).isValid()) << text;
    EXPECT_EQ(dateNumber(shortDates->dateFromString("2/29/2028")), 20280229);
    EXPECT_EQ(dateNumber(shortDates->dateFromString("12/31/2026")), 20261231);
    const auto dayFirst = TLMMakeSharedShortDateFormatter("dd/MM/yyyy");
    EXPECT_FALSE(dayFirst->dateFromString("31/02/2026").isValid());
    EXPECT_FALSE(dayFirst->dateFromString("02/31/2026").isValid());
    EXPECT_EQ(dateNumber(dayFirst->dateFromString("28/02/2026")), 20260228);
    // The shared formatter would otherwise keep the day-first pattern for later tests.
    TLMReleaseSharedShortDateFormatter();
}

TEST(SharedDateFormatters, InternationalizeFollowsDateStyle)
{
    // Style 5 gives both shared formatters the long patterns, and style 0 below brings the short
    // date pattern back.
    TLMInternationalizeSharedDateFormatters(5);
    EXPECT_EQ(TLMSharedShortDateFormatter()->dateFormat(), TLMLongDateFormatString());
    EXPECT_EQ(TLMSharedShortDateTimeFormatter()->dateFormat(), TLMLongDateTimeFormatString());
    EXPECT_EQ(TLMSharedShortDateTimeFormatter()->stringFromDate(dateWithYear(2024, 3, 5, 14, 7, 0)),
              QString::fromUtf8("March 5, 2024 at 2:07\u202fPM"));
    TLMInternationalizeSharedDateFormatters(0);
    EXPECT_EQ(TLMSharedShortDateFormatter()->dateFormat(), TLMShortDateFormatString());
}

TEST(ListText, JoinWithAnd)
{
    EXPECT_EQ(TLMJoinStringsWithAnd({}), "");
    EXPECT_EQ(TLMJoinStringsWithAnd({"Cash"}), "Cash");
    // The comma stands before "and" even with two items.
    EXPECT_EQ(TLMJoinStringsWithAnd({"a", "b"}), "a, and b");
    EXPECT_EQ(TLMJoinStringsWithAnd({"a", "b", "c"}), "a, b, and c");
}

TEST(ListText, RepeatPhrases)
{
    // Bit n stands for day n + 1, so bits 0, 14 and 30 give the 1st, 15th and 31st. Unlike the
    // list above, no comma precedes "and".
    EXPECT_EQ(TLMOrdinalDaysPhrase(1u << 0), "1st");
    EXPECT_EQ(TLMOrdinalDaysPhrase((1u << 0) | (1u << 14) | (1u << 30)), "1st, 15th and 31st");
    // The first mask holds the ordinals, with bit 1 for the 2nd and bit 15 for the last. The
    // second holds the days, with bit 0 for Sunday and bit 8 for any weekday.
    EXPECT_EQ(TLMOrdinalWeekdaysPhrase((1u << 1) | (1u << 15), (1u << 0) | (1u << 8)),
              "2nd and last Sunday and weekday");
    EXPECT_EQ(TLMMonthsPhrase((1u << 0) | (1u << 11)), "January and December");
}

} // namespace

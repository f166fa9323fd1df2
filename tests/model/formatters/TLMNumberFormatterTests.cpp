/*
 * Checks how typed text becomes a number or a date and how refusals are reported. A table of
 * amounts runs through one parameterized test for three ways of writing a currency, and further
 * tests cover bounds, defaults and dates. The formatters differ when they can't use a text: an
 * amount formatter fails and clears the value, a plain decimal formatter succeeds with its
 * default, and the date formatter fails and leaves the caller's value alone.
 */
#include "model/currencies/TLMCurrency.h"
#include "model/formatters/TLMNumberFormatter.h"
#include "model/formatters/ZARNDateFormatter.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Reads text that has to be accepted. The error starts out non-empty, so the second check proves
// that a successful read clears it. The checks don't stop the test: after a refusal the caller
// still gets a number to compare.
double readWith(const TLMNumberFormatter &formatter, const QString &text)
{
    QVariant value;
    QString error = "stale";
    EXPECT_TRUE(formatter.getObjectValue(&value, text, &error)) << text.toStdString();
    EXPECT_TRUE(error.isEmpty());
    return value.toDouble();
}

// The currencies an amount is typed in: the dollar as the program makes it, the same dollar where
// negatives are written in parentheses, and the euro as a French user writes it.
enum class Written { Dollar, DollarInParentheses, French };

// The currency is a temporary in both branches, so the shared formatter has to go on working after
// the currency it came from is gone. The French grouping mark is the narrow no-break space, not
// the one a keyboard types.
std::shared_ptr<TLMAmountFormatter> amountFormatter(Written written)
{
    if (written == Written::French)
        return TLMCurrency(QVariantMap{{"symbol", "\u20ac"},
                                       {"symbolPrecedesAmounts", false},
                                       {"thousandsSeparator", "\u202f"},
                                       {"decimalSeparator", ","}})
            .formatter();
    auto formatter = TLMCurrency().formatter();
    if (written == Written::DollarInParentheses)
        formatter->setNegativeFormat(QStringLiteral("(\u00a4 #,##0.00)"));
    return formatter;
}

// One row of the table. The name becomes part of the test's name, so it has to be unique and made
// of letters and digits. The text is a bare pointer, and what it points to must live until the
// tests have run.
struct AmountCase
{
    const char *name;
    Written written;
    const char *text;
    std::optional<double> expected; // none: refused
};

class AmountReading : public testing::TestWithParam<AmountCase>
{
};

// Text that is not wholly an amount is refused with why; it is never read as the digits it holds.
TEST_P(AmountReading, TakesOnlyTextThatIsWhollyAnAmount)
{
    const AmountCase &amount = GetParam();
    const auto formatter = amountFormatter(amount.written);
    // Both start with leftovers, so the checks show that a refusal empties the value instead of
    // leaving 99, and that a success clears the error.
    QVariant value = 99.0;
    QString error = "stale";
    const bool read = formatter->getObjectValue(&value, QString::fromUtf8(amount.text), &error);
    if (amount.expected) {
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_DOUBLE_EQ(value.toDouble(), *amount.expected);
        EXPECT_TRUE(error.isEmpty());
    } else {
        EXPECT_FALSE(read) << value.toDouble();
        EXPECT_FALSE(value.isValid());
        EXPECT_FALSE(error.isEmpty());
    }
}

// Kept at namespace scope because a table row holds a pointer into it. The number is 1 followed by
// 400 zeros, while the largest double is about 1.8e308.
const std::string FourHundredDigits = "1" + std::string(400, '0');

// Rows without a number have to be refused. 99999999999999999999.5 has a whole part near 1e20,
// above the 1.8e19 that 64 bits hold, and is refused rather than rounded. An exponent is refused
// in a typed amount but works after an equals sign, so =1e21 reads. 3.05 guards the zero after the
// point, which would be lost if the decimals were read as a plain 5. Parentheses mean a negative
// just where the currency writes negatives so. The French rows take an ordinary space as well as
// the narrow one for grouping.
INSTANTIATE_TEST_SUITE_P(
    Cases, AmountReading,
    testing::Values(
        AmountCase{"Letters", Written::Dollar, "abc", std::nullopt},
        AmountCase{"LetterAfterGrouping", Written::Dollar, "12,x", std::nullopt},
        AmountCase{"SecondPoint", Written::Dollar, "1.2.3", std::nullopt},
        AmountCase{"Exponent", Written::Dollar, "1e400", std::nullopt},
        AmountCase{"TwoMinusSigns", Written::Dollar, "--5", std::nullopt},
        AmountCase{"TrailingMinus", Written::Dollar, "5-", std::nullopt},
        AmountCase{"TrailingLetters", Written::Dollar, "12abc", std::nullopt},
        AmountCase{"GroupingAfterThePoint", Written::Dollar, "1.234,5", std::nullopt},
        AmountCase{"TwoSymbols", Written::Dollar, "$5$", std::nullopt},
        AmountCase{"WholePartBeyond64Bits", Written::Dollar, "99999999999999999999.5", std::nullopt},
        AmountCase{"WholePartBeyondDoubles", Written::Dollar, FourHundredDigits.c_str(), std::nullopt},
        AmountCase{"FailedArithmetic", Written::Dollar, "=2+", std::nullopt},
        AmountCase{"ArithmeticInfinity", Written::Dollar, "=1/0", std::nullopt},
        AmountCase{"ParenthesesWhereNegativesHaveAMinus", Written::Dollar, "(12.00)", std::nullopt},
        AmountCase{"Display", Written::Dollar, "$ 1,234.56", 1234.56},
        AmountCase{"Zero", Written::Dollar, "0", 0.0},
        AmountCase{"Negative", Written::Dollar, "-$ 1,234.50", -1234.5},
        AmountCase{"MinusAfterTheSymbol", Written::Dollar, "$-5", -5.0},
        AmountCase{"LeadingPoint", Written::Dollar, ".5", 0.5},
        AmountCase{"NegativeLeadingPoint", Written::Dollar, "-.5", -0.5},
        AmountCase{"LeadingZeroFraction", Written::Dollar, "3.05", 3.05},
        AmountCase{"Spaces", Written::Dollar, "  12.50 ", 12.5},
        AmountCase{"Arithmetic", Written::Dollar, "=12*3", 36.0},
        AmountCase{"LargeArithmetic", Written::Dollar, "=1e21", 1e21},
        AmountCase{"Parentheses", Written::DollarInParentheses, "(12.00)", -12.0},
        AmountCase{"ParenthesesAroundTheSymbol", Written::DollarInParentheses, "($ 1,234.50)", -1234.5},
        AmountCase{"FrenchTypedSpace", Written::French, "1 234,56", 1234.56},
        AmountCase{"FrenchAsShown", Written::French, "1\u202f234,56 \u20ac", 1234.56},
        AmountCase{"FrenchPoint", Written::French, "1.5", std::nullopt}),
    [](const testing::TestParamInfo<AmountCase> &info) { return info.param.name; });

TEST(TLMNumberFormatter, ReadsCommaDecimalCurrencies)
{
    TLMCurrency euro(QVariantMap{{"symbol", "€"}, {"thousandsSeparator", "."}, {"decimalSeparator", ","}});
    EXPECT_DOUBLE_EQ(readWith(*euro.formatter(), "1.234,56"), 1234.56);
    // An arithmetic result is a number, whatever separators the currency uses.
    EXPECT_DOUBLE_EQ(readWith(*euro.formatter(), "=25/2"), 12.5);
    // The minus goes before the symbol, and the missing second decimal is filled with a zero.
    EXPECT_EQ(euro.formatter()->stringForObjectValue(-1234.5), "-€ 1.234,50");
}

// A deposit or debit field takes amounts without sign: a negative one is refused, never kept as 0.
TEST(TLMNumberFormatter, SignedFormattersRefuseAmountsBeyondTheirBounds)
{
    TLMCurrency dollar;
    // The last text holds no negative number as typed: the bounds apply to its result, 5 - 10 =
    // -5.
    for (const char *text : {"-5", "-12.34", "=5-10"}) {
        QVariant value;
        QString error;
        EXPECT_FALSE(dollar.positiveFormatter()->getObjectValue(&value, text, &error)) << text;
        EXPECT_EQ(error, QStringLiteral("An amount here can't be negative.")) << text;
    }
    QVariant value;
    QString error;
    EXPECT_FALSE(dollar.negativeFormatter()->getObjectValue(&value, "5", &error));
    EXPECT_EQ(error, QStringLiteral("An amount here can't be positive."));
    EXPECT_EQ(readWith(*dollar.negativeFormatter(), "-5"), -5);
    // Zero lies within the bounds of the formatter for positive amounts.
    EXPECT_EQ(readWith(*dollar.positiveFormatter(), "0"), 0);
}

TEST(TLMNumberFormatter, OtherStylesFallBackToTheDefault)
{
    TLMNumberFormatter formatter;
    formatter.setNumberStyle(QVNumberFormatter::DecimalStyle);
    formatter.setDefaultObjectValue(0.0);
    EXPECT_EQ(readWith(formatter, "1,234.5"), 1234.5);
    // In this style unreadable text is no failure: the read succeeds, without an error, and gives
    // the default.
    EXPECT_EQ(readWith(formatter, "nonsense"), 0);
    formatter.setDefaultObjectValue(QVariant());
    EXPECT_EQ(formatter.defaultObjectValue(), QVariant(0.0)); // a null default is ignored
    formatter.setMinimum(3);
    formatter.setDefaultObjectValue(5.0);
    // 2 is below the minimum of 3, so the default 5 stands in for it; it is not raised to 3.
    EXPECT_EQ(readWith(formatter, "2"), 5);
    EXPECT_EQ(readWith(formatter, "=1+1"), 5); // arithmetic keeps the same bounds as typed digits
    EXPECT_EQ(readWith(formatter, "=2+2"), 4);
    TLMNumberFormatter fresh;
    fresh.setMinimum(3);
    // With no default set, the minimum serves as one, so the fallback keeps within the bounds.
    EXPECT_EQ(fresh.defaultObjectValue(), QVariant(3.0));
}

TEST(ZARNDateFormatter, EmptyTextGivesTodayAtMidnight)
{
    // Pins today, with a time of day that has to be dropped. Clocks go forward on this day in
    // zones on United States rules, where taking 15:30 hours off would land on the day before.
    TestClock clock(QDateTime(QDate(2026, 3, 8), QTime(15, 30), QVSystemTimeZone()));
    ZARNDateFormatter formatter("M/d/yyyy", false);
    const QDateTime midnight = QDateTime(QDate(2026, 3, 8), QTime(0, 0), QVSystemTimeZone());
    for (const QString &text : {QString(), QString(""), QString("  ")}) {
        QDateTime value;
        EXPECT_TRUE(formatter.getObjectValue(&value, text, nullptr));
        EXPECT_EQ(value, midnight) << text.toStdString();
    }
    QDateTime value;
    EXPECT_TRUE(formatter.getObjectValue(&value, "12/25/2025", nullptr));
    EXPECT_EQ(value, QDateTime(QDate(2025, 12, 25), QTime(0, 0), QVSystemTimeZone()));
    EXPECT_EQ(formatter.stringForObjectValue(value), "12/25/2025");

    // Unlike the number formatter, this one accepts an empty default. The value still holds the
    // date read above, so an invalid result proves that it was overwritten.
    formatter.setDefaultObjectValue(QDateTime());
    EXPECT_TRUE(formatter.getObjectValue(&value, "", nullptr));
    EXPECT_FALSE(value.isValid());
}

// A day that does not exist, or text that is no date, is refused with why; it never rolls into
// another day, nor becomes today.
TEST(ZARNDateFormatter, RefusesDaysThatDoNotExistAndTextThatIsNoDate)
{
    TestClock clock(QDateTime(QDate(2026, 3, 8), QTime(15, 30), QVSystemTimeZone()));
    // The same text can fail in different ways: 31/02 has no month 31 when the month comes first,
    // and no day 31 in its month when the day does. 2026 is no leap year, so its 29th of February
    // is refused too.
    const struct
    {
        const char *pattern;
        const char *text;
    } cases[] = {{"M/d/yyyy", "2/31/2026"},    {"M/d/yyyy", "31/02/2026"},   {"M/d/yyyy", "2/29/2026"},
                 {"M/d/yyyy", "13/1/2026"},    {"M/d/yyyy", "1/0/2026"},     {"M/d/yyyy", "not a date"},
                 {"dd/MM/yyyy", "31/02/2026"}, {"dd/MM/yyyy", "02/31/2026"}, {"dd.MM.yyyy", "29.02.2026"}};
    for (const auto &refused : cases) {
        SCOPED_TRACE(std::string(refused.pattern) + " " + refused.text);
        ZARNDateFormatter formatter(refused.pattern, false);
        // A date far from the pinned today, so that both a rolled-over day and a fallback to today
        // would show as a change.
        const QDateTime untouched(QDate(1999, 1, 1), QTime(0, 0), QVSystemTimeZone());
        QDateTime value = untouched;
        QString error;
        EXPECT_FALSE(formatter.getObjectValue(&value, refused.text, &error));
        EXPECT_EQ(value, untouched);
        EXPECT_EQ(error, QStringLiteral("\u201c%1\u201d is not a date.").arg(refused.text));
    }
    ZARNDateFormatter leapYear("M/d/yyyy", false);
    QDateTime value;
    // The leap day passes in a leap year, so the refusals above rest on the calendar and not on
    // the number 29.
    EXPECT_TRUE(leapYear.getObjectValue(&value, "2/29/2028", nullptr));
    EXPECT_EQ(value.date(), QDate(2028, 2, 29));
}

} // namespace

#include "model/currencies/TLMCurrency.h"
#include "model/formatters/TLMNumberFormatter.h"
#include "model/formatters/ZARNDateFormatter.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReadCase
{
    const char *name;
    const char *text;
    double expected;
};

double readWith(const TLMNumberFormatter &formatter, const QString &text)
{
    QVariant value;
    QString error = "stale";
    EXPECT_TRUE(formatter.getObjectValue(&value, text, &error)) << text.toStdString();
    EXPECT_TRUE(error.isEmpty());
    return value.toDouble();
}

const std::string FourHundredDigits = "1" + std::string(400, '0');

class DollarReading : public testing::TestWithParam<ReadCase>
{
};

TEST_P(DollarReading, ReadsForgivingly)
{
    TLMCurrency dollar;
    EXPECT_DOUBLE_EQ(readWith(*dollar.formatter(), GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DollarReading,
    testing::Values(ReadCase{"Display", "$ 1,234.56", 1234.56}, ReadCase{"Parentheses", "(5.00)", 5},
                    ReadCase{"LeadingPoint", ".5", 0.5}, ReadCase{"NegativeLeadingPoint", "-.5", -0.5},
                    ReadCase{"SecondPoint", "1.2.3", 1.2}, ReadCase{"TrailingLetters", "12abc", 12},
                    ReadCase{"NoDigits", "abc", 0}, ReadCase{"TrailingMinus", "5-", 5},
                    ReadCase{"Negative", "-$ 1,234.50", -1234.5},
                    ReadCase{"LeadingZeroFraction", "3.05", 3.05}, ReadCase{"Arithmetic", "=12*3", 36},
                    ReadCase{"FailedArithmetic", "=2+", 0}, ReadCase{"ArithmeticInfinity", "=1/0", 0},
                    ReadCase{"LargeArithmetic", "=1e21", 1e21},
                    ReadCase{"WholePartBeyond64Bits", "99999999999999999999.5", 9223372036854775807.5},
                    ReadCase{"WholePartBeyondDoubles", FourHundredDigits.c_str(), 9223372036854775807.0}),
    [](const testing::TestParamInfo<ReadCase> &info) { return info.param.name; });

TEST(TLMNumberFormatter, ReadsCommaDecimalCurrencies)
{
    TLMCurrency euro(QVariantMap{{"symbol", "€"}, {"thousandsSeparator", "."}, {"decimalSeparator", ","}});
    EXPECT_DOUBLE_EQ(readWith(*euro.formatter(), "1.234,56"), 1234.56);
    // An arithmetic result is a number, whatever separators the currency uses.
    EXPECT_DOUBLE_EQ(readWith(*euro.formatter(), "=25/2"), 12.5);
    EXPECT_EQ(euro.formatter()->stringForObjectValue(-1234.5), "-€ 1.234,50");
}

TEST(TLMNumberFormatter, SignedFormattersKeepTheirBounds)
{
    TLMCurrency dollar;
    EXPECT_EQ(readWith(*dollar.positiveFormatter(), "-5"), 0);
    EXPECT_EQ(readWith(*dollar.negativeFormatter(), "5"), 0);
    EXPECT_EQ(readWith(*dollar.negativeFormatter(), "-5"), -5);
}

TEST(TLMNumberFormatter, OtherStylesFallBackToTheDefault)
{
    TLMNumberFormatter formatter;
    formatter.setNumberStyle(QVNumberFormatter::DecimalStyle);
    formatter.setDefaultObjectValue(0.0);
    EXPECT_EQ(readWith(formatter, "1,234.5"), 1234.5);
    EXPECT_EQ(readWith(formatter, "nonsense"), 0);
    formatter.setDefaultObjectValue(QVariant());
    EXPECT_EQ(formatter.defaultObjectValue(), QVariant(0.0)); // a null default is ignored
    formatter.setMinimum(3);
    formatter.setDefaultObjectValue(5.0);
    EXPECT_EQ(readWith(formatter, "2"), 5);
    EXPECT_EQ(readWith(formatter, "=1+1"), 5); // arithmetic keeps the same bounds as typed digits
    EXPECT_EQ(readWith(formatter, "=2+2"), 4);
    TLMNumberFormatter fresh;
    fresh.setMinimum(3);
    EXPECT_EQ(fresh.defaultObjectValue(), QVariant(3.0));
}

TEST(ZARNDateFormatter, UnreadableTextGivesTodayAtMidnight)
{
    TestClock clock(QDateTime(QDate(2026, 3, 8), QTime(15, 30), QVSystemTimeZone()));
    ZARNDateFormatter formatter("M/d/yyyy", false);
    const QDateTime midnight = QDateTime(QDate(2026, 3, 8), QTime(0, 0), QVSystemTimeZone());
    for (const QString &text : {QString(), QString(""), QString("not a date")}) {
        QDateTime value;
        EXPECT_TRUE(formatter.getObjectValue(&value, text, nullptr));
        EXPECT_EQ(value, midnight) << text.toStdString();
    }
    QDateTime value;
    EXPECT_TRUE(formatter.getObjectValue(&value, "12/25/2025", nullptr));
    EXPECT_EQ(value, QDateTime(QDate(2025, 12, 25), QTime(0, 0), QVSystemTimeZone()));
    EXPECT_EQ(formatter.stringForObjectValue(value), "12/25/2025");

    formatter.setDefaultObjectValue(QDateTime());
    EXPECT_TRUE(formatter.getObjectValue(&value, "junk", nullptr));
    EXPECT_FALSE(value.isValid());
}

} // namespace

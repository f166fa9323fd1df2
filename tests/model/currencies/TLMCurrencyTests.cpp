/*
 * Checks a currency in memory: its defaults, how it formats amounts, how it settles its two
 * separators, how it converts between rates, and what its copy and dictionary form keep. Values
 * arrive by three routes, the setters, the dictionary constructor and the factory, and the same
 * rules are tested on more than one of them. Refused rates are tested twice, once for the value
 * that remains and once, with an error scope, for the error that is reported.
 */
#include "model/currencies/TLMCurrency.h"

#include "support/TestClock.h"
#include "support/TestErrorScopes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TLMCurrency, DefaultsAndDisplay)
{
    // The clock must be set before the currency is made, since the default lastUpdate is today's
    // date as one number: 2026 * 10000 + 7 * 100 + 4 = 20260704.
    TestClock clock(QDateTime(QDate(2026, 7, 4), QTime(9, 0)));
    TLMCurrency currency;
    EXPECT_EQ(currency.code(), "XQD");
    EXPECT_EQ(currency.lastUpdate(), 20260704);
    auto formatter = currency.formatter();
    EXPECT_EQ(formatter->stringForObjectValue(1234.5), "$ 1,234.50");
    EXPECT_EQ(formatter->stringForObjectValue(-1234.5), "-$ 1,234.50");
    EXPECT_EQ(formatter->stringForObjectValue(0.0), "$ 0.00");
    // The editing formatter leaves out the symbol and the thousands separator but keeps two
    // decimals, so 1234.5 gives "1234.50".
    EXPECT_EQ(formatter->editingFormatter()->stringForObjectValue(1234.5), "1234.50");
    EXPECT_EQ(formatter->editingFormatter()->stringForObjectValue(-1234.5), "-1234.50");

    currency.setSymbolPrecedesAmounts(false);
    EXPECT_EQ(currency.zeroString(), "0.00 $");
    EXPECT_EQ(currency.formatter()->stringForObjectValue(1234.5), "1,234.50 $");
}

TEST(TLMCurrency, SeparatorsAreMadeUnique)
{
    // When both separators are ",", the decimal one keeps it and the thousands one gives way to
    // the reserved character, U+200B. It has no width, so 1234.5 looks like "$ 1234,50" although
    // the character is in the string.
    TLMCurrency sameSeparators(QVariantMap{{"thousandsSeparator", ","}, {"decimalSeparator", ","}});
    EXPECT_EQ(sameSeparators.thousandsSeparator(), TLMCurrency::reservedThousandsSeparator());
    EXPECT_EQ(sameSeparators.formatter()->stringForObjectValue(1234.5),
              QString("$ 1") + QChar(0x200B) + "234,50");

    // The reserved character is for thousands alone; given as the decimal separator it is replaced
    // by ".".
    TLMCurrency reservedDecimal(QVariantMap{{"decimalSeparator", TLMCurrency::reservedThousandsSeparator()}});
    EXPECT_EQ(reservedDecimal.decimalSeparator(), ".");

    // A missing decimal separator clashes with nothing. If it were first filled in as ".", the
    // thousands separator would be taken for a duplicate and replaced.
    TLMCurrency noDecimal;
    noDecimal.setDecimalSeparator(QString());
    noDecimal.setThousandsSeparator(".");
    noDecimal.ensureSeparatorsAreUnique();
    EXPECT_EQ(noDecimal.thousandsSeparator(), ".");
}

// A separator is taken from the dictionary form only as text; any other value keeps the default,
// in the currency read and in its copy alike.
TEST(TLMCurrency, SeparatorsAreTakenOnlyAsText)
{
    struct Case
    {
        const char *name;
        QVariant value;
        const char *taken; // null: the default is kept
    };
    // Empty text is a value and is taken, while null text counts as no value. The number matters
    // because QVariant would readily convert 5 to "5", so the type has to be checked before the
    // conversion.
    const Case cases[] = {
        {"text", QStringLiteral("'"), "'"},
        {"empty text", QStringLiteral(""), ""},
        {"null text", QString(), nullptr},
        {"number", 5, nullptr},
        {"dictionary", QVariantMap{{"a", "b"}}, nullptr},
        {"list", QVariantList{"'"}, nullptr},
    };
    const TLMCurrency defaults;
    for (const bool thousands : {true, false}) {
        const char *key = thousands ? "thousandsSeparator" : "decimalSeparator";
        const auto separatorOf = [thousands](const TLMCurrency &currency) {
            return thousands ? currency.thousandsSeparator() : currency.decimalSeparator();
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(key) + ", " + c.name);
            const TLMCurrency read(QVariantMap{{key, c.value}});
            const QString separator = separatorOf(read);
            EXPECT_EQ(separator, c.taken ? QString::fromUtf8(c.taken) : separatorOf(defaults));
            // Qt treats a null string as equal to an empty one, so the comparison above can't tell
            // them apart and this needs its own check.
            EXPECT_FALSE(separator.isNull());
            EXPECT_EQ(separatorOf(*read.copy()), separator);
        }
    }
}

TEST(TLMCurrency, FormattersAreCachedUntilADisplaySettingChanges)
{
    TLMCurrency currency;
    // Holding this pointer keeps the first formatter alive, so a new one can't be given the same
    // address and pass for it in the comparisons below.
    auto before = currency.formatter();
    EXPECT_EQ(currency.formatter(), before);
    // The rate plays no part in how an amount looks, so changing it must not discard the cached
    // formatter.
    ASSERT_TRUE(currency.setRate(2));
    EXPECT_EQ(currency.formatter(), before);
    currency.setSymbol("£");
    EXPECT_NE(currency.formatter(), before);
    EXPECT_EQ(currency.formatter()->stringForObjectValue(3.0), "£ 3.00");
}

TEST(TLMCurrency, ConvertsThroughRates)
{
    TLMCurrency from, to;
    ASSERT_TRUE(from.setRate(1.5));
    ASSERT_TRUE(to.setRate(0.75));
    // The amount is multiplied by its own rate and divided by the target's: 100 * 1.5 / 0.75 =
    // 200.
    EXPECT_EQ(from.convertAmount(100, to), 200.00);
    // Converting to the same currency still rounds to two decimals.
    EXPECT_EQ(from.convertAmount(10.005, from), 10.01);
}

TEST(TLMCurrency, RefusesRatesThatCannotBeDividedBy)
{
    TLMCurrency currency;
    // NaN is false in every ordered comparison, so a plain test for rate <= 0 would let it
    // through, and infinity is above zero. After each refusal the rate stays at 1.0.
    for (double rate : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        EXPECT_FALSE(currency.setRate(rate)) << rate;
        EXPECT_EQ(currency.rate(), 1.0);
    }
    EXPECT_EQ(TLMCurrency(QVariantMap{{"rate", 0.0}}).rate(), 1.0);
}

TEST(TLMCurrency, CopiesAndDictionaryForm)
{
    auto original = TLMCurrency::initWithCode("EUR", "Euro", "€", false, ".", ",", 1.1, 20250101);
    auto before = original->formatter();
    auto copy = original->copy();
    EXPECT_EQ(copy->asDictionary(), original->asDictionary());
    // A copy has equal settings but builds its own formatter and does not share the cached one.
    EXPECT_NE(copy->formatter(), before);

    TLMCurrency nulls;
    nulls.setCode(QString());
    nulls.setSymbol(QString());
    EXPECT_FALSE(nulls.code().isNull());
    EXPECT_FALSE(nulls.symbol().isNull());

    TLMCurrency a(QVariantMap{{"code", "usd"}}), b(QVariantMap{{"code", "USD"}}),
        c(QVariantMap{{"code", "EUR"}});
    // Despite its name this is a three-way comparison that ignores case: 0 for "usd" and "USD", -1
    // when the receiver sorts first, 1 when it sorts last.
    EXPECT_EQ(a.codeIsGreaterThan(b), 0);
    EXPECT_EQ(c.codeIsGreaterThan(a), -1);
    EXPECT_EQ(a.codeIsGreaterThan(c), 1);
}

class CurrencyRates : public TestErrorScopes
{
};

// A rate the currency refuses is said, not dropped: the dictionary form (which rows are read
// through) keeps the rate it had and adds the named error; the factory makes no currency.
TEST_F(CurrencyRates, ARefusedRateIsReported)
{
    const QString refused = QStringLiteral("unableToSetExchangeRate");
    for (double rate : {0.0, -2.0, double(NAN), double(INFINITY)}) {
        SCOPED_TRACE(rate);
        // Errors gather in the scope, so they are cleared before each attempt; otherwise an
        // earlier refusal would satisfy the check.
        errors().removeAllErrors();
        const TLMCurrency read(QVariantMap{{"code", "EUR"}, {"rate", rate}});
        EXPECT_EQ(read.rate(), 1.0);
        EXPECT_TRUE(errors().containsErrorNamed(refused));

        errors().removeAllErrors();
        EXPECT_EQ(TLMCurrency::initWithCode("EUR", "Euro", "€", false, ".", ",", rate, 20250101), nullptr);
        EXPECT_TRUE(errors().containsErrorNamed(refused));
    }
    // The opposite case: a usable rate, or no rate at all, must report nothing. A missing key
    // means the default of 1.0, not a refused value.
    errors().removeAllErrors();
    EXPECT_EQ(TLMCurrency(QVariantMap{{"rate", 1.25}}).rate(), 1.25);
    EXPECT_EQ(TLMCurrency(QVariantMap{{"code", "EUR"}}).rate(), 1.0);
    EXPECT_NE(TLMCurrency::initWithCode("EUR", "Euro", "€", false, ".", ",", 1.25, 20250101), nullptr);
    EXPECT_FALSE(errors().hasActualErrors());
}

} // namespace

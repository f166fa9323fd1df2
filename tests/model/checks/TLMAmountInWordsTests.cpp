// The amount line of a check in words, in US English: whole units spelled out, cents as a
// fraction; amounts that cannot be written give no text rather than wrong words.

#include "model/checks/TLMAmountInWords.h"

#include "platform/QVUserDefaults.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The setting that selects the wording; the tests change it to switch forms.
const QString styleKey = QStringLiteral("expandedAmountsStyleTest");

TEST(AmountInWords, WritesWholeUnitsInWordsAndCentsAsAFraction)
{
    // A value left in the user defaults would select another form, so the key is cleared first.
    QVUserDefaults::removeObject(styleKey);
    // Rounding to cents comes before the split into units and fraction: 3.456 gives 346 cents, so
    // 3 and 46/100. The nearest double to 0.005 lies just above it and becomes one cent.
    // 2147483648 is one more than a signed 32-bit integer can hold.
    const struct
    {
        const char *name;
        double amount;
        const char *words;
    } cases[] = {
        {"cents below ten keep a leading zero", 1200.05, "One Thousand Two Hundred & 05/100"},
        {"no cents", 100, "One Hundred & 00/100"},
        {"cents only", 0.99, "Zero & 99/100"},
        {"a third decimal rounds", 3.456, "Three & 46/100"},
        {"less than half a cent is nothing", 0.004, "Zero & 00/100"},
        {"half a cent is one cent", 0.005, "Zero & 01/100"},
        {"zero", 0, "Zero & 00/100"},
        {"a million", 1000000.00, "One Million & 00/100"},
        {"beyond 32 bits", 2147483648.00,
         "Two Billion One Hundred Forty-Seven Million Four Hundred Eighty-Three Thousand Six Hundred "
         "Forty-Eight & 00/100"},
        {"ten digits with cents", 9999999999.99,
         "Nine Billion Nine Hundred Ninety-Nine Million Nine Hundred Ninety-Nine Thousand Nine Hundred "
         "Ninety-Nine & 99/100"},
        {"a negative amount is its magnitude", -1200.05, "One Thousand Two Hundred & 05/100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLMAmountInWords(c.amount), QString::fromUtf8(c.words));
    }
}

TEST(AmountInWords, AnAmountThatCannotBeWrittenGivesNoText)
{
    // Besides NaN and the infinities, amounts from 1e15 upwards are refused.
    for (const double amount :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), 1e15, 123456789012345678.0}) {
        SCOPED_TRACE(amount);
        EXPECT_TRUE(TLMAmountInWords(amount).isNull());
    }
    // The largest whole amount below that limit, with fifteen digits, is still written.
    EXPECT_FALSE(TLMAmountInWords(999999999999999.0).isNull());
}

TEST(AmountInWords, ThePoundsFormSpellsOutThePenceAndKeepsAndLowerCase)
{
    QVUserDefaults::setInteger(styleKey, 1);
    EXPECT_EQ(TLMAmountInWords(12.50), QStringLiteral("Twelve Pounds and Fifty Pence Only"));
    // The unit keeps its plural even for one pound, and zero pence are spelled out.
    EXPECT_EQ(TLMAmountInWords(1), QStringLiteral("One Pounds and Zero Pence Only"));
    // User defaults outlive the test, so the key is removed again; the next line shows that the
    // fraction form is back.
    QVUserDefaults::removeObject(styleKey);
    EXPECT_EQ(TLMAmountInWords(12.50), QStringLiteral("Twelve & 50/100"));
}

} // namespace

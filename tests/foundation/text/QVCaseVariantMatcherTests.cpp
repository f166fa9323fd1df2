// The case-variant matcher answers exactly as the localized case-insensitive comparison does, on
// plain ASCII (its quick path) and on texts with other characters alike.

#include "foundation/text/QVCaseVariantMatcher.h"
#include "foundation/text/QVSorting.h"

#include <gtest/gtest.h>

TEST(QVCaseVariantMatcher, AgreesWithTheLocalizedCaseInsensitiveComparison)
{
    const struct
    {
        const char *string;
        const char *text;
        bool matches;
    } cases[] = {
        {"Acme", "ACME", true},
        {"Acme", "Acme", true},
        {"Acme", "acme ", false},
        {"Acme", "Acm", false},
        {"a-b", "ab", false},
        {"A.B. Smith & Co", "a.b. SMITH & co", true},
        {"Acme", "Acm\u00e9", false},
        {"Caf\u00e9", "CAF\u00c9", true},
        {"Caf\u00e9", "Cafe", false},
        {"Cafe\u0301", "CAF\u00c9", true}, // the same letter, composed or not
        {"Acme", "Ac\u200bme", true},      // an invisible character weighs nothing
        {"Acme\n2nd", "ACME\n2ND", true},  // a line break is no plain character
        {"", "", true},
        {"", " ", false},
    };
    for (const auto &c : cases) {
        const QString string = QString::fromUtf8(c.string), text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        const QVCaseVariantMatcher matcher(string);
        EXPECT_EQ(QVLocalizedCaseInsensitiveCompareCallback(string, text) == 0, c.matches);
        EXPECT_EQ(matcher.matches(text), c.matches);
        // A second question about the same text answers the same.
        EXPECT_EQ(matcher.matches(text), c.matches);
        EXPECT_EQ(matcher.isVariant(text), c.matches && text != string);
        // The other way round too.
        EXPECT_EQ(QVCaseVariantMatcher(text).matches(string), c.matches);
    }
}

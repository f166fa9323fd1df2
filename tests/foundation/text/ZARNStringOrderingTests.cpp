// Names ordered as a file browser orders them, and case-insensitive numeric ordering.

#include "foundation/text/ZARNStringOrdering.h"

#include <gtest/gtest.h>

namespace {

// Reduces a comparison result to -1, 0 or 1, so that the tests rest on its sign and not its size:
// 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int sign(int order)
{
    return (order > 0) - (order < 0);
}

} // namespace

TEST(ZARNStringOrdering, FileBrowserOrderIgnoresCaseAndWidthAndReadsDigitsAsNumbers)
{
    // With 3000 equal characters in front, the only difference is the last one; a comparison that
    // stopped early would answer 0.
    const QString longPrefix(3000, u'a');
    // Character by character "item 9" would come after "Item 10", as 9 is above 1; read as
    // numbers, 9 is below 10, hence -1.
    const struct
    {
        const char *name;
        QString a;
        QString b;
        int order;
    } cases[] = {
        {"digits by value, case ignored", QStringLiteral("item 9"), QStringLiteral("Item 10"), -1},
        {"case ignored", QStringLiteral("ABC"), QStringLiteral("abc"), 0},
        {"full width letters equal", QStringLiteral("\uFF21BC"), QStringLiteral("abc"), 0},
        {"punctuation counts", QStringLiteral("a-b"), QStringLiteral("ab"), -1},
        {"accents count", QStringLiteral("caf\u00e9"), QStringLiteral("cafe"), 1},
        {"composed and decomposed equal", QStringLiteral("cafe\u0301"), QStringLiteral("caf\u00e9"), 0},
        {"long strings compare whole", longPrefix + u'b', longPrefix + u'a', 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sign(ZARNUnicodeCompare(c.a, c.b)), c.order);
        // Swapping the sides must turn the sign round, or a sort using this order could give
        // different results for the same names.
        EXPECT_EQ(sign(ZARNUnicodeCompare(c.b, c.a)), -c.order);
    }
}

TEST(ZARNStringOrdering, AMissingStringOrPathComparesEqual)
{
    // A missing side gives 0 on either side, so 0 alone does not say that two names are the same.
    EXPECT_EQ(ZARNUnicodeCompare(std::nullopt, QStringLiteral("a")), 0);
    EXPECT_EQ(ZARNUnicodeCompare(QStringLiteral("a"), std::nullopt), 0);
    EXPECT_EQ(ZARNCompareCaseInsensitiveNumeric(std::nullopt, QStringLiteral("a")), 0);
    EXPECT_EQ(ZARNComparePaths(QUrl(), QUrl::fromLocalFile(QStringLiteral("/a"))), 0);
}

TEST(ZARNStringOrdering, PathsAndCaseInsensitiveNumericOrder)
{
    // The paths differ in case as well as in number; only if case is ignored does 2 before 10
    // decide.
    EXPECT_LT(ZARNComparePaths(QUrl::fromLocalFile(QStringLiteral("/Sounds/Tone 2.wav")),
                               QUrl::fromLocalFile(QStringLiteral("/sounds/tone 10.wav"))),
              0);
    EXPECT_LT(ZARNCompareCaseInsensitiveNumeric(QStringLiteral("file9"), QStringLiteral("FILE10")), 0);
    EXPECT_EQ(ZARNCompareCaseInsensitiveNumeric(QStringLiteral("Acme"), QStringLiteral("ACME")), 0);
    EXPECT_GT(ZARNCompareCaseInsensitiveNumeric(QStringLiteral("b"), QStringLiteral("A")), 0);
}

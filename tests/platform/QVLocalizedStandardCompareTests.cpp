// The display ordering under the C locale is the root collation's with case ignored and digit runs
// by value, as under US English, and not an order of character codes or of ICU's POSIX collation.
#include "platform/QVLocalizedStandardCompare.h"

#include "support/TestPosixLocale.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct OrderCase
{
    const char *before; // UTF-8
    const char *after;  // UTF-8; equal to `before` in order when `equal`
    bool equal = false;
};

void PrintTo(const OrderCase &row, std::ostream *out)
{
    *out << '"' << row.before << (row.equal ? "\" = \"" : "\" < \"") << row.after << '"';
}

const OrderCase orderCases[] = {
    {"visa 2", "Visa 10"},
    {"Visa 2", "visa 10"},
    {"ATM withdrawal 11", "ATM withdrawal 109"},
    {"item 9", "Item 010"},
    {"apple", "Banana"}, // the POSIX collation puts every capital first
    {"Zürich", "zurich 2"},
    {"Ærø", "Zebra"}, // a code order puts Æ after Z
    {"Café", "Cafeteria"},
    {"cafe", "Café"}, // accents still count
    {"a-b", "ab"},
    {"", "\u200b"}, // the empty text before one the collation finds equal to it
    {"", " "},
    {"Groceries", "GROCERIES", true},
    {"Item 9", "item 09", true},
};

class QVLocalizedStandardCompareUnderC : public ::testing::TestWithParam<OrderCase>
{
    TestPosixLocale m_locale;
};

TEST_P(QVLocalizedStandardCompareUnderC, OrdersAsTheRootCollation)
{
    const QString before = QString::fromUtf8(GetParam().before), after = QString::fromUtf8(GetParam().after);
    const int expected = GetParam().equal ? 0 : -1;
    EXPECT_EQ(QVLocalizedStandardCompare::localizedStandardCompare(before, after), expected);
    EXPECT_EQ(QVLocalizedStandardCompare::localizedStandardCompare(after, before), -expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, QVLocalizedStandardCompareUnderC, ::testing::ValuesIn(orderCases));

// A collator is kept for the locale of the last comparison: a change of locale must reach it.
TEST(QVLocalizedStandardCompare, FollowsTheDefaultLocale)
{
    const QString aring = QString::fromUtf8("Åse"), zebra = QStringLiteral("Zebra");
    EXPECT_LT(QVLocalizedStandardCompare::localizedStandardCompare(aring, zebra), 0);
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_GT(QVLocalizedStandardCompare::localizedStandardCompare(aring, zebra), 0);
    {
        const TestPosixLocale locale;
        EXPECT_LT(QVLocalizedStandardCompare::localizedStandardCompare(aring, zebra), 0);
    }
    EXPECT_GT(QVLocalizedStandardCompare::localizedStandardCompare(aring, zebra), 0);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace

// The label's text, tool tip and icons for the parts of a quick filter in force.
#include "filters/TLMQuickFilterLabel.h"
#include "model/filters/TLMQuickFilter.h"

#include <gtest/gtest.h>

namespace {

// Runs plain settings through the label's three functions, without a document or window. A search
// text alone adds nothing. The other parts share one " +" in the text, but each brings its own
// icon and, where it has a name, its own tool tip line, in the order date, resolved, tax,
// reconciled. Date type 25 has no name, so it adds the icon and the " +" but no line.
TEST(TLMQuickFilterLabel, EachPartInForceAddsAnIconAndALine)
{
    // Starts from default settings, so a case names just what it changes.
    const auto with = [](auto change) {
        TLMQuickFilterSettings settings;
        change(settings);
        return settings;
    };
    const struct
    {
        const char *name;
        TLMQuickFilterSettings settings;
        const char *text;
        const char *toolTip;
        QStringList icons;
    } cases[] = {
        {"nothing", {}, "Search 'General'", "Search 'General'", {}},
        {"a text only",
         with([](auto &s) { s.filterData = QStringLiteral("x"); }),
         "Search 'General'",
         "Search 'General'",
         {}},
        {"unreconciled only",
         with([](auto &s) { s.reconciledFilterType = 101; }),
         "Search 'General' +",
         "Search 'General'\n- Unreconciled",
         {"quickfilter_reconciled"}},
        {"a custom range of one day",
         with([](auto &s) {
             s.dateFilterType = 61;
             // Equal start and end print as one date: 20261205 becomes 12/5/26.
             s.dateFilterStartDate = s.dateFilterEndDate = 20261205;
         }),
         "Search 'General' +",
         "Search 'General'\n- 12/5/26",
         {"quickfilter_date"}},
        {"a custom range of days",
         with([](auto &s) {
             s.dateFilterType = 61;
             s.dateFilterStartDate = 20261205;
             // Two different days are joined by a dash: 12/5/26 - 12/7/26.
             s.dateFilterEndDate = 20261207;
         }),
         "Search 'General' +",
         "Search 'General'\n- 12/5/26 - 12/7/26",
         {"quickfilter_date"}},
        {"a date type without a line",
         with([](auto &s) { s.dateFilterType = 25; }),
         "Search 'General' +",
         "Search 'General'",
         {"quickfilter_date"}},
        {"every part",
         with([](auto &s) {
             s.dateFilterType = 41;
             s.resolvedFilterType = 80;
             s.taxDeductibleFilterType = 91;
             s.reconciledFilterType = 100;
         }),
         "Search 'General' +",
         "Search 'General'\n- Last Month\n- Resolved\n- Taxable\n- Reconciled",
         {"quickfilter_date", "quickfilter_resolved", "quickfilter_taxrelated", "quickfilter_reconciled"}},
    };
    for (const auto &test : cases) {
        EXPECT_EQ(TLMQuickFilterLabel::text(test.settings, QStringLiteral("General")),
                  QLatin1String(test.text))
            << test.name;
        EXPECT_EQ(TLMQuickFilterLabel::toolTip(test.settings, QStringLiteral("General")),
                  QLatin1String(test.toolTip))
            << test.name;
        EXPECT_EQ(TLMQuickFilterLabel::iconNames(test.settings), test.icons) << test.name;
    }
}

TEST(TLMQuickFilterLabel, EveryIconIsTintedThroughItsMask)
{
    for (const char *name :
         {"quickfilter_date", "quickfilter_resolved", "quickfilter_taxrelated", "quickfilter_reconciled"}) {
        const QImage icon = TLMQuickFilterLabel::tintedIcon(QLatin1String(name), QBrush(Qt::red));
        // Stops here for a null image, which has no pixels to look at.
        ASSERT_FALSE(icon.isNull()) << name;
        bool red = false;
        // One strongly red, nearly opaque pixel is enough, and both loops end at the first. The
        // limit of 200 leaves room for soft edges.
        for (int y = 0; y < icon.height() && !red; ++y)
            for (int x = 0; x < icon.width() && !red; ++x)
                red = icon.pixelColor(x, y).red() > 200 && icon.pixelColor(x, y).alpha() > 200;
        EXPECT_TRUE(red) << name;
    }
}

} // namespace

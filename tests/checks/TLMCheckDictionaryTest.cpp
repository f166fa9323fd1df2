// Check templates as shared dictionaries: point and size texts read leniently, and copies that
// share nothing with their original.

#include "checks/TLMCheckDictionary.h"

#include <gtest/gtest.h>

namespace {

// Each text goes through both readers, so the point's x must come back as the width and its y as
// the height. Missing numbers turn into zero: "{36}" reads as 36 by 0, and "left" as 0 by 0.
TEST(CheckDictionary, ReadsPointAndSizeTextsLeniently)
{
    const struct
    {
        const char *name;
        const char *text;
        QPointF point;
    } cases[] = {
        {"the written form", "{36, 540.5}", {36, 540.5}},
        {"no blank", "{36,540}", {36, 540}},
        {"negative numbers", "{-12, -0.25}", {-12, -0.25}},
        {"a missing second number is zero", "{36}", {36, 0}},
        {"no numbers", "{}", {0, 0}},
        {"not a point text at all", "left", {0, 0}},
        {"extra numbers are ignored", "{1, 2, 3}", {1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TLMCheckPointFromText(QString::fromUtf8(c.text)), c.point);
        EXPECT_EQ(TLMCheckSizeFromText(QString::fromUtf8(c.text)), QSizeF(c.point.x(), c.point.y()));
    }
}

TEST(CheckDictionary, ADeepCopySharesNoElementWithItsOriginal)
{
    const auto original = TLMCheckDictionary::fromVariantMap(
        {{"Name", "Stock"},
         {"Check Elements", QVariantList{QVariantMap{{"Kind", "To"}, {"Position", "{1, 2}"}}}},
         {"Unknown", QVariantList{1, 2}}});
    const auto copy = original->deepCopy();
    // The change is made inside a nested element. A copy of the top level alone would still share
    // that element, and the original would then read "Date" as well.
    copy->elements("Check Elements").first()->setValue("Kind", "Date");
    EXPECT_EQ(original->elements("Check Elements").first()->string("Kind"), "To");
    // This list holds plain numbers instead of element maps, and it must come through the
    // conversion there and back unchanged.
    EXPECT_EQ(original->toVariantMap().value("Unknown"), QVariant(QVariantList{1, 2}));
    EXPECT_FALSE(original->hasElements("Page Elements"));
    EXPECT_EQ(copy->toVariantMap().value("Check Elements").toList().first().toMap().value("Position"),
              "{1, 2}");
}

} // namespace

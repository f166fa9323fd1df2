// Which selected elements move when they are sent one place back or forward in their list.

#include "checks/TLMCheckTemplateEditorElementEdits.h"
#include "checks/TLMCheckTemplateEditorNumberFormat.h"

#include <gtest/gtest.h>

namespace {

// Checks moving selected elements one place within their list, and the number formats that turn
// values into text and back. Each element carries its starting index under "n", so a reordered
// list can be read back as plain numbers and compared with the expected order. Both tests run
// through tables in which an empty order or a missing value means that nothing was moved or read.
QList<int> order(const TLMCheckDictionaryList &list)
{
    QList<int> numbers;
    for (const TLMCheckDictionaryRef &element : list)
        numbers << int(element->number("n"));
    return numbers;
}

TEST(CheckTemplateEditorElementOrder, MovesAllButTheSelectedElementsAlreadyAtTheEnd)
{
    const struct
    {
        const char *name;
        // Indices into the list of five. With 0 and 2 selected, backward leaves 0 at the front and
        // swaps 2 with 1, while forward moves both. With 0 and 1 selected, backward moves nothing:
        // 1 does not jump over a selected neighbour that is held at the front.
        QList<int> selected;
        QList<int> backward; // empty: nothing moves
        QList<int> forward;
    } cases[] = {
        {"the first two", {0, 1}, {}, {2, 0, 1, 3, 4}},
        {"the last two", {3, 4}, {0, 1, 3, 4, 2}, {}},
        {"the first and the middle", {0, 2}, {0, 2, 1, 3, 4}, {1, 0, 3, 2, 4}},
        {"two in the middle, given out of order", {3, 1}, {1, 0, 3, 2, 4}, {0, 2, 1, 4, 3}},
        {"all of them", {0, 1, 2, 3, 4}, {}, {}},
        {"none", {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLMCheckDictionaryList list;
        for (int i = 0; i < 5; ++i)
            list << TLMCheckDictionary::fromVariantMap({{"n", i}});
        // Each direction gets its own copy, so the backward move does not change where the forward
        // one starts.
        TLMCheckDictionaryList back = list;
        EXPECT_EQ(TLMMoveElementsBackward(back, c.selected), !c.backward.isEmpty());
        EXPECT_EQ(order(back), c.backward.isEmpty() ? order(list) : c.backward);
        TLMCheckDictionaryList on = list;
        EXPECT_EQ(TLMMoveElementsForward(on, c.selected), !c.forward.isEmpty());
        EXPECT_EQ(order(on), c.forward.isEmpty() ? order(list) : c.forward);
    }
}

TEST(CheckTemplateEditorNumberFormat, ShowsTenthsRoundedAwayFromZeroAndReadsOnlyWholeNumbers)
{
    const auto position = TLMCheckTemplateEditorNumberFormat::position();
    const struct
    {
        double value;
        // Anything past a tenth goes to the next tenth away from zero, so 36.51 becomes 36.6,
        // while an exact 0.3 must not creep up to 0.4.
        const char *text;
    } shown[] = {{36.5, "36.5"}, {36.51, "36.6"}, {-36.51, "-36.6"},
                 {0.3, "0.3"},   {1500, "1,500"}, {12, "12"}};
    for (const auto &c : shown)
        EXPECT_EQ(position.text(c.value), c.text) << c.value;

    const struct
    {
        const char *name;
        TLMCheckTemplateEditorNumberFormat format;
        const char *text;
        // No value means the text is refused as a whole: "12pt" is not read as 12, nor "2.5" cut
        // down to two checks.
        std::optional<double> value;
    } read[] = {
        {"a position", position, "-12.25", -12.25},
        {"with grouping", position, "1,500", 1500},
        {"past the limit", position, "2000.5", std::nullopt},
        {"trailing letters", position, "12pt", std::nullopt},
        {"empty", position, "", std::nullopt},
        {"a size of nothing", TLMCheckTemplateEditorNumberFormat::size(), "0", std::nullopt},
        {"no checks", TLMCheckTemplateEditorNumberFormat::quantity(), "0", std::nullopt},
        {"part of a check", TLMCheckTemplateEditorNumberFormat::quantity(), "2.5", std::nullopt},
        {"three checks", TLMCheckTemplateEditorNumberFormat::quantity(), "3", 3},
    };
    for (const auto &c : read) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so an earlier reason cannot carry over. A reason must be given
        // exactly when the text is refused.
        QString why;
        EXPECT_EQ(c.format.value(c.text, &why), c.value);
        EXPECT_EQ(why.isEmpty(), c.value.has_value());
    }
}

} // namespace

// A check chooser row: a copy of its entry that remembers the entry, and the orders of the
// chooser's print and status columns.

#include "model/checks/TLMCheckChooserEntry.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Makes chooser rows from account entries and checks what a row takes over, what it starts with on
// its own, and how rows sort. Every row made here has creator 1, so the number alone decides
// between identifiers. The sort cases call the comparators directly and expect exactly -1 or 1.
std::shared_ptr<TLMCheckChooserEntry> row(int32_t number, bool print, const QString &status = {})
{
    auto source = TLMAccountEntry::make();
    source->setIdee(QVUIIDMake(1, number));
    auto made = TLMCheckChooserEntry::chooserEntryWithEntry(*source);
    made->setPrint(print);
    made->setPrintStatus(status);
    return made;
}

TEST(CheckChooserEntry, IsACopyOfItsEntryThatRemembersIt)
{
    auto source = TLMAccountEntry::make();
    source->setIdee(QVUIIDMake(3, 44));
    source->setAmount(-12.5);
    source->setDate(20260102);
    source->setCheckAddress(QVUIIDMake(2, 9));
    const auto chooserRow = TLMCheckChooserEntry::chooserEntryWithEntry(*source);
    // The row must point at the source object itself; the values below are its own copies.
    EXPECT_EQ(chooserRow->entry(), source.get());
    EXPECT_TRUE(QVUIIDEqual(chooserRow->idee(), source->idee()));
    EXPECT_EQ(chooserRow->amount(), -12.5);
    EXPECT_EQ(chooserRow->date(), 20260102);
    EXPECT_TRUE(QVUIIDEqual(chooserRow->checkAddress(), QVUIIDMake(2, 9)));
    // The chooser's own fields start from fixed values, since the entry has nothing to fill them
    // with.
    EXPECT_EQ(chooserRow->menuItemIndex(), 1);
    EXPECT_FALSE(chooserRow->print());
    EXPECT_TRUE(chooserRow->printStatus().isNull());
    // Stays null although the entry has check address 2-9: making a row does not fill this one in.
    EXPECT_TRUE(QVUIIDIsNull(chooserRow->originalCheckAddress()));

    chooserRow->setCheckNumberToPrint(1001);
    // The cast gives null if the copy came back as a plain entry, and the assertion then stops the
    // test before the pointer is used.
    const auto copied = std::dynamic_pointer_cast<TLMCheckChooserEntry>(chooserRow->copy());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->checkNumberToPrint(), 1001);
    // A copy of a row refers to the original entry, not to the row it was copied from.
    EXPECT_EQ(copied->entry(), source.get());
}

TEST(CheckChooserEntry, SortsByPrintAndByStatusThenByIdentifier)
{
    // Identifiers are set against the main key where that key should win: unticked row 9 still
    // comes before ticked row 1. Reversing turns the identifiers round too, so 1 against 2 gives
    // 1, unlike the reversed orders of check addresses, where ties stay ascending.
    const struct
    {
        const char *name;
        std::shared_ptr<TLMCheckChooserEntry> a, b;
        // A pointer to member lets one table cover all four comparators.
        int (TLMCheckChooserEntry::*compare)(const TLMCheckChooserEntry &) const;
        int order;
    } cases[] = {
        {"unticked before ticked", row(9, false), row(1, true), &TLMCheckChooserEntry::printIsGreaterThan,
         -1},
        {"ticked rows by identifier", row(1, true), row(2, true), &TLMCheckChooserEntry::printIsGreaterThan,
         -1},
        {"reversed: ticked first", row(1, false), row(9, true),
         &TLMCheckChooserEntry::printIsGreaterThan_Reversed, 1},
        {"reversed: identifiers descending", row(1, true), row(2, true),
         &TLMCheckChooserEntry::printIsGreaterThan_Reversed, 1},
        {"statuses in order", row(1, false, "Missing address"), row(2, false, "Already printed"),
         &TLMCheckChooserEntry::printStatusIsGreaterThan, 1},
        {"equal statuses by identifier", row(2, false, "Late"), row(1, false, "Late"),
         &TLMCheckChooserEntry::printStatusIsGreaterThan, 1},
        {"no status before every status", row(9, false), row(1, false, "A"),
         &TLMCheckChooserEntry::printStatusIsGreaterThan, -1},
        {"a status after no status", row(1, false, "A"), row(9, false),
         &TLMCheckChooserEntry::printStatusIsGreaterThan, 1},
        {"two rows without status by identifier", row(1, false), row(2, false),
         &TLMCheckChooserEntry::printStatusIsGreaterThan, -1},
        {"reversed statuses", row(1, false, "A"), row(2, false, "B"),
         &TLMCheckChooserEntry::printStatusIsGreaterThan_Reversed, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(((*c.a).*(c.compare))(*c.b), c.order);
    }
}

} // namespace

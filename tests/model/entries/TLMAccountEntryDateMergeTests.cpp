// The members' lists merged into date order must be what a stable sort of the joined lists by
// dateIsGreaterThan gives, ties across lists and within one included, with each entry's split-line
// flag beside it; a refill that comes out the same shares the rows shown before, and only then.
#include "model/entries/TLMAccountEntryDateMerge.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using Entry = TLMAccountEntry;
using Entries = QList<std::shared_ptr<Entry>>;

std::shared_ptr<Entry> datedEntry(int32_t date, int32_t creator, int32_t number, bool withLine = false)
{
    auto made = std::make_shared<Entry>();
    made->setIdee(QVUIIDMake(creator, number));
    made->setDate(date);
    if (withLine)
        made->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("Line"), QString(), 3);
    return made;
}

Entries concatenated(const QList<Entries> &lists)
{
    Entries all;
    for (const Entries &list : lists)
        all.append(list);
    return all;
}

Entries stablySorted(Entries entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a->dateIsGreaterThan(*b) < 0; });
    return entries;
}

std::vector<uint8_t> lineFlags(const Entries &entries)
{
    std::vector<uint8_t> flags;
    for (const auto &each : entries)
        flags.push_back(!each->splitLineItems().isEmpty());
    return flags;
}

// Lists drawn from small pools of dates and identifiers, so that whole keys repeat within a list
// and across lists; some lists come in date order, as the members' mostly do, others not.
QList<Entries> drawnLists(quint32 seed)
{
    QRandomGenerator random(seed);
    const int32_t dates[] = {20240101, 20240102, 20231231, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max()};
    const int32_t creators[] = {0, 1, -1};
    const int32_t numbers[] = {5, 6, 7, std::numeric_limits<int32_t>::min()};
    QList<Entries> lists(int(random.bounded(1, 7)));
    for (Entries &list : lists) {
        const int size = int(random.bounded(0, 40));
        for (int i = 0; i < size; ++i)
            list.append(datedEntry(dates[random.bounded(5)], creators[random.bounded(3)],
                                   numbers[random.bounded(4)], random.bounded(4) == 0));
        if (random.bounded(2) == 0)
            list = stablySorted(list);
    }
    return lists;
}

} // namespace

TEST(TLMAccountEntryDateMergeTest, MergesAsAStableSortOfTheJoinedListsOrdersThem)
{
    for (quint32 seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        const QList<Entries> lists = drawnLists(seed);
        const auto merged = TLMMergeEntriesInDateOrder(lists);
        ASSERT_TRUE(merged);
        const Entries expected = stablySorted(concatenated(lists));
        EXPECT_EQ(merged->entries, expected);
        EXPECT_EQ(merged->withLines, lineFlags(expected));
    }
}

TEST(TLMAccountEntryDateMergeTest, EqualKeysInTwoListsKeepTheirListsOrder)
{
    const auto first = datedEntry(20240101, 1, 5), second = datedEntry(20240101, 1, 5),
               earlier = datedEntry(20231231, 1, 9);
    const auto merged = TLMMergeEntriesInDateOrder({{first}, {}, {second, earlier}});
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->entries, (Entries{earlier, first, second}));
}

TEST(TLMAccountEntryDateMergeTest, ANullEntryGivesNoMerge)
{
    EXPECT_FALSE(TLMMergeEntriesInDateOrder({{datedEntry(20240101, 1, 5)}, {nullptr}}));
    const auto none = TLMMergeEntriesInDateOrder({{}, {}});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->entries.isEmpty());
}

// The rows shown before are shared only when the merge gives exactly their entries in their order.
TEST(TLMAccountEntryDateMergeTest, TheRowsShownBeforeAreSharedOnlyWhenTheyComeOutTheSame)
{
    const QList<Entries> lists = {{datedEntry(20240101, 1, 5), datedEntry(20240103, 1, 6, true)},
                                  {datedEntry(20240102, 1, 7)}};
    const Entries shown = stablySorted(concatenated(lists));
    const auto again = TLMMergeEntriesInDateOrder(lists, &shown);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->entries.constData(), shown.constData());
    EXPECT_EQ(again->withLines, (std::vector<uint8_t>{0, 0, 1}));

    const Entries reordered{shown[1], shown[0], shown[2]};
    const Entries oneOther{shown[0], shown[1], datedEntry(20240103, 1, 6, true)};
    const Entries shorter{shown[0], shown[1]};
    for (const Entries *before : {&reordered, &oneOther, &shorter}) {
        const auto merged = TLMMergeEntriesInDateOrder(lists, before);
        ASSERT_TRUE(merged);
        EXPECT_NE(merged->entries.constData(), before->constData());
        EXPECT_EQ(merged->entries, shown);
    }

    // An entry dated anew moves even though the lists are the same.
    lists[1][0]->setDate(20240104);
    const auto moved = TLMMergeEntriesInDateOrder(lists, &shown);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->entries, (Entries{shown[0], shown[2], shown[1]}));
    EXPECT_EQ(moved->withLines, (std::vector<uint8_t>{0, 1, 0}));
}

// The kept order is used again only for the same lists at the same revision: a date changed, an
// entry added to a list or a list left out must each give the order a fresh merge gives.
TEST(TLMAccountEntryDateMergeTest, AKeptOrderFollowsChangesToTheEntriesAndTheLists)
{
    TLMEntryDateMergeKept kept;
    QList<Entries> lists = {{datedEntry(20240101, 1, 5), datedEntry(20240103, 1, 6)},
                            {datedEntry(20240102, 1, 7, true)}};
    const auto expectFresh = [&](const Entries *previous) -> Entries {
        const auto merged = kept.merge(lists, previous);
        if (!merged) {
            ADD_FAILURE() << "no merge";
            return {};
        }
        EXPECT_EQ(merged->entries, stablySorted(concatenated(lists)));
        EXPECT_EQ(merged->withLines, lineFlags(merged->entries));
        return merged->entries;
    };
    const Entries first = expectFresh(nullptr);
    EXPECT_EQ(expectFresh(&first).constData(), first.constData());
    lists[0][0]->setDate(20240105);
    expectFresh(&first);
    lists[1].append(datedEntry(20231231, 1, 8));
    expectFresh(&first);
    lists.removeLast();
    expectFresh(&first);
}

// Rows of integer keys must come out in the order of a stable sort that compares them key by key,
// both ways, whatever the widths of the keys: keys that fill a word exactly, keys that overflow a
// word by one bit, keys of all 64 bits, keys that never change, and enough rows for wide digits.
#include "model/records/TLMIntegerKeyRows.h"

#include <QRandomGenerator64>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

struct RowsCase
{
    const char *name;
    size_t count;
    std::vector<int> keyBits; // 0: the same in every row
    bool fewValues;           // draw each key from four values, so that rows tie
};

void PrintTo(const RowsCase &row, std::ostream *out)
{
    *out << row.name;
}

class TLMIntegerKeyRowsOrder : public ::testing::TestWithParam<RowsCase>
{
};

TEST_P(TLMIntegerKeyRowsOrder, IsTheStableOrderOfTheKeys)
{
    const RowsCase &row = GetParam();
    const auto keyCount = int(row.keyBits.size());
    QRandomGenerator64 random(17);
    std::vector<uint64_t> keys(row.count * row.keyBits.size());
    for (int key = 0; key < keyCount; ++key) {
        const int bits = row.keyBits[key];
        const uint64_t mask = bits == 0 ? 0 : ~uint64_t(0) >> (64 - bits);
        const uint64_t base = bits == 64 ? 0 : random.generate64() >> bits;
        uint64_t pool[4];
        for (uint64_t &value : pool)
            value = random.generate64() & mask;
        pool[0] = 0;
        pool[1] = mask; // the range is the key's whole width
        for (size_t i = 0; i < row.count; ++i)
            keys[i * keyCount + key] =
                base + (row.fewValues || i < 2 ? pool[row.fewValues ? random.bounded(4) : i]
                                               : random.generate64() & mask);
    }

    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        std::vector<uint64_t> expected(row.count);
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](uint64_t a, uint64_t b) {
            for (int key = 0; key < keyCount; ++key) {
                const uint64_t keyA = keys[a * keyCount + key], keyB = keys[b * keyCount + key];
                if (keyA != keyB)
                    return reversed ? keyA > keyB : keyA < keyB;
            }
            return false;
        });

        TLMIntegerKeyRows rows(row.count, keyCount);
        for (size_t i = 0; i < row.count; ++i)
            std::copy_n(&keys[i * keyCount], keyCount, rows.row(i));
        const uint64_t *positions = rows.sortedPositions(reversed);
        EXPECT_EQ(std::vector<uint64_t>(positions, positions + row.count), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TLMIntegerKeyRowsOrder,
                         ::testing::Values(RowsCase{"OneRow", 1, {5}, false},
                                           RowsCase{"NarrowKeysWithTies", 300, {2, 1, 3}, true},
                                           RowsCase{"KeysFillingAWord", 300, {32, 32}, false},
                                           RowsCase{"KeysOverflowingAWordByOneBit", 300, {33, 32, 1}, true},
                                           RowsCase{"FullWidthKeys", 300, {64, 64, 64, 64, 64}, true},
                                           RowsCase{"KeysThatNeverChange", 300, {0, 7, 0}, true},
                                           RowsCase{"EveryKeyTheSame", 50, {0, 0}, false},
                                           RowsCase{"ManyRows", 20000, {11, 40, 17}, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Rows whose keys come partly in order already, or hold a key's top value (which stands just past
// the key's other values), must still come out in the stable order of their keys, both ways.
struct PresetCase
{
    const char *name;
    // The keys of row `i` of `count`, from a generator seeded alike for every case.
    std::vector<uint64_t> (*keysOf)(size_t i, size_t count, QRandomGenerator64 &random);
};

void PrintTo(const PresetCase &row, std::ostream *out)
{
    *out << row.name;
}

class TLMIntegerKeyRowsPreset : public ::testing::TestWithParam<PresetCase>
{
};

TEST_P(TLMIntegerKeyRowsPreset, IsTheStableOrderOfTheKeys)
{
    constexpr size_t count = 5000;
    QRandomGenerator64 random(23);
    std::vector<std::vector<uint64_t>> keys;
    for (size_t i = 0; i < count; ++i)
        keys.push_back(GetParam().keysOf(i, count, random));
    const auto keyCount = int(keys[0].size());

    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        std::vector<uint64_t> expected(count);
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](uint64_t a, uint64_t b) {
            return reversed ? keys[b] < keys[a] : keys[a] < keys[b];
        });

        TLMIntegerKeyRows rows(count, keyCount);
        for (size_t i = 0; i < count; ++i)
            std::copy_n(keys[i].begin(), keyCount, rows.row(i));
        const uint64_t *positions = rows.sortedPositions(reversed);
        EXPECT_EQ(std::vector<uint64_t>(positions, positions + count), expected);
    }
}

constexpr uint64_t top = TLMIntegerKeyRows::top;

INSTANTIATE_TEST_SUITE_P(
    Cases, TLMIntegerKeyRowsPreset,
    ::testing::Values(
        // Like checks and the entries that are none, then a tie-breaker.
        PresetCase{"TopValuesAfterTheOthers",
                   [](size_t, size_t, QRandomGenerator64 &random) {
                       return std::vector<uint64_t>{
                           random.bounded(3u) == 0 ? top : 1000 + random.bounded(40u), random.bounded(5u)};
                   }},
        PresetCase{"OnlyTopValuesAndOneOther",
                   [](size_t i, size_t, QRandomGenerator64 &random) {
                       return std::vector<uint64_t>{i == 7 ? 0 : top, random.bounded(3u)};
                   }},
        PresetCase{"TopNextToItsNeighbour",
                   [](size_t, size_t, QRandomGenerator64 &random) {
                       return std::vector<uint64_t>{top - random.bounded(2u), top - random.bounded(3u)};
                   }},
        // The last keys in order, as an identifier is in a list read in its order.
        PresetCase{"InOrderByTheLastKey",
                   [](size_t i, size_t, QRandomGenerator64 &random) {
                       return std::vector<uint64_t>{random.bounded(20u), random.bounded(3u), i / 2};
                   }},
        PresetCase{"InOrderByTheLastTwoKeys",
                   [](size_t i, size_t, QRandomGenerator64 &random) {
                       return std::vector<uint64_t>{random.bounded(20u), i / 1000, i % 1000};
                   }},
        PresetCase{"InOrderByEveryKey",
                   [](size_t i, size_t, QRandomGenerator64 &) {
                       return std::vector<uint64_t>{i / 1000, i / 10 % 100, i % 10};
                   }},
        PresetCase{"InOrderButForTheLastRow",
                   [](size_t i, size_t count, QRandomGenerator64 &) {
                       return std::vector<uint64_t>{i + 1 == count ? 0 : i / 7, i % 7};
                   }},
        // Lists in order joined one after the other, as the entries of several accounts are: the
        // same keys recur in every list, so that rows of different lists tie.
        PresetCase{"ListsInOrderJoined",
                   [](size_t i, size_t count, QRandomGenerator64 &) {
                       const size_t list = i * 20 / count, place = i - list * count / 20;
                       return std::vector<uint64_t>{place / 5, list % 3, place % 5};
                   }},
        PresetCase{"ListsInOrderJoinedWithKeysWiderThanAWord",
                   [](size_t i, size_t count, QRandomGenerator64 &) {
                       const size_t list = i * 20 / count, place = i - list * count / 20;
                       return std::vector<uint64_t>{place / 5 << 40, list % 3 << 30, place % 5};
                   }},
        PresetCase{"ListsInReverseOrderJoined",
                   [](size_t i, size_t count, QRandomGenerator64 &) {
                       const size_t list = i * 7 / count, place = i - list * count / 7;
                       return std::vector<uint64_t>{count - place / 3, top - list % 2};
                   }},
        PresetCase{"TwoListsInOrderJoinedOfUnequalLength",
                   [](size_t i, size_t, QRandomGenerator64 &) {
                       return i < 4000 ? std::vector<uint64_t>{i / 2, i % 2}
                                       : std::vector<uint64_t>{(i - 4000) * 2, 0};
                   }},
        PresetCase{"AsManyListsAsAreMerged",
                   [](size_t i, size_t, QRandomGenerator64 &) {
                       return std::vector<uint64_t>{i % 79, i % 3};
                   }},
        PresetCase{"AsManyListsAsAreMergedAndOneMore",
                   [](size_t i, size_t, QRandomGenerator64 &) {
                       return std::vector<uint64_t>{i % 77, i % 3};
                   }},
        // Keys across several words, the last ones in order.
        PresetCase{"WideKeysInOrderByTheLastWord",
                   [](size_t i, size_t, QRandomGenerator64 &random) {
                       return std::vector<uint64_t>{random.generate64() >> 4, random.bounded(2u), i};
                   }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// Lists each in order, joined one after the other, are merged: the merged order must be the stable
// order of the keys, both ways, whatever the lists' lengths (empty ones among them), however many
// there are, however wide their keys and however often rows of different lists tie.
struct KeyJoinedListsCase
{
    const char *name;
    std::vector<size_t> lengths;
    std::vector<int> keyBits;
    bool fewValues;      // draw each key from four values, so that rows tie within and across lists
    bool descendingList; // each list in the reverse order of its keys
};

void PrintTo(const KeyJoinedListsCase &row, std::ostream *out)
{
    *out << row.name;
}

class TLMIntegerKeyRowsJoinedLists : public ::testing::TestWithParam<KeyJoinedListsCase>
{
};

TEST_P(TLMIntegerKeyRowsJoinedLists, IsTheStableOrderOfTheKeys)
{
    const KeyJoinedListsCase &row = GetParam();
    const auto keyCount = int(row.keyBits.size());
    QRandomGenerator64 random(31);
    std::vector<std::vector<uint64_t>> keys;
    for (const size_t length : row.lengths) {
        std::vector<std::vector<uint64_t>> list(length);
        for (std::vector<uint64_t> &rowKeys : list) {
            for (const int bits : row.keyBits) {
                const uint64_t mask = ~uint64_t(0) >> (64 - bits);
                rowKeys.push_back(row.fewValues ? random.bounded(4u) * (mask / 3) : random.generate64() & mask);
            }
        }
        std::stable_sort(list.begin(), list.end());
        if (row.descendingList)
            std::reverse(list.begin(), list.end());
        keys.insert(keys.end(), list.begin(), list.end());
    }
    const size_t count = keys.size();

    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        std::vector<uint64_t> expected(count);
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](uint64_t a, uint64_t b) {
            return reversed ? keys[b] < keys[a] : keys[a] < keys[b];
        });

        TLMIntegerKeyRows rows(count, keyCount);
        for (size_t i = 0; i < count; ++i)
            std::copy_n(keys[i].begin(), keyCount, rows.row(i));
        const uint64_t *positions = rows.sortedPositions(reversed);
        EXPECT_EQ(std::vector<uint64_t>(positions, positions + count), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TLMIntegerKeyRowsJoinedLists,
    ::testing::Values(
        KeyJoinedListsCase{"OneList", {500}, {20, 3}, true, false},
        KeyJoinedListsCase{"TwoListsThatTie", {300, 300}, {2, 2}, true, false},
        KeyJoinedListsCase{"ListsOfOneRow", {1, 1, 1, 1, 1}, {8}, true, false},
        KeyJoinedListsCase{"EmptyListsAmongThem", {0, 200, 0, 0, 150, 0, 1, 0}, {10, 1}, true, false},
        KeyJoinedListsCase{"ListsOfUnequalLength", {1000, 3, 250, 17, 600}, {16, 16}, false, false},
        KeyJoinedListsCase{"AnOddNumberOfLists", {90, 80, 70, 60, 50, 40, 30}, {12, 2}, true, false},
        KeyJoinedListsCase{"ListsInDescendingOrder", {400, 400, 400, 10}, {9, 9}, true, true},
        KeyJoinedListsCase{"ListsWiderThanAWord", {300, 200, 400}, {40, 40, 30}, true, false},
        KeyJoinedListsCase{"ListsOfFiveFullWidthKeys", {150, 150, 150}, {64, 64, 64, 64, 64}, true, true},
        KeyJoinedListsCase{"ManyListsThatTie", std::vector<size_t>(64, 40), {5, 1}, true, false},
        KeyJoinedListsCase{"MoreListsThanAreMerged", std::vector<size_t>(65, 40), {5, 1}, true, false},
        KeyJoinedListsCase{"TwentyListsOfManyRows", std::vector<size_t>(20, 2500), {11, 17}, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

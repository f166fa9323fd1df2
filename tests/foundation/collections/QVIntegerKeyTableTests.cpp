// The integer-key table against a plain map: the first value of a key kept, key 0 held aside,
// keys at a fixed stride and growth past many doublings.

#include "foundation/collections/QVIntegerKeyTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

TEST(IntegerKeyTable, AnswersAsAPlainMapDoes)
{
    struct Case
    {
        std::uint64_t count, stride;
        std::size_t reserved;
    };
    for (const Case &test : {Case{1, 1, 0}, Case{40, 1, 0}, Case{5000, 48, 0}, Case{20000, 1ull << 32, 10},
                             Case{20000, 3, 20000}}) {
        QVIntegerKeyTable<int> table(test.reserved);
        std::map<std::uint64_t, int> plain;
        // Key 0 first, then every key twice: the second insert finds the first value.
        for (std::uint64_t i = 0; i < test.count; ++i) {
            const std::uint64_t key = i * test.stride;
            const auto [value, added] = table.insert(key, int(i));
            ASSERT_TRUE(added) << key;
            EXPECT_EQ(*value, int(i));
            EXPECT_FALSE(table.insert(key, -1).second);
            plain.emplace(key, int(i));
        }
        EXPECT_EQ(table.size(), plain.size());
        for (std::uint64_t key = 0; key <= test.count * test.stride + 1; key += test.stride > 2 ? test.stride / 2 : 1) {
            const int *found = table.find(key);
            const auto expected = plain.find(key);
            ASSERT_EQ(found != nullptr, expected != plain.end()) << key;
            if (found)
                EXPECT_EQ(*found, expected->second);
        }
    }
}

TEST(IntegerKeyTable, AValueChangedThroughInsertStays)
{
    QVIntegerKeyTable<int> table;
    EXPECT_EQ(table.find(0), nullptr);
    for (const std::uint64_t key : {0ull, 7ull}) {
        *table.insert(key, 1).first = 2;
        *table.insert(key, 3).first = 4;
        ASSERT_NE(table.find(key), nullptr);
        EXPECT_EQ(*table.find(key), 4);
    }
    EXPECT_EQ(table.size(), 2u);
}

} // namespace

// The pointer set against a plain set of the same pointers: members, non-members at neighbouring
// addresses, repeats, null, and growth past many doublings.

#include "foundation/collections/QVPointerSet.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(PointerSet, AnswersAsAPlainSetDoes)
{
    struct Case
    {
        std::size_t count, every, reserved;
    };
    // Members taken from an array of small objects, so that their addresses lie close together
    // and differ in their low bits only; reserved or grown from nothing.
    for (const Case &test : {Case{0, 1, 0}, Case{1, 1, 0}, Case{15, 2, 0}, Case{1000, 3, 0},
                             Case{20000, 7, 0}, Case{20000, 2, 10000}, Case{5000, 1, 10}}) {
        std::vector<int> objects(test.count + 1);
        QVPointerSet<int> set(test.reserved);
        std::set<const int *> plain;
        for (std::size_t i = 0; i < test.count; i += test.every) {
            EXPECT_TRUE(set.insert(&objects[i]));
            EXPECT_FALSE(set.insert(&objects[i])) << "a repeat is added once";
            plain.insert(&objects[i]);
        }
        EXPECT_EQ(set.size(), plain.size());
        EXPECT_EQ(set.isEmpty(), plain.empty());
        for (const int &object : objects)
            EXPECT_EQ(set.contains(&object), plain.count(&object) == 1) << test.count << ' ' << &object - objects.data();
        EXPECT_FALSE(set.insert(nullptr));
        EXPECT_FALSE(set.contains(nullptr));
    }
}

} // namespace

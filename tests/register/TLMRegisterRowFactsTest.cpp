// The register's kept facts of a list of rows follow every change that could alter them: an
// entry's date or split lines changed in place, the list changed after it was let go.

#include "register/TLMRegisterRowFacts.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<TLMAccountEntry> entry(int number, int32_t date)
{
    auto made = std::make_shared<TLMAccountEntry>();
    made->setIdee(QVUIIDMake(1, number));
    made->setDate(date);
    return made;
}

} // namespace

TEST(TLMRegisterRowFactsTest, KeptFactsFollowChangesToTheEntriesAndTheList)
{
    TLMRegisterRowFacts facts;
    TLMRegisterRowFacts::Entries rows{entry(1, 20260101), entry(2, 20260102), entry(3, 20260103)};
    rows.reserve(8); // room to change in place below
    EXPECT_TRUE(facts.of(rows).inDateOrder);
    EXPECT_EQ(facts.of(rows).withLines, (std::vector<uint8_t>{0, 0, 0}));

    // Changed in place, through the entries: a date, then a split line.
    rows[0]->setDate(20260105);
    EXPECT_FALSE(facts.of(rows).inDateOrder);
    rows[0]->setDate(20260101);
    EXPECT_TRUE(facts.of(rows).inDateOrder);
    rows[1]->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("Line"), QString(), 3);
    EXPECT_EQ(facts.of(rows).withLines, (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(facts.of(rows).rowsWithLines, (std::vector<int>{1}));

    // Another list, then the first again: each keeps its own facts.
    const TLMRegisterRowFacts::Entries other{rows[2], rows[0]};
    EXPECT_FALSE(facts.of(other).inDateOrder);
    EXPECT_TRUE(facts.of(rows).inDateOrder);

    // The list changed in place once let go (one owner, so the same data).
    facts.letGo(rows);
    const auto *data = rows.constData();
    rows.insert(1, entry(4, 20260110));
    EXPECT_EQ(rows.constData(), data);
    EXPECT_FALSE(facts.of(rows).inDateOrder);
    EXPECT_EQ(facts.of(rows).withLines, (std::vector<uint8_t>{0, 0, 1, 0}));
    EXPECT_EQ(facts.of(rows).rowsWithLines, (std::vector<int>{2}));
}

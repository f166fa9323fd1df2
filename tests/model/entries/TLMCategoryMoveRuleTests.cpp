// Dragging categories of a working tree: where drops land, a child dragged with its parent, the
// duplicate-name refusal with its alert, and moves to the top level.
#include "model/entries/TLMCategoryMoveRule.h"

#include "support/TestPrompter.h"

#include <gtest/gtest.h>

namespace {

using namespace TLMCategoryMoveRule;

// Describes one category and its subtree as the dictionary the category class is built from. The
// modified date of 10 lets the tests tell categories that were moved, and so stamped anew, from
// those left alone.
QVariantMap category(const char *name, int32_t number, const QVariantList &children = {})
{
    return {{QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("idee"), QVUIIDAdditions::dataWithUIID(QVUIIDMake(0, number))},
            {QStringLiteral("modifiedDate"), 10.0},
            {QStringLiteral("children"), children}};
}

// Home: Food, Rent; Work: Food, Travel: Air; Personal: food. Numbers as below.
class TLMCategoryMoveRuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Building a top-level category from its dictionary creates the descendants too. "food"
        // under Personal is in lower case on purpose, for the duplicate check that ignores case.
        for (const QVariantMap &top :
             {category("Home", 1, {category("Food", 2), category("Rent", 3)}),
              category("Work", 4, {category("Food", 5), category("Travel", 6, {category("Air", 7)})}),
              category("Personal", 8, {category("food", 9)})})
            tree.append(std::make_shared<TLMAccountEntryCategory>(top));
    }

    // Finds a category at any depth, or gives null for an unknown number. The pointer belongs to
    // the tree, so it is good only as long as the category stays in it.
    TLMAccountEntryCategory *number(int32_t wanted) const
    {
        return categoriesWithIdees(tree, {QVUIIDMake(0, wanted)}).value(0);
    }
    QList<TLMAccountEntryCategory *> numbers(const QList<int32_t> &wanted) const
    {
        QList<QVUIID> idees;
        for (int32_t each : wanted)
            idees << QVUIIDMake(0, each);
        return categoriesWithIdees(tree, idees);
    }
    // The tree as full names, depth first.
    QStringList fullNames() const
    {
        // Full names include the parents, so comparing these lists shows both the order of the
        // tree and where each category hangs.
        QStringList names;
        for (const auto &top : tree) {
            names << top->fullName();
            for (const auto &child : top->allChildren())
                names << child->fullName();
        }
        return names;
    }

    TLMAccountEntryCategoryList tree;
};

} // namespace

TEST_F(TLMCategoryMoveRuleTest, DropsLandOnTheirCategoryOrTheTopLevelAndRefuseLoops)
{
    // The children of Work are Food at 0 and Travel at 1. Index 1 in an open Work therefore lands
    // on Travel, number 6, and so does index 9, cut back to the last child. In a closed Work the
    // children are out of sight and the drop lands on Work itself.
    const struct
    {
        const char *name;
        QList<int32_t> dragged;
        int32_t proposed; // 0: the top level
        qsizetype childIndex;
        bool expanded;
        std::optional<int32_t> landsOn; // nullopt: refused; 0: the top level
    } cases[] = {
        {"onto another branch", {7}, 8, -1, false, 8},
        {"between the children of a closed category", {7}, 4, 1, false, 4},
        {"between the children of an open one: the child under the pointer", {3}, 4, 1, true, 6},
        {"an index past the open category's children: its last child", {3}, 4, 9, true, 6},
        {"onto itself", {7}, 7, -1, false, std::nullopt},
        {"onto its own parent", {7}, 6, -1, false, std::nullopt},
        {"onto its own child", {6}, 7, -1, false, std::nullopt},
        {"onto a grandchild, one of several dragged", {3, 4}, 7, -1, false, std::nullopt},
        {"a child to the top level", {7}, 0, 2, false, 0},
        {"a top-level category to the top level", {1}, 0, -1, false, std::nullopt},
        {"nothing dragged", {}, 8, -1, false, std::nullopt},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const std::optional<Target> target =
            validateDrop(numbers(test.dragged),
                         {test.proposed ? number(test.proposed) : nullptr, test.childIndex}, test.expanded);
        ASSERT_EQ(target.has_value(), test.landsOn.has_value());
        // Refused drops end here, because there is no target to look into.
        if (!target)
            continue;
        EXPECT_EQ(target->category, *test.landsOn ? number(*test.landsOn) : nullptr);
        // An accepted drop is always onto a category or the top level as a whole, even where an
        // index such as 2 was proposed.
        EXPECT_EQ(target->childIndex, -1);
    }
}

TEST_F(TLMCategoryMoveRuleTest, AChildDraggedWithItsParentMovesInsideItAndUnknownIdentifiersAreSkipped)
{
    const QList<TLMAccountEntryCategory *> dragged =
        categoriesWithIdees(tree, {QVUIIDMake(0, 7), QVUIIDMake(0, 6), QVUIIDMake(0, 99), QVUIIDMake(0, 7)});
    // The result keeps the order asked for, drops the repeated 7 and passes over 99, which is not
    // in the tree.
    ASSERT_EQ(dragged, (QList<TLMAccountEntryCategory *>{number(7), number(6)}));

    QList<TLMAccountEntryCategory *> moved;
    // Air, number 7, is dragged along with its parent Travel. Just Travel is moved and reported,
    // otherwise Air would be torn out and put beside it under Personal.
    EXPECT_EQ(acceptDrop(tree, dragged, {number(8), -1}, 500, nullptr, &moved), DropResult::moved);
    EXPECT_EQ(moved, (QList<TLMAccountEntryCategory *>{number(6)}));
    EXPECT_EQ(fullNames(), (QStringList{"Home", "Home:Food", "Home:Rent", "Work", "Work:Food", "Personal",
                                        "Personal:food", "Personal:Travel", "Personal:Travel:Air"}));
    EXPECT_EQ(number(6)->modifiedDate(), 500);
    EXPECT_EQ(number(7)->modifiedDate(), 10) << "the child went along; it did not move itself";
}

TEST_F(TLMCategoryMoveRuleTest, AMoveThatWouldRepeatANameInTheDestinationIsRefusedWithTheAlert)
{
    // Travel has no Food of its own, so in the first case the two dragged categories clash with
    // each other. In the second, "Food" clashes with the "food" already under Personal. The
    // wording follows the number dragged.
    const struct
    {
        const char *name;
        QList<int32_t> dragged;
        int32_t target;
        QString statement;
        QString message;
    } cases[] = {
        {"two dragged Food onto one parent",
         {2, 5},
         6,
         "Unable to move the dragged Categories.",
         "Moving these Categories will result in duplicate Category names in the drag destination."},
        {"one Food onto a parent holding food",
         {2},
         8,
         "Unable to move the dragged Category.",
         "Moving this Category will result in duplicate Category names."},
    };
    const QStringList before = fullNames();
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // A new prompter for each case starts with no questions asked. It is not passed to
        // acceptDrop, so it has to exist before the call.
        TestPrompter prompter;
        EXPECT_EQ(acceptDrop(tree, numbers(test.dragged), {number(test.target), -1}, 500),
                  DropResult::duplicateNames);
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked[0].statement, test.statement);
        EXPECT_EQ(prompter.asked[0].message, test.message);
        EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList{"OK"});
        EXPECT_EQ(prompter.asked[0].returnButton, 0);
        EXPECT_EQ(fullNames(), before) << "nothing moves";
        // The old date, together with the unchanged names, shows that the duplicate check comes
        // before the first change to the tree.
        EXPECT_EQ(number(2)->modifiedDate(), 10);
    }
}

TEST_F(TLMCategoryMoveRuleTest, MovesToTheTopLevelGoInAtTheIndexOrAtTheEnd)
{
    // One prompter watches the whole test, so the last check covers the refused drop as well as
    // the successful ones.
    TestPrompter prompter;
    EXPECT_EQ(acceptDrop(tree, numbers({7}), {nullptr, -1}, 500), DropResult::moved);
    EXPECT_EQ(tree.constLast().get(), number(7));
    // Leaving Travel has to cut both links, the parent of Air and the child list of Travel.
    EXPECT_EQ(number(7)->parent(), nullptr);
    EXPECT_TRUE(number(6)->children().isEmpty());
    EXPECT_EQ(number(7)->fullName(), "Air");

    EXPECT_EQ(acceptDrop(tree, numbers({3}), {nullptr, 1}, 600), DropResult::moved);
    // The top level now reads Home, Rent, Work, Personal, Air.
    EXPECT_EQ(tree.at(1).get(), number(3));
    // A drop that would change nothing is refused silently, unlike a clash of names, which raises
    // the alert.
    EXPECT_EQ(acceptDrop(tree, numbers({7}), {nullptr, -1}, 700), DropResult::refused)
        << "already at the top level";
    EXPECT_TRUE(prompter.asked.isEmpty());
}

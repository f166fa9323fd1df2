/*
 * Builds small category trees from dictionaries and checks how they sort, move, copy and name
 * themselves. A parent shares ownership of its children, while a child points back at its parent,
 * and that back pointer is what full names such as Auto:Fuel:Diesel are built from. The formatter
 * turns a category into its full name but finds one by its own name. The last test goes the long
 * way round, from an entry or split line through its account to the document that holds the tree.
 */
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMEditingAccountEntryCategory.h"
#include "model/formatters/TLMCategoryFormatter.h"

#include "support/TestAccountsDocument.h"
#include "support/TestCategories.h"

#include <gtest/gtest.h>

namespace {

using Category = TLMAccountEntryCategory;

QVariantMap categoryDictionary(const QString &name, int number, const QVariantList &children = {})
{
    return TestCategoryDictionary(name, number, children);
}

QStringList categoryNames(const TLMAccountEntryCategoryList &list)
{
    QStringList result;
    for (const auto &category : list)
        result.append(category->name());
    return result;
}

// Auto with Fuel (with Diesel) and Insurance.
std::shared_ptr<Category> autoTree()
{
    // Insurance is given before Fuel on purpose: children are sorted by name, so
    // children().first() is Fuel in the tests below. The numbers 1 to 4 are the identifiers by
    // which the entry test refers to Fuel (3) and Diesel (4).
    return std::make_shared<Category>(categoryDictionary(
        QStringLiteral("Auto"), 1,
        {categoryDictionary(QStringLiteral("Insurance"), 2),
         categoryDictionary(QStringLiteral("Fuel"), 3, {categoryDictionary(QStringLiteral("Diesel"), 4)})}));
}

} // namespace

TEST(TLMAccountEntryCategory, ChildrenComeInDisplayOrder)
{
    const struct
    {
        const char *name;
        QStringList given;
        QStringList expected;
    } cases[] = {
        {"letter case ignored", {"b", "A", "c"}, {"A", "b", "c"}},
        {"digit runs by value", {"Item 10", "Item 9", "Item 1"}, {"Item 1", "Item 9", "Item 10"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantList children;
        // Numbers run from 10 upwards, so no child shares the parent's number 1.
        for (const QString &name : c.given)
            children.append(categoryDictionary(name, int(children.size()) + 10));
        const Category parent(categoryDictionary(QStringLiteral("P"), 1, children));
        EXPECT_EQ(categoryNames(parent.children()), c.expected);
        // Sorting must not lose the link upwards, so each child is checked against the address of
        // the parent itself.
        for (const auto &child : parent.children())
            EXPECT_EQ(child->parent(), &parent);
    }
}

TEST(TLMAccountEntryCategory, FullNamesAndLookups)
{
    const auto tree = autoTree();
    // The lookup ignores letter case and returns a plain pointer. The tree owns Fuel, so it has to
    // stay alive as long as this pointer is used.
    Category *fuel = tree->childWithName(QStringLiteral("fuel"));
    ASSERT_NE(fuel, nullptr);
    EXPECT_EQ(fuel->children().first()->fullName(), QStringLiteral("Auto:Fuel:Diesel"));
    EXPECT_EQ(tree->childWithFullName(QStringLiteral("auto:fuel")), fuel);
    // The receiver is itself a candidate: its own full name gives back the root, not one of its
    // children.
    EXPECT_EQ(tree->childWithFullName(QStringLiteral("AUTO")), tree.get());
    // A full name has to match to its end; the beginning of Fuel is not enough.
    EXPECT_EQ(tree->childWithFullName(QStringLiteral("auto:fue")), nullptr);
    EXPECT_EQ(tree->childWithName(QString()), nullptr);
    // The walk goes depth first, each category ahead of its own children, and leaves out the
    // receiver.
    EXPECT_EQ(categoryNames(tree->allChildren()), QStringList({"Fuel", "Diesel", "Insurance"}));
    // Ancestors come outermost first, without the category itself.
    EXPECT_EQ(fuel->children().first()->parents(), QList<Category *>({tree.get(), fuel}));

    // A renamed ancestor renames the full names below it.
    tree->setName(QStringLiteral("Car"));
    EXPECT_EQ(fuel->children().first()->fullName(), QStringLiteral("Car:Fuel:Diesel"));
    // A category without a name still gets its separator, hence the trailing colon.
    auto empty = std::make_shared<Category>();
    tree->addChild(empty);
    EXPECT_EQ(empty->fullName(), QStringLiteral("Car:"));
}

TEST(TLMAccountEntryCategory, MovingInsertingAndRemovingChildren)
{
    const auto tree = autoTree();
    const auto other = std::make_shared<Category>(categoryDictionary(QStringLiteral("Home"), 9));
    // This shared pointer keeps Fuel alive on its own while it changes parents.
    const auto fuel = tree->children().first();

    // Adding a child that already has a parent takes it out of the old list, so Fuel is never
    // listed twice and its full name starts with Home.
    other->addChild(fuel);
    EXPECT_EQ(categoryNames(tree->children()), QStringList({"Insurance"}));
    EXPECT_EQ(categoryNames(other->children()), QStringList({"Fuel"}));
    EXPECT_EQ(fuel->fullName(), QStringLiteral("Home:Fuel"));

    const auto zeta = std::make_shared<Category>(categoryDictionary(QStringLiteral("Zeta"), 20));
    // Other has one child, so index 2 lies past the end and the call changes nothing.
    other->insertChild(zeta, 2);
    EXPECT_EQ(other->children().size(), 1);
    // Index 0 is accepted, yet Zeta ends up after Fuel: the name order decides the place, not the
    // index.
    other->insertChild(zeta, 0);
    EXPECT_EQ(categoryNames(other->children()), QStringList({"Fuel", "Zeta"}));

    // A category cannot become its own descendant.
    fuel->addChild(other);
    EXPECT_EQ(other->parent(), nullptr);

    Category stranger;
    const auto insurance = tree->children().first();
    stranger.removeChild(insurance.get());
    EXPECT_EQ(insurance->parent(), nullptr);
    EXPECT_EQ(tree->children().size(), 1);
    // With one child left, index 1 is just past the end and is ignored; index 0 then removes it.
    tree->removeChildAtIndex(1);
    EXPECT_EQ(tree->children().size(), 1);
    tree->removeChildAtIndex(0);
    EXPECT_TRUE(tree->children().isEmpty());
}

TEST(TLMAccountEntryCategory, CopiesAndEditingCategories)
{
    const auto tree = autoTree();
    // The copy takes Fuel with its children but not its place in the tree, so its full name begins
    // at Fuel.
    const auto copy = tree->children().first()->copy();
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->asDictionary(), tree->children().first()->asDictionary());
    EXPECT_EQ(copy->fullName(), QStringLiteral("Fuel"));

    // Every level is checked because children must be built as the editing type too, not just the
    // root.
    TLMEditingAccountEntryCategory editing(tree->asDictionary());
    EXPECT_FALSE(editing.inUse());
    const auto *editingChild =
        dynamic_cast<TLMEditingAccountEntryCategory *>(editing.children().first().get());
    ASSERT_NE(editingChild, nullptr);
    EXPECT_NE(dynamic_cast<TLMEditingAccountEntryCategory *>(editingChild->children().first().get()),
              nullptr);
    editing.setInUse(true);
    // Copying an editing category gives a plain one, so the editing type does not spread through
    // copies.
    const auto plain = editing.copy();
    EXPECT_EQ(dynamic_cast<TLMEditingAccountEntryCategory *>(plain.get()), nullptr);

    const Category fresh;
    EXPECT_EQ(fresh.idee(), QVUIIDMake(0, 0));
    EXPECT_EQ(fresh.name(), QStringLiteral(""));
    // A null QString compares equal to an empty one, so the line above could not tell them apart.
    EXPECT_FALSE(fresh.name().isNull());
}

TEST(TLMCategoryFormatter, FullNameOutOwnNameIn)
{
    const auto tree = autoTree();
    const auto fuel = tree->children().first();
    TLMCategoryFormatter formatter;
    EXPECT_EQ(formatter.stringForObjectValue(fuel.get()), QStringLiteral("Auto:Fuel"));
    EXPECT_EQ(formatter.stringForObjectValue(nullptr), QStringLiteral(""));

    std::shared_ptr<Category> found;
    // No categories have been set yet, so there is nothing to match.
    EXPECT_FALSE(formatter.getObjectValue(&found, QStringLiteral("Fuel")));
    // A second category named Fuel shows that the earlier one in the list wins.
    const auto secondFuel = std::make_shared<Category>(categoryDictionary(QStringLiteral("Fuel"), 30));
    formatter.setCategories({tree, fuel, secondFuel});
    EXPECT_FALSE(formatter.getObjectValue(&found, QStringLiteral("Auto:Fuel")));
    // Unlike childWithName, this lookup minds letter case.
    EXPECT_FALSE(formatter.getObjectValue(&found, QStringLiteral("fuel")));
    EXPECT_TRUE(formatter.getObjectValue(&found, QStringLiteral("Fuel")));
    EXPECT_EQ(found, fuel);
}

TEST(TLMAccountEntryCategory, EntriesAndLinesNameTheirDocumentsCategory)
{
    // The account points at the document and the entry at the account, so they are declared in
    // that order and destroyed in reverse.
    TestAccountsDocument document;
    document.categories().append(autoTree());
    TLMAccount account;
    account.setAccountsController(&document);
    TLMAccountEntry entry;
    entry.setCategory(QVUIIDMake(0, 4));
    entry.addSplitLineItemWithCategory(QVUIIDMake(0, 3), QString(), QString(), 1);
    // No category has number 99; its full name comes out empty instead of failing.
    entry.addSplitLineItemWithCategory(QVUIIDMake(0, 99), QString(), QString(), 1);

    // Without an account the entry cannot reach the document, so the name is empty although the
    // category is set.
    EXPECT_EQ(entry.categoryFullName(), QStringLiteral(""));
    entry.setAccount(&account);
    EXPECT_EQ(entry.categoryName(), QStringLiteral("Diesel"));
    EXPECT_EQ(entry.categoryFullName(), QStringLiteral("Auto:Fuel:Diesel"));
    EXPECT_EQ(entry.splitLineItems()[0]->categoryName(), QStringLiteral("Fuel"));
    EXPECT_EQ(entry.splitLineItems()[0]->categoryFullName(), QStringLiteral("Auto:Fuel"));
    EXPECT_EQ(entry.splitLineItems()[1]->categoryFullName(), QStringLiteral(""));
    EXPECT_EQ(document.categoryWithFullName(QStringLiteral("auto:FUEL"))->name(), QStringLiteral("Fuel"));
}

/*
 * Checks which category names are refused and what the user is told. One function takes the
 * proposed name and the siblings' names, and returns either nothing or a refusal holding a reason,
 * a statement and a message. A table of cases covers the reasons, then single calls check the
 * exact wording and the sibling reported.
 */
#include "model/entries/TLMAccountEntryCategoryNameCheck.h"

#include <gtest/gtest.h>

TEST(TLMAccountEntryCategoryNameCheck, RefusesColonsBlankNamesAndASiblingsNameInAnyCase)
{
    using Reason = TLMCategoryNameRefusal::Reason;
    const QStringList siblings = {QStringLiteral("Groceries"), QStringLiteral("Dining")};
    // The function knows nothing of the tree: the caller must pass the names under the same parent
    // and leave out the category being renamed. Otherwise keeping the name "Groceries" would be
    // refused as a clash with itself.
    const struct
    {
        const char *name;
        QString text;
        QStringList otherSiblings;
        std::optional<Reason> refusal;
    } cases[] = {
        {"a colon inside", QStringLiteral("A:B"), siblings, Reason::reservedCharacter},
        {"a trailing colon", QStringLiteral("Fuel:"), siblings, Reason::reservedCharacter},
        {"empty", QString(), siblings, Reason::blank},
        {"white space alone", QStringLiteral("  "), siblings, Reason::blank},
        {"a sibling's name in another case", QStringLiteral("groceries"), siblings,
         Reason::sameNameAsSibling},
        {"a sibling's name as it is", QStringLiteral("Dining"), siblings, Reason::sameNameAsSibling},
        {"the same name under another parent",
         QStringLiteral("groceries"),
         {QStringLiteral("Fuel")},
         std::nullopt},
        {"its own name, itself left out", QStringLiteral("Groceries"), {}, std::nullopt},
        {"a new name", QStringLiteral("Fruit - Fresh"), siblings, std::nullopt},
    };
    for (const auto &test : cases) {
        const std::optional<TLMCategoryNameRefusal> refusal =
            TLMCategoryNameRefusalForName(test.text, test.otherSiblings);
        // Stops the test on a mismatch, so the expected reason can be dereferenced below whenever
        // there is a refusal.
        ASSERT_EQ(refusal.has_value(), test.refusal.has_value()) << test.name;
        if (refusal) {
            EXPECT_EQ(refusal->reason, *test.refusal) << test.name;
        }
    }

    // With no siblings given, the colon and blank rules must still apply.
    const auto colon = TLMCategoryNameRefusalForName(QStringLiteral("A:B"), {});
    EXPECT_EQ(colon->statement,
              QStringLiteral("The ':' character is reserved and can't be used in Category names."));
    EXPECT_EQ(colon->message,
              QStringLiteral("':' is used to separate Category names in other parts of Tallomir.  "
                             "Use a different character, such as '-' or '_'."));
    const auto blank = TLMCategoryNameRefusalForName(QString(), {});
    EXPECT_EQ(blank->statement, QStringLiteral("Category names can't be blank."));
    EXPECT_EQ(blank->message, QStringLiteral("Enter a non-blank name to describe the Category."));
    // The refusal carries the sibling's own spelling, not the one typed.
    EXPECT_EQ(TLMCategoryNameRefusalForName(QStringLiteral("DINING"), siblings)->siblingName,
              QStringLiteral("Dining"));
}

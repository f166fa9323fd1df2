// What the boxes ask of a completion list: completion in the list's spelling, lookups that skip or
// count headers, indentation under headers, the list that does not open, the chosen category.

#include "model/completion/TLMCompletionListLookups.h"

#include "foundation/text/QVComboBoxCellAdditions.h"

#include <gtest/gtest.h>

using namespace TLMCompletionListLookups;
using QVComboBoxCellAdditions::disabledItemMark;

namespace {

// Checks what boxes and cells ask of a completion list, which is a plain list of strings where
// headers stand among the candidates and are known by the mark at their end. One sample list has
// such headers and the other, of categories, has none. The kind of detail matters throughout:
// categories treat colons, headers and missing matches differently from payees.
QString header(const char *text)
{
    return QString::fromUtf8(text) + disabledItemMark;
}

// Made when asked: the mark is another file's constant, not yet made while this file's are.
QStringList filteredPayees()
{
    // Headers stand at 0 and 3 and candidates at 1, 2 and 4; the index checks below rely on these
    // places.
    return {header("Items starting with \"gro\""), QStringLiteral("Groceries"), QStringLiteral("Grocer"),
            header("Items containing \"gro\""), QStringLiteral("Bagrov")};
}
const QStringList categories = {QStringLiteral("Food"), QStringLiteral("Food:Groceries"),
                                QStringLiteral("Fuel")};

} // namespace

TEST(TLMCompletionListLookups, CompletionTakesTheFirstCandidateInItsOwnSpelling)
{
    const QStringList payees = filteredPayees();
    // "gRO" gives "Groceries" because it is first in the list, though "Grocer" is shorter. Without
    // a match a box gets a null text and a cell gets its typed text back, but a category returns
    // the typed text even to a box. "foo:" completes to "Food" and keeps its colon.
    const struct
    {
        const char *name;
        TLMCompletionDetail detail;
        QStringList list;
        QString typed;
        Asker asker;
        QString expected;
    } cases[] = {
        {"headers skipped, the candidate's case", TLMCompletionDetail::toFrom, payees, QStringLiteral("gRO"),
         Asker::box, QStringLiteral("Groceries")},
        {"a box without a match", TLMCompletionDetail::description, payees, QStringLiteral("xyz"), Asker::box,
         QString()},
        {"a cell without a match", TLMCompletionDetail::toFrom, payees, QStringLiteral("xyz"), Asker::cell,
         QStringLiteral("xyz")},
        {"a category keeps its colon", TLMCompletionDetail::category, categories, QStringLiteral("foo:"),
         Asker::box, QStringLiteral("Food:")},
        {"a category without a colon", TLMCompletionDetail::category, categories, QStringLiteral("fu"),
         Asker::cell, QStringLiteral("Fuel")},
        {"a category without a match", TLMCompletionDetail::category, categories, QStringLiteral("Rent::"),
         Asker::box, QStringLiteral("Rent::")},
    };
    for (const auto &test : cases)
        EXPECT_EQ(completedString(test.detail, test.list, test.typed, test.asker), test.expected)
            << test.name;
}

TEST(TLMCompletionListLookups, LookupsIndentationAndOpening)
{
    const QStringList payees = filteredPayees();
    // The whole text must match, ignoring case, so "Groceries" at 1 is passed over for "Grocer" at
    // 2.
    EXPECT_EQ(indexOfItemWithStringValue(TLMCompletionDetail::toFrom, payees, QStringLiteral("grocer")), 2);
    // A header is never found as a payee, while the category lookup on the next line does count it
    // and answers 0.
    EXPECT_EQ(indexOfItemWithStringValue(TLMCompletionDetail::toFrom, payees, payees[0]), -1);
    EXPECT_EQ(indexOfItemWithStringValue(TLMCompletionDetail::category, payees, payees[0]), 0);
    EXPECT_EQ(indexOfItemWithStringValue(TLMCompletionDetail::category, {}, QStringLiteral("Food")), -1);

    // Case and trailing colons are set aside, so "food::" selects "Food".
    EXPECT_EQ(indexOfItemToSelectForStringValue(TLMCompletionDetail::category, categories,
                                                QStringLiteral("food::")),
              0);
    // The text is there at index 0, yet the answer for a payee is -1.
    EXPECT_EQ(
        indexOfItemToSelectForStringValue(TLMCompletionDetail::toFrom, categories, QStringLiteral("Food")),
        -1);

    EXPECT_EQ(indentationForItemAtIndex(payees, 1, true), filteredItemIndentation);
    // 0 and 3 are the headers; 5 is one past the end of the five items and -1 lies before the
    // start.
    for (const qint64 index : {0, 3, 5, -1})
        EXPECT_EQ(indentationForItemAtIndex(payees, index, true), 0) << index;
    EXPECT_EQ(indentationForItemAtIndex(payees, 1, false), 0);
    // Without a header in the list there is nothing to indent under, even when indentation is
    // asked for.
    EXPECT_EQ(indentationForItemAtIndex(categories, 1, true), 0);

    // A list holding nothing but a header offers no choice, so it stays closed.
    EXPECT_FALSE(shouldAutomaticallyPopUp({header("No items matching \"xyz\"")}));
    EXPECT_TRUE(shouldAutomaticallyPopUp(payees));
    EXPECT_TRUE(shouldAutomaticallyPopUp({QStringLiteral("Food")}));
}

TEST(TLMCompletionListLookups, ArrowKeysKeepTheColonAClickOrReturnDoesNot)
{
    // The typed text ends in a colon, so the proposal gets one too, ready for a further
    // subcategory. With true as the last argument it is left off, and "Fu" below has no colon to
    // carry over.
    EXPECT_EQ(proposedCategoryString(QStringLiteral("Food:Groceries"), QStringLiteral("Food:"), false),
              QStringLiteral("Food:Groceries:"));
    EXPECT_EQ(proposedCategoryString(QStringLiteral("Food:Groceries"), QStringLiteral("Food:"), true),
              QStringLiteral("Food:Groceries"));
    EXPECT_EQ(proposedCategoryString(QStringLiteral("Fuel"), QStringLiteral("Fu"), false),
              QStringLiteral("Fuel"));
}

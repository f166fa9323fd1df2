// The dragged entries found by their identifiers against the look-up they stand for: for each
// identifier in turn, the first entry of the account's own list and then its folders' that has it,
// each identifier once, the unknown and the null ones skipped.

#include "interchange/TLMEntryMove.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "sqlite/QVUIIDCreatorsController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Entries = QList<std::shared_ptr<TLMAccountEntry>>;

std::shared_ptr<TLMAccountEntry> entryNumbered(int32_t number)
{
    auto entry = std::make_shared<TLMAccountEntry>();
    entry->setIdee(QVUIIDMake(0, number));
    return entry;
}

// The first entry holding `idee` in list order, own list first; null when none does.
std::shared_ptr<TLMAccountEntry> firstWith(const QVUIID &idee, const std::vector<Entries> &lists)
{
    for (const Entries &list : lists)
        for (const auto &entry : list)
            if (entry->idee() == idee)
                return entry;
    return nullptr;
}

TEST(DraggedEntries, FindsWhatALookUpInListOrderFinds)
{
    struct Case
    {
        const char *name;
        std::vector<int32_t> own, filed, dragged;
    };
    std::vector<Case> cases = {
        {"none dragged", {1, 2, 3}, {}, {}},
        {"in the payload's order", {1, 2, 3, 4, 5}, {}, {5, 1, 3}},
        {"a repeat counts once", {1, 2, 3}, {}, {2, 2, 3, 2}},
        {"unknown ones skipped", {1, 2, 3}, {}, {9, 2, 8}},
        {"the folder's too", {1, 2}, {3, 4}, {4, 1, 3}},
        {"the first holder wins", {1, 2, 2}, {2, 3}, {2, 3}},
    };
    // Enough for the look-up to grow past its first size, dragged backwards.
    Case many{"many", {}, {}, {}};
    for (int32_t number = 1; number <= 3000; ++number) {
        many.own.push_back(number);
        if (number % 7 == 0)
            many.dragged.insert(many.dragged.begin(), number);
    }
    cases.push_back(many);
    QVUIIDCreatorsController creators;
    for (const Case &test : cases) {
        TLMAccount account;
        Entries own, filed;
        for (int32_t number : test.own)
            own.append(entryNumbered(number));
        for (int32_t number : test.filed)
            filed.append(entryNumbered(number));
        account.setEntries(own);
        auto folder = std::make_shared<TLMAccountFolder>();
        folder->setEntries(filed);
        account.addFolder(folder);
        QList<QVEncodedUIID> identifiers;
        for (int32_t number : test.dragged)
            identifiers.append(creators.UIIDToEncodedUIID(QVUIIDMake(0, number)));
        identifiers.append(creators.UIIDToEncodedUIID(QVUIIDNull()));

        Entries expected;
        for (const QVEncodedUIID &identifier : identifiers) {
            const auto found = firstWith(creators.encodedUIIDToUIID(identifier), {own, filed});
            if (found && !expected.contains(found))
                expected.append(found);
        }
        EXPECT_EQ(TLMEntryMove::draggedEntries(identifiers, account, creators), expected) << test.name;
    }
}

} // namespace

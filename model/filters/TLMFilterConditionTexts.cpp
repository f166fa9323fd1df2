// The text evaluators: description, to/from, category, type, notes, account name and the general
// search over all of an entry's texts, for entries and for split line items. Texts compare with
// letter case ignored; empty data keeps everything, whatever the logic.
#include "model/filters/TLMFilterCondition.h"

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/records/TLMAccountsDocumentServices.h"

#include <algorithm>
#include <functional>

namespace {

using Entry = TLMAccountEntry;
using Item = TLMAccountEntrySplitLineItem;

// The item's own text, or its entry's when the item's is empty.
QString itemTextOrEntrys(const Item &item, const QString &(Item::*own)() const,
                         const QString &(Entry::*entrys)() const)
{
    const QString text = (item.*own)();
    if (!text.isEmpty())
        return text;
    // An item without an entry counts as having an empty text.
    return item.entry() ? (item.entry()->*entrys)() : QStringLiteral("");
}

QString itemDescription(const Item &item)
{
    return itemTextOrEntrys(item, &Item::description, &Entry::description);
}

QString itemToFrom(const Item &item)
{
    return itemTextOrEntrys(item, &Item::toFrom, &Entry::toFrom);
}

// The full name of the item's category in its entry's document; when the document has no such
// category, the entry's category's.
QString itemCategoryFullName(const Item &item)
{
    // Any link from item to document may be null; the lookup is then skipped.
    const Entry *entry = item.entry();
    TLMAccount *account = entry ? entry->account() : nullptr;
    TLMAccountsDocumentServices *document = account ? account->accountsController() : nullptr;
    // A category that is found decides even if its name is empty; the entry's category is used
    // only when the lookup finds none.
    if (const auto category = document ? document->categoryWithIdee(item.category()) : nullptr)
        return category->fullName();
    return entry ? entry->categoryFullName() : QStringLiteral("");
}

QString accountName(const Entry &entry)
{
    return entry.account() ? entry.account()->name() : QStringLiteral("");
}

} // namespace

// Tells only whether the text matches; callers pass the result through retained() for the final
// decision. Callers also deal with empty data first, because an empty string is contained in every
// text and starts and ends it.
bool TLMFilterCondition::textMatches(const QString &text) const
{
    switch (m_qualifier) {
    case TLMFilterConditionQualifierEqualTo:
        return text.compare(m_data, Qt::CaseInsensitive) == 0;
    case TLMFilterConditionQualifierContain:
        return text.contains(m_data, Qt::CaseInsensitive);
    case TLMFilterConditionQualifierStartWith:
        return text.startsWith(m_data, Qt::CaseInsensitive);
    case TLMFilterConditionQualifierEndWith:
        return text.endsWith(m_data, Qt::CaseInsensitive);
    default:
        return false;
    }
}

// The entry check comes before the empty-data shortcut, so a list whose first item is null or has
// no entry gives an empty list even when the data is empty. Only the first item is checked, which
// stands for the whole list.
TLMFilterSplitLineItemList TLMFilterCondition::keptItems(const TLMFilterSplitLineItemList &items,
                                                         const ItemMatch &matches, bool itemsNeedEntry) const
{
    if (items.isEmpty() || (itemsNeedEntry && (!items.first() || !items.first()->entry())))
        return {};
    if (m_data.isEmpty())
        return items;
    return TLMFilterKept(items, [&](const Item &item) { return retained(matches(item)); });
}

// Applies the same guards as keptItems but stops at the first item that passes. retained() is
// applied to each item and not to the combined result, so one passing item is enough to keep a
// split entry. Null items after the first are skipped.
bool TLMFilterCondition::anyItemKept(const TLMFilterSplitLineItemList &items, const ItemMatch &matches,
                                     bool itemsNeedEntry) const
{
    if (items.isEmpty() || (itemsNeedEntry && (!items.first() || !items.first()->entry())))
        return false;
    return m_data.isEmpty() || std::any_of(items.begin(), items.end(), [&](const auto &item) {
               return item && retained(matches(*item));
           });
}

// The returned function, like those of the next three methods, holds a plain pointer to this
// condition and reads its data and qualifier at each call, so the condition must outlive it.
TLMFilterCondition::ItemMatch TLMFilterCondition::itemDescriptionMatch() const
{
    return [this](const Item &item) { return textMatches(itemDescription(item)); };
}

TLMFilterCondition::ItemMatch TLMFilterCondition::itemToFromMatch() const
{
    return [this](const Item &item) { return textMatches(itemToFrom(item)); };
}

TLMFilterCondition::ItemMatch TLMFilterCondition::itemCategoryMatch() const
{
    return [this](const Item &item) { return textMatches(itemCategoryFullName(item)); };
}

TLMFilterCondition::ItemMatch TLMFilterCondition::itemGeneralMatch() const
{
    // The three texts are joined before retained() sees them, so an item gets one decision and not
    // one for each text.
    return [this](const Item &item) {
        return textMatches(itemDescription(item)) || textMatches(itemCategoryFullName(item)) ||
               textMatches(itemToFrom(item));
    };
}

// An entry's own text, or for a split entry, when `splitMatch` is given, its items'.
template <typename Text>
TLMFilterEntryTest TLMFilterCondition::textTest(Text text, const ItemMatch &splitMatch) const
{
    // Decided once, when the test is built: a test made with empty data goes on keeping everything
    // even if the condition's data is set later.
    if (m_data.isEmpty())
        return [](const Entry &) { return true; };
    return [this, text, splitMatch](const Entry &entry) {
        // For a split entry the items decide alone. The entry's own text then counts only where an
        // item falls back on it.
        if (splitMatch && !entry.splitLineItems().isEmpty())
            return anyItemKept(entry.splitLineItems(), splitMatch, true);
        // std::invoke accepts both the member functions of the entry and a free function such as
        // accountName.
        return retained(textMatches(std::invoke(text, entry)));
    };
}

TLMFilterEntryTest TLMFilterCondition::descriptionTest() const
{
    return textTest(&Entry::description, itemDescriptionMatch());
}

TLMFilterEntryTest TLMFilterCondition::toFromTest() const
{
    return textTest(&Entry::toFrom, itemToFromMatch());
}

TLMFilterEntryTest TLMFilterCondition::categoryTest() const
{
    return textTest(&Entry::categoryFullName, itemCategoryMatch());
}

// Passes no split match, as notesTest and accountNameTest do, so a split entry is judged by its
// own value like any other.
TLMFilterEntryTest TLMFilterCondition::typeTest() const
{
    return textTest(&Entry::typeName, nullptr);
}

TLMFilterEntryTest TLMFilterCondition::notesTest() const
{
    return textTest(&Entry::notes, nullptr);
}

TLMFilterEntryTest TLMFilterCondition::accountNameTest() const
{
    return textTest(accountName, nullptr);
}

// Not built on textTest, because here a split entry has two chances: if none of its items passes,
// its own texts are still tested.
TLMFilterEntryTest TLMFilterCondition::generalTest() const
{
    if (m_data.isEmpty())
        return [](const Entry &) { return true; };
    return [this, splitMatch = itemGeneralMatch()](const Entry &entry) {
        if (!entry.splitLineItems().isEmpty() && anyItemKept(entry.splitLineItems(), splitMatch, true))
            return true;
        // One match among the five texts makes the whole a match before retained() is applied.
        // Data "may" thus matches an entry described as "Rent" with the notes "Paid in May". The
        // account name is not searched.
        return retained(textMatches(entry.description()) || textMatches(entry.typeName()) ||
                        textMatches(entry.categoryFullName()) || textMatches(entry.toFrom()) ||
                        textMatches(entry.notes()));
    };
}

// Builds the test once and runs it over the list, as the other entry filters below do, so
// filtering a list and testing a single entry follow the same rule.
TLMFilterEntryList TLMFilterCondition::filter_Description(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, descriptionTest());
}

// Judges the given items one by one, whereas descriptionTest asks only whether some item of an
// entry passes.
TLMFilterSplitLineItemList
TLMFilterCondition::filter_SplitDescription(const TLMFilterSplitLineItemList &items) const
{
    return keptItems(items, itemDescriptionMatch(), true);
}

TLMFilterEntryList TLMFilterCondition::filter_ToFrom(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, toFromTest());
}

TLMFilterSplitLineItemList
TLMFilterCondition::filter_SplitToFrom(const TLMFilterSplitLineItemList &items) const
{
    return keptItems(items, itemToFromMatch(), true);
}

TLMFilterEntryList TLMFilterCondition::filter_Category(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, categoryTest());
}

TLMFilterSplitLineItemList
TLMFilterCondition::filter_SplitCategory(const TLMFilterSplitLineItemList &items) const
{
    return keptItems(items, itemCategoryMatch(), true);
}

TLMFilterEntryList TLMFilterCondition::filter_Type(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, typeTest());
}

TLMFilterEntryList TLMFilterCondition::filter_Notes(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, notesTest());
}

TLMFilterEntryList TLMFilterCondition::filter_AccountName(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, accountNameTest());
}

TLMFilterEntryList TLMFilterCondition::filter_General(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, generalTest());
}

// Searches only an item's description, category and to/from. The entry's type and notes, which
// generalTest also searches, play no part, so an entry kept for its notes may have no item kept
// here.
TLMFilterSplitLineItemList
TLMFilterCondition::filter_SplitGeneral(const TLMFilterSplitLineItemList &items) const
{
    return keptItems(items, itemGeneralMatch(), true);
}

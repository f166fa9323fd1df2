// The text evaluators: description, to/from, category, type, notes, account name and the general
// search over all of an entry's texts, for entries and for split line items. Texts compare with
// letter case ignored; empty data keeps everything, whatever the logic.
#include "model/TLMFilterCondition.h"

#include "model/TLMAccount.h"
#include "model/TLMAccountEntryCategory.h"
#include "model/TLMAccountsDocumentServices.h"

#include <functional>

namespace {

using Entry = TLMAccountEntry;
using Item = TLMAccountEntrySplitLineItem;

// The item's own text, or its entry's when the item's is empty.
QString itemTextOrEntrys(const Item &item, QString (Item::*own)() const, QString (Entry::*entrys)() const)
{
    const QString text = (item.*own)();
    if (!text.isEmpty())
        return text;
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
    // The entry, its account and the account's document may each be null. A break anywhere in that
    // chain leads to the entry's own category name, or to an empty text when there is no entry.
    const Entry *entry = item.entry();
    TLMAccount *account = entry ? entry->account() : nullptr;
    TLMAccountsDocumentServices *document = account ? account->accountsController() : nullptr;
    if (const auto category = document ? document->categoryWithIdee(item.category()) : nullptr)
        return category->fullName();
    return entry ? entry->categoryFullName() : QStringLiteral("");
}

QString accountName(const Entry &entry)
{
    return entry.account() ? entry.account()->name() : QStringLiteral("");
}

} // namespace

bool TLMFilterCondition::textMatches(const QString &text) const
{
    // With the data "rent", the text "Rent May" passes the contain and start-with tests but not
    // the equal-to and end-with ones. An unknown qualifier matches nothing; the callers still pass
    // that answer through retained().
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

template <typename Text>
TLMFilterEntryList TLMFilterCondition::filterTextOrSplit(
    const TLMFilterEntryList &entries, Text text,
    TLMFilterSplitLineItemList (TLMFilterCondition::*splitEvaluator)(const TLMFilterSplitLineItemList &)
        const) const
{
    // This must come before any matching: an equal-to test against empty data would match only
    // entries whose text is empty.
    if (m_data.isEmpty())
        return entries;
    return TLMFilterKept(entries, [&](const Entry &entry) {
        // An entry with split lines is judged by its lines alone and is kept when at least one
        // line is kept. The evaluator has already applied retained() to each line, so it is not
        // applied again here. The entry's own text still counts through lines whose text is empty:
        // for an entry "Shopping" with the lines "Food" and "", a search for "shop" matches the
        // second line.
        if (splitEvaluator && !entry.splitLineItems().isEmpty())
            return !(this->*splitEvaluator)(entry.splitLineItems()).isEmpty();
        // std::invoke lets the text source be either a member function such as &Entry::notes or a
        // free function such as accountName.
        return retained(textMatches(std::invoke(text, entry)));
    });
}

template <typename Text>
TLMFilterSplitLineItemList TLMFilterCondition::filterSplitText(const TLMFilterSplitLineItemList &items,
                                                               Text matches) const
{
    if (items.isEmpty() || !items.first() || !items.first()->entry())
        return {};
    if (m_data.isEmpty())
        return items;
    return TLMFilterKept(items, [&](const Item &item) { return retained(matches(item)); });
}

TLMFilterEntryList TLMFilterCondition::filter_Description(const TLMFilterEntryList &entries) const
{
    return filterTextOrSplit(entries, &Entry::description, &TLMFilterCondition::filter_SplitDescription);
}

TLMFilterSplitLineItemList
TLMFilterCondition::filter_SplitDescription(const TLMFilterSplitLineItemList &items) const
{
    return filterSplitText(items, [&](const Item &item) { return textMatches(itemDescription(item)); });
}

TLMFilterEntryList TLMFilterCondition::filter_ToFrom(const TLMFilterEntryList &entries) const
{
    return filterTextOrSplit(entries, &Entry::toFrom, &TLMFilterCondition::filter_SplitToFrom);
}

TLMFilterSplitLineItemList
TLMFilterCondition::filter_SplitToFrom(const TLMFilterSplitLineItemList &items) const
{
    return filterSplitText(items, [&](const Item &item) { return textMatches(itemToFrom(item)); });
}

TLMFilterEntryList TLMFilterCondition::filter_Category(const TLMFilterEntryList &entries) const
{
    return filterTextOrSplit(entries, &Entry::categoryFullName, &TLMFilterCondition::filter_SplitCategory);
}

TLMFilterSplitLineItemList
TLMFilterCondition::filter_SplitCategory(const TLMFilterSplitLineItemList &items) const
{
    return filterSplitText(items, [&](const Item &item) { return textMatches(itemCategoryFullName(item)); });
}

TLMFilterEntryList TLMFilterCondition::filter_Type(const TLMFilterEntryList &entries) const
{
    // The null evaluator makes filterTextOrSplit test the entry's own type name even when the
    // entry has split lines. Notes and account name work the same way.
    return filterTextOrSplit(entries, &Entry::typeName, nullptr);
}

TLMFilterEntryList TLMFilterCondition::filter_Notes(const TLMFilterEntryList &entries) const
{
    return filterTextOrSplit(entries, &Entry::notes, nullptr);
}

TLMFilterEntryList TLMFilterCondition::filter_AccountName(const TLMFilterEntryList &entries) const
{
    // An entry without an account is compared as an empty text, not skipped.
    return filterTextOrSplit(entries, accountName, nullptr);
}

bool TLMFilterCondition::generalPasses(const Entry &entry) const
{
    if (m_data.isEmpty())
        return true;
    // Unlike filterTextOrSplit, split lines can only let an entry in here, not keep it out: when
    // no line is kept, the entry's own texts are still tested below.
    if (!entry.splitLineItems().isEmpty() && !filter_SplitGeneral(entry.splitLineItems()).isEmpty())
        return true;
    // retained() judges the five texts as one answer. Applied to each text separately, a logic
    // that rejects matches would keep an entry with a matching description just because its notes
    // do not match.
    return retained(textMatches(entry.description()) || textMatches(entry.typeName()) ||
                    textMatches(entry.categoryFullName()) || textMatches(entry.toFrom()) ||
                    textMatches(entry.notes()));
}

TLMFilterEntryList TLMFilterCondition::filter_General(const TLMFilterEntryList &entries) const
{
    if (m_data.isEmpty())
        return entries;
    return TLMFilterKept(entries, [&](const Entry &entry) { return generalPasses(entry); });
}

TLMFilterSplitLineItemList
TLMFilterCondition::filter_SplitGeneral(const TLMFilterSplitLineItemList &items) const
{
    return filterSplitText(items, [&](const Item &item) {
        // Lines are searched by three texts only; type name and notes are tested on the entry in
        // generalPasses. Each of the three can fall back to the entry's text, so a match there can
        // count for a line too.
        return textMatches(itemDescription(item)) || textMatches(itemCategoryFullName(item)) ||
               textMatches(itemToFrom(item));
    });
}

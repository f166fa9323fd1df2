/*
 * Finds subtotal items by name and category nodes by path, adding what is missing straight to the
 * caller's lists. Both name searches go through indexOfName, and the path walk repeats that search
 * once per component, moving into the children of the node it has just found or made. Lists are
 * edited in place, so a returned item is shared with its list.
 */
#include "model/summaries/TLMAccountSummarySubtotalLookups.h"

#include "model/entries/TLMAccountEntryCategory.h"

namespace {

// The position of the item named `name`, searched from the end; -1 when none.
template <typename List> qsizetype indexOfName(const List &list, const QString &name, quint64 hash)
{
    for (qsizetype index = list.size() - 1; index >= 0; --index) {
        const auto &item = list.at(index);
        // Different names can share a hash, so the text decides; the hash only spares most text
        // comparisons.
        if (item->hashCode() == hash && item->name() == name)
            return index;
    }
    return -1;
}

} // namespace

std::shared_ptr<TLMAccountSummarySubtotalItem> TLMSummarySubtotalItemNamed(TLMSummarySubtotalItemList *list,
                                                                           const QString &name,
                                                                           TLMSummarySubtotalItemMemo *memo)
{
    if (!list || name.isNull())
        return nullptr;
    // The list may have changed since the memo was written, so the index is checked against its
    // size and the item's present name is compared again. If either check fails, the full search
    // runs.
    if (memo && memo->list == list && memo->index >= 0 && memo->index < list->size() && memo->name == name &&
        list->at(memo->index)->name() == name)
        return list->at(memo->index);
    const quint64 hash = TLMAccountSummarySubtotalItem::hashOfName(name);
    qsizetype index = indexOfName(*list, name, hash);
    if (index < 0) {
        auto item = std::make_shared<TLMAccountSummarySubtotalItem>();
        item->setName(name);
        list->append(item);
        index = list->size() - 1;
    }
    if (memo)
        *memo = {list, name, index};
    return list->at(index);
}

TLMSummaryCategorySubtotalList TLMSummaryCategorySubtotalsAlongPath(TLMSummaryCategorySubtotalList *list,
                                                                    const QString &path)
{
    TLMSummaryCategorySubtotalList nodes;
    if (!list)
        return nodes;
    TLMSummaryCategorySubtotalList *level = list;
    // Empty components are kept: "Home::Rent" gives "Home", "" and "Rent". For "Home:Rent" on an
    // empty list, Home is added at the top, Rent among Home's children, and both are returned in
    // that order.
    for (const QString &component : path.split(QLatin1Char(':'))) {
        const qsizetype index =
            indexOfName(*level, component, TLMAccountSummarySubtotalItem::hashOfName(component));
        std::shared_ptr<TLMAccountSummaryCategorySubtotalItem> node;
        if (index >= 0) {
            node = level->at(index);
        } else {
            node = std::make_shared<TLMAccountSummaryCategorySubtotalItem>();
            node->setName(component);
            level->append(node);
        }
        nodes.append(node);
        // The next component is searched for in, or appended to, this node's own child list, so
        // new nodes become part of the tree.
        level = &node->children();
    }
    return nodes;
}

std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>
TLMSummaryCategorySubtotalForPath(TLMSummaryCategorySubtotalList *list, const QString &path)
{
    const TLMSummaryCategorySubtotalList nodes = TLMSummaryCategorySubtotalsAlongPath(list, path);
    return nodes.isEmpty() ? nullptr : nodes.last();
}

std::shared_ptr<TLMAccountEntryCategory>
TLMSummaryCategoryWithIdee(const TLMAccountEntryCategoryList &categories, const QVUIID &idee)
{
    for (qsizetype index = categories.size() - 1; index >= 0; --index) {
        const auto &category = categories.at(index);
        if (category && category->idee() == idee)
            return category;
    }
    return nullptr;
}

// The filter's fields and how its groups combine. Every set operation works on the records'
// identities; removing one list's members from another goes through the kit's optimized removal,
// so that narrowing a register of a hundred thousand entries costs a sort and a search per entry,
// not a scan per entry.
#include "model/TLMFilter.h"

#include "foundation/collections/QVNSMutableArrayAdditions.h"
#include "foundation/dates/QVClock.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace QVNSMutableArrayAdditions;

TLMFilter::TLMFilter() : m_idee(QVUIIDNull()), m_modifiedDate(QVTimeIntervalSinceReferenceDate()) {}

std::shared_ptr<TLMFilter> TLMFilter::filterWithFilter(const TLMFilter *filter)
{
    return filter ? std::make_shared<TLMFilter>(filter->asDictionary()) : nullptr;
}

void TLMFilter::setName(const QString &name)
{
    m_name = name.isNull() ? QStringLiteral("") : name;
}

void TLMFilter::addConditionGroup(const std::shared_ptr<TLMFilterConditionGroup> &group)
{
    if (group && !m_conditionGroups.contains(group))
        m_conditionGroups.append(group);
}

// Leaves two partial results for the caller to join. With input 1 to 4, a Narrows group that keeps
// 1 and 2 and then an Adds group that picks 2 and 3, andSet is {1, 2} and orSet {2, 3};
// filterEntries answers 1, 2, 3. Without a Narrows group andSet stays the whole input.
template <typename List>
void TLMFilter::runGroups(const List &input, List &andSet, List &orSet,
                          List (TLMFilterConditionGroup::*apply)(const List &) const) const
{
    andSet = input;
    orSet.clear();
    for (const auto &group : m_conditionGroups) {
        if (!group)
            continue;
        switch (group->logic()) {
        case TLMFilterConditionGroup::Narrows:
            // What an Adds group already picked is in the result whatever this group decides, so
            // it is not tested again.
            removeObjectsInArray_Optimized(andSet, orSet);
            andSet = (group.get()->*apply)(andSet);
            break;
        case TLMFilterConditionGroup::Adds: {
            // Starts from the whole input, not from andSet, so it can bring back what an earlier
            // group dropped; taking out orSet first keeps the same record from being added twice.
            List fresh = input;
            removeObjectsInArray_Optimized(fresh, orSet);
            orSet.append((group.get()->*apply)(fresh));
            break;
        }
        default:
            break;
        }
    }
}

TLMFilterEntryList TLMFilter::filterEntries(const TLMFilterEntryList &entries) const
{
    TLMFilterEntryList andSet, orSet;
    runGroups(entries, andSet, orSet, &TLMFilterConditionGroup::filterEntries);
    // The overlap goes out first so that no entry appears twice. The narrowed entries then lead
    // and the added ones follow, which need not be the input order.
    removeObjectsInArray_Optimized(andSet, orSet);
    andSet.append(orSet);
    return andSet;
}

TLMFilterSplitLineItemList TLMFilter::filterSplitLineItems(const TLMFilterSplitLineItemList &items) const
{
    TLMFilterSplitLineItemList andSet, orSet;
    runGroups(items, andSet, orSet, &TLMFilterConditionGroup::filterSplitLineItems);
    // The result is picked from items by address, so an item in both sets is not doubled. Sort and
    // search must use the same order; std::less also orders addresses of unrelated objects, which
    // a plain < does not promise.
    std::vector<const void *> selected;
    selected.reserve(size_t(andSet.size() + orSet.size()));
    for (const auto *set : {&andSet, &orSet}) {
        for (const auto &item : *set)
            selected.push_back(item.get());
    }
    std::sort(selected.begin(), selected.end(), std::less<const void *>());
    return TLMFilterKept(items, [&](const TLMAccountEntrySplitLineItem &item) {
        return std::binary_search(selected.begin(), selected.end(), static_cast<const void *>(&item),
                                  std::less<const void *>());
    });
}

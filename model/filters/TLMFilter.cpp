// The filter's fields and how its groups combine. Every set operation works on the records'
// identities: entries are sorted into their place in one pass, and split line items, which some
// conditions judge as a whole list, go through the groups list by list, one list's members removed
// from another with the kit's optimized removal.
#include "model/filters/TLMFilter.h"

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
            removeObjectsInArray_Optimized(andSet, orSet);
            andSet = (group.get()->*apply)(andSet);
            break;
        case TLMFilterConditionGroup::Adds: {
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
    // The narrowing groups keep an entry that passes them all; the adding groups put an entry that
    // one of them passes after those, in the order of the groups and, within one group, of the
    // input, each entry once: by the first adding group that passes it, even when the narrowing
    // groups pass it too. Every group decides each entry on its own, so one pass over the register
    // sorts each entry into its place, and a register larger than the processor's caches is read
    // from memory once.
    std::vector<TLMFilterEntryTest> narrowing, adding;
    for (const auto &group : m_conditionGroups) {
        if (group && group->logic() == TLMFilterConditionGroup::Narrows)
            narrowing.push_back(group->entryTest());
        else if (group && group->logic() == TLMFilterConditionGroup::Adds)
            adding.push_back(group->entryTest());
    }
    if (narrowing.empty() && adding.empty())
        return entries;
    // While every entry so far stays where it was, nothing is copied: a filter that keeps the whole
    // list (as a quick filter mostly does) answers the list itself, shared, without taking a
    // reference to each entry. The first entry that does not stay starts the copy.
    TLMFilterEntryList narrowed;
    std::vector<TLMFilterEntryList> added(adding.size());
    bool copying = false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto &entry = entries[i];
        const auto adder =
            entry ? std::find_if(adding.begin(), adding.end(), [&](const auto &test) { return test(*entry); })
                  : adding.end();
        const bool stays =
            entry && adder == adding.end() &&
            std::all_of(narrowing.begin(), narrowing.end(), [&](const auto &test) { return test(*entry); });
        if (!copying) {
            if (stays)
                continue;
            narrowed = entries.first(i);
            copying = true;
        }
        if (adder != adding.end())
            added[size_t(adder - adding.begin())].append(entry);
        else if (stays)
            narrowed.append(entry);
    }
    if (!copying)
        return entries;
    for (const auto &list : added)
        narrowed.append(list);
    return narrowed;
}

TLMFilterSplitLineItemList TLMFilter::filterSplitLineItems(const TLMFilterSplitLineItemList &items) const
{
    TLMFilterSplitLineItemList andSet, orSet;
    runGroups(items, andSet, orSet, &TLMFilterConditionGroup::filterSplitLineItems);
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

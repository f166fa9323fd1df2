// A group's conditions and how it combines them.
#include "model/TLMFilterConditionGroup.h"

#include "foundation/collections/QVNSMutableArrayAdditions.h"

using namespace QVNSMutableArrayAdditions;

namespace {

// Every condition in turn on what the one before kept, or, for "any", the records that at least
// one condition passed: each condition is asked only about what no condition before it passed.
template <typename List>
List combined(const TLMFilterConditionList &conditions, int32_t qualifier, const List &input, List otherwise,
              List (TLMFilterCondition::*apply)(const List &) const)
{
    switch (qualifier) {
    case TLMFilterConditionGroup::EveryCondition: {
        // A group with no conditions, or only null ones, keeps the whole input here, because
        // nothing narrows it.
        List passing = input;
        for (const auto &condition : conditions) {
            if (condition)
                passing = (condition.get()->*apply)(passing);
        }
        return passing;
    }
    case TLMFilterConditionGroup::AnyCondition: {
        List remaining = input;
        for (const auto &condition : conditions) {
            // Once each record has passed some condition, nothing is left to ask about, so the
            // later conditions are not run.
            if (remaining.isEmpty())
                break;
            if (condition)
                removeObjectsInArray_Optimized(remaining, (condition.get()->*apply)(remaining));
        }
        // With records A, B and C, where the first condition passes B and the second passes C,
        // only A remains, and taking A from the input gives B and C. Without conditions everything
        // remains and the result is empty, the opposite of the "every" case.
        List passing = input;
        removeObjectsInArray_Optimized(passing, remaining);
        return passing;
    }
    // For an unknown qualifier the two callers differ: filterEntries passes an empty list as the
    // fallback, filterSplitLineItems the unfiltered items.
    default:
        return otherwise;
    }
}

} // namespace

TLMFilterConditionGroup::TLMFilterConditionGroup() : m_idee(QVUIIDNull()) {}

void TLMFilterConditionGroup::addCondition(const std::shared_ptr<TLMFilterCondition> &condition)
{
    // The list compares pointers, so the same object is held once, but two separate conditions
    // with equal settings are both added.
    if (condition && !m_conditions.contains(condition))
        m_conditions.append(condition);
}

std::shared_ptr<TLMFilterCondition> TLMFilterConditionGroup::addConditionWithCategory(int32_t category,
                                                                                      int32_t logic,
                                                                                      int32_t qualifier,
                                                                                      const QString &data)
{
    // Only a null string is refused; an empty one still makes a condition.
    if (data.isNull())
        return nullptr;
    // The qualifier goes before the logic here, the reverse of this method's own parameters. Both
    // are int32_t, so the compiler would not notice a swap.
    auto condition = std::make_shared<TLMFilterCondition>(category, qualifier, logic, data);
    addCondition(condition);
    return condition;
}

void TLMFilterConditionGroup::removeConditionAtIndex(qsizetype index)
{
    if (index >= 0 && index < m_conditions.size())
        m_conditions.removeAt(index);
}

TLMFilterEntryList TLMFilterConditionGroup::filterEntries(const TLMFilterEntryList &entries) const
{
    return combined(m_conditions, m_qualifier, entries, TLMFilterEntryList(),
                    &TLMFilterCondition::filterEntries);
}

TLMFilterSplitLineItemList
TLMFilterConditionGroup::filterSplitLineItems(const TLMFilterSplitLineItemList &items) const
{
    return combined(m_conditions, m_qualifier, items, items, &TLMFilterCondition::filterSplitLineItems);
}

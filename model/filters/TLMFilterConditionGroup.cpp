// A group's conditions and how it combines them.
#include "model/filters/TLMFilterConditionGroup.h"

#include "foundation/collections/QVNSMutableArrayAdditions.h"

#include <vector>

using namespace QVNSMutableArrayAdditions;

namespace {

// Split line items: every condition in turn on what the one before kept, or, for "any", the items
// that at least one condition passed: each condition is asked only about what no condition before
// it passed. Lists of items are short; some conditions decide on the whole list at once.
template <typename List>
List combined(const TLMFilterConditionList &conditions, int32_t qualifier, const List &input, List otherwise,
              List (TLMFilterCondition::*apply)(const List &) const)
{
    switch (qualifier) {
    case TLMFilterConditionGroup::EveryCondition: {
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
            if (remaining.isEmpty())
                break;
            if (condition)
                removeObjectsInArray_Optimized(remaining, (condition.get()->*apply)(remaining));
        }
        List passing = input;
        removeObjectsInArray_Optimized(passing, remaining);
        return passing;
    }
    default:
        return otherwise;
    }
}

} // namespace

TLMFilterConditionGroup::TLMFilterConditionGroup() : m_idee(QVUIIDNull()) {}

void TLMFilterConditionGroup::addCondition(const std::shared_ptr<TLMFilterCondition> &condition)
{
    if (condition && !m_conditions.contains(condition))
        m_conditions.append(condition);
}

std::shared_ptr<TLMFilterCondition> TLMFilterConditionGroup::addConditionWithCategory(int32_t category,
                                                                                      int32_t logic,
                                                                                      int32_t qualifier,
                                                                                      const QString &data)
{
    if (data.isNull())
        return nullptr;
    auto condition = std::make_shared<TLMFilterCondition>(category, qualifier, logic, data);
    addCondition(condition);
    return condition;
}

void TLMFilterConditionGroup::removeConditionAtIndex(qsizetype index)
{
    if (index >= 0 && index < m_conditions.size())
        m_conditions.removeAt(index);
}

TLMFilterEntryTest TLMFilterConditionGroup::entryTest() const
{
    if (m_qualifier != EveryCondition && m_qualifier != AnyCondition)
        return [](const TLMAccountEntry &) { return false; };
    // A condition decides each entry on its own, so asking every condition about one entry in turn
    // keeps what passing the list through the conditions one after another keeps. As there, a
    // condition is asked only about what the conditions before it left undecided.
    std::vector<TLMFilterEntryTest> tests;
    for (const auto &condition : m_conditions) {
        if (condition)
            tests.push_back(condition->entryTest());
    }
    return [tests = std::move(tests), every = m_qualifier == EveryCondition](const TLMAccountEntry &entry) {
        for (const auto &test : tests) {
            if (test(entry) != every)
                return !every;
        }
        return every;
    };
}

TLMFilterEntryList TLMFilterConditionGroup::filterEntries(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, entryTest());
}

TLMFilterSplitLineItemList
TLMFilterConditionGroup::filterSplitLineItems(const TLMFilterSplitLineItemList &items) const
{
    return combined(m_conditions, m_qualifier, items, items, &TLMFilterCondition::filterSplitLineItems);
}

// A group of a filter's conditions: how the group joins the groups before it (its logic: 0
// narrows the running selection, 1 adds to it) and how it joins its own conditions (its
// qualifier: 1 every condition must pass, 0 any may). The group owns its conditions, in order.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/filters/TLMFilterCondition.h"

#include <QList>
#include <QVariantMap>

#include <memory>

struct sqlite3_stmt;

using TLMFilterConditionList = QList<std::shared_ptr<TLMFilterCondition>>;

class TLMFilterConditionGroup
{
public:
    enum Logic : int32_t { Narrows = 0, Adds = 1 };
    enum Qualifier : int32_t { AnyCondition = 0, EveryCondition = 1 };

    // The group columns the filter reader takes, in this order.
    static constexpr const char *SQLite3ColumnList = "creator,number,logic,qualifier";
    enum class SQLite3Column {
        creator,
        number,
        logic,
        qualifier,
    };
    // {"idee", "logic", "qualifier"} of the row the statement stands on; empty for a null statement.
    static QVariantMap SQLite3ToFilterConditionGroupDictionary(sqlite3_stmt *statement);

    // A null identifier, logic 0, qualifier 1, no conditions.
    TLMFilterConditionGroup();
    // "idee", "logic", "qualifier" when present, and a condition for each element of "conditions".
    explicit TLMFilterConditionGroup(const QVariantMap &dictionary);
    // A group owns its conditions; copies go through the dictionary form.
    TLMFilterConditionGroup(const TLMFilterConditionGroup &) = delete;
    TLMFilterConditionGroup &operator=(const TLMFilterConditionGroup &) = delete;

    QVariantMap asDictionary() const;

    QVUIID idee() const { return m_idee; }
    void setIdee(const QVUIID &idee) { m_idee = idee; }
    int32_t logic() const { return m_logic; }
    void setLogic(int32_t logic) { m_logic = logic; }
    int32_t qualifier() const { return m_qualifier; }
    void setQualifier(int32_t qualifier) { m_qualifier = qualifier; }

    // Appends the condition unless it is null or this very condition is in the group already.
    void addCondition(const std::shared_ptr<TLMFilterCondition> &condition);
    // Null for null data; otherwise the new condition, appended.
    std::shared_ptr<TLMFilterCondition> addConditionWithCategory(int32_t category, int32_t logic,
                                                                 int32_t qualifier, const QString &data);
    // An index outside the list does nothing.
    void removeConditionAtIndex(qsizetype index);
    // The list itself, which the smart-folder editor changes in place.
    TLMFilterConditionList &conditions() { return m_conditions; }
    const TLMFilterConditionList &conditions() const { return m_conditions; }

    // Qualifier 1: what passes every condition in turn (everything without conditions). Qualifier 0:
    // what passes at least one condition (nothing without conditions). Any other qualifier keeps no
    // entry. Input order is kept.
    TLMFilterEntryList filterEntries(const TLMFilterEntryList &entries) const;
    // The same decision for one entry at a time, each condition's worked out once.
    TLMFilterEntryTest entryTest() const;
    // The same for split line items, except that any other qualifier keeps every item.
    TLMFilterSplitLineItemList filterSplitLineItems(const TLMFilterSplitLineItemList &items) const;

private:
    QVUIID m_idee;
    int32_t m_logic = Narrows;
    int32_t m_qualifier = EveryCondition;
    TLMFilterConditionList m_conditions;
};

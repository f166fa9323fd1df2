// The dictionary forms of a filter, its groups and their conditions: how a smart folder travels
// inside its account's dictionary form and how the editable copy of a smart folder is made. A
// reader starts from a new record and takes each key that is present.
#include "model/filters/TLMFilter.h"

#include "foundation/numbers/QVCheckedNumbers.h"
#include "model/accounts/TLMAccount.h"

using namespace QVUIIDAdditions;

namespace {

const QString nameKey = QStringLiteral("name");
const QString ideeKey = QStringLiteral("idee");
const QString accountKey = QStringLiteral("account");
const QString modifiedDateKey = QStringLiteral("modifiedDate");
const QString conditionGroupsKey = QStringLiteral("conditionGroups");
const QString logicKey = QStringLiteral("logic");
const QString qualifierKey = QStringLiteral("qualifier");
const QString conditionsKey = QStringLiteral("conditions");
const QString categoryKey = QStringLiteral("category");
const QString dataKey = QStringLiteral("data");

// Sets `field` from the key's integer value when the key is present.
void readInteger(const QVariantMap &dictionary, const QString &key, int32_t &field)
{
    const auto found = dictionary.constFind(key);
    if (found != dictionary.constEnd())
        field = QVIntegerFromNumber<int32_t>(*found, field, qPrintable(key));
}

// Qt gives a list of strings a type id of its own, so a test for QVariantList alone would turn
// such a list away.
bool isArray(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

} // namespace

TLMFilterCondition::TLMFilterCondition(const QVariantMap &dictionary)
{
    readInteger(dictionary, categoryKey, m_category);
    readInteger(dictionary, logicKey, m_logic);
    readInteger(dictionary, qualifierKey, m_qualifier);
    // An absent key leaves the data as it was initialised, while a key that is present goes
    // through setData even when its value converts to an empty string.
    if (dictionary.contains(dataKey))
        setData(dictionary.value(dataKey).toString());
}

QVariantMap TLMFilterCondition::asDictionary() const
{
    // The category is widened to qint64, as SQLite3ToFilterConditionDictionary does with the
    // stored row, so that both sources give the key the same number type.
    return {{categoryKey, qint64(m_category)},
            {logicKey, m_logic},
            {qualifierKey, m_qualifier},
            {dataKey, m_data}};
}

// Delegating to the default constructor first means that a dictionary without an identifier keeps
// the one that constructor left in the group.
TLMFilterConditionGroup::TLMFilterConditionGroup(const QVariantMap &dictionary) : TLMFilterConditionGroup()
{
    if (dictionary.contains(ideeKey))
        m_idee = asUIID(dictionary.value(ideeKey).toByteArray());
    readInteger(dictionary, logicKey, m_logic);
    readInteger(dictionary, qualifierKey, m_qualifier);
    // A missing key gives an empty list and so no conditions. An element that cannot convert to a
    // map becomes an empty one and still adds a condition with its initial values.
    for (const QVariant &condition : dictionary.value(conditionsKey).toList())
        addCondition(std::make_shared<TLMFilterCondition>(condition.toMap()));
}

QVariantMap TLMFilterConditionGroup::asDictionary() const
{
    QVariantList conditions;
    for (const auto &condition : m_conditions) {
        // Null pointers are passed over, so the list can be shorter than m_conditions; the order
        // of the rest is kept.
        if (condition)
            conditions.append(condition->asDictionary());
    }
    return {{ideeKey, dataWithUIID(m_idee)},
            {logicKey, m_logic},
            {qualifierKey, m_qualifier},
            {conditionsKey, conditions}};
}

// The account key is not read here: asDictionary writes only the account's identifier, and
// m_account stays as the default constructor left it. Code that needs the account has to attach it
// afterwards.
TLMFilter::TLMFilter(const QVariantMap &dictionary) : TLMFilter()
{
    if (dictionary.contains(nameKey))
        setName(dictionary.value(nameKey).toString());
    if (dictionary.contains(ideeKey))
        m_idee = asUIID(dictionary.value(ideeKey).toByteArray());
    if (dictionary.contains(modifiedDateKey))
        m_modifiedDate = dictionary.value(modifiedDateKey).toDouble();
    const QVariant groups = dictionary.value(conditionGroupsKey);
    // A missing key yields an invalid variant, which also ends here and leaves the filter with the
    // name, identifier and date already read.
    if (!isArray(groups))
        return;
    for (const QVariant &group : groups.toList()) {
        // Unlike the conditions of a group, an element that is not a map is dropped and makes no
        // empty group.
        if (group.typeId() == QMetaType::QVariantMap)
            addConditionGroup(std::make_shared<TLMFilterConditionGroup>(group.toMap()));
    }
}

QVariantMap TLMFilter::asDictionary() const
{
    QVariantList groups;
    for (const auto &group : m_conditionGroups) {
        if (group)
            groups.append(group->asDictionary());
    }
    return {{nameKey, m_name},
            {ideeKey, dataWithUIID(m_idee)},
            {accountKey, dataWithUIID(m_account ? m_account->idee() : QVUIIDNull())},
            {modifiedDateKey, m_modifiedDate},
            {conditionGroupsKey, groups}};
}

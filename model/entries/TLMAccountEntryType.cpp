/*
 * Turns entry types into dictionaries and back, and reads database rows into the same kind of
 * dictionary. Loading takes two steps: SQLite3ToEntryTypeDictionary makes a map from the row, and
 * the dictionary constructor makes a type from the map. Both use the keys that asDictionary
 * writes, so the three must change together.
 */
#include "model/entries/TLMAccountEntryType.h"

#include "foundation/dates/QVClock.h"
#include "platform/QVLocalizedStandardCompare.h"
#include "sqlite/TLMSQLiteRow.h"

using namespace QVUIIDAdditions;

namespace {
const QString nameKey = QStringLiteral("name");
const QString isCheckKey = QStringLiteral("isCheck");
const QString isDepositKey = QStringLiteral("isDeposit");
const QString ideeKey = QStringLiteral("idee");
const QString modifiedDateKey = QStringLiteral("modifiedDate");

using Column = TLMAccountEntryType::SQLite3Column;
static_assert(TLMSQLiteColumnListEndsAt(TLMAccountEntryType::SQLite3ColumnList, Column::modifiedDate));
} // namespace

TLMAccountEntryType::TLMAccountEntryType()
    : m_idee(QVUIIDNull()), m_modifiedDate(QVTimeIntervalSinceReferenceDate())
{
}

// Delegating first gives every member its starting value, so a key that is missing leaves a usable
// default: an empty name, a null identifier, the current time.
TLMAccountEntryType::TLMAccountEntryType(const QVariantMap &dictionary) : TLMAccountEntryType()
{
    if (dictionary.contains(nameKey))
        setName(dictionary.value(nameKey).toString());
    if (dictionary.contains(isCheckKey))
        setIsCheck(dictionary.value(isCheckKey).toBool());
    if (dictionary.contains(isDepositKey))
        setIsDeposit(dictionary.value(isDepositKey).toBool());
    if (dictionary.contains(ideeKey))
        setIdee(asUIID(dictionary.value(ideeKey).toByteArray()));
    if (dictionary.contains(modifiedDateKey))
        setModifiedDate(dictionary.value(modifiedDateKey).toDouble());
}

QVariantMap TLMAccountEntryType::asDictionary() const
{
    return {{nameKey, m_name},
            {isCheckKey, m_isCheck},
            {isDepositKey, m_isDeposit},
            {ideeKey, dataWithUIID(m_idee)},
            {modifiedDateKey, m_modifiedDate}};
}

std::shared_ptr<TLMAccountEntryType> TLMAccountEntryType::copy() const
{
    // The copy goes through the dictionary, so a new member is lost in copies until asDictionary
    // and the constructor both handle it.
    return std::make_shared<TLMAccountEntryType>(asDictionary());
}

QVariantMap TLMAccountEntryType::SQLite3ToEntryTypeDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    const TLMSQLiteRow<Column> row(statement);
    QVariantMap dictionary;
    // A NULL name is left out of the map, and the constructor then keeps the empty name.
    if (!row.isNull(Column::name))
        dictionary.insert(nameKey, row.text(Column::name));
    dictionary.insert(ideeKey, dataWithUIID(row.uiid(Column::creator)));
    // The flags go in as integers; the constructor's toBool makes any nonzero value true.
    dictionary.insert(isCheckKey, row.integer(Column::isCheck));
    dictionary.insert(isDepositKey, row.integer(Column::isDeposit));
    dictionary.insert(modifiedDateKey, row.real(Column::modifiedDate));
    return dictionary;
}

int TLMAccountEntryType::nameIsGreaterThan(const TLMAccountEntryType &other) const
{
    return QVLocalizedStandardCompare::localizedStandardCompare(m_name, other.m_name);
}

void TLMAccountEntryType::setName(const QString &name)
{
    if (!name.isNull())
        m_name = name;
}

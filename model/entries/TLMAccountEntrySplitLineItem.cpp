/*
 * Holds a split line's values and carries them between three forms: a live object, a dictionary
 * and a database row. A row becomes a dictionary first and then a line, so both sources pass
 * through the dictionary constructor. The constructors store texts and amounts through the
 * setters, which is where null texts become empty and amounts are rounded to cents. Amount changes
 * are also announced to the running-balance code, by one call while a line is being made and by
 * another afterwards.
 */
#include "model/entries/TLMAccountEntrySplitLineItem.h"

#include "foundation/numbers/QVNumeric.h"
#include "model/entries/TLMEntryBalanceRevision.h"
#include "model/entries/TLMSplitLineDictionaryKeys.h"
#include "sqlite/TLMSQLiteRow.h"

#include <sqlite3.h>

using namespace QVUIIDAdditions;

namespace {
using namespace TLMSplitLineDictionaryKeys;
const QString entryKey = QStringLiteral("entry");

using Column = TLMAccountEntrySplitLineItem::SQLite3Column;
// Row values are read by position through the enum, so the column list and the enum must change
// together; this check ties the list's end to the last enumerator.
static_assert(TLMSQLiteColumnListEndsAt(TLMAccountEntrySplitLineItem::SQLite3ColumnList,
                                        Column::exchangedAmount));
} // namespace

TLMAccountEntrySplitLineItem::TLMAccountEntrySplitLineItem() : m_category(QVUIIDNull()) {}

TLMAccountEntrySplitLineItem::TLMAccountEntrySplitLineItem(const QVUIID &category, const QString &description,
                                                           const QString &toFrom, double amount,
                                                           double exchangedAmount, TLMAccountEntry *entry)
    : m_category(category)
{
    setDescription(description);
    setToFrom(toFrom);
    setNewLineAmount(amount);
    setExchangedAmount(exchangedAmount);
    setEntry(entry);
}

// Delegating first gives absent keys their defaults: null category, empty texts, zero amounts and
// no entry.
TLMAccountEntrySplitLineItem::TLMAccountEntrySplitLineItem(const QVariantMap &dictionary)
    : TLMAccountEntrySplitLineItem()
{
    if (dictionary.contains(categoryKey))
        setCategory(asUIID(dictionary.value(categoryKey).toByteArray()));
    if (dictionary.contains(toFromKey))
        setToFrom(dictionary.value(toFromKey).toString());
    if (dictionary.contains(descriptionKey))
        setDescription(dictionary.value(descriptionKey).toString());
    if (dictionary.contains(amountKey))
        setNewLineAmount(dictionary.value(amountKey).toDouble());
    if (dictionary.contains(exchangedAmountKey))
        setExchangedAmount(dictionary.value(exchangedAmountKey).toDouble());
    if (dictionary.contains(entryKey))
        setEntry(dictionary.value(entryKey).value<TLMAccountEntry *>());
}

QVariantMap TLMAccountEntrySplitLineItem::asDictionary() const
{
    return {{categoryKey, dataWithUIID(m_category)},
            {toFromKey, m_toFrom},
            {descriptionKey, m_description},
            {amountKey, m_amount},
            {exchangedAmountKey, m_exchangedAmount}};
}

// The copy points at the same entry, but nothing here adds it to that entry's list of lines.
std::shared_ptr<TLMAccountEntrySplitLineItem> TLMAccountEntrySplitLineItem::copy() const
{
    return std::make_shared<TLMAccountEntrySplitLineItem>(m_category, m_description, m_toFrom, m_amount,
                                                          m_exchangedAmount, m_entry);
}

QVariantMap TLMAccountEntrySplitLineItem::SQLite3ToSplitLineItemDictionary(sqlite3_stmt *statement)
{
    if (!statement)
        return {};
    const TLMSQLiteRow<Column> row(statement);
    QVariantMap dictionary;
    // Only the first column of the category pair is passed, so categoryNumber must stay right
    // behind categoryCreator.
    dictionary.insert(categoryKey, dataWithUIID(row.uiid(Column::categoryCreator)));
    // A NULL text leaves its key out, and the line built from the dictionary then keeps its empty
    // text.
    if (!row.isNull(Column::toFrom))
        dictionary.insert(toFromKey, row.text(Column::toFrom));
    if (!row.isNull(Column::description))
        dictionary.insert(descriptionKey, row.text(Column::description));
    dictionary.insert(amountKey, QVRoundToCents(row.real(Column::amount)));
    dictionary.insert(exchangedAmountKey, QVRoundToCents(row.real(Column::exchangedAmount)));
    return dictionary;
}

std::shared_ptr<TLMAccountEntrySplitLineItem>
TLMAccountEntrySplitLineItem::splitLineItemWithSQLite3(sqlite3_stmt *statement)
{
    if (!statement)
        return nullptr;
    // The dictionary has no entry key, so the new line's entry is null until the caller sets it.
    return std::make_shared<TLMAccountEntrySplitLineItem>(SQLite3ToSplitLineItemDictionary(statement));
}

void TLMAccountEntrySplitLineItem::setToFrom(const QString &toFrom)
{
    m_toFrom = toFrom.isNull() ? QStringLiteral("") : toFrom;
}

void TLMAccountEntrySplitLineItem::setDescription(const QString &description)
{
    m_description = description.isNull() ? QStringLiteral("") : description;
}

void TLMAccountEntrySplitLineItem::setNewLineAmount(double amount)
{
    // A line being made is in no entry yet: no account holds it.
    m_amount = QVRoundToCents(amount);
    TLMEntryBalanceInputsChangedAndTold();
}

void TLMAccountEntrySplitLineItem::setAmount(double amount)
{
    // Stored before the announcement, so that a balance worked out afterwards reads the new value;
    // 3.333 is kept as 3.33.
    m_amount = QVRoundToCents(amount);
    // The entry's amount is its lines' total.
    TLMEntryBalanceInputsChanged();
}

void TLMAccountEntrySplitLineItem::setExchangedAmount(double amount)
{
    // Rounded like the amount, but no balance change is announced.
    m_exchangedAmount = QVRoundToCents(amount);
}

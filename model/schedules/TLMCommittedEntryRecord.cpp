/*
 * Converts a committed occurrence between its value form and its dictionary form. Both directions
 * use the same three key constants, so what asDictionary writes is what the dictionary constructor
 * looks up. That constructor delegates to the plain one after turning each value into an
 * identifier or a number.
 */
#include "model/schedules/TLMCommittedEntryRecord.h"

#include "foundation/numbers/QVCheckedNumbers.h"

using namespace QVUIIDAdditions;

namespace {

const QString entryKey = QStringLiteral("entry");
const QString linkedEntryKey = QStringLiteral("linkedEntry");
const QString committedDateKey = QStringLiteral("committedDate");

// Accepts only a byte array; a missing key or a value of another type gives a null identifier
// instead of an error.
QVUIID identifierFromValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QByteArray ? asUIID(value.toByteArray()) : QVUIIDNull();
}

} // namespace

TLMCommittedEntryRecord::TLMCommittedEntryRecord(const QVUIID &entry, const QVUIID &linkedEntry,
                                                 int32_t committedDate)
    : m_entryCreator(entry.creator), m_entryNumber(entry.number), m_linkedEntryCreator(linkedEntry.creator),
      m_linkedEntryNumber(linkedEntry.number), m_committedDate(committedDate)
{
}

TLMCommittedEntryRecord::TLMCommittedEntryRecord(const QVariantMap &dictionary)
    : TLMCommittedEntryRecord(
          identifierFromValue(dictionary.value(entryKey)),
          identifierFromValue(dictionary.value(linkedEntryKey)),
          QVIntegerFromNumber<int32_t>(dictionary.value(committedDateKey), 0, "committed date"))
{
}

QVariantMap TLMCommittedEntryRecord::asDictionary() const
{
    return {{entryKey, dataWithUIID(entry())},
            {linkedEntryKey, dataWithUIID(linkedEntry())},
            {committedDateKey, m_committedDate}};
}

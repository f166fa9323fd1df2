/*
 * Keeps a pair of entry identifiers and a date, and converts them to and from a dictionary. Both
 * ways of construction end in the constructor that splits each identifier into its creator and
 * number, and asDictionary() writes the same three keys that the dictionary constructor reads.
 */
#include "model/TLMCommittedEntryRecord.h"

using namespace QVUIIDAdditions;

namespace {

const QString entryKey = QStringLiteral("entry");
const QString linkedEntryKey = QStringLiteral("linkedEntry");
const QString committedDateKey = QStringLiteral("committedDate");

// A missing key or a value of another type gives the null identifier instead of being decoded.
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
    : TLMCommittedEntryRecord(identifierFromValue(dictionary.value(entryKey)),
                              identifierFromValue(dictionary.value(linkedEntryKey)),
                              dictionary.value(committedDateKey).toInt())
{
}

QVariantMap TLMCommittedEntryRecord::asDictionary() const
{
    return {{entryKey, dataWithUIID(entry())},
            {linkedEntryKey, dataWithUIID(linkedEntry())},
            {committedDateKey, m_committedDate}};
}

/*
 * Keeps one payee's name, last check address and modification date, and turns them into a
 * dictionary and back. The default constructor sets the starting values, and the dictionary
 * constructor then replaces those whose keys are present.
 */
#include "model/checks/TLMCheckTo.h"

#include "foundation/dates/QVClock.h"
#include "platform/QVLocalizedStandardCompare.h"

using namespace QVUIIDAdditions;

namespace {

// `SQLite3ToCheckToDictionary` spells out these same keys itself, so a change here has to be made
// there too.
const QString toKey = QStringLiteral("to");
const QString lastCheckAddressKey = QStringLiteral("lastCheckAddress");
const QString modifiedDateKey = QStringLiteral("modifiedDate");

} // namespace

TLMCheckTo::TLMCheckTo()
    : m_to(QStringLiteral("Someone")), m_lastCheckAddress(QVUIIDNull()),
      m_modifiedDate(QVTimeIntervalSinceReferenceDate())
{
}

TLMCheckTo::TLMCheckTo(const QVariantMap &dictionary) : TLMCheckTo()
{
    if (dictionary.contains(toKey))
        setTo(dictionary.value(toKey).toString());
    if (dictionary.contains(lastCheckAddressKey))
        setLastCheckAddress(asUIID(dictionary.value(lastCheckAddressKey).toByteArray()));
    if (dictionary.contains(modifiedDateKey))
        setModifiedDate(dictionary.value(modifiedDateKey).toDouble());
}

QVariantMap TLMCheckTo::asDictionary() const
{
    return {{toKey, m_to},
            {lastCheckAddressKey, dataWithUIID(m_lastCheckAddress)},
            {modifiedDateKey, m_modifiedDate}};
}

void TLMCheckTo::setTo(const QString &to)
{
    // Only a null text is replaced; an empty but non-null one is stored as it is.
    m_to = to.isNull() ? QStringLiteral("Someone") : to;
}

void TLMCheckTo::updateModifiedDate()
{
    // The setters leave the date alone, so a caller that changes a payee has to call this itself.
    m_modifiedDate = QVTimeIntervalSinceReferenceDate();
}

int TLMCheckTo::toIsGreaterThan(const TLMCheckTo &other) const
{
    return QVLocalizedStandardCompare::localizedStandardCompare(m_to, other.m_to);
}

int TLMCheckTo::toIsGreaterThan_Reversed(const TLMCheckTo &other) const
{
    return -toIsGreaterThan(other);
}

/*
 * Holds one address record, converts it to and from a dictionary, and orders records for lists.
 * Copying goes through the same dictionary, so the constructor and asDictionary must agree on keys
 * and formats. The six comparisons differ only in which texts they hand to one shared helper and
 * in which direction, and the helper settles ties by identifier.
 */
#include "model/checks/TLMCheckAddress.h"

#include "foundation/dates/QVClock.h"
#include "platform/QVLocalizedStandardCompare.h"

#include <initializer_list>
#include <utility>

using namespace QVUIIDAdditions;

namespace {

const QString ideeKey = QStringLiteral("idee");
const QString addressKey = QStringLiteral("address");
const QString toKey = QStringLiteral("to");
const QString modifiedDateKey = QStringLiteral("modifiedDate");

enum class Direction { ascending, descending };

// Compares the pairs of texts in turn, in the given direction; equal texts fall back on the
// identifiers, always ascending.
int compareTextsThenIdee(std::initializer_list<std::pair<QString, QString>> texts, Direction direction,
                         const QVUIID &a, const QVUIID &b)
{
    // The first pair that differs decides; a later pair counts only when all earlier ones are
    // equal. With the payee "Ann" on both sides, the address decides.
    for (const auto &[mine, theirs] : texts) {
        if (const int result = QVLocalizedStandardCompare::localizedStandardCompare(mine, theirs))
            return direction == Direction::ascending ? result : -result;
    }
    // QVUIIDCompare orders descending.
    return -QVUIIDCompare(a, b);
}

} // namespace

TLMCheckAddress::TLMCheckAddress()
    : m_idee(QVUIIDNull()), m_address(QStringLiteral("Somewhere")), m_to(QStringLiteral("Someone")),
      m_modifiedDate(QVTimeIntervalSinceReferenceDate())
{
}

// Delegating first gives every field its default, so a missing key leaves a usable value. A key
// that is present but holds a null text ends at the same default through the setter.
TLMCheckAddress::TLMCheckAddress(const QVariantMap &dictionary) : TLMCheckAddress()
{
    if (dictionary.contains(ideeKey))
        setIdee(asUIID(dictionary.value(ideeKey).toByteArray()));
    if (dictionary.contains(addressKey))
        setAddress(dictionary.value(addressKey).toString());
    if (dictionary.contains(toKey))
        setTo(dictionary.value(toKey).toString());
    if (dictionary.contains(modifiedDateKey))
        setModifiedDate(dictionary.value(modifiedDateKey).toDouble());
}

std::shared_ptr<TLMCheckAddress> TLMCheckAddress::copy() const
{
    // The copy keeps the identifier and the modified date, so it stands for the same record and is
    // not a new one. A field left out of asDictionary would silently return to its default here.
    return std::make_shared<TLMCheckAddress>(asDictionary());
}

QVariantMap TLMCheckAddress::asDictionary() const
{
    // The identifier is stored as bytes, which the constructor turns back with asUIID.
    return {{ideeKey, dataWithUIID(m_idee)},
            {addressKey, m_address},
            {toKey, m_to},
            {modifiedDateKey, m_modifiedDate}};
}

void TLMCheckAddress::updateModifiedDate()
{
    m_modifiedDate = QVTimeIntervalSinceReferenceDate();
}

void TLMCheckAddress::setAddress(const QString &address)
{
    // Only a null text is replaced; an empty but non-null one is stored as it is.
    m_address = address.isNull() ? QStringLiteral("Somewhere") : address;
}

void TLMCheckAddress::setTo(const QString &to)
{
    m_to = to.isNull() ? QStringLiteral("Someone") : to;
}

int TLMCheckAddress::addressIsGreaterThan(const TLMCheckAddress &other) const
{
    return compareTextsThenIdee({{m_address, other.m_address}}, Direction::ascending, m_idee, other.m_idee);
}

int TLMCheckAddress::addressIsGreaterThan_Reversed(const TLMCheckAddress &other) const
{
    // Not simply the negated result of addressIsGreaterThan: for equal addresses both give the
    // same answer, since the identifiers keep their direction.
    return compareTextsThenIdee({{m_address, other.m_address}}, Direction::descending, m_idee, other.m_idee);
}

int TLMCheckAddress::toIsGreaterThan(const TLMCheckAddress &other) const
{
    return compareTextsThenIdee({{m_to, other.m_to}}, Direction::ascending, m_idee, other.m_idee);
}

int TLMCheckAddress::toIsGreaterThan_Reversed(const TLMCheckAddress &other) const
{
    return compareTextsThenIdee({{m_to, other.m_to}}, Direction::descending, m_idee, other.m_idee);
}

int TLMCheckAddress::toPrimaryAddressSecondaryIsGreaterThan(const TLMCheckAddress &other) const
{
    // The order of the pairs is the sort priority: swapping them would group the list by address
    // instead of by payee.
    return compareTextsThenIdee({{m_to, other.m_to}, {m_address, other.m_address}}, Direction::ascending,
                                m_idee, other.m_idee);
}

int TLMCheckAddress::toPrimaryAddressSecondaryIsGreaterThan_Reversed(const TLMCheckAddress &other) const
{
    // The direction applies to both texts, so the addresses under one payee run backwards as well.
    return compareTextsThenIdee({{m_to, other.m_to}, {m_address, other.m_address}}, Direction::descending,
                                m_idee, other.m_idee);
}

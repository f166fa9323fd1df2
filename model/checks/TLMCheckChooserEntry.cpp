/*
 * Makes chooser rows out of register entries and puts rows in order for the print and status
 * columns. A row copies the entry's own fields through `initWithEntry` and keeps a plain pointer
 * back to the entry, which must therefore outlive any use of that pointer. Both orders fall back
 * on the identifier when the values are equal, and the reversed forms negate the whole result,
 * that fallback included.
 */
#include "model/checks/TLMCheckChooserEntry.h"

#include "platform/QVLocalizedStandardCompare.h"

namespace {

// Ascending identifiers: creator, then number.
int ascendingIdee(const TLMCheckChooserEntry &a, const TLMCheckChooserEntry &b)
{
    return -QVUIIDCompare(a.idee(), b.idee());
}

int compareStatus(const QString &a, const QString &b)
{
    // Null and empty texts count alike: two of them are equal, and one against any other text
    // gives -1.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    return QVLocalizedStandardCompare::localizedStandardCompare(a, b);
}

} // namespace

std::shared_ptr<TLMCheckChooserEntry> TLMCheckChooserEntry::chooserEntryWithEntry(TLMAccountEntry &entry)
{
    auto result = std::make_shared<TLMCheckChooserEntry>();
    result->initWithEntry(entry);
    result->m_entry = &entry;
    return result;
}

std::shared_ptr<TLMAccountEntry> TLMCheckChooserEntry::copy() const
{
    auto result = std::make_shared<TLMCheckChooserEntry>();
    // Copies the inherited part only; a field added to this class needs its own line below, or
    // copies lose it.
    result->initWithEntry(*this);
    result->m_menuItemIndex = m_menuItemIndex;
    result->m_print = m_print;
    result->m_printStatus = m_printStatus;
    // The copy points at the same register entry, not at the row it was copied from.
    result->m_entry = m_entry;
    result->m_originalCheckAddress = m_originalCheckAddress;
    result->m_checkNumberToPrint = m_checkNumberToPrint;
    return result;
}

int TLMCheckChooserEntry::printIsGreaterThan(const TLMCheckChooserEntry &other) const
{
    // Unticked rows come first in this order.
    if (m_print != other.m_print)
        return m_print ? 1 : -1;
    return ascendingIdee(*this, other);
}

int TLMCheckChooserEntry::printIsGreaterThan_Reversed(const TLMCheckChooserEntry &other) const
{
    return -printIsGreaterThan(other);
}

int TLMCheckChooserEntry::printStatusIsGreaterThan(const TLMCheckChooserEntry &other) const
{
    if (const int order = compareStatus(m_printStatus, other.m_printStatus))
        return order;
    return ascendingIdee(*this, other);
}

int TLMCheckChooserEntry::printStatusIsGreaterThan_Reversed(const TLMCheckChooserEntry &other) const
{
    return -printStatusIsGreaterThan(other);
}

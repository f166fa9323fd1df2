/*
 * Keeps an import entry's type and category objects in step with the identifiers stored in its
 * base class, copies the entry into a plain one for the account, and orders entries by their
 * Import flag. The copy carries identifiers alone, so a type or category that exists only in the
 * preview must reach the account by another way.
 */
#include "interchange/TLMImportEntry.h"

#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"

void TLMImportEntry::setActualType(const std::shared_ptr<TLMAccountEntryType> &type)
{
    // Object and identifier change together here; setType alone would leave m_actualType holding
    // the former type.
    m_actualType = type;
    setType(type ? type->idee() : QVUIIDNull());
}

void TLMImportEntry::setActualCategory(const std::shared_ptr<TLMAccountEntryCategory> &category)
{
    m_actualCategory = category;
    setCategory(category ? category->idee() : QVUIIDNull());
}

std::shared_ptr<TLMAccountEntry> TLMImportEntry::plainEntry() const
{
    auto plain = TLMAccountEntry::make(TLMAccountEntry::WithoutTimes{});
    plain->setIdee(idee());
    plain->setAccount(account());
    plain->setEntryFlag(entryFlags(), true);
    plain->setDate(date());
    plain->setCheckNumber(checkNumber());
    plain->setType(type());
    plain->setCategory(category());
    plain->setDescription(description());
    plain->setToFrom(toFrom());
    plain->setNotes(notes());
    plain->setCheckAddress(checkAddress());
    if (isLinked()) {
        plain->setLinkedEntry(linkedEntry());
        plain->setLinkedAccount(linkedAccount());
    }
    plain->setLinkedExchangedAmount(linkedExchangedAmount());
    // New line objects are made, so a later change to a preview line does not reach the plain
    // entry.
    for (const auto &line : splitLineItems())
        plain->addSplitLineItem(std::make_shared<TLMAccountEntrySplitLineItem>(
            line->category(), line->description(), line->toFrom(), line->amount(), line->exchangedAmount(),
            nullptr));
    // The amount after the lines, as the dictionary form keeps it: their total when there are some.
    plain->setAmount(amount());
    plain->setModifiedDate(modifiedDate());
    plain->setUserModifiedDate(userModifiedDate());
    plain->setCreatedDate(createdDate());
    plain->setImportIdentificationData(importIdentificationData());
    return plain;
}

int TLMImportEntry::importIsGreaterThan(const TLMImportEntry &other) const
{
    if (m_import != other.m_import)
        return m_import ? 1 : -1;
    return -QVUIIDCompare(idee(), other.idee()); // ascending by identifier
}

int TLMImportEntry::importIsGreaterThan_Reversed(const TLMImportEntry &other) const
{
    // Negating the whole result turns round the order of ties as well, not just the Import groups.
    return -importIsGreaterThan(other);
}

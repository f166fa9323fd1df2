#include "interchange/TLMImportEntry.h"

#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"

void TLMImportEntry::setActualType(const std::shared_ptr<TLMAccountEntryType> &type)
{
    m_actualType = type;
    setType(type ? type->idee() : QVUIIDNull());
}

void TLMImportEntry::setActualCategory(const std::shared_ptr<TLMAccountEntryCategory> &category)
{
    m_actualCategory = category;
    setCategory(category ? category->idee() : QVUIIDNull());
}

int TLMImportEntry::importIsGreaterThan(const TLMImportEntry &other) const
{
    if (m_import != other.m_import)
        return m_import ? 1 : -1;
    return -QVUIIDCompare(idee(), other.idee()); // ascending by identifier
}

int TLMImportEntry::importIsGreaterThan_Reversed(const TLMImportEntry &other) const
{
    return -importIsGreaterThan(other);
}

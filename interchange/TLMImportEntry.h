// An entry of the import preview: an entry that also holds the type and category objects it
// names, which may exist only in the preview until the commit, and whether it is to be imported.
// Its account is the preview's stand-in, so that its type, category and currency come from the
// preview's working copies rather than from the document.
#pragma once

#include "model/entries/TLMAccountEntry.h"

#include <memory>

class TLMAccountEntryCategory;
class TLMAccountEntryType;

class TLMImportEntry : public TLMAccountEntry
{
public:
    // No type, no category, to be imported.
    TLMImportEntry() = default;

    // Each setter also sets the entry's identifier of it, or the null identifier for none.
    const std::shared_ptr<TLMAccountEntryType> &actualType() const { return m_actualType; }
    void setActualType(const std::shared_ptr<TLMAccountEntryType> &type);
    const std::shared_ptr<TLMAccountEntryCategory> &actualCategory() const { return m_actualCategory; }
    void setActualCategory(const std::shared_ptr<TLMAccountEntryCategory> &category);

    // The Import box alone; the preview keeps its list of entries to import in step with it.
    bool import() const { return m_import; }
    void setImport(bool import) { m_import = import; }

    // A plain entry of the same values, the account's: what a copy through the dictionary form
    // gives (the type and category objects and the Import flag are not part of it), made
    // directly, since a commit makes one for every entry of a file.
    std::shared_ptr<TLMAccountEntry> plainEntry() const;

    // Not imported before imported; ties by identifier.
    int importIsGreaterThan(const TLMImportEntry &other) const;
    int importIsGreaterThan_Reversed(const TLMImportEntry &other) const;

private:
    std::shared_ptr<TLMAccountEntryCategory> m_actualCategory;
    bool m_import = true;
    std::shared_ptr<TLMAccountEntryType> m_actualType;
};

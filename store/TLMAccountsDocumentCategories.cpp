// The document's categories: the top-level list, each owning its children, and the flat list of
// every category that lookups walk. The flat list goes stale whenever the tree changes, so every
// change of the tree is followed by a recache.
#include "store/TLMAccountsDocument.h"

#include "model/entries/TLMAccountEntryCategory.h"

TLMAccountEntryCategoryList TLMAccountsDocument::recacheAllCategories()
{
    m_allCategoriesFullNames.clear();
    m_allCategories.clear();
    m_allCategories.reserve(2500);
    for (const auto &category : m_categories) {
        m_allCategories.append(category);
        m_allCategories.append(category->allChildren());
    }
    return m_allCategories;
}

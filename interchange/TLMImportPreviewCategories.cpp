// The preview's working copy of the category tree and its lookups. Indexes by identifier, by full
// name and by top-level name, each also by the name's case-folded form, answer every lookup in
// constant time, so that a file naming ten thousand categories does not walk the tree once per
// name.
#include "interchange/TLMImportPreview.h"

#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "store/document/TLMAccountsDocument.h"

#include <algorithm>

namespace {

// Packs both halves of an identifier into one hash key: creator 1 and number 2 give
// 0x0000000100000002. The unsigned 32-bit casts keep a negative number from spreading its sign
// bits over the creator's half.
quint64 keyOf(const QVUIID &idee)
{
    return (quint64(uint32_t(idee.creator)) << 32) | uint32_t(idee.number);
}

template <class Key>
void insertFirst(QHash<Key, std::shared_ptr<TLMAccountEntryCategory>> &index, const Key &key,
                 const std::shared_ptr<TLMAccountEntryCategory> &category)
{
    // QHash::insert replaces the value of a key already present, so this test is what keeps the
    // earlier category.
    if (!index.contains(key))
        index.insert(key, category);
}

} // namespace

TLMAccountEntryCategoryList TLMImportPreview::recacheAllCategories()
{
    TLMAccountEntryCategoryList all;
    all.reserve(2500);
    for (const auto &category : std::as_const(m_categories)) {
        all.append(category);
        all.append(category->allChildren());
    }
    m_allCategories = all;
    return all;
}

// The cached list is served until m_allCategories is reset, so code that changes the tree must
// reset it or callers get the old list.
TLMAccountEntryCategoryList TLMImportPreview::allCategories()
{
    if (!m_allCategories)
        return recacheAllCategories();
    return *m_allCategories;
}

QStringList TLMImportPreview::allCategoriesFullNames()
{
    QStringList names;
    for (const auto &category : allCategories())
        names.append(category->fullName());
    return names;
}

// Reads the tree through allCategories(), so after a removal m_allCategories must be reset first,
// or the removed category is indexed again.
void TLMImportPreview::indexCategories()
{
    m_categoriesByIdee.clear();
    m_categoriesByFullName.clear();
    m_categoriesByFoldedFullName.clear();
    m_topLevelByName.clear();
    m_topLevelByFoldedName.clear();
    for (const auto &category : allCategories())
        indexCategory(category);
}

// Needs the name, identifier and parent already set, as the keys are computed once, here. With
// both Food and FOOD in the tree, the exact index holds the two and the folded one only whichever
// came first.
void TLMImportPreview::indexCategory(const std::shared_ptr<TLMAccountEntryCategory> &category)
{
    // The first of equal keys wins, as a walk in tree order would find it.
    insertFirst(m_categoriesByIdee, keyOf(category->idee()), category);
    const QString fullName = category->fullName();
    insertFirst(m_categoriesByFullName, fullName, category);
    insertFirst(m_categoriesByFoldedFullName, fullName.toCaseFolded(), category);
    if (!category->parent()) {
        insertFirst(m_topLevelByName, category->name(), category);
        insertFirst(m_topLevelByFoldedName, category->name().toCaseFolded(), category);
    }
}

std::shared_ptr<TLMAccountEntryCategory> TLMImportPreview::categoryWithIdee(const QVUIID &idee)
{
    if (QVUIIDIsNull(idee))
        return nullptr;
    return m_categoriesByIdee.value(keyOf(idee));
}

std::shared_ptr<TLMAccountEntryCategory> TLMImportPreview::categoryWithName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    // Exact case is tried first, so that names differing only in case each find their own
    // category.
    if (auto found = m_topLevelByName.value(name))
        return found;
    return m_topLevelByFoldedName.value(name.toCaseFolded());
}

std::shared_ptr<TLMAccountEntryCategory> TLMImportPreview::categoryWithFullName(const QString &fullName)
{
    if (fullName.isNull())
        return nullptr;
    if (auto found = m_categoriesByFullName.value(fullName))
        return found;
    return m_categoriesByFoldedFullName.value(fullName.toCaseFolded());
}

// Returns the category found, or makes just the missing levels. With Auto:Fuel present,
// Auto:Fuel:Diesel descends to Fuel, stops with level at 2 and creates Diesel alone; without Auto,
// all three are made.
std::shared_ptr<TLMAccountEntryCategory> TLMImportPreview::addCategoryWithFullName(const QString &fullName)
{
    if (fullName.isEmpty())
        return nullptr;
    if (auto found = categoryWithFullName(fullName))
        return found;
    const QStringList levels = fullName.split(QLatin1Char(':'));
    std::shared_ptr<TLMAccountEntryCategory> deepest = categoryWithName(levels.constFirst());
    qsizetype level = 1;
    if (deepest) {
        for (; level < levels.size(); ++level) {
            TLMAccountEntryCategory *child = deepest->childWithName(levels.at(level));
            if (!child)
                break;
            // childWithName gives a bare pointer, so its owning shared pointer is looked up among
            // the children; wrapping the bare one anew would make a second owner and a double
            // delete.
            const auto shared = std::find_if(deepest->children().begin(), deepest->children().end(),
                                             [&](const auto &each) { return each.get() == child; });
            deepest = *shared;
        }
    } else {
        deepest = std::make_shared<TLMAccountEntryCategory>();
        deepest->setName(levels.constFirst());
        deepest->setIdee(m_document.nextIdee());
        m_categories.append(deepest);
        std::stable_sort(m_categories.begin(), m_categories.end(),
                         [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
        indexCategory(deepest);
    }
    for (; level < levels.size(); ++level) {
        auto child = std::make_shared<TLMAccountEntryCategory>();
        child->setName(levels.at(level));
        child->setIdee(m_document.nextIdee());
        deepest->addChild(child); // keeps the children in name order
        // Indexed only after joining its parent, since its full name and whether it is top-level
        // depend on that.
        indexCategory(child);
        deepest = child;
    }
    // The indexes took in the new categories one by one, but the flat list did not.
    m_allCategories.reset();
    return deepest;
}

QSet<quint64> TLMImportPreview::categoriesInUse() const
{
    QSet<quint64> used;
    for (const auto &entry : m_entriesToImport) {
        used.insert(keyOf(entry->category()));
        for (const auto &line : entry->splitLineItems())
            used.insert(keyOf(line->category()));
    }
    return used;
}

// Only direct use counts: an entry in Auto:Fuel makes Fuel used but not Auto, for which
// categoryChildrenAreInUse answers true.
bool TLMImportPreview::categoryIsInUse(const TLMAccountEntryCategory &category)
{
    return categoriesInUse().contains(keyOf(category.idee()));
}

bool TLMImportPreview::categoryChildrenAreInUse(const TLMAccountEntryCategory &category)
{
    // Taken once, as calling categoryIsInUse for each descendant would walk the ticked entries
    // every time.
    const QSet<quint64> used = categoriesInUse();
    const TLMAccountEntryCategoryList descendants = category.allChildren();
    return std::any_of(descendants.begin(), descendants.end(),
                       [&](const auto &child) { return used.contains(keyOf(child->idee())); });
}

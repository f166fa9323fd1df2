// The document's categories: the top-level list, each owning its children, and the flat list of
// every category that lookups by text walk. The flat list goes stale whenever the tree changes, so
// every change of the tree is followed by a recache; the lookup by identifier, which entries make
// for every row drawn, goes through an index of it and checks its answer against the tree. Users see and type
// categories by their full names (Auto:Fuel); the lookups match a text exactly first and only then ignoring
// letter case, and a typed full name makes the levels that are missing.
#include "store/document/TLMAccountsDocument.h"

#include "model/entries/TLMAccountEntryCategory.h"
#include "sqlite/QVsqlite3Savepoint.h"

#include <algorithm>

namespace {

using CategoryPointer = std::shared_ptr<TLMAccountEntryCategory>;

// The first category whose text equals `text` exactly, else the first that equals it ignoring
// letter case (Unicode-aware); null for none.
template <typename Text>
CategoryPointer firstMatching(const TLMAccountEntryCategoryList &categories, const QString &text, Text textOf)
{
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const auto &category : categories) {
            if (textOf(*category).compare(text, sensitivity) == 0)
                return category;
        }
    }
    return nullptr;
}

quint64 ideeKey(const QVUIID &idee)
{
    return (quint64(quint32(idee.creator)) << 32) | quint32(idee.number);
}

// The category of that identifier found by walking the tree itself, depth first in list order.
CategoryPointer findInTree(const TLMAccountEntryCategoryList &categories, const QVUIID &idee)
{
    for (const auto &category : categories) {
        if (QVUIIDEqual(category->idee(), idee))
            return category;
        if (auto found = findInTree(category->children(), idee))
            return found;
    }
    return nullptr;
}

} // namespace

TLMAccountEntryCategoryList TLMAccountsDocument::recacheAllCategories()
{
    m_allCategoriesFullNames.clear();
    m_allCategories.clear();
    m_allCategories.reserve(2500);
    for (const auto &category : m_categories) {
        m_allCategories.append(category);
        m_allCategories.append(category->allChildren());
    }
    m_categoriesByIdee.clear();
    m_categoriesByIdee.reserve(m_allCategories.size());
    for (const auto &category : std::as_const(m_allCategories))
        if (const quint64 key = ideeKey(category->idee()); !m_categoriesByIdee.contains(key))
            m_categoriesByIdee.insert(key, category);
    return m_allCategories;
}

TLMAccountEntryCategoryList TLMAccountsDocument::allCategories()
{
    if (m_allCategories.isEmpty() && !m_categories.isEmpty())
        recacheAllCategories();
    return m_allCategories;
}

QStringList TLMAccountsDocument::allCategoriesFullNames()
{
    if (m_allCategoriesFullNames.isEmpty()) {
        const TLMAccountEntryCategoryList all = allCategories();
        m_allCategoriesFullNames.reserve(all.size());
        for (const auto &category : all)
            m_allCategoriesFullNames.append(category->fullName());
    }
    return m_allCategoriesFullNames;
}

std::shared_ptr<TLMAccountEntryCategory> TLMAccountsDocument::categoryWithIdee(const QVUIID &idee)
{
    // A null identifier carries a random number: a category stored with it is still no match.
    if (QVUIIDIsNull(idee))
        return nullptr;
    if (m_categoriesByIdee.isEmpty() && !m_categories.isEmpty())
        recacheAllCategories();
    // A hit still in the tree under that identifier is the answer. The tree may have changed since
    // the index was built (a category added, removed or merged away by a caller that has not
    // recached yet): the tree decides then, and the index is rebuilt to follow it.
    if (const auto hit = m_categoriesByIdee.value(ideeKey(idee)); hit && QVUIIDEqual(hit->idee(), idee)) {
        const TLMAccountEntryCategory *root = hit.get();
        while (root->parent())
            root = root->parent();
        if (std::any_of(m_categories.cbegin(), m_categories.cend(),
                        [root](const auto &top) { return top.get() == root; }))
            return hit;
    }
    CategoryPointer found = findInTree(m_categories, idee);
    if (found || m_categoriesByIdee.contains(ideeKey(idee)))
        recacheAllCategories();
    return found;
}

std::shared_ptr<TLMAccountEntryCategory> TLMAccountsDocument::categoryWithName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    return firstMatching(m_categories, name,
                         [](const TLMAccountEntryCategory &category) { return category.name(); });
}

std::shared_ptr<TLMAccountEntryCategory> TLMAccountsDocument::categoryWithFullName(const QString &fullName)
{
    if (fullName.isNull())
        return nullptr;
    return firstMatching(allCategories(), fullName,
                         [](const TLMAccountEntryCategory &category) { return category.fullName(); });
}

std::shared_ptr<TLMAccountEntryCategory> TLMAccountsDocument::addCategoryWithFullName(const QString &fullName)
{
    if (fullName.isEmpty())
        return nullptr;
    if (auto found = categoryWithFullName(fullName))
        return found;

    const QStringList parts = fullName.split(QLatin1Char(':'));
    const TLMAccountEntryCategoryList topLevelBefore = m_categories;
    const auto makeCategory = [this](const QString &name) {
        auto category = std::make_shared<TLMAccountEntryCategory>();
        category->setName(name);
        category->setIdee(nextIdee());
        return category;
    };

    // The levels that exist are found by name, letter case ignored; the rest are made below the
    // deepest one found.
    TLMAccountEntryCategoryList made;
    CategoryPointer current = categoryWithName(parts.first());
    qsizetype next = 1;
    TLMAccountEntryCategory *resorted = nullptr;
    if (!current) {
        current = makeCategory(parts.first());
        m_categories.append(current);
        made.append(current);
    } else {
        for (; next < parts.size(); ++next) {
            TLMAccountEntryCategory *child = current->childWithName(parts.at(next));
            if (!child)
                break;
            const auto &children = current->children();
            current = *std::find_if(children.begin(), children.end(),
                                    [child](const auto &each) { return each.get() == child; });
        }
    }
    resorted = current.get();
    for (; next < parts.size(); ++next) {
        auto child = makeCategory(parts.at(next));
        current->addChild(child);
        made.append(child);
        current = child;
    }
    if (made.isEmpty())
        return current;

    // The new levels are one chain: the first of them writes the others as its subtree, all in one
    // savepoint, so that no entry can name a category the table lacks.
    const CategoryPointer &first = made.first();
    TLMAccountEntryCategory *parent = first->parent();
    sqlite3 *handle = database();
    const bool written =
        QVsqlite3RunWriterInSavepoint(handle, "addCategoryWithFullName", QVsqlite3ErrorScope::callers,
                                      [&] { return first->writeToSQLite3(handle); });
    if (!written) {
        if (parent)
            parent->removeChild(first.get());
        m_categories = topLevelBefore;
        recacheAllCategories();
        return nullptr;
    }
    // Stored identifiers are never handed out again, not even by a sheet that was open meanwhile
    // and is cancelled: it goes back no further than here.
    m_ideeGenerator.saveCounter();
    if (!parent) {
        std::stable_sort(m_categories.begin(), m_categories.end(),
                         [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
    }
    resorted->sortChildren();
    recacheAllCategories();
    return current;
}

QStringList TLMAccountsDocument::categoryNamesInString(const QString &text)
{
    return text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QStringList TLMAccountsDocument::categoryFullNamesInString(const QString &text)
{
    QStringList fullNames;
    for (const QString &name : categoryNamesInString(text))
        fullNames.append(fullNames.isEmpty() ? name : fullNames.last() + QLatin1Char(':') + name);
    return fullNames;
}

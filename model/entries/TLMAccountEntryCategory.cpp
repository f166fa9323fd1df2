/*
 * Builds and edits a tree of named categories, and converts it to and from nested QVariantMaps.
 * Loading and moving both go through insertChild, which detaches the child from its old parent,
 * links it here and sorts the siblings. The lists of shared pointers own downwards, while the raw
 * parent link must be cleared when either end goes away. Full names are computed on demand from
 * the parent chain and cached; a changed name or parent empties the caches of the whole subtree.
 */
#include "model/entries/TLMAccountEntryCategory.h"

#include "foundation/dates/QVClock.h"
#include "platform/QVLocalizedStandardCompare.h"

#include <algorithm>

namespace {
const QString nameKey = QStringLiteral("name");
const QString ideeKey = QStringLiteral("idee");
const QString modifiedDateKey = QStringLiteral("modifiedDate");
const QString childrenKey = QStringLiteral("children");

// A null and an empty text compare equal here, so the lookups turn null away first; otherwise it
// would match a category with an empty name.
bool sameTextIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

TLMAccountEntryCategory::TLMAccountEntryCategory() : m_modifiedDate(QVTimeIntervalSinceReferenceDate()) {}

TLMAccountEntryCategory::TLMAccountEntryCategory(const QVariantMap &dictionary) : TLMAccountEntryCategory()
{
    // While this constructor runs, virtual calls stop at this class, so makeChild yields
    // base-class children. A subclass that wants its own kind has to call initWithDictionary from
    // its own constructor.
    initWithDictionary(dictionary);
}

TLMAccountEntryCategory::~TLMAccountEntryCategory()
{
    for (const auto &child : m_children) {
        // A child may have been given another parent through setParent while still listed here;
        // that newer link is kept.
        if (child->m_parent == this)
            child->setParent(nullptr);
    }
}

void TLMAccountEntryCategory::initWithDictionary(const QVariantMap &dictionary)
{
    if (dictionary.contains(nameKey))
        setName(dictionary.value(nameKey).toString());
    if (dictionary.contains(ideeKey))
        m_idee = QVUIIDAdditions::asUIID(dictionary.value(ideeKey).toByteArray());
    if (dictionary.contains(modifiedDateKey))
        m_modifiedDate = dictionary.value(modifiedDateKey).toDouble();
    for (const QVariant &child : dictionary.value(childrenKey).toList()) {
        if (child.canConvert<QVariantMap>())
            addChild(makeChild(child.toMap()));
    }
}

std::shared_ptr<TLMAccountEntryCategory>
TLMAccountEntryCategory::makeChild(const QVariantMap &dictionary) const
{
    return std::make_shared<TLMAccountEntryCategory>(dictionary);
}

std::shared_ptr<TLMAccountEntryCategory> TLMAccountEntryCategory::copy() const
{
    // The dictionary carries identifiers and modification times, so the copy takes those over
    // rather than getting new ones.
    return std::make_shared<TLMAccountEntryCategory>(asDictionary());
}

QVariantMap TLMAccountEntryCategory::asDictionary() const
{
    QVariantList children;
    for (const auto &child : m_children)
        children.append(child->asDictionary());
    return {{nameKey, m_name},
            {ideeKey, QVUIIDAdditions::dataWithUIID(m_idee)},
            {modifiedDateKey, m_modifiedDate},
            {childrenKey, children}};
}

void TLMAccountEntryCategory::setName(const QString &name)
{
    if (name.isNull())
        return;
    // Neither the modification time nor the place among the siblings changes here; the order is
    // restored by sortChildren on the parent.
    m_name = name;
    dropCachedFullNames();
}

void TLMAccountEntryCategory::setParent(TLMAccountEntryCategory *parent)
{
    // Only the link changes: the children lists of the old and new parent are left to insertChild
    // and the remove methods.
    m_parent = parent;
    dropCachedFullNames();
}

// The full names below this category contain its name too, so theirs go with it.
void TLMAccountEntryCategory::dropCachedFullNames()
{
    m_fullName = QString();
    for (const auto &child : m_children)
        child->dropCachedFullNames();
}

QList<TLMAccountEntryCategory *> TLMAccountEntryCategory::parents() const
{
    QList<TLMAccountEntryCategory *> result;
    for (TLMAccountEntryCategory *ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
        result.prepend(ancestor);
    return result;
}

void TLMAccountEntryCategory::addChild(const std::shared_ptr<TLMAccountEntryCategory> &child)
{
    insertChild(child, m_children.size());
}

void TLMAccountEntryCategory::insertChild(const std::shared_ptr<TLMAccountEntryCategory> &child,
                                          qsizetype index)
{
    if (!child || index < 0 || index > m_children.size())
        return;
    // A category among its own ancestors would make the tree a loop.
    for (const TLMAccountEntryCategory *ancestor = this; ancestor; ancestor = ancestor->m_parent) {
        // The walk starts at this category, so adding it to itself is refused as well.
        if (ancestor == child.get())
            return;
    }
    const std::shared_ptr<TLMAccountEntryCategory> keep = child;
    if (child->m_parent) {
        TLMAccountEntryCategory *oldParent = child->m_parent;
        // Taken before the removal, which shifts later siblings down. With A, B, C and A moved to
        // index 3, the old index 0 is below 3, so the target becomes 2, the end of the shortened
        // list; 3 would be out of range.
        const qsizetype oldIndex = oldParent == this ? m_children.indexOf(child) : -1;
        oldParent->removeChild(child.get());
        if (oldIndex >= 0 && oldIndex < index)
            --index;
    }
    m_children.insert(index, child);
    child->setParent(this);
    // The sort is stable, so the index given matters only among siblings whose names compare
    // equal.
    sortChildrenByName();
}

void TLMAccountEntryCategory::removeChildAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_children.size())
        return;
    const auto child = m_children.takeAt(index);
    child->setParent(nullptr);
}

void TLMAccountEntryCategory::removeChild(TLMAccountEntryCategory *child)
{
    if (!child)
        return;
    // Must come before the removal, which may release the last owner and destroy the child.
    child->setParent(nullptr);
    m_children.removeIf([child](const auto &candidate) { return candidate.get() == child; });
}

TLMAccountEntryCategoryList TLMAccountEntryCategory::allChildren() const
{
    TLMAccountEntryCategoryList result;
    for (const auto &child : m_children) {
        result.append(child);
        result.append(child->allChildren());
    }
    return result;
}

TLMAccountEntryCategory *TLMAccountEntryCategory::childWithName(const QString &name) const
{
    if (name.isNull())
        return nullptr;
    for (const auto &child : m_children) {
        if (sameTextIgnoringCase(child->m_name, name))
            return child.get();
    }
    return nullptr;
}

TLMAccountEntryCategory *TLMAccountEntryCategory::childWithFullName(const QString &fullName) const
{
    if (fullName.isNull())
        return nullptr;
    if (sameTextIgnoringCase(this->fullName(), fullName))
        return const_cast<TLMAccountEntryCategory *>(this);
    for (const auto &child : m_children) {
        if (TLMAccountEntryCategory *found = child->childWithFullName(fullName))
            return found;
    }
    return nullptr;
}

QString TLMAccountEntryCategory::fullName() const
{
    // Null means not yet computed; an empty string is a valid cached result.
    if (m_fullName.isNull())
        recacheFullName();
    return m_fullName;
}

void TLMAccountEntryCategory::recacheFullName() const
{
    // Asking the parent fills the caches up the chain: Diesel under Auto:Fuel gives
    // Auto:Fuel:Diesel.
    m_fullName = m_parent ? m_parent->fullName() + QLatin1Char(':') + m_name : m_name;
    // An empty name still has a computed full name.
    if (m_fullName.isNull())
        m_fullName = QStringLiteral("");
}

void TLMAccountEntryCategory::sortChildrenByName()
{
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
}

void TLMAccountEntryCategory::sortChildren()
{
    sortChildrenByName();
    for (const auto &child : m_children)
        child->sortChildren();
}

int TLMAccountEntryCategory::nameIsGreaterThan(const TLMAccountEntryCategory &other) const
{
    // The result is a three-way order, not a yes or no: negative means this name sorts first.
    return QVLocalizedStandardCompare::localizedStandardCompare(m_name, other.m_name);
}

int TLMAccountEntryCategory::fullNameIsGreaterThan(const TLMAccountEntryCategory &other) const
{
    return QVLocalizedStandardCompare::localizedStandardCompare(fullName(), other.fullName());
}

/*
 * Decides where dragged categories may land in a category tree and moves them there. Identifiers
 * are first looked up in the tree, and validateDrop turns a proposed place into a final one or
 * refuses it. acceptDrop takes that final place, tests it again, leaves out categories carried by
 * a dragged ancestor and looks for name clashes, all before it changes the tree, so a refused drop
 * leaves it as it was. Categories are passed as plain pointers, while the shared pointers in the
 * tree's lists own them.
 */
#include "model/entries/TLMCategoryMoveRule.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace TLMCategoryMoveRule {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TLMCategoryMoveRule", text);
}

void collectWithIdee(const TLMAccountEntryCategoryList &list, const QVUIID &idee,
                     TLMAccountEntryCategory *&found)
{
    // Searches depth first, a category before its children. `found` is shared by all levels of the
    // recursion and must be null at the start, since a value in it ends the search.
    for (const auto &category : list) {
        if (found)
            return;
        if (QVUIIDEqual(category->idee(), idee)) {
            found = category.get();
            return;
        }
        collectWithIdee(category->children(), idee, found);
    }
}

// The list that holds the category: its parent's children or the top level.
const TLMAccountEntryCategoryList &siblingsOf(const TLMAccountEntryCategory &category,
                                              const TLMAccountEntryCategoryList &topLevel)
{
    return category.parent() ? category.parent()->children() : topLevel;
}

std::shared_ptr<TLMAccountEntryCategory> sharedOf(TLMAccountEntryCategory *category,
                                                  const TLMAccountEntryCategoryList &topLevel)
{
    // A move needs the owning pointer, which is held by the list the category sits in. The answer
    // is null when that list doesn't hold the category.
    const TLMAccountEntryCategoryList &siblings = siblingsOf(*category, topLevel);
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [category](const auto &each) { return each.get() == category; });
    return found == siblings.end() ? nullptr : *found;
}

bool isTopLevel(const TLMAccountEntryCategory *category)
{
    return category->parent() == nullptr;
}

} // namespace

QList<TLMAccountEntryCategory *> categoriesWithIdees(const TLMAccountEntryCategoryList &topLevel,
                                                     const QList<QVUIID> &idees)
{
    QList<TLMAccountEntryCategory *> result;
    for (const QVUIID &idee : idees) {
        TLMAccountEntryCategory *found = nullptr;
        collectWithIdee(topLevel, idee, found);
        if (found && !result.contains(found))
            result.append(found);
    }
    return result;
}

std::optional<Target> validateDrop(const QList<TLMAccountEntryCategory *> &dragged, const Target &proposed,
                                   bool proposedIsExpanded)
{
    if (dragged.isEmpty())
        return std::nullopt;
    if (!proposed.category) {
        // One dragged category that is already at the top level refuses the whole drop, even if
        // the others could move.
        if (std::any_of(dragged.begin(), dragged.end(), isTopLevel))
            return std::nullopt;
        return Target{nullptr, -1};
    }
    TLMAccountEntryCategory *target = proposed.category;
    // Between the children of an open category the drop goes onto the child under the pointer.
    const qsizetype children = target->children().size();
    // Index 0 stays on the category itself. An index past the last child is brought back to it:
    // with three children, index 3 gives the child at 2. On a closed or childless category the
    // index is ignored.
    if (proposed.childIndex > 0 && proposedIsExpanded && children > 0)
        target = target->children().at(std::min(proposed.childIndex, children - 1)).get();
    const QList<TLMAccountEntryCategory *> ancestors = target->parents();
    // The ancestor test keeps a category from being moved into its own subtree, which would cut
    // that branch off from the tree and close it into a loop.
    for (const TLMAccountEntryCategory *category : dragged)
        if (category == target || category->parent() == target || ancestors.contains(category))
            return std::nullopt;
    return Target{target, -1};
}

QList<TLMAccountEntryCategory *> movingCategories(const QList<TLMAccountEntryCategory *> &dragged)
{
    QList<TLMAccountEntryCategory *> moving;
    for (TLMAccountEntryCategory *category : dragged) {
        // Ancestors at any depth count. With A, its grandchild B and an unrelated C dragged, A and
        // C move, and B stays where it is inside A.
        const QList<TLMAccountEntryCategory *> ancestors = category->parents();
        const bool carried = std::any_of(dragged.begin(), dragged.end(), [&](TLMAccountEntryCategory *other) {
            return other != category && ancestors.contains(other);
        });
        if (!carried)
            moving.append(category);
    }
    return moving;
}

bool wouldDuplicateNames(const QList<TLMAccountEntryCategory *> &moving,
                         const QList<TLMAccountEntryCategory *> &destination)
{
    QSet<QString> names;
    // A moving category that is already in the destination is skipped here, or it would clash with
    // itself in the loop below.
    for (const TLMAccountEntryCategory *category : destination)
        if (!moving.contains(category))
            names.insert(category->name().toCaseFolded());
    for (const TLMAccountEntryCategory *category : moving) {
        const QString name = category->name().toCaseFolded();
        if (names.contains(name))
            return true;
        // Adding each moving name lets the next ones be tested against it, so "Food" and "FOOD"
        // dragged from two parents clash even in an empty destination.
        names.insert(name);
    }
    return false;
}

QVPrompt duplicateNamesAlert(qsizetype draggedCount, QObject *parentWindow)
{
    QVPrompt alert;
    if (draggedCount == 1) {
        alert.statement = tr("Unable to move the dragged Category.");
        alert.message = tr("Moving this Category will result in duplicate Category names.");
    } else {
        alert.statement = tr("Unable to move the dragged Categories.");
        alert.message = tr("Moving these Categories will result in duplicate Category names in the drag "
                           "destination.");
    }
    alert.buttonTitles = {tr("OK")};
    alert.returnButton = 0;
    alert.parentWindow = parentWindow;
    return alert;
}

DropResult acceptDrop(TLMAccountEntryCategoryList &topLevel, const QList<TLMAccountEntryCategory *> &dragged,
                      const Target &target, double now, QObject *parentWindow,
                      QList<TLMAccountEntryCategory *> *moved)
{
    // The target counts as already validated: passing false for the expanded state keeps its index
    // from being taken again as a pointer position and sent on to a child.
    if (!validateDrop(dragged, target, false))
        return DropResult::refused;
    const QList<TLMAccountEntryCategory *> moving = movingCategories(dragged);
    QList<TLMAccountEntryCategory *> destination;
    for (const auto &category : target.category ? target.category->children() : topLevel)
        destination.append(category.get());
    if (wouldDuplicateNames(moving, destination)) {
        std::ignore = QVPromptUser(duplicateNamesAlert(dragged.size(), parentWindow)); // one OK button
        return DropResult::duplicateNames;
    }
    // A negative index means the end of the list, and one that is too large is cut to it.
    qsizetype insertAt =
        target.childIndex < 0 ? topLevel.size() : std::min(target.childIndex, topLevel.size());
    for (TLMAccountEntryCategory *category : moving) {
        // This reference keeps the category alive between its removal from the old list and its
        // insertion in the new one.
        const std::shared_ptr<TLMAccountEntryCategory> shared = sharedOf(category, topLevel);
        if (!shared)
            continue;
        if (TLMAccountEntryCategory *parent = category->parent()) {
            parent->removeChild(category);
        } else {
            const qsizetype at = topLevel.indexOf(shared);
            topLevel.removeAt(at);
            if (at < insertAt)
                --insertAt;
        }
        if (target.category) {
            target.category->addChild(shared);
        } else {
            // Moving the place on after each insertion keeps the dragged order: two categories
            // dropped at 2 end up at 2 and 3.
            topLevel.insert(insertAt++, shared);
        }
        // Only the categories that move themselves get the new time; descendants carried along are
        // not stamped here.
        category->setModifiedDate(now);
    }
    // Filled only after a move; a refused drop leaves the caller's list untouched.
    if (moved)
        *moved = moving;
    return DropResult::moved;
}

} // namespace TLMCategoryMoveRule

// Moving categories of the category editor's working tree by dragging them: where a drop may land
// and where it lands, which of the dragged categories move (a child dragged with its parent goes
// with it, not apart), and the refusal of a move that would give one place two categories of the
// same name, told with an alert. The tree is a top-level list and each category's children; it is
// the editor's working copy, so nothing is written here: the editor stores the tree when the user
// accepts it. Dragged categories travel by identifier and are looked up in the tree again.
#pragma once

#include "foundation/diagnostics/QVPrompter.h"
#include "model/entries/TLMAccountEntryCategory.h"

#include <optional>

namespace TLMCategoryMoveRule {

// A place in the tree: the children of `category`, or the top level when it is null, at
// `childIndex` among them; -1 means onto the category (or the top level) itself.
struct Target
{
    TLMAccountEntryCategory *category = nullptr;
    qsizetype childIndex = -1;
};

// The categories of those identifiers, in the identifiers' order, found anywhere in the tree;
// identifiers the tree does not hold are left out, and so are repeats.
QList<TLMAccountEntryCategory *> categoriesWithIdees(const TLMAccountEntryCategoryList &topLevel,
                                                     const QList<QVUIID> &idees);

// Where a drop proposed at `proposed` lands, or nothing when it is refused. Between the children of
// an expanded category (index above 0) the drop goes onto the child under the drop point. A drop
// onto a category is refused when a dragged category is that category, one of its children already
// or one of its ancestors; a drop on the top level when a dragged category is there already. An
// accepted drop is always onto its category (or the top level), index -1.
std::optional<Target> validateDrop(const QList<TLMAccountEntryCategory *> &dragged, const Target &proposed,
                                   bool proposedIsExpanded);

// The dragged categories that move themselves: those without another dragged category among
// their ancestors, which move along inside it.
QList<TLMAccountEntryCategory *> movingCategories(const QList<TLMAccountEntryCategory *> &dragged);

// Whether moving those categories into the destination would give it two names that differ at
// most in letter case: a moving category against one already there, or two moving categories.
bool wouldDuplicateNames(const QList<TLMAccountEntryCategory *> &moving,
                         const QList<TLMAccountEntryCategory *> &destination);

// The alert a refused move shows; its texts depend on whether one category was dragged.
QVPrompt duplicateNamesAlert(qsizetype draggedCount, QObject *parentWindow = nullptr);

// What a drop did.
enum class DropResult { moved, refused, duplicateNames };

// Moves the dragged categories to the validated target, each one's modification time becoming
// `now`: under the category (in name order), or into the top-level list at the target's index (at
// its end for -1); the caller sorts the top level and selects. A drop that validateDrop refuses
// moves nothing; one that would duplicate names moves nothing and asks the installed prompter to
// show duplicateNamesAlert first. `moved` receives the categories that moved themselves.
DropResult acceptDrop(TLMAccountEntryCategoryList &topLevel, const QList<TLMAccountEntryCategory *> &dragged,
                      const Target &target, double now, QObject *parentWindow = nullptr,
                      QList<TLMAccountEntryCategory *> *moved = nullptr);

} // namespace TLMCategoryMoveRule

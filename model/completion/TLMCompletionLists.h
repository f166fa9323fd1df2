// The lists the entry sheets' to/from, description and category boxes offer while the user types:
// the candidates sorted once, then filtered by the typed text into the items that start with it
// and those that contain it, each group under a header. A header is an item that the combo box
// shows disabled: its text ends with QVComboBoxCellAdditions::disabledItemMark. A list made
// without text is the sorted candidates alone, with no header.
//
// To/from and description candidates that differ only in letter case leave one of them; category
// candidates keep every spelling (Food before food), since categories are told apart by case.
// A category text is matched without its trailing colons: "Food::" filters as "Food".
#pragma once

#include "foundation/text/QVSortingFoldedTexts.h"

#include <QString>
#include <QStringList>

#include <optional>

enum class TLMCompletionDetail { toFrom, description, category };

namespace TLMCompletionLists {

// The text without every ":" at its end.
QString stringByRemovingTrailingColons(const QString &text);

// The candidates in list order, unique by the detail's rule.
QStringList sortedCandidates(TLMCompletionDetail detail, QStringList candidates);
// The same, keeping the candidates folded for filtering them (replacing what `folded` held).
QStringList sortedCandidates(TLMCompletionDetail detail, QStringList candidates, QVSortedFoldedTexts &folded);
// `sorted` (sortedCandidates of the detail) with `additions` merged into it by the same order and
// rule, as if the two had been sorted together; quick when `additions` is short.
QStringList sortedCandidatesAdding(TLMCompletionDetail detail, const QStringList &sorted,
                                   QStringList additions);

// The headers, filled with the (stripped) text and the disabled-item mark.
QString startingHeader(const QString &text);
QString containingHeader(const QString &text);
QString noMatchHeader(const QString &text);

// The list to show for `text` from the sorted candidates: the sorted list itself for no text or an
// empty one; else the starting group under its header, then the containing group under its header,
// or the no-match header alone when neither holds anything.
QStringList filteredList(TLMCompletionDetail detail, const QStringList &sorted,
                         const std::optional<QString> &text);
// The same list for `text` from sorted candidates kept folded (sortedCandidates with `folded`) and
// the sheet's own candidates added as sortedCandidatesAdding adds them; the texts are searched in
// their folded form instead of folding every candidate again.
QStringList filteredList(TLMCompletionDetail detail, const QStringList &sorted,
                         const QVSortedFoldedTexts &folded, const QStringList &additions,
                         const std::optional<QString> &text);

// A list made from sorted candidates kept folded and, when it holds them alone under its headers
// (none of the sheet's own candidates merged in), the places in the sorted list of its candidates.
struct PlacedList
{
    QStringList list;
    std::optional<QVFoldedTextMatches> places;
};
// filteredList from folded candidates, with the places of the list's candidates. The candidates it
// shares with `replaced` (a list this made from the same sorted candidates, about to be dropped) are
// moved out of that list when nothing else holds it, instead of being shared again; when the text
// holds the one that list was made for, only that list's candidates are searched, and the folded
// texts its places kept for that are taken over.
PlacedList placedFilteredList(TLMCompletionDetail detail, const QStringList &sorted,
                              const QVSortedFoldedTexts &folded, const QStringList &additions,
                              const std::optional<QString> &text, PlacedList *replaced);

// Whether a cached list made for `lastText` still serves `text`: always for no text; for a text,
// when the last text equals it (exactly for to/froms and descriptions; for categories ignoring
// case and the new text's trailing colons).
bool cachedListServes(TLMCompletionDetail detail, const std::optional<QString> &text,
                      const std::optional<QString> &lastText);

} // namespace TLMCompletionLists

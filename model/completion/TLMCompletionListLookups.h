// What the completing boxes and cells ask of a completion list (TLMCompletionLists) while the user
// types: the completion of the typed text, the index of an item, the item to select, indentation
// under the headers, whether the list may open, and what a chosen category becomes. Headers (items
// ending with the disabled-item mark) are never completed to or chosen by these, except where a
// category box looks a text up among all of its items.
#pragma once

#include "model/completion/TLMCompletionLists.h"

#include <QString>
#include <QStringList>

namespace TLMCompletionListLookups {

// How far the candidates of a filtered list are indented under their header.
constexpr qint64 filteredItemIndentation = 8;

enum class Asker { box, cell };

// The typed text completed from the first candidate that begins with it, ignoring case, in the
// candidate's own spelling. Without one a box answers an empty text and a cell the text itself. A
// category text is completed without its trailing colons, and a colon follows the completion when
// it had any (typing "Foo:" gives "Food:", ready for the sub-category); without a completion the
// text comes back as typed.
QString completedString(TLMCompletionDetail detail, const QStringList &list, const QString &typed,
                        Asker asker);

// The index of the first candidate equal to the text ignoring case (to/froms, descriptions); for
// categories the first item, header or candidate, equal to it. -1 for none.
qint64 indexOfItemWithStringValue(TLMCompletionDetail detail, const QStringList &list, const QString &text);

// The category to select for a text that is no item: the first item equal to the text without its
// trailing colons, ignoring case; -1 for none and for other details.
qint64 indexOfItemToSelectForStringValue(TLMCompletionDetail detail, const QStringList &list,
                                         const QString &text);

// Candidates of a filtered list (one whose first item is a header) sit indented under their
// headers while matching items are shown; everything else is not indented.
qint64 indentationForItemAtIndex(const QStringList &list, qint64 index, bool showMatchingItems);

// A list of the no-match header alone does not open by itself.
bool shouldAutomaticallyPopUp(const QStringList &list);

// A category chosen from the list: a click or Return takes it as it is; moving through the list
// with the arrow keys keeps the colon the text before the choice ended in.
QString proposedCategoryString(const QString &proposed, const QString &original, bool clickedOrReturn);

} // namespace TLMCompletionListLookups

/*
 * Answers the questions of completing boxes and cells by walking the list from the front, so the
 * first match in list order wins. Nothing is kept between calls. Categories take their own path in
 * most lookups, because a typed category may end in colons that its list item lacks.
 */
#include "model/completion/TLMCompletionListLookups.h"

#include "foundation/text/QVComboBoxCellAdditions.h"

#include <functional>

using QVComboBoxCellAdditions::isDisabledInComboBoxes;
using TLMCompletionLists::stringByRemovingTrailingColons;

namespace TLMCompletionListLookups {

namespace {

// Headers are passed over before `matches` is asked, so a typed text can't complete to one.
qint64 firstCandidate(const QStringList &list, const std::function<bool(const QString &)> &matches)
{
    for (qsizetype index = 0; index < list.size(); ++index)
        if (!isDisabledInComboBoxes(list[index]) && matches(list[index]))
            return index;
    return -1;
}

// Unlike `firstCandidate`, this counts headers as items too.
qint64 firstItemEqualTo(const QStringList &list, const QString &text)
{
    for (qsizetype index = 0; index < list.size(); ++index)
        if (list[index].compare(text, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

} // namespace

QString completedString(TLMCompletionDetail detail, const QStringList &list, const QString &typed,
                        Asker asker)
{
    if (detail == TLMCompletionDetail::category) {
        // A text of colons alone strips to an empty one, which every candidate starts with: ":"
        // answers the first candidate plus a colon.
        const QString stripped = stringByRemovingTrailingColons(typed);
        const qint64 found = firstCandidate(list, [&](const QString &candidate) {
            return candidate.startsWith(stripped, Qt::CaseInsensitive);
        });
        if (found < 0)
            return typed;
        // A shorter stripped text shows that there were colons; however many, one is put back, so
        // "Foo::" gives "Food:".
        return stripped.size() < typed.size() ? list[found] + QLatin1Char(':') : list[found];
    }
    const qint64 found = firstCandidate(
        list, [&](const QString &candidate) { return candidate.startsWith(typed, Qt::CaseInsensitive); });
    if (found >= 0)
        return list[found];
    // Reached only when no candidate begins with the text.
    return asker == Asker::box ? QString() : typed;
}

qint64 indexOfItemWithStringValue(TLMCompletionDetail detail, const QStringList &list, const QString &text)
{
    if (detail == TLMCompletionDetail::category)
        return firstItemEqualTo(list, text);
    return firstCandidate(
        list, [&](const QString &candidate) { return candidate.compare(text, Qt::CaseInsensitive) == 0; });
}

qint64 indexOfItemToSelectForStringValue(TLMCompletionDetail detail, const QStringList &list,
                                         const QString &text)
{
    if (detail != TLMCompletionDetail::category)
        return -1;
    return firstItemEqualTo(list, stringByRemovingTrailingColons(text));
}

qint64 indentationForItemAtIndex(const QStringList &list, qint64 index, bool showMatchingItems)
{
    // The order matters: the list is known not to be empty before `first()` is read, and the index
    // to be in range before `list[index]` is.
    if (!showMatchingItems || list.isEmpty() || !isDisabledInComboBoxes(list.first()) || index < 0 ||
        index >= list.size() || isDisabledInComboBoxes(list[index]))
        return 0;
    return filteredItemIndentation;
}

bool shouldAutomaticallyPopUp(const QStringList &list)
{
    // An empty list passes this test, as does a single ordinary candidate.
    return !(list.size() == 1 && isDisabledInComboBoxes(list.first()));
}

QString proposedCategoryString(const QString &proposed, const QString &original, bool clickedOrReturn)
{
    // With "Food:" as the original and "Rent" proposed, the arrow keys give "Rent:" and a click
    // gives "Rent".
    if (clickedOrReturn || !original.endsWith(QLatin1Char(':')))
        return proposed;
    return proposed + QLatin1Char(':');
}

} // namespace TLMCompletionListLookups

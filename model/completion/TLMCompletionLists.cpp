// Filtering walks every candidate once with one case-insensitive search, so that a keystroke over a
// hundred thousand payees costs about what two plain scans would.

#include "model/completion/TLMCompletionLists.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "foundation/text/QVSorting.h"
#include "foundation/text/TLMLocalized.h"

#include <QStringMatcher>

#include <algorithm>

namespace TLMCompletionLists {

namespace {

QStringList &sortUnique(TLMCompletionDetail detail, QStringList &strings)
{
    return detail == TLMCompletionDetail::category ? QVSortUniqueStrings(strings, 0)
                                                   : QVSortUniqueStringsCaseInsensitive(strings);
}

// The order the sorting helpers sort in: letter case ignored, then plain order among equals.
bool sortsBefore(const QString &a, const QString &b)
{
    const QVStringCompareOptions caseInsensitive = QVCaseInsensitiveSearch;
    if (const int order = QVCFStringCompareCallback(a, b, &caseInsensitive))
        return order < 0;
    return a.compare(b) < 0;
}

bool sameCandidate(TLMCompletionDetail detail, const QString &a, const QString &b)
{
    const QVStringCompareOptions options =
        detail == TLMCompletionDetail::category ? 0 : QVStringCompareOptions(QVCaseInsensitiveSearch);
    return QVCFStringCompareCallback(a, b, &options) == 0;
}

QString header(const char *format, const QString &text)
{
    return QVFormat(TLMLocalized(format), text, QVComboBoxCellAdditions::disabledItemMark);
}

QString matchedText(TLMCompletionDetail detail, const QString &text)
{
    return detail == TLMCompletionDetail::category ? stringByRemovingTrailingColons(text) : text;
}

} // namespace

QString stringByRemovingTrailingColons(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(':'))
        --end;
    return text.left(end);
}

QStringList sortedCandidates(TLMCompletionDetail detail, QStringList candidates)
{
    candidates.removeAll(QString());
    return sortUnique(detail, candidates);
}

QStringList sortedCandidatesAdding(TLMCompletionDetail detail, const QStringList &sorted,
                                   QStringList additions)
{
    additions = sortedCandidates(detail, std::move(additions));
    if (additions.isEmpty())
        return sorted;
    QStringList merged;
    merged.reserve(sorted.size() + additions.size());
    std::merge(sorted.begin(), sorted.end(), additions.begin(), additions.end(), std::back_inserter(merged),
               sortsBefore);
    // As the sorting helpers do: of neighbours that count as the same candidate the last stays.
    QStringList unique;
    unique.reserve(merged.size());
    for (qsizetype index = 0; index < merged.size(); ++index) {
        if (index + 1 < merged.size() && sameCandidate(detail, merged[index], merged[index + 1]))
            continue;
        unique.append(merged[index]);
    }
    return unique;
}

QString startingHeader(const QString &text)
{
    return header("Items starting with \"%@\"%@", text);
}

QString containingHeader(const QString &text)
{
    return header("Items containing \"%@\"%@", text);
}

QString noMatchHeader(const QString &text)
{
    return header("No items matching \"%@\"%@", text);
}

QStringList filteredList(TLMCompletionDetail detail, const QStringList &sorted,
                         const std::optional<QString> &text)
{
    if (!text)
        return sorted;
    const QString matched = matchedText(detail, *text);
    if (matched.isEmpty())
        return sorted;
    const QStringMatcher matcher(matched, Qt::CaseInsensitive);
    QStringList starting, containing;
    const qsizetype count = sorted.size();
    for (qsizetype index = 0; index < count; ++index) {
        // The texts lie where their records put them: ask for one a few places ahead.
        constexpr qsizetype readAhead = 16;
        if (index + readAhead < count)
            __builtin_prefetch(sorted[index + readAhead].constData());
        const QString &candidate = sorted[index];
        const qsizetype at = matcher.indexIn(candidate);
        if (at == 0)
            starting.append(candidate);
        else if (at > 0)
            containing.append(candidate);
    }
    QStringList list;
    list.reserve(starting.size() + containing.size() + 2);
    if (!starting.isEmpty()) {
        list.append(startingHeader(matched));
        list.append(starting);
    }
    if (!containing.isEmpty()) {
        list.append(containingHeader(matched));
        list.append(containing);
    }
    if (list.isEmpty())
        list.append(noMatchHeader(matched));
    return list;
}

bool cachedListServes(TLMCompletionDetail detail, const std::optional<QString> &text,
                      const std::optional<QString> &lastText)
{
    if (!text)
        return true;
    if (!lastText)
        return false;
    if (detail == TLMCompletionDetail::category)
        return lastText->compare(stringByRemovingTrailingColons(*text), Qt::CaseInsensitive) == 0;
    return *lastText == *text;
}

} // namespace TLMCompletionLists

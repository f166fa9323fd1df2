// Filtering a list kept folded searches all of its texts as one run of plain units; other lists are
// walked candidate by candidate with one case-insensitive search each.

#include "model/completion/TLMCompletionLists.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "foundation/text/QVSorting.h"
#include "foundation/text/QVSortingFoldedTexts.h"
#include "foundation/text/TLMLocalized.h"

#include <QStringMatcher>

#include <algorithm>

namespace TLMCompletionLists {

namespace {

QVStringCompareOptions sortOptions(TLMCompletionDetail detail)
{
    return detail == TLMCompletionDetail::category ? 0 : QVStringCompareOptions(QVCaseInsensitiveSearch);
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
    const QVStringCompareOptions options = sortOptions(detail);
    return QVCFStringCompareCallback(a, b, &options) == 0;
}

// Two sorted unique lists merged into one by the same order and rule. As the sorting helpers do: of
// neighbours that count as the same candidate the last stays.
QStringList mergedUnique(TLMCompletionDetail detail, const QStringList &sorted, const QStringList &additions)
{
    if (additions.isEmpty())
        return sorted;
    QStringList merged;
    merged.reserve(sorted.size() + additions.size());
    std::merge(sorted.begin(), sorted.end(), additions.begin(), additions.end(), std::back_inserter(merged),
               sortsBefore);
    QStringList unique;
    unique.reserve(merged.size());
    for (qsizetype index = 0; index < merged.size(); ++index) {
        if (index + 1 < merged.size() && sameCandidate(detail, merged[index], merged[index + 1]))
            continue;
        unique.append(merged[index]);
    }
    return unique;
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
    return QVSortUniqueStrings(candidates, sortOptions(detail));
}

QStringList sortedCandidates(TLMCompletionDetail detail, QStringList candidates, QVSortedFoldedTexts &folded)
{
    candidates.removeAll(QString());
    return QVSortUniqueStrings(candidates, sortOptions(detail), &folded);
}

QStringList sortedCandidatesAdding(TLMCompletionDetail detail, const QStringList &sorted,
                                   QStringList additions)
{
    return mergedUnique(detail, sorted, sortedCandidates(detail, std::move(additions)));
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

namespace {

// The candidates that start with the typed text and those that hold it only further on.
struct Groups
{
    QStringList starting, containing;
};

// Candidates are read and shared a few places ahead: their texts lie where their records put them.
constexpr qsizetype readAhead = 16;

Groups matchingGroups(const QStringList &sorted, const QString &matched)
{
    const QStringMatcher matcher(matched, Qt::CaseInsensitive);
    Groups groups;
    const qsizetype count = sorted.size();
    for (qsizetype index = 0; index < count; ++index) {
        if (index + readAhead < count)
            __builtin_prefetch(sorted[index + readAhead].constData());
        const QString &candidate = sorted[index];
        const qsizetype at = matcher.indexIn(candidate);
        if (at == 0)
            groups.starting.append(candidate);
        else if (at > 0)
            groups.containing.append(candidate);
    }
    return groups;
}

// Where the candidates of a list about to be dropped lie in it, when nothing else holds it: its
// texts can move into the next list instead of being shared again. Sharing a text writes its count
// of users, which lies where its record put it; while the user types, most of a long list's
// candidates stay from one keystroke to the next, and dropping the old list would write each count
// once more.
struct ReplacedList
{
    QString *texts = nullptr;
    const QVFoldedTextMatches *places = nullptr;
    // Where each group's first candidate lies in the list (after its header).
    qsizetype startingAt = 0, containingAt = 0;

    explicit ReplacedList(PlacedList *replaced)
    {
        if (!replaced || !replaced->places || !replaced->list.isDetached())
            return;
        places = &*replaced->places;
        texts = replaced->list.data();
        startingAt = 1;
        containingAt = (places->starting.empty() ? 0 : 1 + qsizetype(places->starting.size())) + 1;
    }
};

// For each of `places` (in list order), where the same candidate lies in the replaced list, or -1.
// The groups of both lists are in list order: one walk over each finds them all.
std::vector<qsizetype> placesInReplaced(const ReplacedList &replaced, const std::vector<qint32> &places)
{
    std::vector<qsizetype> found(places.size(), -1);
    const std::vector<qint32> &starting = replaced.places->starting;
    const std::vector<qint32> &containing = replaced.places->containing;
    size_t inStarting = 0, inContaining = 0;
    for (size_t at = 0; at < places.size(); ++at) {
        const qint32 place = places[at];
        while (inStarting < starting.size() && starting[inStarting] < place)
            ++inStarting;
        if (inStarting < starting.size() && starting[inStarting] == place) {
            found[at] = replaced.startingAt + qsizetype(inStarting);
            continue;
        }
        while (inContaining < containing.size() && containing[inContaining] < place)
            ++inContaining;
        if (inContaining < containing.size() && containing[inContaining] == place)
            found[at] = replaced.containingAt + qsizetype(inContaining);
    }
    return found;
}

// The sorted candidates at `places` appended to `candidates`, in that order: moved out of the
// replaced list where it holds them, else shared from the sorted list.
void appendCandidatesAt(QStringList &candidates, const QStringList &sorted, const std::vector<qint32> &places,
                        const ReplacedList &replaced = ReplacedList(nullptr))
{
    const qsizetype first = candidates.size();
    candidates.resize(first + qsizetype(places.size()));
    QString *const out = candidates.data() + first;
    const QString *const sortedData = sorted.constData();
    // Sharing a text writes its count of users, which lies just before its characters: it is asked
    // for a few places ahead, from the list's own entry asked for further ahead still, so that
    // neither read waits on memory.
    const auto askAhead = [&](size_t at) {
        if (at + 4 * readAhead < places.size())
            __builtin_prefetch(sortedData + places[at + 4 * readAhead]);
        if (at + readAhead < places.size())
            __builtin_prefetch(sortedData[places[at + readAhead]].constData() - 8, 1);
    };
    if (!replaced.texts) {
        for (size_t at = 0; at < places.size(); ++at) {
            askAhead(at);
            out[at] = QString(sortedData[places[at]]);
        }
        return;
    }
    const std::vector<qsizetype> inReplaced = placesInReplaced(replaced, places);
    for (size_t at = 0; at < places.size(); ++at) {
        // Only texts to share are asked for: the moved ones are not read.
        if (at + readAhead < places.size() && inReplaced[at + readAhead] < 0)
            __builtin_prefetch(sortedData[places[at + readAhead]].constData() - 8, 1);
        if (inReplaced[at] >= 0)
            out[at] = std::move(replaced.texts[inReplaced[at]]);
        else
            out[at] = QString(sortedData[places[at]]);
    }
}

QStringList candidatesAt(const QStringList &sorted, const std::vector<qint32> &places)
{
    QStringList candidates;
    candidates.reserve(qsizetype(places.size()));
    appendCandidatesAt(candidates, sorted, places);
    return candidates;
}

// The groups moved under their headers, so that each candidate is shared once.
QStringList listUnderHeaders(const QString &matched, Groups groups)
{
    QStringList list;
    list.reserve(groups.starting.size() + groups.containing.size() + 2);
    if (!groups.starting.isEmpty()) {
        list.append(startingHeader(matched));
        list.append(std::move(groups.starting));
    }
    if (!groups.containing.isEmpty()) {
        list.append(containingHeader(matched));
        list.append(std::move(groups.containing));
    }
    if (list.isEmpty())
        list.append(noMatchHeader(matched));
    return list;
}

// The list under headers made straight from the places of the matches, when nothing is merged
// into them: each candidate is written once, into the list that is answered.
QStringList listUnderHeaders(const QString &matched, const QStringList &sorted,
                             const QVFoldedTextMatches &matches, const ReplacedList &replaced)
{
    QStringList list;
    list.reserve(qsizetype(matches.starting.size() + matches.containing.size()) + 2);
    if (!matches.starting.empty()) {
        list.append(startingHeader(matched));
        appendCandidatesAt(list, sorted, matches.starting, replaced);
    }
    if (!matches.containing.empty()) {
        list.append(containingHeader(matched));
        appendCandidatesAt(list, sorted, matches.containing, replaced);
    }
    if (list.isEmpty())
        list.append(noMatchHeader(matched));
    return list;
}

// The list for `matches` written over the replaced list, when nothing else holds that list and the
// text types on from the one it was made for (its folded text begins with that one): every
// candidate that now starts with the text started with the earlier one, and every one that holds
// it held the earlier one, so the new list is the old one with candidates dropped and a few moved
// from the starting group into the containing one. Each candidate is then read and written once,
// where it lies, instead of being moved into a new list of its own and the old one read again to
// be dropped. Candidates are only moved towards the front (a slot is written once what it held was
// taken), but for those that leave the starting group, which wait aside.
std::optional<QStringList> listRewrittenInPlace(const QString &matched, PlacedList *replaced,
                                                const QVFoldedTextMatches &matches)
{
    if (!replaced || !replaced->places || !replaced->list.isDetached())
        return std::nullopt;
    const QVFoldedTextMatches &earlier = *replaced->places;
    if (earlier.generation != matches.generation || matches.generation == 0 || earlier.needle.empty() ||
        !matches.needle.starts_with(earlier.needle))
        return std::nullopt;
    const std::vector<qint32> &oldStarting = earlier.starting, &oldContaining = earlier.containing;
    const std::vector<qint32> &starting = matches.starting, &containing = matches.containing;
    if (starting.empty() && containing.empty())
        return std::nullopt;
    QStringList list = std::move(replaced->list);
    const qsizetype oldSize = list.size();
    const qsizetype containingHeaderAt = oldStarting.empty() ? 0 : 1 + qsizetype(oldStarting.size());
    const qsizetype oldContainingAt = containingHeaderAt + 1;
    const qsizetype size = (starting.empty() ? 0 : 1 + qsizetype(starting.size())) +
                           (containing.empty() ? 0 : 1 + qsizetype(containing.size()));
    // One header more than before when the starting group splits in two.
    if (size > oldSize)
        list.resize(size);
    QString *const texts = list.data();
    texts[0] = QString();
    qsizetype write = starting.empty() ? 0 : 1;
    std::vector<std::pair<qint32, QString>> leaving;
    size_t inStarting = 0, inContaining = 0;
    for (size_t at = 0; at < oldStarting.size(); ++at) {
        const qint32 place = oldStarting[at];
        QString &text = texts[1 + qsizetype(at)];
        if (inStarting < starting.size() && starting[inStarting] == place) {
            if (write != 1 + qsizetype(at))
                texts[write] = std::move(text);
            ++write;
            ++inStarting;
            continue;
        }
        while (inContaining < containing.size() && containing[inContaining] < place)
            ++inContaining;
        if (inContaining < containing.size() && containing[inContaining] == place)
            leaving.emplace_back(place, std::move(text));
        else
            text = QString();
    }
    Q_ASSERT(inStarting == starting.size());
    if (!starting.empty())
        texts[0] = startingHeader(matched);
    if (!oldContaining.empty())
        texts[containingHeaderAt] = QString();
    if (!containing.empty())
        texts[write++] = containingHeader(matched);
    size_t inLeaving = 0, inOld = 0;
    for (const qint32 place : containing) {
        if (inLeaving < leaving.size() && leaving[inLeaving].first == place) {
            texts[write++] = std::move(leaving[inLeaving++].second);
            continue;
        }
        while (inOld < oldContaining.size() && oldContaining[inOld] != place)
            texts[oldContainingAt + qsizetype(inOld++)] = QString();
        Q_ASSERT(inOld < oldContaining.size());
        const qsizetype from = oldContainingAt + qsizetype(inOld++);
        if (write != from)
            texts[write] = std::move(texts[from]);
        ++write;
    }
    for (; inOld < oldContaining.size(); ++inOld)
        texts[oldContainingAt + qsizetype(inOld)] = QString();
    list.resize(size);
    return list;
}

} // namespace

QStringList filteredList(TLMCompletionDetail detail, const QStringList &sorted,
                         const std::optional<QString> &text)
{
    if (!text)
        return sorted;
    const QString matched = matchedText(detail, *text);
    if (matched.isEmpty())
        return sorted;
    return listUnderHeaders(matched, matchingGroups(sorted, matched));
}

QStringList filteredList(TLMCompletionDetail detail, const QStringList &sorted,
                         const QVSortedFoldedTexts &folded, const QStringList &additions,
                         const std::optional<QString> &text)
{
    return placedFilteredList(detail, sorted, folded, additions, text, nullptr).list;
}

PlacedList placedFilteredList(TLMCompletionDetail detail, const QStringList &sorted,
                              const QVSortedFoldedTexts &folded, const QStringList &additions,
                              const std::optional<QString> &text, PlacedList *replaced)
{
    const QString matched = text ? matchedText(detail, *text) : QString();
    if (matched.isEmpty() || !QVFoldedTextsCanMatch(matched))
        return {filteredList(detail, sortedCandidatesAdding(detail, sorted, additions), text), std::nullopt};
    // Filtering each part and merging the groups gives the groups of the merged list: candidates
    // that count as the same fold alike, so they fall in one group and stay neighbours there.
    // While the user types on, the text holds the one the replaced list was made for: only that
    // list's finds can hold it.
    QVFoldedTextMatches *const earlier = replaced && replaced->places ? &*replaced->places : nullptr;
    QVFoldedTextMatches matches = QVFoldedTextsMatching(folded, matched, earlier);
    const Groups added = matchingGroups(sortedCandidates(detail, additions), matched);
    if (added.starting.isEmpty() && added.containing.isEmpty()) {
        if (std::optional<QStringList> list = listRewrittenInPlace(matched, replaced, matches))
            return {std::move(*list), std::move(matches)};
        QStringList list = listUnderHeaders(matched, sorted, matches, ReplacedList(replaced));
        return {std::move(list), std::move(matches)};
    }
    Groups groups = {candidatesAt(sorted, matches.starting), candidatesAt(sorted, matches.containing)};
    groups.starting = mergedUnique(detail, groups.starting, added.starting);
    groups.containing = mergedUnique(detail, groups.containing, added.containing);
    return {listUnderHeaders(matched, std::move(groups)), std::nullopt};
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

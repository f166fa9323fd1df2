/*
 * Finds the completion list for a box or a split line, reusing a cached one while it still serves
 * the typed text. Both kinds of request rest on the same sorted candidates, which are fetched from
 * the source on the first request after a reset. Box requests keep their cache in a member and
 * recycle the replaced list; split-line requests read and write theirs in the line's dictionary. A
 * reset of the detail has to follow a change in the candidates, because nothing here notices one
 * by itself.
 */
#include "model/completion/TLMEntrySheetCompletionLists.h"

using namespace TLMCompletionLists;

namespace {

// Drops a cached list. Its texts lie where their records put them, and a plain release of a long
// list waits on memory for each text's count of users in turn: a list held nowhere else releases
// its texts one by one, asking for each count a few texts ahead.
void release(QStringList &list)
{
    // Calling data() on a shared list would first copy it, so only a list with a single holder
    // takes this path; a shared one just gives up its hold below.
    if (list.isDetached()) {
        constexpr qsizetype readAhead = 16;
        QString *const texts = list.data();
        const qsizetype count = list.size();
        for (qsizetype index = 0; index < count; ++index) {
            // With 40 texts, index 0 asks for text 16 and index 23 for text 39; from index 24 on
            // there is nothing left ahead to ask for.
            if (index + readAhead < count)
                __builtin_prefetch(texts[index + readAhead].constData() - 8, 1);
            // Assigning an empty QString gives up this text's hold now, while its count is at
            // hand, so the list's own release finds nothing left to wait for.
            texts[index] = QString();
        }
    }
    list = QStringList();
}

// Leaves the optional without a value, which the caches read as "no list made", unlike an empty
// list.
void release(std::optional<QStringList> &list)
{
    if (list)
        release(*list);
    list.reset();
}

} // namespace

TLMEntrySheetCompletionLists::TLMEntrySheetCompletionLists(TLMCompletionCandidatesSource &source)
    : source(source)
{
}

const QStringList &TLMEntrySheetCompletionLists::sortedSharedCandidates(TLMCompletionDetail detail)
{
    // A reference into the array, so the list made below is stored and later calls return it
    // without asking the source again.
    std::optional<QStringList> &shared = sortedShared[index(detail)];
    // The sorted list and its folded form are filled by one call and belong together: places found
    // in the folded texts are positions in this sorted list.
    if (!shared)
        shared =
            sortedCandidates(detail, source.completionSharedCandidates(detail), foldedShared[index(detail)]);
    return *shared;
}

TLMEntrySheetCompletionLists::Answer
TLMEntrySheetCompletionLists::entrySheetList(TLMCompletionDetail detail, const std::optional<QString> &text,
                                             const Cache &cache)
{
    // The answer counts as rebuilt unless the cache already holds an empty list, so a caller
    // stores the empty list once and not on each further request.
    if (!source.completionIsEditing())
        return {{}, !cache.list || !cache.list->isEmpty()};
    if (cache.list && cachedListServes(detail, text, cache.lastText))
        return {*cache.list, false};
    // Has to run before the folded texts are used, since this call is what fills them after a
    // reset.
    const QStringList &sorted = sortedSharedCandidates(detail);
    return {filteredList(detail, sorted, foldedShared[index(detail)],
                         source.completionSheetCandidates(detail), text),
            true};
}

QStringList TLMEntrySheetCompletionLists::entrySheetList(TLMCompletionDetail detail,
                                                         const std::optional<QString> &text)
{
    Cache &cached = caches[index(detail)];
    // Only a request that needs a new list while editing goes this way; a cached list that serves,
    // or no editing at all, falls through to the general method below.
    if (source.completionIsEditing() && !(cached.list && cachedListServes(detail, text, cached.lastText))) {
        // The new list replaces the cached one, which hands over the candidates both hold.
        PlacedList replaced{cached.list ? std::move(*cached.list) : QStringList(), std::move(cached.places)};
        // A moved-from optional still counts as holding a value, so the cache is emptied
        // explicitly.
        cached = {};
        // The sorted and folded candidates are both passed by reference, so the folded texts are
        // filled by the time the call starts, whichever argument is evaluated first.
        PlacedList made =
            placedFilteredList(detail, sortedSharedCandidates(detail), foldedShared[index(detail)],
                               source.completionSheetCandidates(detail), text, &replaced);
        release(replaced.list);
        // The cache and the caller share one list. Its texts can be moved out at the next
        // keystroke only if the caller has let go of its copy by then.
        cached = {made.list, text, std::move(made.places)};
        return made.list;
    }
    Answer answer = entrySheetList(detail, text, cached);
    // Reached as rebuilt when nothing is being edited: the empty list takes the place of the
    // cached one, and it has no candidates to place.
    if (answer.rebuilt) {
        release(cached.list);
        cached = {answer.list, text, std::nullopt};
    }
    return answer.list;
}

QStringList TLMEntrySheetCompletionLists::entrySheetToFroms(const std::optional<QString> &text)
{
    return entrySheetList(TLMCompletionDetail::toFrom, text);
}

QStringList TLMEntrySheetCompletionLists::entrySheetDescriptions(const std::optional<QString> &text)
{
    return entrySheetList(TLMCompletionDetail::description, text);
}

QStringList TLMEntrySheetCompletionLists::entrySheetCategories(const std::optional<QString> &text)
{
    return entrySheetList(TLMCompletionDetail::category, text);
}

QString TLMEntrySheetCompletionLists::listKey(TLMCompletionDetail detail)
{
    // The category case leaves the switch for the final return, so the function returns a key on
    // every path.
    switch (detail) {
    case TLMCompletionDetail::toFrom:
        return QStringLiteral("entrySheetToFroms");
    case TLMCompletionDetail::description:
        return QStringLiteral("entrySheetDescriptions");
    case TLMCompletionDetail::category:
        break;
    }
    return QStringLiteral("entrySheetCategories");
}

QString TLMEntrySheetCompletionLists::lastTextKey(TLMCompletionDetail detail)
{
    switch (detail) {
    case TLMCompletionDetail::toFrom:
        return QStringLiteral("lastEntrySheetToFromsStringToMatch");
    case TLMCompletionDetail::description:
        return QStringLiteral("lastEntrySheetDescriptionsStringToMatch");
    case TLMCompletionDetail::category:
        break;
    }
    return QStringLiteral("lastEntrySheetCategoriesStringToMatch");
}

QStringList TLMEntrySheetCompletionLists::entrySheetList(TLMCompletionDetail detail,
                                                         const std::optional<QString> &text,
                                                         QVariantMap &splitLineItem)
{
    // The dictionary keeps no places, so a new list for a split line is searched from all
    // candidates. A missing last text stays without a value, which means the list was made without
    // text.
    Cache cached;
    const auto list = splitLineItem.constFind(listKey(detail));
    if (list != splitLineItem.cend())
        cached.list = list->toStringList();
    const auto lastText = splitLineItem.constFind(lastTextKey(detail));
    if (lastText != splitLineItem.cend())
        cached.lastText = lastText->toString();
    Answer answer = entrySheetList(detail, text, cached);
    if (answer.rebuilt) {
        splitLineItem.insert(listKey(detail), answer.list);
        // A list made without text must not keep the previous key, or it would later pass for the
        // list made for that old text.
        if (text)
            splitLineItem.insert(lastTextKey(detail), *text);
        else
            splitLineItem.remove(lastTextKey(detail));
    }
    return answer.list;
}

QStringList TLMEntrySheetCompletionLists::entrySheetToFroms(const std::optional<QString> &text,
                                                            QVariantMap &splitLineItem)
{
    return entrySheetList(TLMCompletionDetail::toFrom, text, splitLineItem);
}

QStringList TLMEntrySheetCompletionLists::entrySheetDescriptions(const std::optional<QString> &text,
                                                                 QVariantMap &splitLineItem)
{
    return entrySheetList(TLMCompletionDetail::description, text, splitLineItem);
}

QStringList TLMEntrySheetCompletionLists::entrySheetCategories(const std::optional<QString> &text,
                                                               QVariantMap &splitLineItem)
{
    return entrySheetList(TLMCompletionDetail::category, text, splitLineItem);
}

void TLMEntrySheetCompletionLists::reset(TLMCompletionDetail detail, QList<QVariantMap> *splitLineItems)
{
    caches[index(detail)] = {};
    // Only the sorted list is dropped. The folded texts are stale from here on, but are not read
    // before sortedSharedCandidates has filled them again.
    sortedShared[index(detail)].reset();
    if (!splitLineItems)
        return;
    // Iterates by reference so that the keys go from the caller's own lines and not from copies.
    for (QVariantMap &line : *splitLineItems) {
        line.remove(listKey(detail));
        line.remove(lastTextKey(detail));
    }
}

void TLMEntrySheetCompletionLists::resetEntrySheetToFroms(QList<QVariantMap> *splitLineItems)
{
    reset(TLMCompletionDetail::toFrom, splitLineItems);
}

void TLMEntrySheetCompletionLists::resetEntrySheetDescriptions(QList<QVariantMap> *splitLineItems)
{
    reset(TLMCompletionDetail::description, splitLineItems);
}

void TLMEntrySheetCompletionLists::resetEntrySheetCategories(QList<QVariantMap> *splitLineItems)
{
    reset(TLMCompletionDetail::category, splitLineItems);
}

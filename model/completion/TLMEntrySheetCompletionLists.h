// The completion lists of the entry, schedule and multiple-change sheets with their caches: one
// cache per detail for the sheets' boxes (the five boxes of a detail are never open together), and
// one per split line, kept in the line's working dictionary under the keys below. A request with a
// text makes the list for it unless the cache was made for the same text; a request without text
// (how a combo box reads its list) answers the cached list, or the whole sorted list when none is
// cached. With nothing being edited every list is empty.
//
// The sorted candidates of each detail are kept too, with their texts folded in one buffer, so
// that a keystroke only searches that buffer; a reset of the detail drops them with the caches.
// The sheets reset a detail whenever what its candidates come from may have changed: populate and
// close, split lines removed, pasted or edited, the split tab entered, spellings replaced.
#pragma once

#include "foundation/text/QVSortingFoldedTexts.h"
#include "model/completion/TLMCompletionCandidatesSource.h"
#include "model/completion/TLMCompletionLists.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

class TLMEntrySheetCompletionLists
{
public:
    // The source outlives the lists.
    explicit TLMEntrySheetCompletionLists(TLMCompletionCandidatesSource &source);

    // A cached list and the text it was made for.
    struct Cache
    {
        std::optional<QStringList> list;
        std::optional<QString> lastText;
        // Where the list's candidates lie in the sorted candidates, when it holds them alone.
        std::optional<QVFoldedTextMatches> places;
    };
    // The list for `text` given a cache; `rebuilt` tells a new list from the cached one.
    struct Answer
    {
        QStringList list;
        bool rebuilt = false;
    };
    Answer entrySheetList(TLMCompletionDetail detail, const std::optional<QString> &text, const Cache &cache);

    // For the sheets' boxes, through the detail's own cache. A new list is cached with the text as
    // received (a category text with its colons).
    QStringList entrySheetToFroms(const std::optional<QString> &text);
    QStringList entrySheetDescriptions(const std::optional<QString> &text);
    QStringList entrySheetCategories(const std::optional<QString> &text);
    QStringList entrySheetList(TLMCompletionDetail detail, const std::optional<QString> &text);
    const Cache &cache(TLMCompletionDetail detail) const { return caches[index(detail)]; }

    // For one split line, through the cache in its dictionary.
    QStringList entrySheetToFroms(const std::optional<QString> &text, QVariantMap &splitLineItem);
    QStringList entrySheetDescriptions(const std::optional<QString> &text, QVariantMap &splitLineItem);
    QStringList entrySheetCategories(const std::optional<QString> &text, QVariantMap &splitLineItem);
    QStringList entrySheetList(TLMCompletionDetail detail, const std::optional<QString> &text,
                               QVariantMap &splitLineItem);
    // The split-line cache keys of a detail: the list's and its last text's.
    static QString listKey(TLMCompletionDetail detail);
    static QString lastTextKey(TLMCompletionDetail detail);

    // Drops the detail's caches: the boxes', the sorted candidates and those of every line given
    // (none when no entry or schedule is being edited). The sheet then reloads its box and the
    // detail's cells.
    void resetEntrySheetToFroms(QList<QVariantMap> *splitLineItems);
    void resetEntrySheetDescriptions(QList<QVariantMap> *splitLineItems);
    void resetEntrySheetCategories(QList<QVariantMap> *splitLineItems);
    void reset(TLMCompletionDetail detail, QList<QVariantMap> *splitLineItems);

private:
    static size_t index(TLMCompletionDetail detail) { return size_t(detail); }
    const QStringList &sortedSharedCandidates(TLMCompletionDetail detail);

    TLMCompletionCandidatesSource &source;
    std::array<Cache, 3> caches;
    std::array<std::optional<QStringList>, 3> sortedShared;
    // The sorted shared candidates folded for filtering them. A reset keeps their buffers to be
    // filled again: memory asked of the system afresh costs a page fault for every page of it.
    std::array<QVSortedFoldedTexts, 3> foldedShared;
};

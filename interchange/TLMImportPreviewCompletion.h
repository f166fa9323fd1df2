// The completion lists of the preview's entry sheets: the to/from, description and category boxes
// and the split lines' cells, with their caches. The candidates are the preview's: its preferred
// lists, which count the preview entries already changed, and the full names of its working copy
// of the categories, which holds the categories the import adds. The sheet tells which entry it
// edits, its working split lines and the values of its boxes while the user is elsewhere; sorting,
// filtering under headers and caching are the entry sheets' own lists.
#pragma once

#include "model/completion/TLMEntrySheetCompletionLists.h"

#include <QList>
#include <QVariantMap>

#include <array>

class TLMImportEntry;
class TLMImportPreview;

class TLMImportPreviewCompletion : public TLMCompletionCandidatesSource
{
public:
    explicit TLMImportPreviewCompletion(TLMImportPreview &preview);

    // The entry open in a sheet and its working split lines (keys "toFrom", "description",
    // "category"); null for none. The lines outlive the editing. Every cached list is dropped, as
    // when a sheet is filled or closed.
    void setEditEntry(const TLMImportEntry *entry, QList<QVariantMap> *splitLineItems);
    // What a box of the sheet shows while it is not being edited; empty for nothing.
    void setSheetBoxValue(TLMCompletionDetail detail, const QString &value);

    // The box's list, and a split line's through the cache in its dictionary.
    QStringList entrySheetList(TLMCompletionDetail detail, const std::optional<QString> &text);
    QStringList entrySheetList(TLMCompletionDetail detail, const std::optional<QString> &text,
                               QVariantMap &splitLineItem);
    // Drops the detail's caches, the box's and every split line's.
    void reset(TLMCompletionDetail detail);
    const TLMEntrySheetCompletionLists::Cache &cache(TLMCompletionDetail detail) const
    {
        return lists.cache(detail);
    }

    bool completionIsEditing() override;
    QStringList completionSharedCandidates(TLMCompletionDetail detail) override;
    QStringList completionSheetCandidates(TLMCompletionDetail detail) override;

private:
    TLMImportPreview &preview;
    TLMEntrySheetCompletionLists lists;
    const TLMImportEntry *editEntry = nullptr;
    QList<QVariantMap> *editSplitLineItems = nullptr;
    std::array<QString, 3> boxValues;
};

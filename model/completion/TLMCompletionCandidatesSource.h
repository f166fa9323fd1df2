// What the completion lists ask of the sheets that show them: whether anything is being edited,
// and the candidates of a detail. The sheets gather them from the account, the document and their
// own controls; the lists sort, filter and cache them.
#pragma once

#include "model/completion/TLMCompletionLists.h"

#include <QStringList>

class TLMCompletionCandidatesSource
{
public:
    virtual ~TLMCompletionCandidatesSource() = default;

    // An entry (with its working dictionary), several entries or a scheduled entry is being edited.
    virtual bool completionIsEditing() = 0;
    // The candidates that stay put while a sheet is open: the account's preferred lists of the
    // detail, or the document's category full names. They are read once after each reset.
    virtual QStringList completionSharedCandidates(TLMCompletionDetail detail) = 0;
    // The candidates the sheet's own controls add, read every time a list is made: the text of a
    // box that is not being edited and the split lines' values (for categories, every level of
    // each full name).
    virtual QStringList completionSheetCandidates(TLMCompletionDetail detail) = 0;
};

// Copied entries become new entries of an account (or of one of its folders), all or nothing. The
// entries are a payload's dictionaries that passed the whole-payload check (TLMEntryPasteboard.h),
// and the questions (TLMEntryPasteQuestions.h) have been answered. Every pasted entry gets a new
// identifier; within the document it was copied from, a transfer to a third account gets a new other
// half there, and any other link is dropped. Categories and types are found as
// TLMEntryPasteMatching.h says, and made when missing. New categories, types, entries, other halves
// and the touched accounts' rows are written inside one write guard: a failure leaves the database
// and the objects in memory as they were, and shows the errors on `window`.
#pragma once

#include <QList>
#include <QVariantList>

#include <memory>
#include <optional>

class QObject;
class TLMAccount;
class TLMAccountEntry;
class TLMAccountFolder;
class TLMAccountsDocument;

namespace TLMEntryPaste {

struct Request
{
    QVariantList entries;
    // Whether the entries were copied from this very document.
    bool sameDocument = false;
    // Resolved and reconciled come off every pasted entry and new other half.
    bool clearStatus = false;
    // Every new entry's, other half's and type's time.
    double startTime = 0;
};

// The pasted entries, in payload order; nothing when the paste failed (everything is undone).
[[nodiscard]] std::optional<QList<std::shared_ptr<TLMAccountEntry>>>
pasteEntries(const Request &request, TLMAccountsDocument &document, TLMAccount &target,
             TLMAccountFolder *folder, QObject *window);

} // namespace TLMEntryPaste

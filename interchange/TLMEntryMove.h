// Dragged entries of this very document move to another account or folder, all or nothing. They
// keep their identifiers; they leave whichever list of their account held them and join the
// target's. Into another account, a transfer to the target itself loses its other half (removed
// with a tombstone), the status may be cleared, and each entry's type follows by kind and name,
// made in the target when it has none; the other halves of the moved transfers name the target.
// The entries' rows, the other halves, the target's types and every touched account are written
// inside one write guard: a failure leaves the database and the objects in memory as they were,
// and shows the errors on `window`.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>

#include <memory>

class QObject;
class QVUIIDCreatorsController;
class TLMAccount;
class TLMAccountEntry;
class TLMAccountFolder;
class TLMAccountsDocument;

namespace TLMEntryMove {

// The entries the encoded identifiers name among all entries of `source` (its own list and its
// folders'), in the identifiers' order; identifiers it does not hold are skipped.
QList<std::shared_ptr<TLMAccountEntry>> draggedEntries(const QList<QVEncodedUIID> &identifiers,
                                                       TLMAccount &source,
                                                       const QVUIIDCreatorsController &creators);

struct Request
{
    // Entries of `source`, in the order they are to arrive.
    QList<std::shared_ptr<TLMAccountEntry>> entries;
    TLMAccount *source = nullptr;
    // Resolved and reconciled come off every entry moved into another account.
    bool clearStatus = false;
    // The time of the new types.
    double startTime = 0;
};

// False when nothing moved (everything is undone).
[[nodiscard]] bool moveEntries(const Request &request, TLMAccountsDocument &document, TLMAccount &target,
                               TLMAccountFolder *folder, QObject *window);

} // namespace TLMEntryMove

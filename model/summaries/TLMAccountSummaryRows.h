// The rows of account summaries in `summaries` and their tombstones in `removedsummaries`. A summary
// has no writer of its own: its owner stores it, an account with its own identifier, the document
// its All Accounts summaries with the owner {0, 0}. Both call these functions, which bind the owner
// first. Every writer is all or nothing, collects its errors in an error scope of its own (which
// the caller's scope receives) and answers false for a null database without touching anything.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3;
class TLMAccountSummary;

// The owner columns of a summary that belongs to All Accounts.
inline QVUIID TLMAllAccountsSummariesOwner()
{
    return QVUIIDMake(0, 0);
}

// The track-removes style of a removal: 0x1 adds the summary's tombstone.
enum TLMSummaryTrackRemovesStyle : int32_t { TLMSummaryTrackRemovesRecord = 0x1 };

// Updates the summary's row, found by its identifier, or inserts one.
[[nodiscard]] bool TLMWriteSummaryToSQLite3(const TLMAccountSummary &summary, const QVUIID &owner,
                                            sqlite3 *database);
// Replaces every row of the owner with one row per summary, in list order. On a failure the
// owner's rows stay as they were.
[[nodiscard]] bool TLMWriteSummariesToSQLite3(const QList<std::shared_ptr<TLMAccountSummary>> &summaries,
                                              const QVUIID &owner, sqlite3 *database);
// Deletes the summary's row; with bit 0x1 of the style, adds its tombstone dated now.
[[nodiscard]] bool TLMRemoveSummaryFromSQLite3(const TLMAccountSummary &summary, sqlite3 *database,
                                               int32_t trackRemovesStyle);
// Sets the summary's modification time to now and stores only that column; a summary without a
// row is written whole for the owner. A failure puts the previous time back.
[[nodiscard]] bool TLMUpdateSummaryModifiedDateWithSQLite3(TLMAccountSummary &summary, const QVUIID &owner,
                                                           sqlite3 *database);

// The options dictionaries of an account's summaries, in stored order; nothing after a failure.
[[nodiscard]] std::optional<QList<QVariantMap>> TLMSummaryOptionsOfAccountWithSQLite3(const QVUIID &account,
                                                                                      sqlite3 *database);
// The All Accounts summaries, sorted by name (nameIsGreaterThan); nothing after a failure.
[[nodiscard]] std::optional<QList<std::shared_ptr<TLMAccountSummary>>>
TLMAllAccountsSummariesWithSQLite3(sqlite3 *database);

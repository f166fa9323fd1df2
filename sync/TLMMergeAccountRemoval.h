// How a merge removes an account with everything that belongs to it: the account record's own
// removal (its row, entries with their split line items, types, schedules with their split line
// items, summaries, folders and preferred lists) and the removal of each of its smart folders,
// all in one savepoint. The merge removes with tombstone style 0: it writes no tombstones here,
// since it merges the tombstones of both databases itself afterwards. Errors go to the caller's
// error scope.
#pragma once

#include "foundation/identifiers/QVUIID.h"

struct sqlite3;

[[nodiscard]] bool TLMMergeRemoveAccount(sqlite3 *database, const QVUIID &idee);

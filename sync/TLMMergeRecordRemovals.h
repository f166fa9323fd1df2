// How a merge removes an account with everything that belongs to it, and a smart folder with its
// condition groups and their conditions. The merge removes with tombstone style 0: it writes no
// tombstones here, since it merges the tombstones of both databases itself afterwards. Each removal
// is all or nothing in its own savepoint; errors go to the caller's error scope.
#pragma once

#include "foundation/identifiers/QVUIID.h"

struct sqlite3;

// The account's row, its entries with their split line items, types, schedules with their split
// line items, summaries, folders, smart folders and preferred lists (through the account record).
[[nodiscard]] bool TLMMergeRemoveAccount(sqlite3 *database, const QVUIID &idee);
// The smart folder's row, its condition groups and their conditions.
[[nodiscard]] bool TLMMergeRemoveSmartFolder(sqlite3 *database, const QVUIID &idee);

// Brings a register up to date after a command changed its entries in place (flags, categories,
// amounts). Refilling a register sorts its rows, rebuilds the view and restores the selection, which
// costs far more than the command itself in a long register; when the entries its filter now gives
// are the rows it shows, in the same order, and that order still follows the register's sort, the
// rows stay and only their contents are redrawn: the same rows a refill would give, with the
// selection and the scroll position left as they are.
#pragma once

#include "model/accounts/TLMAccount.h"

class TLMAccountEntryOutlineViewController;

// Whether refilling the register with `filtered` would give the rows it shows, in their order.
bool TLMRegisterRowsStay(const TLMAccountEntryOutlineViewController &list,
                         const TLMAccountEntryList &filtered);
// Shows `filtered` in the register; answers whether its rows were kept (false: it was refilled).
bool TLMRefreshRegisterEntries(TLMAccountEntryOutlineViewController &list,
                               const TLMAccountEntryList &filtered);

// The same, for a change of `changed` that shows in their own rows alone (no balance, no other
// half): when the rows stay, only the rows on screen of those entries and of their split lines are
// drawn again.
bool TLMRefreshRegisterEntries(TLMAccountEntryOutlineViewController &list, const TLMAccountEntryList &filtered,
                               const QList<TLMAccountEntry *> &changed);

// Repaints the register's rows on screen after their entries' values changed but not their order,
// membership or height.
void TLMRedrawRegisterRows(TLMAccountEntryOutlineViewController &list);
// Repaints the rows on screen of `changed` and of their split lines.
void TLMRedrawRegisterRowsOf(TLMAccountEntryOutlineViewController &list, const QList<TLMAccountEntry *> &changed);

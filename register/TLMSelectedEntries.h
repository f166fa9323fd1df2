// The entries a register's commands act on: those whose own rows are selected, in the register's
// order, as the shared records the writers take.
#pragma once

#include "model/accounts/TLMAccount.h"

class TLMAccountEntryOutlineViewController;

TLMAccountEntryList TLMSelectedEntries(const TLMAccountEntryOutlineViewController &list);
// The accounts of the entries, each once, in the order first met.
QList<TLMAccount *> TLMAccountsOfEntries(const TLMAccountEntryList &entries);

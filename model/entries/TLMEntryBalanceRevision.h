#pragma once

// A count that moves on whenever anything a balance is worked out from may have changed in any
// entry or list of entries: a date, an amount, a split line, the void flag, a list's members.
// An entry's identifier (the order among entries of one day) and account are given before it
// joins a list, and a list that takes it moves the count. Balances worked out at one value still
// hold while it has not moved. Safe from any thread.
//
// A second count moves only with the changes whose account was not told where they are (see
// TLMAccount::noteBalancesChangedFrom): while it stands, an account that was told of every change
// to its entries can walk again from the earliest of them instead of from its first entry.

#include <cstdint>

uint64_t TLMEntryBalanceRevision();
// A change no account was told of: every account walks all its entries again.
void TLMEntryBalanceInputsChanged();
// A change the account holding the entry was told of, or of an entry no account holds.
void TLMEntryBalanceInputsChangedAndTold();
uint64_t TLMEntryBalanceUntoldRevision();

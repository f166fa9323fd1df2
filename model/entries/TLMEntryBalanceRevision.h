#pragma once

// A count that moves on whenever anything a balance is worked out from may have changed in any
// entry or list of entries: a date, an amount, a split line, the void flag, a list's members.
// An entry's identifier (the order among entries of one day) and account are given before it
// joins a list, and a list that takes it moves the count. Balances worked out at one value still
// hold while it has not moved. Safe from any thread.

#include <cstdint>

uint64_t TLMEntryBalanceRevision();
void TLMEntryBalanceInputsChanged();

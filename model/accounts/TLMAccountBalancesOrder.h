// The date order an account's last balances walk took, as positions in its all-entries order. The
// next walk tries it first, with the entries added since placed into it: one new entry then costs
// a few comparisons instead of a sort of the whole account. The walk checks the order it is given
// entry by entry, so an order that no longer holds only costs the sort it would have made anyway.
#pragma once

#include <cstdint>
#include <vector>

class TLMAccount;

// The order kept for `account`, taken out (empty when none is kept).
std::vector<uint32_t> TLMTakeAccountBalancesOrder(const TLMAccount &account);
void TLMKeepAccountBalancesOrder(const TLMAccount &account, std::vector<uint32_t> order);
// Called as the account goes, so that its order neither outlives it nor passes to another.
void TLMForgetAccountBalancesOrder(const TLMAccount &account);

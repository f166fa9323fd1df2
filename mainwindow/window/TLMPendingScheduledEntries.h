// How many scheduled entries of an account wait to be committed, as the accounts list's badge and
// the reminder's double-click ask for it: the account's own count of occurrences up to today. The
// one function below can be replaced (tests give their own counts).
#pragma once

#include <functional>

class TLMAccount;

namespace TLMPendingScheduledEntries {

using Counter = std::function<int(const TLMAccount &account)>;

int numberOfPendingScheduledEntries(const TLMAccount &account);
// An empty counter brings back the account's own count.
void setCounter(Counter counter);

} // namespace TLMPendingScheduledEntries

/*
 * Answers an account's pending count through one replaceable counter shared by the whole program.
 */
#include "mainwindow/window/TLMPendingScheduledEntries.h"

#include "model/accounts/TLMAccount.h"

namespace {

TLMPendingScheduledEntries::Counter &installedCounter()
{
    // Starts empty, and an empty std::function tests false, so the account itself is asked.
    static TLMPendingScheduledEntries::Counter counter;
    return counter;
}

} // namespace

int TLMPendingScheduledEntries::numberOfPendingScheduledEntries(const TLMAccount &account)
{
    const Counter &counter = installedCounter();
    return counter ? counter(account) : account.numberOfPendingScheduledEntries();
}

void TLMPendingScheduledEntries::setCounter(Counter counter)
{
    installedCounter() = std::move(counter);
}

/*
 * Keeps two process-wide atomic counters that start at 1: an untold change moves both, a told one
 * only the first. Relaxed ordering keeps increments whole but publishes no other data.
 */
#include "model/entries/TLMEntryBalanceRevision.h"

#include <atomic>

namespace {

std::atomic<uint64_t> revision{1};
std::atomic<uint64_t> untoldRevision{1};

} // namespace

uint64_t TLMEntryBalanceRevision()
{
    return revision.load(std::memory_order_relaxed);
}

void TLMEntryBalanceInputsChanged()
{
    untoldRevision.fetch_add(1, std::memory_order_relaxed);
    revision.fetch_add(1, std::memory_order_relaxed);
}

void TLMEntryBalanceInputsChangedAndTold()
{
    revision.fetch_add(1, std::memory_order_relaxed);
}

uint64_t TLMEntryBalanceUntoldRevision()
{
    return untoldRevision.load(std::memory_order_relaxed);
}

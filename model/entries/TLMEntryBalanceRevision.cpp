#include "model/entries/TLMEntryBalanceRevision.h"

#include <atomic>

namespace {

std::atomic<uint64_t> revision{1};

} // namespace

uint64_t TLMEntryBalanceRevision()
{
    return revision.load(std::memory_order_relaxed);
}

void TLMEntryBalanceInputsChanged()
{
    revision.fetch_add(1, std::memory_order_relaxed);
}

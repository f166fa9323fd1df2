// The plain side of the register benchmarks that change a document's rows: entries listed as the
// plain table lists them, in the order the program shows them, each known by its identifier, so
// that both sides change the same rows of the same database (the plain side in a copy of it).
#pragma once

#include "bench/support/BenchPlainEntries.h"
#include "model/entries/TLMAccountEntry.h"

#include <memory>
#include <vector>

namespace bench {

// `entries` in their order, as plain entries numbered by their identifiers.
template <typename Entries> std::vector<PlainEntry> plainEntriesOf(const Entries &entries)
{
    std::vector<PlainEntry> plain;
    plain.reserve(size_t(entries.size()));
    for (const auto &entry : entries)
        plain.push_back({entry->date(), entry->idee().number, entry->amount(), entry->idee().creator});
    return plain;
}

} // namespace bench

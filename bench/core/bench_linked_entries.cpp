// The repair of every transfer's to/from after an account's settings are saved, with nothing left
// to change, against the least any such repair does: an index from identifier to place built over
// plain records, and one look-up of each transfer's other half. The repair may cost at most 3×
// that, and 10 times the entries at most 12 times the time.
#include "bench/support/BenchAccounts.h"
#include "bench/support/BenchRatio.h"

#include <unordered_map>
#include <vector>

namespace {

struct PlainEntry
{
    QVUIID idee;
    QVUIID linkedEntry;
    int32_t flags;
    int account;
};

quint64 keyOf(const QVUIID &idee)
{
    return (quint64(quint32(idee.creator)) << 32) | quint32(idee.number);
}

std::vector<PlainEntry> plainEntries(TLMAccountsDocument &document)
{
    std::vector<PlainEntry> plain;
    for (int a = 0; a < document.accounts().size(); ++a) {
        for (const auto &entry : document.accounts().at(a)->entries())
            plain.push_back({entry->idee(), entry->linkedEntry(), entry->entryFlags(), a});
    }
    return plain;
}

// How many transfers have their other half in another account.
size_t baseline(const std::vector<PlainEntry> &entries)
{
    std::unordered_map<quint64, size_t> places;
    places.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        places.emplace(keyOf(entries[i].idee), i);
    size_t found = 0;
    for (const PlainEntry &entry : entries) {
        if (!(entry.flags & TLMAccountEntry::LinkedFlag))
            continue;
        const auto other = places.find(keyOf(entry.linkedEntry));
        found += other != places.end() && entries[other->second].account != entry.account;
    }
    return found;
}

void BM_SyncLinkedEntriesWithNothingToChange(benchmark::State &state)
{
    TLMAccountsDocument document;
    BenchAccounts::fill(document, int(state.range(0)));
    const std::vector<PlainEntry> plain = plainEntries(document);
    BenchRatio::compare(
        state, [] {}, [&] { benchmark::DoNotOptimize(baseline(plain)); },
        [&] {
            if (!document.accounts_SyncLinkedEntries())
                qFatal("the repair failed");
        });
}

} // namespace

BENCHMARK(BM_SyncLinkedEntriesWithNothingToChange)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The All Accounts cache rebuilt and all seven totals asked, as the main window does after a command
// that changes entries, against the least such totals cost: one loop over plain records of amount,
// flags and rate that converts each addend and rounds it to cents. The document may cost at most 3×
// that, and 10 times the entries at most 12 times the time.
//
// The cache shares each member's lists, and the totals walk them. The one joined list of shared
// entries is made only for a caller that asks for it; it costs a reference count per entry, made
// and later dropped, and is measured against the same copy into one std::vector.
#include "bench/support/BenchAccounts.h"
#include "bench/support/BenchRatio.h"

#include "foundation/numbers/QVNumeric.h"

#include <vector>

namespace {

struct PlainEntry
{
    double amount;
    int32_t flags;
    double rate;
};

std::vector<PlainEntry> plainEntries(TLMAccountsDocument &document)
{
    std::vector<PlainEntry> plain;
    for (const auto &account : document.accounts()) {
        for (const auto &entry : account->entries())
            plain.push_back({entry->amount(), entry->entryFlags(), account->currency()->rate()});
    }
    return plain;
}

// The three totals that walk the entries: resolved, debits and deposits.
double baseline(const std::vector<PlainEntry> &entries, double documentRate)
{
    double resolved = 0, debits = 0, deposits = 0;
    for (const PlainEntry &entry : entries) {
        if (entry.flags & TLMAccountEntry::VoidFlag)
            continue;
        const double converted = QVRoundToCents(entry.amount * entry.rate / documentRate);
        if (entry.flags & TLMAccountEntry::ClearedFlag)
            resolved += converted;
        if (entry.flags & TLMAccountEntry::DebitFlag)
            debits += converted;
        if (entry.flags & TLMAccountEntry::DepositFlag)
            deposits += converted;
    }
    return QVRoundToCents(resolved) + QVRoundToCents(debits) + QVRoundToCents(deposits);
}

void BM_RebuildAllAccountsEntriesAndTotals(benchmark::State &state)
{
    TLMAccountsDocument document;
    BenchAccounts::fill(document, int(state.range(0)));
    const std::vector<PlainEntry> plain = plainEntries(document);
    const double documentRate = document.currency()->rate();
    BenchRatio::compare(
        state, [] {}, [&] { benchmark::DoNotOptimize(baseline(plain, documentRate)); },
        [&] {
            document.resetAllAccountsEntries();
            const TLMAccountsDocument::AllAccountsTotals totals = document.allAccountsTotals();
            benchmark::DoNotOptimize(totals);
        });
}

void BM_JoinAllAccountsEntries(benchmark::State &state)
{
    TLMAccountsDocument document;
    BenchAccounts::fill(document, int(state.range(0)));
    std::vector<std::vector<std::shared_ptr<TLMAccountEntry>>> registers;
    for (const auto &account : document.accounts())
        registers.emplace_back(account->entries().begin(), account->entries().end());
    BenchRatio::compare(
        state, [] {},
        [&] {
            std::vector<std::shared_ptr<TLMAccountEntry>> joined;
            joined.reserve(size_t(state.range(0)));
            for (const auto &entries : registers)
                joined.insert(joined.end(), entries.begin(), entries.end());
            benchmark::DoNotOptimize(joined.data());
        },
        [&] {
            document.resetAllAccountsEntries();
            if (document.allAccountsEntries().size() != state.range(0))
                qFatal("the All Accounts entries are not whole");
            document.resetAllAccountsEntries();
        });
}

} // namespace

BENCHMARK(BM_RebuildAllAccountsEntriesAndTotals)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinAllAccountsEntries)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

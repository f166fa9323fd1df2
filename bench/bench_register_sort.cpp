// Sorting a register by a column: the text columns compare with the display ordering of names,
// the heaviest comparison a register sort makes; the date column is the cheapest. Each runs on
// 10k and 100k entries, to compare how the time grows.
#include "model/TLMAccountEntry.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

QList<std::shared_ptr<TLMAccountEntry>> makeRegister(int count)
{
    QRandomGenerator random(7);
    const QStringList payees{QStringLiteral("Grocery"), QStringLiteral("fuel"), QStringLiteral("Rent"),
                             QStringLiteral("Pharmacy"), QStringLiteral("Café")};
    QList<std::shared_ptr<TLMAccountEntry>> entries;
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_shared<TLMAccountEntry>();
        entry->setIdee(QVUIIDMake(1, i));
        entry->setDate(20200101 + int(random.bounded(1200)));
        entry->setAmount(random.bounded(100000) / 100.0 - 500.0);
        entry->setDescription(payees.at(int(random.bounded(payees.size()))) + QLatin1Char(' ') +
                              QString::number(random.bounded(500)));
        entries.append(entry);
    }
    return entries;
}

void sortBy(benchmark::State &state, TLMAccountEntry::Comparator comparator)
{
    const auto source = makeRegister(int(state.range(0)));
    for (auto _ : state) {
        auto entries = source;
        TLMSortEntries(entries, comparator);
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_SortByDescription(benchmark::State &state)
{
    sortBy(state, &TLMAccountEntry::descriptionIsGreaterThan);
}
void BM_SortByDate(benchmark::State &state)
{
    sortBy(state, &TLMAccountEntry::dateIsGreaterThan);
}

} // namespace

BENCHMARK(BM_SortByDescription)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SortByDate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

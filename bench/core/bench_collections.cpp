// Removing many entries from a large list is the hot step of filtering a register: the cost should
// grow as n log n with the list and the objects removed, not as their product.
#include "foundation/collections/QVNSMutableArrayAdditions.h"

#include <benchmark/benchmark.h>

#include <memory>

static void BM_RemoveManyObjects(benchmark::State &state)
{
    const int count = int(state.range(0));
    QList<std::shared_ptr<int>> entries;
    for (int i = 0; i < count; ++i)
        entries.append(std::make_shared<int>(i));
    QList<std::shared_ptr<int>> removed;
    for (int i = 0; i < count; i += 2)
        removed.append(entries.at(i));
    for (auto _ : state) {
        QList<std::shared_ptr<int>> list = entries;
        QVNSMutableArrayAdditions::removeObjectsInArray_Optimized(list, removed);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_RemoveManyObjects)->Arg(10000)->Arg(100000)->Complexity(benchmark::oNLogN);

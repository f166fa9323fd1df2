// Text typed or pasted after "=" can be of any length: working it out must stay linear in its
// length, even when every word of it is a Math function name that gets qualified.
#include "foundation/numbers/QVArithmeticStringEvaluator.h"

#include <benchmark/benchmark.h>

static void BM_EvaluateLongSum(benchmark::State &state)
{
    const int terms = int(state.range(0));
    const QString text = "=" + QStringLiteral("abs(-1.25)+").repeated(terms) + "0";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QVArithmeticStringEvaluator::sharedEvaluator().evaluateArithmeticStringAsString(text));
    state.SetComplexityN(terms);
}
BENCHMARK(BM_EvaluateLongSum)->Arg(10000)->Arg(100000)->Complexity();

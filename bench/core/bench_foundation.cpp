// Date-number conversion and rounding run for every entry in balances, summaries and imports.
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVNumeric.h"

#include <benchmark/benchmark.h>

using namespace QVNSDateAdditions;

// Times two foundation routines by feeding each result into the next call, so no pass can be
// skipped or reordered.
static void BM_DateNumberRoundTrip(benchmark::State &state)
{
    int32_t number = 20240117;
    for (auto _ : state) {
        const QDateTime date = dateWithDateNumber(number);
        benchmark::DoNotOptimize(number = dateNumber(dateByAddingYears(date, {.days = 1})));
        // After 20981231 comes 20990101, the first date number past the limit, and the walk of one
        // day per pass starts over at 20240117.
        if (number > 20990000)
            number = 20240117;
    }
}
BENCHMARK(BM_DateNumberRoundTrip);

static void BM_RoundToCents(benchmark::State &state)
{
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i)
            sum = QVRoundToCents(sum + 0.015);
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RoundToCents)->Arg(10000)->Arg(100000)->Complexity();

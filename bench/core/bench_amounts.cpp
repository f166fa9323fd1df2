// Every register row, balance and total shows its amount through its currency's cached formatter,
// and every typed amount is read back through it: both must stay cheap per row.
#include "model/currencies/TLMCurrency.h"

#include <benchmark/benchmark.h>

static void BM_FormatAmounts(benchmark::State &state)
{
    TLMCurrency currency;
    auto formatter = currency.formatter();
    const int rows = int(state.range(0));
    for (auto _ : state) {
        for (int row = 0; row < rows; ++row)
            benchmark::DoNotOptimize(formatter->stringForObjectValue(row * 1.25 - 5000.0));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FormatAmounts)->Arg(10000)->Arg(100000);

static void BM_ReadTypedAmounts(benchmark::State &state)
{
    TLMCurrency currency;
    auto formatter = currency.formatter();
    const QStringList texts = {"$ 1,234.56", "-$ 12.00", "=12.50*3", "(5.00)", "987654.3"};
    const int rows = int(state.range(0));
    for (auto _ : state) {
        QVariant value;
        for (int row = 0; row < rows; ++row)
            benchmark::DoNotOptimize(formatter->getObjectValue(&value, texts[row % texts.size()], nullptr));
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ReadTypedAmounts)->Arg(10000)->Arg(100000);

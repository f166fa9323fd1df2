// Reading delimited text runs over whole import files; it should grow linearly with the lines.
#include "foundation/text/QVComboBoxCellAdditions.h"

#include <benchmark/benchmark.h>

static void BM_ReadSeparatedValues(benchmark::State &state)
{
    QString text;
    for (int i = 0; i < state.range(0); ++i)
        text += QStringLiteral("3/%1/24,\"Grocer, Main St\",-%2.50,\"said \"\"thanks\"\"\"\r\n")
                    .arg(i % 28 + 1)
                    .arg(i);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QVComboBoxCellAdditions::separatedValuesWithValueSeparator(text, QLatin1Char(',')));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSeparatedValues)->Arg(10000)->Arg(100000)->Complexity();

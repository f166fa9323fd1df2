// Reading delimited text runs over whole import files; it should grow linearly with the lines. The
// baseline cuts the same text into its lines, the least any reader has to do.
//
// Each round frees some hundred thousand small blocks. The C library decides by what ran before in
// the process whether to hand that memory back to the system, and a reader that gets it back pays
// for every page again: the larger size would be measured with the cost of fresh pages and the
// smaller without. Fixing the thresholds measures both alike.
#include "bench/support/BenchRatio.h"
#include "foundation/text/QVComboBoxCellAdditions.h"

#include <malloc.h>

static QString makeText(qsizetype lineCount)
{
    QString text;
    text.reserve(lineCount * 60);
    for (qsizetype i = 0; i < lineCount; ++i)
        text += QStringLiteral("3/%1/24,\"Grocer, Main St\",-%2.50,\"said \"\"thanks\"\"\"\r\n")
                    .arg(i % 28 + 1)
                    .arg(i);
    return text;
}

static void BM_ReadSeparatedValues(benchmark::State &state)
{
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    const QString text = makeText(state.range(0));
    BenchRatio::compare(
        state, [] {}, [&] { benchmark::DoNotOptimize(text.split(QLatin1Char('\n'))); },
        [&] {
            benchmark::DoNotOptimize(
                QVComboBoxCellAdditions::separatedValuesWithValueSeparator(text, QLatin1Char(',')));
        });
}
BENCHMARK(BM_ReadSeparatedValues)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Complexity();

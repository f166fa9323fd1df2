// Reading a QIF file runs over files of years of entries; it should cost what the file's size
// costs, whatever its accounts, categories and splits. The file is BenchQIFFile's. The work is the
// import's: decode the bytes, refuse a NUL, normalise, parse into records. The floor is the least
// any reader does with the same bytes (BenchQIFFile::plainRead).
//
// The goal: at most 3x the floor at both sizes, and 100,000 records at most 12x the time of 10,000.
//
// As in the delimited-text benchmark, the thresholds of the C library's memory are fixed, so that
// both sizes are measured alike.
#include "bench/support/BenchQIFFile.h"
#include "bench/support/BenchRatio.h"
#include "interchange/TLMImportFile.h"
#include "interchange/TLMQIFImport.h"

#include <QCryptographicHash>

#include <charconv>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using namespace BenchQIFFile;

QVariantMap importRead(const QByteArray &file)
{
    QString text;
    if (!QVStringEncoding::decode(file, QVUTF8StringEncoding, &text))
        return {};
    TLMImportFileRefusal refusal;
    const std::optional<QString> checked =
        TLMCheckImportText(std::move(text), QStringLiteral("bench.qif"), &refusal);
    TLMQIFImport reader;
    reader.initWithString(*checked);
    return reader.parse();
}

void BM_ReadQIF(benchmark::State &state)
{
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    const QByteArray file = makeFile(state.range(0));
    // The two must read the same records.
    const QVariantMap result = importRead(file);
    if (result.value(TLMImportEntriesKey).toList().size() != qsizetype(plainRead(file).size()) ||
        result.value(TLMImportEntriesKey).toList().size() != state.range(0)) {
        state.SkipWithError("the reader and the floor read different records");
        return;
    }
    BenchRatio::compare(
        state, [] {}, [&] { benchmark::DoNotOptimize(plainRead(file)); },
        [&] { benchmark::DoNotOptimize(importRead(file)); });
}

} // namespace

BENCHMARK(BM_ReadQIF)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity();

// A year of bank statement lines is one element name repeated tens of thousands of times in one
// parent. Reading it into dictionaries should cost a steady multiple of reading the same text
// without building anything: ten times the lines, about ten times the time.
#include "bench/support/BenchRatio.h"
#include "foundation/collections/QVXMLDictionaryFactory.h"

#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// About 40 bytes a line, as a statement's transactions are in the bank's own files.
QByteArray statementLines(int count)
{
    QByteArray xml("<OFX><BANKTRANLIST>\n");
    for (int i = 0; i < count; ++i)
        xml += "<STMTTRN><TRNAMT>-" + QByteArray::number(i % 9973) + ".25</TRNAMT></STMTTRN>\n";
    xml += "</BANKTRANLIST></OFX>\n";
    return xml;
}

void readTokens(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        benchmark::DoNotOptimize(reader.readNext());
}

void BM_ReadRepeatedElements(benchmark::State &state)
{
    // The allocator keeps the pages a round freed for the next one. By default it hands them back
    // to the system once the freed top of the heap passes a threshold that depends on the rounds
    // before, so the larger tree would pay for faulting in the same pages again in every round and
    // the smaller not: that would measure the allocator's history, not the reading.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const int count = int(state.range(0));
    const QByteArray xml = statementLines(count);
    BenchRatio::compare(
        state, [] {}, [&] { readTokens(xml); },
        [&] {
            const QVariantMap tree = QVXMLDictionaryFactory::dictionaryWithData(xml);
            const QVariant lines = tree.value(QStringLiteral("OFX"))
                                       .toMap()
                                       .value(QStringLiteral("BANKTRANLIST"))
                                       .toMap()
                                       .value(QStringLiteral("STMTTRN"));
            if (lines.toList().size() != count)
                qFatal("the statement lines were not read whole");
        });
    state.SetBytesProcessed(qint64(xml.size()) * qint64(state.iterations()));
}

} // namespace

// Enough rounds that the first, which grows the heap for the larger tree, does not decide the figure.
BENCHMARK(BM_ReadRepeatedElements)
    ->Arg(8000)
    ->Arg(80000)
    ->MinTime(2.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

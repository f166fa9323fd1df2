// Copying a register's entries to the clipboard (text, tab-separated values and the private
// payload) against the plainest copy of the same size: the fourteen fields of every line written
// with QString::number and joined by QStringList::join, and a QMimeData holding that text twice and
// a block of bytes as large as the payload. The copy may cost at most 3× the plain one, and 10,000
// entries at most 12× the time of 1,000. One entry in five is split in three lines.
#include "bench/support/BenchEntries.h"
#include "bench/support/BenchRatio.h"

#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMPasteboardTypes.h"
#include "model/entries/TLMAccountEntryType.h"
#include "store/document/TLMAccountsDocument.h"

#include <QCoreApplication>
#include <QMimeData>

namespace {

using namespace BenchEntries;

QList<TLMAccountEntry *> pointers(const QList<std::shared_ptr<TLMAccountEntry>> &entries)
{
    QList<TLMAccountEntry *> list;
    list.reserve(entries.size());
    for (const auto &entry : entries)
        list.append(entry.get());
    return list;
}

QString amount(double value)
{
    return QString::number(value, 'f', 2);
}

// The plain copy: the same lines, fields formatted without any rule, and bytes as many as the payload.
void plainCopy(const QList<TLMAccountEntry *> &entries, qsizetype payloadBytes)
{
    QString text;
    QStringList fields(14);
    for (const TLMAccountEntry *entry : entries) {
        fields[0] = QString::number(entry->date());
        fields[1] = QStringLiteral("Checking");
        fields[2] = QString();
        fields[3] = entry->description();
        fields[4] = entry->toFrom();
        fields[5] = QString();
        fields[6] = entry->notes();
        fields[7] = entry->cleared() ? QStringLiteral("Yes") : QStringLiteral("No");
        fields[8] = entry->isTaxDeductible() ? QStringLiteral("Yes") : QStringLiteral("No");
        fields[9] = entry->splitLineItems().isEmpty() ? amount(entry->amount()) : QString();
        fields[10] = entry->isDebit() ? QStringLiteral("Debit") : QStringLiteral("Deposit");
        fields[11] = QString();
        fields[12] =
            QString::number(entry->idee().creator) + QLatin1Char('-') + QString::number(entry->idee().number);
        fields[13] = amount(entry->cachedRunningBalance());
        text += fields.join(QLatin1Char('\t'));
        for (const auto &line : entry->splitLineItems()) {
            fields[3] = line->description();
            fields[4] = line->toFrom();
            fields[9] = amount(line->amount());
            text += QLatin1Char('\n') + fields.join(QLatin1Char('\t'));
        }
        text += QLatin1Char('\n');
    }
    QMimeData pasteboard;
    pasteboard.setText(text);
    pasteboard.setData(TLMPasteboardTypes::tabSeparatedValues(), text.toUtf8());
    pasteboard.setData(TLMPasteboardTypes::entryData(), QByteArray(payloadBytes, 'x'));
    benchmark::DoNotOptimize(pasteboard.formats());
}

void BM_CopyEntries(benchmark::State &state)
{
    int argc = 0;
    static QCoreApplication *application = new QCoreApplication(argc, nullptr);
    Q_UNUSED(application);
    TLMAccountsDocument document;
    document.setDocumentID(QStringLiteral("BENCH-DOCUMENT"));
    TLMAccount &account = theAccount();
    account.setName(QStringLiteral("Checking"));
    const auto owned = makeEntries(int(state.range(0)), 5, 3);
    const QList<TLMAccountEntry *> entries = pointers(owned);
    const TLMEntryPasteboard::CopyOptions options{QStringLiteral("run"), 0, false};

    QMimeData measured;
    TLMEntryPasteboard::addEntries(entries, document, options, measured);
    const qsizetype payloadBytes = measured.data(TLMPasteboardTypes::entryData()).size();

    BenchRatio::compare(
        state, [] {}, [&] { plainCopy(entries, payloadBytes); },
        [&] {
            QMimeData pasteboard;
            TLMEntryPasteboard::addEntries(entries, document, options, pasteboard);
            benchmark::DoNotOptimize(pasteboard.formats());
        });
    state.counters["payload_kB"] = double(payloadBytes) / 1024.0;
}

} // namespace

BENCHMARK(BM_CopyEntries)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

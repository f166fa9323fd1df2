// Opening the multiple-change sheet on 10% of an account's entries, selected in the register, in
// accounts of 10,000 and 100,000 entries: the scan that decides what the selection shares (kinds,
// transfers, reconciled halves, to/from, description, category, flags) against a loop over a
// std::vector of plain structs comparing the same fields in the same run. The whole opening (the
// scan with the sheet's controls filled, shown and cancelled) is reported beside it.
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchPlainEntries.h"
#include "bench/support/BenchRatio.h"
#include "entries/TLMMultipleChangeSheetScan.h"
#include "foundation/identifiers/QVUIID.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/entries/TLMAccountEntry.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QCoreApplication>

#include <vector>

namespace {

using bench::OpenDocument;

// What the scan reads of an entry, held plainly.
struct PlainFacts
{
    bool deposit, linked, reconciled, split, cleared, taxDeductible;
    QString toFrom, description;
    int64_t category;
};

// The same comparisons as the scan, over the plain structs.
int plainScan(const std::vector<PlainFacts> &entries)
{
    const PlainFacts &reference = entries.front();
    bool sameKind = true, amountChangeable = true, sameToFrom = true, sameDescription = true,
         sameCategory = true, noneReconciled = true;
    int cleared = 0, taxDeductible = 0;
    const PlainFacts *previous = &reference;
    for (const PlainFacts &entry : entries) {
        sameKind = sameKind && entry.deposit == previous->deposit;
        previous = &entry;
        noneReconciled = noneReconciled && !entry.reconciled;
        amountChangeable = amountChangeable && !entry.reconciled && !entry.split;
        if (!entry.linked && sameToFrom && entry.toFrom != reference.toFrom)
            sameToFrom = false;
        if (sameDescription && entry.description != reference.description)
            sameDescription = false;
        sameCategory = sameCategory && entry.category == reference.category;
        cleared += entry.cleared;
        taxDeductible += entry.taxDeductible;
    }
    return sameKind + amountChangeable + sameToFrom + sameDescription + sameCategory + noneReconciled +
           cleared + taxDeductible;
}

void BM_MultipleChangeOpen(benchmark::State &state)
{
    OpenDocument open(int(state.range(0)));
    if (!open.opened(state))
        return;
    TLMAccountsDocumentController &window = *open.window;
    TLMAccountEntryOutlineViewController &list = *window.entryOutlineViewController();
    list.selectRows(bench::everyRow(10, list.outlineView()->numberOfRows()));
    const QList<TLMAccountEntry *> selected = list.selectedEntries();
    std::vector<PlainFacts> plain;
    for (const TLMAccountEntry *entry : selected) {
        // Strings of their own, as entries read from rows have.
        const QString toFrom = entry->toFrom(), description = entry->description();
        plain.push_back({entry->isDeposit(), entry->isLinked(), entry->reconciled(),
                         !entry->splitLineItems().isEmpty(), entry->cleared(), entry->isTaxDeductible(),
                         QString(toFrom.constData(), toFrom.size()),
                         QString(description.constData(), description.size()),
                         (int64_t(entry->category().creator) << 32) | uint32_t(entry->category().number)});
    }
    int sink = 0;
    BenchRatio::compare(
        state, [] {}, [&] { sink += plainScan(plain); },
        [&] { sink += TLMMultipleChangeScan(selected, *open.document).sameKind; });
    benchmark::DoNotOptimize(sink);
    // The whole opening once more, for the record: the scan, the controls filled, the sheet shown.
    const double opening = BenchRatio::timed([&] {
        window.Entries_Edit();
        QCoreApplication::processEvents();
    });
    window.MultipleChangeSheet_Cancel();
    state.counters["selected"] = double(selected.size());
    state.counters["whole_open_ms"] = opening * 1000.0;
}

} // namespace

// The argument is the number of entries in the account; a tenth of them are selected.
BENCHMARK(BM_MultipleChangeOpen)->Apply(bench::inRegisterSizes)->Iterations(20);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}

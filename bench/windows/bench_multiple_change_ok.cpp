// OK on the multiple-change sheet changing the category of 10% of an account's entries, from the
// click to the refreshed register and its selection, in accounts of 10,000 and 100,000 entries,
// against what the same change costs done plainly in the same run: the same rows' category columns
// updated with the SQLite C API in one transaction, in a copy of the document's database. Each
// round moves the selection to the other of two categories, so every round writes.
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchPlainEntries.h"
#include "bench/support/BenchRatio.h"
#include "entries/TLMMultipleChangeSheet.h"
#include "foundation/identifiers/QVUIID.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/QVEnableControlsButton.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <vector>

namespace {

using bench::OpenDocument;

// The plain work: the category of the same entries' rows set in one transaction, in a copy of the
// document's database.
struct PlainUpdate
{
    bench::PlainDatabase plain;
    std::vector<QVUIID> identifiers;
    int category = 1;

    PlainUpdate(sqlite3 *document, const QList<TLMAccountEntry *> &entries) : plain(document)
    {
        for (const TLMAccountEntry *entry : entries)
            identifiers.push_back(entry->idee());
    }
    void update()
    {
        category = category == 1 ? 2 : 1;
        plain.inTransaction([&] {
            plain.eachStep("UPDATE entries SET categoryCreator=0,categoryNumber=?,modifiedDate=? "
                           "WHERE creator=? AND number=?",
                           identifiers, [&](sqlite3_stmt *statement, const QVUIID &entry) {
                               sqlite3_bind_int(statement, 1, category);
                               sqlite3_bind_double(statement, 2, 1.0);
                               sqlite3_bind_int(statement, 3, entry.creator);
                               sqlite3_bind_int(statement, 4, entry.number);
                           });
        });
    }
};

void BM_MultipleChangeOK(benchmark::State &state)
{
    OpenDocument open(int(state.range(0)));
    if (!open.opened(state))
        return;
    TLMAccountsDocumentController &window = *open.window;
    TLMAccountEntryOutlineViewController &list = *window.entryOutlineViewController();
    const QString names[] = {QStringLiteral("Bench:First"), QStringLiteral("Bench:Second")};
    for (const QString &name : names)
        if (!open.document->addCategoryWithFullName(name)) {
            state.SkipWithError("the categories could not be made");
            return;
        }
    list.selectRows(bench::everyRow(10, list.outlineView()->numberOfRows()));
    const qsizetype selected = list.selectedEntries().size();
    PlainUpdate plain(open.document->database(), list.selectedEntries());
    auto *sheet = dynamic_cast<TLMMultipleChangeSheet *>(window.multipleChangeSheet());
    int round = 0;
    // The sheet opened on the selection with the other category typed, once per round.
    const auto prepare = [&] {
        bench::settleEvents();
        if (sheet->isOpen())
            return;
        window.Entries_Edit();
        sheet->Category_Change_Button()->click();
        sheet->Category_Box()->setText(names[++round % 2]);
        bench::settleEvents();
    };
    bool stored = true;
    const auto ok = [&] {
        stored = sheet->OK() && stored;
        bench::settleEvents();
    };
    BenchRatio::compare(
        state, prepare, [&] { plain.update(); }, ok);
    if (!stored || list.selectedEntries().size() != selected)
        state.SkipWithError("a change was not stored or the selection was lost");
    state.counters["selected"] = double(selected);
}

} // namespace

// The argument is the number of entries in the account; a tenth of them change each round.
BENCHMARK(BM_MultipleChangeOK)->Apply(bench::inRegisterSizes)->Iterations(10);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}

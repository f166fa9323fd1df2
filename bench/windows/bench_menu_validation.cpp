// Opening the Entry menu, every item validated, while every entry of a register of 10,000 and of
// 100,000 entries is selected, on the offscreen platform, against a plain QTableView over a vector
// with the same rows selected answering selectedRows(). Goals: at most 2× the baseline, and the
// larger register at most 12× the smaller. The second argument 1 marks every entry resolved,
// reconciled, tax-deductible and void, so that the menu reads the marks of every selected entry
// (with 0 the first entries already decide every title).
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchOpenWindow.h"
#include "bench/support/BenchRatio.h"

#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

// A document whose account Checking holds `count` entries, shown in its window under the main
// menu of the program's delegate.
struct OpenDocument
{
    ZARNController shell;
    std::unique_ptr<bench::OpenDocument> opened;
    TLMAccountsDocument *document = nullptr;
    TLMAccountsDocumentController *window = nullptr;

    OpenDocument(int count, bool marked)
    {
        shell.hooks().launchWindowOpen = [] {};
        opened = std::make_unique<bench::OpenDocument>(count, marked ? 0x41C0 : 0);
        document = opened->document.get();
        window = opened->window;
        if (!window)
            return;
        window->window()->activateWindow();
        QCoreApplication::processEvents();
    }
};

class PlainModel : public QAbstractTableModel
{
public:
    std::vector<std::pair<int, double>> rows;
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(rows[size_t(index.row())].second) : QVariant();
    }
};

struct Plain
{
    PlainModel model;
    QTableView view;
    explicit Plain(int count)
    {
        model.rows.reserve(size_t(count));
        for (int row = 0; row < count; ++row)
            model.rows.emplace_back(row, -double(row % 7));
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.resize(1000, 600);
        view.show();
        view.selectAll();
    }
};

void BM_OpenEntryMenuWithEveryEntrySelected(benchmark::State &state)
{
    const int count = int(state.range(0));
    OpenDocument open(count, state.range(1) != 0);
    if (!open.window || !open.window->entryOutlineViewController()) {
        state.SkipWithError("the document did not open");
        return;
    }
    TLMAccountEntryOutlineViewController &entries = *open.window->entryOutlineViewController();
    entries.outlineView()->selectAll();
    QCoreApplication::processEvents();
    Plain plain(count);
    QMenu *menu = open.shell.mainMenu().entryMenu();
    QAction *remove = ZARNMainMenu::itemWithTag(menu, ZARNMainMenu::entryRemoveTag);
    size_t read = 0;
    BenchRatio::compare(
        state, [] {}, [&] { read += size_t(plain.view.selectionModel()->selectedRows().size()); },
        [&] {
            Q_EMIT menu->aboutToShow();
            read += remove && remove->isEnabled() ? 1 : 0;
        });
    benchmark::DoNotOptimize(read);
    if (entries.selectedEntries().size() != count || !remove ||
        remove->text() != QLatin1String("Remove Entries..."))
        state.SkipWithError("the Entry menu did not see every entry selected");
    state.counters["entries"] = double(entries.entries().size());
}

} // namespace

// The arguments: the number of entries in the register, and whether every entry bears every mark.
BENCHMARK(BM_OpenEntryMenuWithEveryEntrySelected)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    // The baseline takes far longer than the work: a fixed number of rounds keeps the run short.
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}

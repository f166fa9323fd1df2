// Opening the Entry menu, every item validated, while every entry of a register of 10,000 and of
// 100,000 entries is selected, on the offscreen platform, against a plain QTableView over a vector
// with the same rows selected answering selectedRows(). Goals: at most 2× the baseline, and the
// larger register at most 12× the smaller. The second argument 1 marks every entry resolved,
// reconciled, tax-deductible and void, so that the menu reads the marks of every selected entry
// (with 0 the first entries already decide every title).
#include "BenchOffscreenMain.h"
#include "BenchOpenWindow.h"
#include "BenchRatio.h"

#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "mainwindow/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/TLMAccountsDocumentController.h"
#include "mainwindow/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "store/TLMAccountsDocument.h"
#include "widgets/ZARNOutlineView.h"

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
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    TLMAccountsDocumentController *window = nullptr;

    OpenDocument(int count, bool marked)
    {
        shell.hooks().launchWindowOpen = [] {};
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &name) { return std::make_unique<TLMAccountsDocumentController>(name); });
        const QString package = folder.filePath(QStringLiteral("Bench.tlaccounts"));
        if (!TLMAccountsDocument::createAccountsPackageAtPath(package))
            return;
        sqlite3 *database = nullptr;
        sqlite3_open(QFile::encodeName(QDir(package).filePath(QStringLiteral("Accounts.db"))).constData(),
                     &database);
        const QByteArray sql =
            QStringLiteral(
                "INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28),"
                "('Savings',0,10002,28);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,"
                "entryFlags,folderCreator) SELECT 0,10001,0,100000 + i,20200101 + (i % 28),(i % 7) - 3,"
                "(CASE WHEN i % 2 THEN 1 ELSE 2 END) | %2,2147483647 FROM n;")
                .arg(count)
                .arg(marked ? 0x41C0 : 0)
                .toUtf8();
        sqlite3_exec(database, sql.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(database);
        document =
            BenchReadPackageWithWindow(package, folder.filePath(QStringLiteral("Bench.working.db")), 60000);
        if (!document)
            return;
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        if (!window)
            return;
        window->selectAccount(document->accounts().first().get(), {});
        window->window()->activateWindow();
        QCoreApplication::processEvents();
    }
    ~OpenDocument()
    {
        document.reset();
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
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

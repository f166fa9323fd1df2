// The account register (its controller over the kit's outline, with its cell delegate) against a
// plain QTableView over a vector of plain structs whose model formats the same fields on demand,
// through the same shared date formatter and the same currency's amount formatter, on the offscreen
// platform and in the same run. 10,000 and 100,000 entries over three years, 1% void, 5% split in
// two lines, 1% of those left expanded. The counter "ratio" is the register's time over the
// baseline's; goals:
// - fill (the entries handed over until the first page is painted): at most 3× the baseline's
//   reset and paint;
// - a click on the "Amount" header (sort and repaint): at most 3× the baseline's std::sort, reset
//   and paint;
// - scrolling 50 pages, each painted: at most 2× the baseline;
// - fill and header click at 100,000 entries at most 12× their time at 10,000.

#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchRatio.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMEntryColumn.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

namespace Col = TLMEntryColumn;
namespace Keys = TLMAccountPreferencesKeys;
// Both views are resized to this one size, so a painted page covers the same area on either side.
constexpr int viewWidth = 1000, viewHeight = 600, scrolledPages = 50;

// What the baseline keeps of an entry.
struct PlainEntry
{
    // One-based creation order, the same number as in the register entry's identifier; the
    // header-click baseline breaks ties between equal amounts with it.
    int number = 0;
    int32_t date = 0;
    // A negative number means the entry is no check, and data() then shows an empty text.
    int32_t checkNumber = -1;
    double amount = 0;
    double balance = 0;
    QString description;
    QString toFrom;
};

// A flat, read-only table. Nothing formatted is kept: each request for a cell's text runs the
// formatter again, so the baseline pays for formatting whenever it paints.
class PlainModel : public QAbstractTableModel
{
public:
    std::vector<PlainEntry> rows;
    std::shared_ptr<TLMAmountFormatter> amounts;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const PlainEntry &entry = rows[size_t(index.row())];
        switch (index.column()) {
        // The column numbers follow the order given to setLayoutColumns below, from date at 0 to
        // balance at 5, which the default case answers.
        case 0:
            return TLMSharedShortDateFormatter()->stringFromDate(
                QVNSDateAdditions::dateWithDateNumber(entry.date));
        case 1:
            return entry.checkNumber >= 0 ? QString::number(entry.checkNumber) : QString();
        case 2:
            return entry.description;
        case 3:
            return entry.toFrom;
        case 4:
            return amounts->stringForObjectValue(entry.amount);
        default:
            return amounts->stringForObjectValue(entry.balance);
        }
    }
    // Takes the entries by value: a caller that passes its own vector pays for a copy, one that
    // moves it in does not. The assignment stays between the begin and end calls, since attached
    // views drop their old indexes there.
    void reset(std::vector<PlainEntry> entries)
    {
        beginResetModel();
        rows = std::move(entries);
        endResetModel();
    }
};

// Draws the widget into an image in the same call, so the cost of painting falls inside the
// caller's timing instead of waiting for the event loop.
QImage paint(QWidget &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    return image;
}

// Both sides of the comparison, filled from one loop so that they show equal data. Entries,
// controller and table keep addresses of other members, so an instance must not be moved. Members
// are destroyed in reverse order: the table goes before its model, and the entries list before the
// account it points to.
struct Registers
{
    TLMAccountsDocument document;
    TLMAccount account;
    TLMAccountEntryOutlineViewController::Entries entries;
    std::vector<PlainEntry> plainEntries;
    std::shared_ptr<TLMAccountPreferences> preferences = std::make_shared<TLMAccountPreferences>();
    TLMAccountEntryOutlineViewController controller;
    ZARNOutlineView outline;
    PlainModel plain;
    QTableView table;

    explicit Registers(int count)
    {
        document.setAuthenticated(true);
        account.setIdee(QVUIIDMake(1, 1));
        account.setName(QStringLiteral("Checking"));
        double balance = 0;
        for (int i = 0; i < count; ++i) {
            auto entry = TLMAccountEntry::make();
            entry->setAccount(&account);
            entry->setIdee(QVUIIDMake(1, i + 1));
            // Spreads the entries evenly over 1095 days in ascending order. With 10,000 entries, i
            // = 5000 gives 5000 * 1095 / 10000 = 547 days, which is 1 July 2025.
            const QDate day = QDate(2024, 1, 1).addDays(qint64(i) * 1095 / count);
            // Packs the date as year, month, day in decimal digits: 1 July 2025 becomes 20250701.
            entry->setDate(day.year() * 10000 + day.month() * 100 + day.day());
            entry->setDescription(QStringLiteral("Groceries %1").arg(i % 97));
            entry->setToFrom(QStringLiteral("Market %1").arg(i % 13));
            if (i % 7 == 0) {
                entry->setIsCheck(true);
                entry->setCheckNumber(1000 + i);
            }
            // A split entry is given line items and no amount of its own; what amount() then
            // returns is read below, after both lines are in.
            if (i % 20 == 0) {
                entry->setSplit(true);
                entry->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("Food"), QString(""),
                                                    -12.5);
                entry->addSplitLineItemWithCategory(QVUIIDMake(2, 2), QStringLiteral("Soap"), QString(""),
                                                    -3.25);
                // Only multiples of 20 get here, so one split entry in a hundred is expanded: of
                // 10,000 entries 500 are split and 5 of those expanded (0, 2000, 4000, 6000 and
                // 8000).
                entry->setIsExpandedInEntry(i % 2000 == 0);
            } else {
                // Deposits run from 250 to 299 and payments from -12.5 to -111.5, so amounts
                // repeat often: i = 3 and i = 153 both give 253. Sorting by amount therefore has
                // many ties to settle.
                entry->setAmount(i % 3 == 0 ? 250.0 + i % 50 : -12.5 - i % 100);
            }
            // Needs the amount, so it comes after both branches.
            entry->setIsDebit(entry->amount() < 0);
            // The remainder 1 never falls on a multiple of 20, so no void entry is split.
            entry->setVoid(i % 100 == 1);
            balance += entry->amount();
            // The running total is worked out once here, and both sides receive the same figure.
            entry->setCachedRunningBalance(balance);
            entries.append(entry);
            plainEntries.push_back({i + 1, entry->date(), entry->isCheck() ? entry->checkNumber() : -1,
                                    entry->amount(), balance, entry->description(), entry->toFrom()});
        }
        controller.setLayoutColumns({{Col::date, QStringLiteral("Date")},
                                     {Col::check, QStringLiteral("Check")},
                                     {Col::description, QStringLiteral("Description")},
                                     {Col::toFrom, QStringLiteral("To/From")},
                                     {Col::amount, QStringLiteral("Amount")},
                                     {Col::balance, QStringLiteral("Balance")}});
        controller.setDocument(&document);
        controller.setTableIdentifier(Keys::entryTable);
        controller.setOutlineView(&outline);
        // data() dereferences this formatter without a check, so it has to be set before the model
        // gets its first rows.
        plain.amounts = account.currency()->formatter();
        table.setModel(&plain);
        // The same font and rows on a page as the register's, without row numbers, which the
        // register has not.
        table.setFont(controller.appearance().font);
        // Fixed sections keep the height set on the next line, so the table shows rows as tall as
        // the register's.
        table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table.verticalHeader()->setDefaultSectionSize(controller.appearance().rowHeight);
        table.verticalHeader()->hide();
        for (QAbstractItemView *view :
             {static_cast<QAbstractItemView *>(&outline), static_cast<QAbstractItemView *>(&table)}) {
            view->resize(viewWidth, viewHeight);
            view->show();
        }
        // Lets the events caused by showing the views run now, before anything is measured.
        QCoreApplication::processEvents();
    }

    // Brings both sides back to the same starting order, whatever the previous round or benchmark
    // left. The baseline needs no sort, because plainEntries was built with ascending dates;
    // reset() gets a copy, so that order survives later rounds.
    void sortedByDateAscending()
    {
        preferences->setSelectedColumnIdentifier(Col::date, false, -1, Keys::entryTable);
        controller.setEntries(entries, preferences);
        plain.reset(plainEntries);
    }
};

// One instance per entry count, shared by the benchmarks because building 100,000 entries is slow.
// Its state carries over from one to the next, so each of them calls sortedByDateAscending()
// first.
std::map<int, std::unique_ptr<Registers>> made;

// Builds the instance on the first request for a count. The reference stays valid until the map is
// cleared, since the map holds only a pointer to it.
Registers &registers(int count)
{
    auto &slot = made[count];
    if (!slot)
        slot = std::make_unique<Registers>(count);
    return *slot;
}

void BM_Fill(benchmark::State &state)
{
    Registers &r = registers(int(state.range(0)));
    r.sortedByDateAscending();
    BenchRatio::compare(
        state,
        [&] {
            // Both sides are emptied and painted empty before a round, so that each fill starts
            // from a blank view.
            r.controller.setEntries({});
            r.plain.reset({});
            paint(r.outline);
            paint(r.table);
        },
        [&] {
            // Copying the vector into reset() is part of the baseline's work.
            r.plain.reset(r.plainEntries);
            benchmark::DoNotOptimize(paint(r.table));
        },
        [&] {
            r.controller.setEntries(r.entries, r.preferences);
            benchmark::DoNotOptimize(paint(r.outline));
        });
}

void BM_HeaderClickOnAmount(benchmark::State &state)
{
    Registers &r = registers(int(state.range(0)));
    const int amount = r.controller.columnWithIdentifier(Col::amount);
    BenchRatio::compare(
        state, [&] { r.sortedByDateAscending(); },
        [&] {
            // Between this move and the reset the view still believes in the old row count while
            // the model has no rows, so nothing may paint or run events in between.
            std::vector<PlainEntry> rows = std::move(r.plain.rows);
            // Largest amount first, and among equal amounts the later entry first: of the two
            // entries at 253, number 154 comes before number 4. Numbers are unique, so the order
            // is total and the result does not depend on std::sort being unstable.
            std::sort(rows.begin(), rows.end(), [](const PlainEntry &a, const PlainEntry &b) {
                return a.amount != b.amount ? a.amount > b.amount : a.number > b.number;
            });
            r.plain.reset(std::move(rows));
            benchmark::DoNotOptimize(paint(r.table));
        },
        [&] {
            // Calls the controller's handler directly; no mouse event is sent, so event delivery
            // is not part of the figure.
            r.controller.clickedTableColumn(amount);
            benchmark::DoNotOptimize(paint(r.outline));
        });
}

// Takes the common base class so that both views go through the same loop. The scroll bar limits
// the value to its maximum, so past the end the last page would simply be painted again.
void scrollPages(QAbstractScrollArea &view)
{
    QScrollBar *bar = view.verticalScrollBar();
    for (int page = 0; page < scrolledPages; ++page) {
        bar->setValue(bar->value() + bar->pageStep());
        benchmark::DoNotOptimize(paint(view));
    }
}

void BM_Scroll50Pages(benchmark::State &state)
{
    Registers &r = registers(int(state.range(0)));
    r.sortedByDateAscending();
    BenchRatio::compare(
        state,
        [&] {
            // A round leaves the bars fifty pages down, so both go back to the top, and the first
            // page is painted here rather than in the scrolling.
            r.outline.verticalScrollBar()->setValue(0);
            r.table.verticalScrollBar()->setValue(0);
            paint(r.outline);
            paint(r.table);
        },
        [&] { scrollPages(r.table); }, [&] { scrollPages(r.outline); });
}

} // namespace

// Manual time reports only the durations handed to the library, so the preparation between rounds
// can be left out.
BENCHMARK(BM_Fill)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderClickOnAmount)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll50Pages)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The map holds widgets, which must be destroyed while the application object still exists;
    // left alone, a static map would be destroyed only after main returns.
    return BenchRunOffscreen(argc, argv, {}, [] { made.clear(); });
}

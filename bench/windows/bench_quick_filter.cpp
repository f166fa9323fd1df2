// The quick filter of an account of 10,000 and 100,000 entries against what the same work costs
// done plainly in the same run:
//   - The quick filter alone (the description contains a text, a month's dates, unresolved
//     entries), made by the quick filter's builder and applied with TLMFilter::filterEntries.
//     Floor: one loop over a std::vector of plain structs with the same three tests.
//   - One keystroke in the register's search field: the register filtered again, reloaded and
//     painted, and the account's settings written. Floor: the loop, a plain QTableView over a
//     std::vector model reset and painted, and one prepared UPDATE.
#include "bench/support/BenchEntryRegister.h"
#include "bench/support/BenchEvents.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchPlainEntries.h"
#include "bench/support/BenchRatio.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMQuickFilter.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <sqlite3.h>

#include <vector>

namespace {

using bench::OpenDocument;

// The bench account's dates run over the first four weeks of January 2020.
constexpr int32_t monthStart = 20200101;
constexpr int32_t monthEnd = 20200131;

TLMQuickFilterSettings searchedSettings(const QString &text)
{
    TLMQuickFilterSettings settings;
    settings.filterType = 10;
    settings.filterData = text;
    settings.resolvedFilterType = 81;
    settings.dateFilterType = 61;
    settings.dateFilterStartDate = monthStart;
    settings.dateFilterEndDate = monthEnd;
    return settings;
}

// The plain side's entries: what the three tests read of each.
struct PlainSearched
{
    QString description;
    int32_t date;
    bool cleared;
    double amount;
};

std::vector<PlainSearched> plainEntries(TLMAccount &account)
{
    std::vector<PlainSearched> entries;
    for (const TLMAccountEntry *entry : account.allEntries_NoRetain())
        entries.push_back({entry->description(), entry->date(), entry->cleared(), entry->amount()});
    return entries;
}

// The entries that pass the three tests.
std::vector<const PlainSearched *> plainFilter(const std::vector<PlainSearched> &entries, const QString &text)
{
    std::vector<const PlainSearched *> kept;
    for (const PlainSearched &entry : entries)
        if (entry.description.contains(text, Qt::CaseInsensitive) && entry.date >= monthStart &&
            entry.date <= monthEnd && !entry.cleared)
            kept.push_back(&entry);
    return kept;
}

void BM_QuickFilterAlone(benchmark::State &state)
{
    OpenDocument open(int(state.range(0)));
    if (!open.opened(state))
        return;
    TLMAccount &account = *open.window->currentAccount();
    const TLMAccountEntryList entries = account.allEntries();
    const std::vector<PlainSearched> plain = plainEntries(account);
    const QString text = QStringLiteral("description 1");
    size_t kept = 0;
    const auto plainWork = [&] { kept = plainFilter(plain, text).size(); };
    const auto work = [&] {
        const std::shared_ptr<TLMFilter> filter =
            TLMQuickFilterMake(searchedSettings(text), std::nullopt, false);
        benchmark::DoNotOptimize(filter->filterEntries(entries));
    };
    BenchRatio::compare(
        state, [] {}, plainWork, work);
    state.counters["kept"] = double(kept);
}

void BM_SearchKeystroke(benchmark::State &state)
{
    OpenDocument open(int(state.range(0)));
    if (!open.opened(state))
        return;
    TLMAccountsDocumentController &window = *open.window;
    TLMAccount &account = *window.currentAccount();
    account.setEntryResolvedFilterType(81);
    account.setEntryDateFilterType(61);
    account.setEntryDateFilterStartDate(monthStart);
    account.setEntryDateFilterEndDate(monthEnd);
    window.Filter_Select(10);
    bench::settleEvents();
    TLMAccountEntryOutlineViewController &list = *window.entryOutlineViewController();
    ZARNOutlineView *outline = list.outlineView();
    if (outline) {
        outline->window()->resize(1000, 700);
        outline->window()->show();
    }

    const std::vector<PlainSearched> plain = plainEntries(account);
    std::vector<bench::PlainEntry> shownRows;
    bench::PlainModel model(shownRows);
    bench::PlainView view;
    view.setModel(&model);
    view.resize(outline ? outline->size() : QSize(800, 600));
    view.show();
    bench::PlainDatabase database(open.document->database());
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(database.database,
                       "UPDATE accounts SET entryFilterType=?,entryFilterData=? WHERE creator=? AND number=?",
                       -1, &update, nullptr);

    // Each keystroke types one more digit or takes it away again.
    const QString texts[] = {QStringLiteral("Description 1"), QStringLiteral("Description 12")};
    int round = 0;
    const auto plainKeystroke = [&] {
        const QString &text = texts[round % 2];
        shownRows.clear();
        for (const PlainSearched *entry : plainFilter(plain, text))
            shownRows.push_back({entry->date, 0, entry->amount});
        model.reset();
        view.layOutNow();
        view.viewport()->repaint();
        const QByteArray data = text.toUtf8();
        sqlite3_bind_int(update, 1, 10);
        sqlite3_bind_text(update, 2, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(update, 3, 0);
        sqlite3_bind_int(update, 4, 10001);
        sqlite3_step(update);
        sqlite3_reset(update);
    };
    const auto keystroke = [&] {
        window.Search_Field(texts[round % 2]);
        bench::settleEvents();
        if (outline)
            outline->viewport()->repaint();
        ++round;
    };
    BenchRatio::compare(
        state, [] { bench::settleEvents(); }, plainKeystroke, keystroke);
    state.counters["shown"] = double(list.entries().size());
    sqlite3_finalize(update);
}

} // namespace

// The argument is the number of entries in the account.
BENCHMARK(BM_QuickFilterAlone)->Apply(bench::inRegisterSizes)->Iterations(10);
BENCHMARK(BM_SearchKeystroke)->Apply(bench::inRegisterSizes)->Iterations(10);

int main(int argc, char **argv)
{
    return BenchRunOffscreen(argc, argv);
}

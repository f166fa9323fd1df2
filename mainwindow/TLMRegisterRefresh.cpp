#include "mainwindow/TLMRegisterRefresh.h"

#include "mainwindow/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/TLMEntryColumn.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "widgets/ZARNOutlineView.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The places of a list's entries by address, for one check: a table of open addressing (a slot for
// each entry and as many left free) finds most in one probe and allocates once, where a hash of
// nodes allocates one per entry. A later duplicate overwrites an earlier one's place.
class PlacesInList
{
public:
    explicit PlacesInList(const TLMAccountEntryList &list)
    {
        const int bits = std::max(4, int(std::bit_width(std::size_t(list.size()) * 2)));
        shift = 64 - bits;
        slots.assign(std::size_t(1) << bits, Slot{});
        for (qsizetype place = 0; place < list.size(); ++place) {
            const TLMAccountEntry *entry = list.at(place).get();
            if (!entry) {
                nullPlace = place;
                continue;
            }
            slots[slotOf(entry)] = {entry, place};
        }
    }
    // The place of `entry` in the list, or -1 when it is not there.
    qsizetype of(const TLMAccountEntry *entry) const
    {
        if (!entry)
            return nullPlace;
        const Slot &slot = slots[slotOf(entry)];
        return slot.entry ? slot.place : -1;
    }

private:
    struct Slot
    {
        const TLMAccountEntry *entry = nullptr;
        qsizetype place = -1;
    };
    // The slot that holds `entry`, or the free one where it would go.
    std::size_t slotOf(const TLMAccountEntry *entry) const
    {
        const std::size_t mask = slots.size() - 1;
        // Entries made one after another lie at a fixed stride, which a multiplication alone
        // gathers into runs of neighbouring slots: the bits are mixed before and after it.
        std::uint64_t bits = std::uint64_t(std::uintptr_t(entry));
        bits ^= bits >> 29;
        bits *= 0xBF58476D1CE4E5B9ull;
        bits ^= bits >> 32;
        std::size_t at = std::size_t(bits >> shift);
        while (slots[at].entry && slots[at].entry != entry)
            at = (at + 1) & mask;
        return at;
    }

    std::vector<Slot> slots;
    int shift = 60;
    qsizetype nullPlace = -1;
};

// Whether a refill with `filtered` gives `shown` again: a refill stably sorts the list by the
// register's sort (or keeps it as it is without one), so it gives the shown rows when they are the
// same entries, each pair of neighbours in sort order and, where the sort ties them, in the order
// the list has them.
bool refillGivesShownRows(const TLMAccountEntryOutlineViewController &list, const TLMAccountEntryList &shown,
                          const TLMAccountEntryList &filtered)
{
    if (shown.size() != filtered.size())
        return false;
    // Mostly the list comes in the order shown: then only the sort order is left to check.
    const bool sameOrder = std::equal(shown.begin(), shown.end(), filtered.begin(),
                                      [](const auto &a, const auto &b) { return a.get() == b.get(); });
    std::optional<PlacesInList> placeInFiltered;
    if (!sameOrder)
        placeInFiltered.emplace(filtered);
    std::optional<TLMAccountEntry::Comparator> comparator;
    if (const std::shared_ptr<TLMAccountPreferences> preferences = list.accountPreferences()) {
        const QString table = list.tableIdentifier();
        const QString column = preferences->selectedColumnIdentifierForTableIdentifier(table);
        if (!column.isNull()) {
            const int32_t code = TLMEntrySortCodeForColumn(column);
            comparator =
                TLMEntryComparatorForSortCode(code, preferences->sortDescendingForTableIdentifier(table));
            if (comparator && code == TLMEntrySortBalance && !shown.isEmpty() &&
                shown.constFirst()->account())
                shown.constFirst()->account()->cacheRunningBalances();
        }
    }
    qsizetype previousPlace = -1;
    for (qsizetype row = 0; row < shown.size(); ++row) {
        qsizetype place = row;
        if (!sameOrder) {
            place = placeInFiltered->of(shown.at(row).get());
            if (place < 0)
                return false;
        }
        const int order = row > 0 && comparator ? ((*shown.at(row - 1)).**comparator)(*shown.at(row)) : 0;
        if (order > 0 || (order == 0 && place <= previousPlace))
            return false;
        previousPlace = place;
    }
    return true;
}

} // namespace

bool TLMRegisterRowsStay(const TLMAccountEntryOutlineViewController &list,
                         const TLMAccountEntryList &filtered)
{
    return refillGivesShownRows(list, list.entries(), filtered);
}

bool TLMRefreshRegisterEntries(TLMAccountEntryOutlineViewController &list,
                               const TLMAccountEntryList &filtered)
{
    if (!TLMRegisterRowsStay(list, filtered)) {
        list.setEntries(filtered);
        return false;
    }
    TLMRedrawRegisterRows(list);
    return true;
}

bool TLMRefreshRegisterEntries(TLMAccountEntryOutlineViewController &list, const TLMAccountEntryList &filtered,
                               const QList<TLMAccountEntry *> &changed)
{
    if (!TLMRegisterRowsStay(list, filtered)) {
        list.setEntries(filtered);
        return false;
    }
    TLMRedrawRegisterRowsOf(list, changed);
    return true;
}

void TLMRedrawRegisterRowsOf(TLMAccountEntryOutlineViewController &list, const QList<TLMAccountEntry *> &changed)
{
    ZARNOutlineView *view = list.outlineView();
    if (!view) {
        list.reloadData();
        return;
    }
    // A change of thousands of entries shows in the few dozen rows on screen: their entries, by
    // address, are looked up for each changed entry, rather than the changed ones gathered.
    QWidget *port = view->viewport();
    const int first = view->rowAtViewportY(0);
    if (first < 0)
        return;
    const int below = view->rowAtViewportY(port->height() - 1);
    const int last = below < 0 ? int(view->numberOfRows()) - 1 : below;
    std::vector<std::pair<const TLMAccountEntry *, int>> shown;
    for (int row = first; row <= last; ++row)
        if (const TLMAccountEntry *entry = list.rowToEntry(row))
            shown.emplace_back(entry, row);
    std::sort(shown.begin(), shown.end());
    std::vector<int> rows;
    for (const TLMAccountEntry *entry : changed) {
        auto at = std::lower_bound(shown.begin(), shown.end(), std::pair<const TLMAccountEntry *, int>(entry, first));
        for (; at != shown.end() && at->first == entry; ++at)
            rows.push_back(at->second);
    }
    for (const int row : rows) {
        const QRect rect = view->rectOfRow(row).toAlignedRect();
        port->update(QRect(0, rect.y(), port->width(), rect.height()));
    }
}

void TLMRedrawRegisterRows(TLMAccountEntryOutlineViewController &list)
{
    // The view asks the model for what it paints, so a repaint of the rows on screen shows the
    // new values; announcing a change of every row would have the view measure each of them.
    if (ZARNOutlineView *view = list.outlineView())
        view->viewport()->update();
    else
        list.reloadData();
}

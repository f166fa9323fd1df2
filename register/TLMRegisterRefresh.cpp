#include "register/TLMRegisterRefresh.h"

#include "foundation/collections/QVIntegerKeyTable.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMEntryColumn.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

std::uint64_t addressKey(const TLMAccountEntry *entry)
{
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(entry));
}

// The places of a list's entries by address, for one check; a later duplicate overwrites an
// earlier one's place.
QVIntegerKeyTable<qsizetype> placesInList(const TLMAccountEntryList &list)
{
    QVIntegerKeyTable<qsizetype> places(std::size_t(list.size()));
    for (qsizetype place = 0; place < list.size(); ++place)
        *places.insert(addressKey(list.at(place).get()), place).first = place;
    return places;
}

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
    std::optional<QVIntegerKeyTable<qsizetype>> placeInFiltered;
    if (!sameOrder)
        placeInFiltered = placesInList(filtered);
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
            const qsizetype *found = placeInFiltered->find(addressKey(shown.at(row).get()));
            if (!found)
                return false;
            place = *found;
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

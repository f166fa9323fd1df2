#include "mainwindow/TLMRegisterRefresh.h"

#include "mainwindow/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/TLMEntryColumn.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "widgets/ZARNOutlineView.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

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
    QHash<const TLMAccountEntry *, qsizetype> placeInFiltered;
    if (!sameOrder) {
        placeInFiltered.reserve(filtered.size());
        for (qsizetype place = 0; place < filtered.size(); ++place)
            placeInFiltered.insert(filtered.at(place).get(), place);
    }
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
            const auto found = placeInFiltered.constFind(shown.at(row).get());
            if (found == placeInFiltered.constEnd())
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

void TLMRedrawRegisterRows(TLMAccountEntryOutlineViewController &list)
{
    // The view asks the model for what it paints, so a repaint of the rows on screen shows the
    // new values; announcing a change of every row would have the view measure each of them.
    if (ZARNOutlineView *view = list.outlineView())
        view->viewport()->update();
    else
        list.reloadData();
}

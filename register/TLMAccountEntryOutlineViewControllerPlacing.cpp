// Placing entries that a command added, changed or took out into the shown rows, as a refill would
// show them, without refilling: a register of 100,000 entries refilled for one new entry filters,
// checks the order of and lays out every row again.

#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMEntryColumn.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"

#include <algorithm>

namespace Keys = TLMAccountPreferencesKeys;

void TLMAccountEntryOutlineViewController::expandIfFlagged(int position)
{
    if (!view || position < 0 || position >= rows.size())
        return;
    const TLMAccountEntry &entry = *rows.at(position);
    if (entry.splitLineItems().isEmpty())
        return;
    const bool flagged = table == Keys::entryTable         ? entry.isExpandedInEntry()
                         : table == Keys::reconcileTable   ? entry.isExpandedInReconcile()
                         : table == Keys::allAccountsTable ? entry.isExpandedInAllAccounts()
                                                           : false;
    if (flagged)
        view->setExpanded(index(position, 0), true);
}

void TLMAccountEntryOutlineViewController::rowsMoved(int at, bool inserted)
{
    // The flags of the other rows stay; only the parents of split rows are looked for again.
    rowOfEntry.clear();
    if (!rowHasLinesValid)
        return;
    auto later = std::lower_bound(linesRows.begin(), linesRows.end(), at);
    if (inserted) {
        const bool withLines = !rows.at(at)->splitLineItems().isEmpty();
        rowHasLines.insert(rowHasLines.begin() + at, uint8_t(withLines));
        for (auto moved = later; moved != linesRows.end(); ++moved)
            ++*moved;
        if (withLines)
            linesRows.insert(later, at);
    } else {
        rowHasLines.erase(rowHasLines.begin() + at);
        if (later != linesRows.end() && *later == at)
            later = linesRows.erase(later);
        for (; later != linesRows.end(); ++later)
            --*later;
    }
}

bool TLMAccountEntryOutlineViewController::placeEntries(
    const Entries &changed, const std::function<bool(const std::shared_ptr<TLMAccountEntry> &)> &shows,
    const TLMAccountEntry *selected)
{
    if (!rowOrder || rowOrderCode == TLMEntrySortBalance || !showsRows())
        return false;
    const TLMAccountEntry::Comparator compare = *rowOrder;
    // A refill restores the selection stored before it; the rows changing here store theirs.
    const std::optional<QVariantList> storedIdees =
        preferences ? preferences->selectedIdeesForTableIdentifier(table) : std::nullopt;
    const qint64 storedIndex = preferences ? preferences->selectedEntryIndexForTableIdentifier(table) : 0;
    const qint64 storedRow = preferences ? preferences->selectedRowForTableIdentifier(table) : 0;

    // All leave first: the rows left are sorted, whatever the changed entries' keys are now.
    for (const std::shared_ptr<TLMAccountEntry> &entry : changed) {
        const auto shown =
            std::find_if(rows.cbegin(), rows.cend(), [&entry](const auto &row) { return row == entry; });
        if (!entry || shown == rows.cend())
            continue;
        const int at = int(shown - rows.cbegin());
        beginRemoveRows(QModelIndex(), at, at);
        rowFacts.letGo(rows);
        rows.removeAt(at);
        rowsMoved(at, false);
        endRemoveRows();
    }
    bool selectedShown = false;
    for (const std::shared_ptr<TLMAccountEntry> &entry : changed) {
        if (!entry || !shows(entry))
            continue;
        // After its equals, as a stable sort of a list holding it last would put it; the
        // register's orders end in the identifier, so there are none.
        const auto place =
            std::upper_bound(rows.cbegin(), rows.cend(), entry,
                             [compare](const auto &a, const auto &b) { return ((*a).*compare)(*b) < 0; });
        const int at = int(place - rows.cbegin());
        beginInsertRows(QModelIndex(), at, at);
        rowFacts.letGo(rows);
        rows.insert(at, entry);
        rowsMoved(at, true);
        endInsertRows();
        expandIfFlagged(at);
        selectedShown = selectedShown || entry.get() == selected;
    }
    // Every running balance after the change may differ: the shown rows are drawn again.
    if (view)
        view->viewport()->update();
    if (preferences) {
        preferences->setSelectedIdees(storedIdees, table);
        preferences->setSelectedEntryIndex(storedIndex, table);
        preferences->setSelectedRow(storedRow, table);
    }
    if (!selectedShown)
        selectedShown = selected && std::any_of(rows.cbegin(), rows.cend(), [selected](const auto &row) {
                            return row.get() == selected;
                        });
    if (selectedShown)
        selectEntry(selected);
    else
        restoreSelectionFromPreferences();
    return true;
}

// The register's selection as entries: the getters the entry commands read, selecting by position,
// object or row (each stored in the account preferences), and restoring the stored selection.

#include "mainwindow/TLMAccountEntryOutlineViewController.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "widgets/QVNSTableViewAdditions.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace {
// The sorting and the binary search in restoreSelectionFromPreferences must share this order, or
// matches would be missed.
bool lessIdee(const QVUIID &a, const QVUIID &b)
{
    return QVUIIDCompare(a, b) < 0;
}
} // namespace

// Getters.

TLMAccountEntry *TLMAccountEntryOutlineViewController::selectedEntry() const
{
    if (!view || rows.isEmpty())
        return nullptr;
    const std::vector<qint64> selected = view->selectedRowIndexes();
    return selected.empty() ? nullptr : rowToEntry(selected.front());
}

// An entry's row gives the entry with a null line, a split line's row gives its entry and the
// line. An entry selected together with its line therefore appears twice, and rows that are
// neither are left out.
QList<TLMAccountEntryOutlineViewController::Item> TLMAccountEntryOutlineViewController::selection() const
{
    QList<Item> items;
    if (!view || rows.isEmpty())
        return items;
    for (qint64 row : view->selectedRowIndexes()) {
        const QModelIndex item = view->itemAtRow(row);
        if (TLMAccountEntry *entry = entryOfIndex(item))
            items.append({entry, nullptr});
        else if (TLMAccountEntrySplitLineItem *line = splitLineItemOfIndex(item))
            items.append({line->entry(), line});
    }
    return items;
}

std::vector<qint64> TLMAccountEntryOutlineViewController::selectedEntriesRowIndexes() const
{
    std::vector<qint64> entryRows;
    if (!view || rows.isEmpty())
        return entryRows;
    const std::vector<qint64> selected = view->selectedRowIndexes();
    entryRows.reserve(selected.size());
    // Rows ascend, so the children of an expanded entry are jumped over and never taken for one.
    qint64 skipBelow = 0;
    for (qint64 row : selected) {
        if (row < skipBelow)
            continue;
        const QModelIndex item = view->itemAtRow(row);
        // An item with a parent is a split line. Selected without its entry it adds nothing here.
        if (!item.isValid() || item.parent().isValid())
            continue;
        entryRows.push_back(row);
        // For an expanded entry at row 4 with three children this becomes 5 + 3 = 8, so rows 5 to
        // 7 are passed over.
        skipBelow = row + 1;
        if (hasChildren(item) && view->isExpanded(item))
            skipBelow += rowCount(item);
    }
    return entryRows;
}

QList<TLMAccountEntry *> TLMAccountEntryOutlineViewController::selectedEntries() const
{
    QList<TLMAccountEntry *> entries;
    const std::vector<qint64> entryRows = selectedEntriesRowIndexes();
    entries.reserve(qsizetype(entryRows.size()));
    for (qint64 row : entryRows)
        entries.append(entryOfIndex(view->itemAtRow(row)));
    return entries;
}

// Returns 0 without a selection, the same as for the first entry, so 0 alone does not show that
// something is selected. When the topmost selected row is a split line the result is notFound.
qint64 TLMAccountEntryOutlineViewController::selectedEntryIndex() const
{
    if (!view || rows.isEmpty())
        return 0;
    const std::vector<qint64> selected = view->selectedRowIndexes();
    if (selected.empty())
        return 0;
    const QModelIndex item = view->itemAtRow(selected.front());
    // The model row is the entry's position among the entries, which differs from the view's row
    // once an entry above is expanded.
    return entryOfIndex(item) ? item.row() : notFound;
}

// Follows the order of selectedEntries, so a split line selected by itself contributes no
// identifier.
QVariantList TLMAccountEntryOutlineViewController::selectedEntriesIdees() const
{
    QVariantList idees;
    for (const TLMAccountEntry *entry : selectedEntries())
        idees.append(QVUIIDAdditions::dataWithUIID(entry->idee()));
    return idees;
}

// Selecting.

qint64 TLMAccountEntryOutlineViewController::rowOfPosition(qint64 position) const
{
    // A position counts entries, a row counts shown lines: when the first entry is expanded with
    // two split lines, position 1 is at row 3. Returns -1 for a position out of range.
    if (!view || position < 0 || position >= rows.size())
        return -1;
    return view->rowForItem(index(int(position), 0));
}

void TLMAccountEntryOutlineViewController::selectRow(qint64 row)
{
    // A row out of range leaves the selection and the stored row as they were.
    if (!view || rows.isEmpty() || row < 0 || row >= view->numberOfRows() || !view->selectionModel())
        return;
    view->selectionModel()->select(view->selectionOfRows({row}),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the keyboard's current cell along; NoUpdate keeps this from changing the selection
    // just made.
    view->selectionModel()->setCurrentIndex(view->itemAtRow(row), QItemSelectionModel::NoUpdate);
    QVNSTableViewAdditions::centerSelectionIfNotInVisibleArea(*view);
    if (preferences)
        preferences->setSelectedRow(row, table);
}

// The first element becomes the current and stored row, so callers pass the rows in ascending
// order. An empty list clears the selection but leaves the stored row alone. Unlike selectRow,
// rows are not checked against the view's range here.
void TLMAccountEntryOutlineViewController::selectRows(const std::vector<qint64> &selectedRows)
{
    if (!view || !view->selectionModel())
        return;
    if (selectedRows.empty()) {
        view->selectionModel()->clearSelection();
        return;
    }
    view->selectionModel()->select(view->selectionOfRows(selectedRows),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->selectionModel()->setCurrentIndex(view->itemAtRow(selectedRows.front()),
                                            QItemSelectionModel::NoUpdate);
    // Scrolling for a selection of rows jumps without animation; the view's own setting is put
    // back afterwards.
    const bool animate = QVNSTableViewAdditions::animateCenterSelection(*view);
    QVNSTableViewAdditions::setAnimateCenterSelection(*view, false);
    QVNSTableViewAdditions::centerSelectionIfNotInVisibleArea(*view);
    QVNSTableViewAdditions::setAnimateCenterSelection(*view, animate);
    if (preferences)
        preferences->setSelectedRow(std::max<qint64>(0, selectedRows.front()), table);
}

void TLMAccountEntryOutlineViewController::selectEntryIndex(qint64 position)
{
    if (position < 0 || position >= rows.size())
        return;
    selectRow(rowOfPosition(position));
    // Stored beside the row that selectRow has saved, because the row shifts when entries are
    // expanded and the position does not.
    if (preferences)
        preferences->setSelectedEntryIndex(position, table);
}

void TLMAccountEntryOutlineViewController::selectEntryIndexes(std::vector<qint64> positions)
{
    // Sorted so that the front is the topmost entry, the one that becomes current and whose
    // position is stored. Positions out of range are dropped, and if none is left the selection is
    // cleared without storing a position.
    std::sort(positions.begin(), positions.end());
    positions.erase(
        std::remove_if(positions.begin(), positions.end(),
                       [this](qint64 position) { return position < 0 || position >= rows.size(); }),
        positions.end());
    if (positions.empty()) {
        selectRows({});
        return;
    }
    std::vector<qint64> selectedRows;
    selectedRows.reserve(positions.size());
    for (qint64 position : positions)
        if (const qint64 row = rowOfPosition(position); row >= 0)
            selectedRows.push_back(row);
    selectRows(selectedRows);
    if (preferences)
        preferences->setSelectedEntryIndex(positions.front(), table);
}

void TLMAccountEntryOutlineViewController::selectEntry(const TLMAccountEntry *entry)
{
    // Compares by pointer. A null entry, or one not among the rows, changes nothing.
    for (qsizetype i = 0; entry && i < rows.size(); ++i)
        if (rows.at(i).get() == entry) {
            selectEntryIndex(i);
            return;
        }
}

void TLMAccountEntryOutlineViewController::selectEntries(const QList<const TLMAccountEntry *> &entries)
{
    // Built once, so that each wanted entry is a hash lookup instead of a walk through the rows.
    // Entries not shown are dropped; if none is shown the selection is cleared.
    QHash<const TLMAccountEntry *, qint64> position;
    for (qsizetype i = 0; i < rows.size(); ++i)
        position.insert(rows.at(i).get(), i);
    std::vector<qint64> positions;
    for (const TLMAccountEntry *entry : entries)
        if (const auto found = position.constFind(entry); found != position.cend())
            positions.push_back(*found);
    selectEntryIndexes(std::move(positions));
}

void TLMAccountEntryOutlineViewController::selectItems(const QList<Item> &items)
{
    // An empty list selects the first entry, whereas a list whose items are all hidden leaves the
    // selection as it is.
    if (items.isEmpty()) {
        selectEntryIndex(0);
        return;
    }
    std::vector<qint64> shown;
    for (const Item &item : items)
        if (const qint64 row = rowForItemTest(item.entry, item.line); row >= 0)
            shown.push_back(row);
    if (shown.empty())
        return;
    std::sort(shown.begin(), shown.end());
    // The same item may be listed twice; unique removes neighbours only and so needs the sort
    // before it.
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    selectRows(shown);
}

void TLMAccountEntryOutlineViewController::restoreSelectionFromPreferences()
{
    if (rows.isEmpty() || !preferences)
        return;
    const std::optional<QVariantList> stored = preferences->selectedIdeesForTableIdentifier(table);
    // Without a stored list of identifiers the stored position is used, and one that is out of
    // range selects nothing.
    if (!stored) {
        const qint64 position = preferences->selectedEntryIndexForTableIdentifier(table);
        if (position >= 0 && position < rows.size())
            selectEntryIndexes({position});
        return;
    }
    // Both sides sorted by identifier and merged, rather than searching the rows for each one.
    std::vector<QVUIID> wanted;
    wanted.reserve(size_t(stored->size()));
    for (const QVariant &data : *stored)
        wanted.push_back(QVUIIDAdditions::asUIID(data.toByteArray()));
    std::sort(wanted.begin(), wanted.end(), lessIdee);
    std::vector<std::pair<QVUIID, qint64>> shown;
    shown.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        shown.emplace_back(rows.at(i)->idee(), i);
    std::sort(shown.begin(), shown.end(),
              [](const auto &a, const auto &b) { return lessIdee(a.first, b.first); });

    std::vector<qint64> positions;
    size_t found = 0;
    auto row = shown.begin();
    for (const QVUIID &idee : wanted) {
        if (row == shown.end())
            break;
        // Starts from the last place found, which works because wanted ascends too. The iterator
        // stays on a match, so an identifier stored twice is found and counted twice.
        row = std::lower_bound(row, shown.end(), idee,
                               [](const auto &pair, const QVUIID &key) { return lessIdee(pair.first, key); });
        if (row == shown.end())
            break;
        if (row->first == idee) {
            ++found;
            // Entries that share an identifier are all selected, but count as one find.
            for (auto same = row; same != shown.end() && same->first == idee; ++same)
                positions.push_back(same->second);
        }
    }
    // All or nothing: with three stored identifiers and two of them present, the first entry is
    // selected instead. An empty stored list ends there as well. The positions are in identifier
    // order here and are sorted by selectEntryIndexes.
    if (!wanted.empty() && found == wanted.size())
        selectEntryIndexes(std::move(positions));
    else
        selectEntryIndexes({0});
}

// Scrolls without touching the selection or the preferences; an entry not among the rows is
// ignored.
void TLMAccountEntryOutlineViewController::scrollToEntry(const TLMAccountEntry *entry)
{
    for (qsizetype i = 0; view && entry && i < rows.size(); ++i)
        if (rows.at(i).get() == entry) {
            QVNSTableViewAdditions::centerRowInVisibleArea(*view, rowOfPosition(i));
            return;
        }
}

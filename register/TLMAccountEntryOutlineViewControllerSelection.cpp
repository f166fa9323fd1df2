// The register's selection as entries: the getters the entry commands read, selecting by position,
// object or row (each stored in the account preferences), and restoring the stored selection.

#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "widgets/tables/QVNSTableViewAdditions.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace {
// Signed creator, then signed number, as one unsigned key.
uint64_t sortKey(const QVUIID &idee)
{
    return (uint64_t(uint32_t(idee.creator) ^ 0x80000000u) << 32) | (uint32_t(idee.number) ^ 0x80000000u);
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

void TLMAccountEntryOutlineViewController::forEachSelectedEntryRow(
    const std::function<void(qint64 row, const QModelIndex &item)> &visit) const
{
    if (!view || rows.isEmpty())
        return;
    // Split rows lie below the top level, so they are never taken for an entry.
    view->forEachSelectedRow([&](qint64 row) {
        if (view->levelForRow(row) == 0)
            visit(row, view->itemAtRow(row));
        return row + 1;
    });
}

std::vector<qint64> TLMAccountEntryOutlineViewController::selectedEntriesRowIndexes() const
{
    std::vector<qint64> entryRows;
    forEachSelectedEntryRow([&entryRows](qint64 row, const QModelIndex &) { entryRows.push_back(row); });
    return entryRows;
}

QList<TLMAccountEntry *> TLMAccountEntryOutlineViewController::selectedEntries() const
{
    // The list is made again in the memory of the last one, once its readers have let it go: the
    // commands and the menus read the selection often, and a register may hold 100,000 entries.
    selectedEntriesList.clear();
    forEachSelectedEntryRow(
        [this](qint64, const QModelIndex &item) { selectedEntriesList.append(entryOfIndex(item)); });
    return selectedEntriesList;
}

qint64 TLMAccountEntryOutlineViewController::selectedEntryIndex() const
{
    if (!view || rows.isEmpty())
        return 0;
    const std::vector<qint64> selected = view->selectedRowIndexes();
    if (selected.empty())
        return 0;
    const QModelIndex item = view->itemAtRow(selected.front());
    return entryOfIndex(item) ? item.row() : notFound;
}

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
    if (!view || position < 0 || position >= rows.size())
        return -1;
    // Each entry above adds its row, and its split rows while expanded; only entries with split
    // lines can be, so most are passed over by a flag.
    const std::vector<uint8_t> &withLines = rowsWithLines();
    qint64 row = position;
    for (qsizetype i = 0; i < position; ++i)
        if (withLines[size_t(i)] && view->isExpanded(index(int(i), 0)))
            row += rowCount(index(int(i), 0));
    return row;
}

void TLMAccountEntryOutlineViewController::centerSelection(bool animate)
{
    // A register on a page that its shown window does not show is centred when it shows: centring
    // it now would lay out every row of it first.
    if (view->isOnHiddenPage()) {
        view->runWhenShown([self = QPointer(this), animate] {
            if (self && self->view)
                self->centerSelection(animate);
        });
        return;
    }
    view->runWhenShown(nullptr);
    const bool animates = QVNSTableViewAdditions::animateCenterSelection(*view);
    QVNSTableViewAdditions::setAnimateCenterSelection(*view, animate);
    QVNSTableViewAdditions::centerSelectionIfNotInVisibleArea(*view);
    QVNSTableViewAdditions::setAnimateCenterSelection(*view, animates);
}

void TLMAccountEntryOutlineViewController::selectRow(qint64 row)
{
    if (!view || rows.isEmpty() || row < 0 || row >= view->numberOfRows() || !view->selectionModel())
        return;
    view->selectRowIndexes({row}, false);
    view->selectionModel()->setCurrentIndex(view->itemAtRow(row), QItemSelectionModel::NoUpdate);
    centerSelection(QVNSTableViewAdditions::animateCenterSelection(*view));
    if (preferences)
        preferences->setSelectedRow(row, table);
}

void TLMAccountEntryOutlineViewController::selectRows(const std::vector<qint64> &selectedRows)
{
    if (!view || !view->selectionModel())
        return;
    if (selectedRows.empty()) {
        view->selectionModel()->clearSelection();
        return;
    }
    view->selectRowIndexes(selectedRows, false);
    view->selectionModel()->setCurrentIndex(view->itemAtRow(selectedRows.front()),
                                            QItemSelectionModel::NoUpdate);
    centerSelection(false);
    if (preferences)
        preferences->setSelectedRow(std::max<qint64>(0, selectedRows.front()), table);
}

void TLMAccountEntryOutlineViewController::selectEntryIndex(qint64 position)
{
    if (position < 0 || position >= rows.size())
        return;
    selectRow(rowOfPosition(position));
    if (preferences)
        preferences->setSelectedEntryIndex(position, table);
}

void TLMAccountEntryOutlineViewController::selectEntryIndexes(std::vector<qint64> positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(
        std::remove_if(positions.begin(), positions.end(),
                       [this](qint64 position) { return position < 0 || position >= rows.size(); }),
        positions.end());
    if (positions.empty()) {
        selectRows({});
        return;
    }
    // Positions to rows in one walk down the rows: each top row is the next position, and an
    // expanded entry's split rows below it are passed over.
    std::vector<qint64> selectedRows;
    selectedRows.reserve(positions.size());
    if (view) {
        const qint64 count = view->numberOfRows();
        size_t next = 0;
        qint64 position = -1;
        for (qint64 row = 0; row < count && next < positions.size(); ++row) {
            if (view->levelForRow(row) != 0)
                continue;
            if (++position != positions[next])
                continue;
            selectedRows.push_back(row);
            while (next < positions.size() && positions[next] == position)
                ++next;
        }
    }
    selectRows(selectedRows);
    if (preferences)
        preferences->setSelectedEntryIndex(positions.front(), table);
}

void TLMAccountEntryOutlineViewController::selectEntry(const TLMAccountEntry *entry)
{
    for (qsizetype i = 0; entry && i < rows.size(); ++i)
        if (rows.at(i).get() == entry) {
            selectEntryIndex(i);
            return;
        }
}

void TLMAccountEntryOutlineViewController::selectEntries(const QList<const TLMAccountEntry *> &entries)
{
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
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    selectRows(shown);
}

void TLMAccountEntryOutlineViewController::restoreSelectionFromPreferences()
{
    if (rows.isEmpty() || !preferences)
        return;
    const std::optional<QVariantList> stored = preferences->selectedIdeesForTableIdentifier(table);
    if (!stored) {
        const qint64 position = preferences->selectedEntryIndexForTableIdentifier(table);
        if (position >= 0 && position < rows.size())
            selectEntryIndexes({position});
        return;
    }
    // The stored identifiers sorted, and each row looked up among them in one walk down the rows:
    // the stored selection is mostly a few entries, so the rows are never sorted. An identifier is
    // sorted as one 64-bit key, the creator above the number, which orders them as the pair does.
    std::vector<uint64_t> wanted;
    wanted.reserve(size_t(stored->size()));
    for (const QVariant &data : *stored)
        wanted.push_back(sortKey(QVUIIDAdditions::asUIID(data.toByteArray())));
    std::sort(wanted.begin(), wanted.end());
    std::vector<uint8_t> seen(wanted.size(), 0);
    std::vector<qint64> positions;
    // An identifier names one entry of the register: the walk ends once every stored one is met,
    // which for a selection near the top is after a few rows.
    size_t unmet = 0;
    for (size_t k = 0; k < wanted.size(); ++k)
        unmet += k == 0 || wanted[k] != wanted[k - 1];
    for (qsizetype i = 0; i < rows.size() && unmet > 0; ++i) {
        const uint64_t key = sortKey(rows.at(i)->idee());
        const auto match = std::lower_bound(wanted.begin(), wanted.end(), key);
        if (match == wanted.end() || *match != key)
            continue;
        uint8_t &met = seen[size_t(match - wanted.begin())];
        unmet -= met == 0;
        met = 1;
        positions.push_back(i);
    }
    // Every stored identifier must be shown, the same one stored twice alike.
    for (size_t k = 1; k < wanted.size(); ++k)
        if (wanted[k] == wanted[k - 1])
            seen[k] = seen[k - 1];
    const size_t found = size_t(std::count(seen.begin(), seen.end(), uint8_t(1)));
    if (!wanted.empty() && found == wanted.size())
        selectEntryIndexes(std::move(positions));
    else
        selectEntryIndexes({0});
}

void TLMAccountEntryOutlineViewController::scrollToEntry(const TLMAccountEntry *entry)
{
    for (qsizetype i = 0; view && entry && i < rows.size(); ++i)
        if (rows.at(i).get() == entry) {
            QVNSTableViewAdditions::centerRowInVisibleArea(*view, rowOfPosition(i));
            return;
        }
}

/*
 * Feeds an outline view with a register's entries as top-level rows and their split lines as child
 * rows, and keeps its columns, sort order and header in step with stored preferences. An index
 * without an internal pointer stands for an entry row, while a split row's index carries a pointer
 * to its entry. Caches keyed by row position hang on the entry list, so a change to the list or
 * its order is followed by rowsChanged(). Attaching the view or setting preferences adds the extra
 * columns first, then widths, visibility, order and sorting are applied, and a model reset shows
 * the result.
 */
#include "register/TLMAccountEntryOutlineViewController.h"

#include "foundation/collections/QVPointerSet.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMEntryDateOrderKey.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "register/TLMAccountEntryCellDelegate.h"
#include "register/TLMEntryColumn.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace Keys = TLMAccountPreferencesKeys;
namespace Col = TLMEntryColumn;

namespace {

const QString checkMark = QString(QChar(0x2713));
constexpr double transferObliqueness = 0.1;
// Serves both as the starting width and, through addVirtualColumn, as the minimum width of the two
// date-and-time columns.
constexpr int createdAndModifiedWidth = 128;

bool isAmountColumn(const QString &column)
{
    return column == Col::amount || column == Col::deposit || column == Col::debit || column == Col::balance;
}

// Middle elision keeps the beginning and the end of a long text visible; the other columns lose
// their end instead.
Qt::TextElideMode elideModeOf(const QString &column)
{
    return column == Col::category || column == Col::account || column == Col::notes ? Qt::ElideMiddle
                                                                                     : Qt::ElideRight;
}

// What an entry's row and its split rows answer alike: alignment, elision and the slant of transfers.
QVariant layoutValue(const TLMAccountEntry &entry, const QString &column, int role)
{
    // Roles not listed here get an invalid variant, which leaves the view to its own default. The
    // two value functions end in this one for roles they do not handle themselves.
    switch (role) {
    case Qt::TextAlignmentRole:
        return isAmountColumn(column) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                      : int(Qt::AlignLeft | Qt::AlignVCenter);
    case TLMRegisterCellRoles::ElideModeRole:
        return int(elideModeOf(column));
    case TLMRegisterCellRoles::ObliquenessRole:
        return entry.isLinked() ? QVariant(transferObliqueness) : QVariant();
    default:
        return {};
    }
}

// The first dictionary with the identifier wins. An empty result means the column was never
// stored, which addVirtualTableColumns treats differently from a column stored as hidden.
std::optional<QVariantMap> storedColumn(const QVariantList &stored, const QString &identifier)
{
    for (const QVariant &value : stored) {
        const QVariantMap column = value.toMap();
        if (column.value(Keys::identifier).toString() == identifier)
            return column;
    }
    return std::nullopt;
}

} // namespace

// The model starts with the twelve layout columns; the four extra ones are appended once a view
// and preferences meet. The appearance is read from the preferences here, and later changes come
// in through setAppearance.
TLMAccountEntryOutlineViewController::TLMAccountEntryOutlineViewController(QObject *parent)
    : QAbstractItemModel(parent), modelColumns(registerLayoutColumns()),
      cellAppearance(TLMRegisterAppearance::fromPreferences())
{
}

TLMAccountEntryOutlineViewController::~TLMAccountEntryOutlineViewController() = default;

QList<TLMAccountEntryOutlineViewController::Column>
TLMAccountEntryOutlineViewController::registerLayoutColumns()
{
    // Wide enough for a date, a check number, a type's short name and a four-figure amount; the
    // register gives the description what the others leave.
    return {
        {Col::date, tr("Date"), 108},       {Col::check, tr("Check"), 48},
        {Col::type, tr("Type"), 44},        {Col::description, tr("Description"), 120},
        {Col::toFrom, tr("To/From"), 88},   {Col::category, tr("Category"), 88},
        {Col::cleared, checkMark, 24},      {Col::amount, tr("Amount"), 108},
        {Col::balance, tr("Balance"), 108}, {Col::notes, tr("Notes"), 150},
        {Col::account, tr("Account"), 100}, {Col::taxDeductible, tr("Tax"), 32},
    };
}

// A reset is needed because the meaning of each column number may change. The emptied check box
// flags no longer match the column count, so flags() leaves its short path until they are read
// again.
void TLMAccountEntryOutlineViewController::setLayoutColumns(const QList<Column> &columns)
{
    beginResetModel();
    modelColumns = columns;
    checkBoxColumns.clear();
    endResetModel();
}

// Gives the logical column, which stays the same when the user drags columns about; -1 when there
// is none. It is not the position at which the view shows the column.
int TLMAccountEntryOutlineViewController::columnWithIdentifier(const QString &identifier) const
{
    for (int column = 0; column < modelColumns.size(); ++column)
        if (modelColumns[column].identifier == identifier)
            return column;
    return -1;
}

void TLMAccountEntryOutlineViewController::setAppearance(const TLMRegisterAppearance &appearance)
{
    cellAppearance = appearance;
    // Without a view the appearance is just kept; setOutlineView applies its row height and font
    // when one is attached.
    if (view && cellDelegate) {
        cellDelegate->setRowHeight(appearance.rowHeight);
        view->setFont(appearance.font);
        view->doItemsLayout();
    }
    // With no rows, or while the document hides them, there is no last index to name, so nothing
    // is announced.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Attaching the view.

void TLMAccountEntryOutlineViewController::setOutlineView(ZARNOutlineView *outline)
{
    // The former view's header must no longer move the tree position or sort this model, so its
    // connections go before the pointer is replaced. Passing null merely detaches.
    if (view) {
        disconnect(columnMoved);
        disconnect(headerClicked);
    }
    view = outline;
    if (!view)
        return;
    // The model goes in first: the header has no sections to size until it has a model.
    view->setModel(this);
    cellDelegate = new TLMAccountEntryCellDelegate(*view, view);
    cellDelegate->setRowHeight(cellAppearance.rowHeight);
    view->setFont(cellAppearance.font);
    view->setItemDelegate(cellDelegate);
    // QTreeView then takes one row's height for all of them instead of measuring each, which holds
    // only while entry rows and split rows are equally high.
    view->setUniformRowHeights(true);
    // Qt's own sorting stays off (the controller sorts); its switch would also make the header
    // unclickable, so the header is set up directly.
    view->header()->setSectionsClickable(true);
    view->header()->setSortIndicatorShown(true);
    // No column starts narrower than its title: a header's face may be larger than the one the
    // widths were chosen for.
    const QHeaderView *header = view->header();
    // The title needs the style's margin and the frame on both sides, and two pixels to spare.
    // With a margin of 4 and no frame this is 10, so a title 50 pixels wide widens a column of 32
    // to 60. Columns whose width is 0 keep the header's own size.
    const int titleMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                             2 * header->frameWidth() + 2;
    for (int column = 0; column < modelColumns.size(); ++column)
        if (modelColumns[column].width > 0)
            view->header()->resizeSection(
                column,
                std::max(modelColumns[column].width,
                         header->fontMetrics().horizontalAdvance(modelColumns[column].title) + titleMargins));
    // Saved after the starting widths are in place and before the extra columns are added below,
    // so the defaults hold the sizes just set.
    view->saveDefaultTableColumns();
    if (preferences)
        addVirtualTableColumns();
    columnMoved = connect(view->header(), &QHeaderView::sectionMoved, this, [this] { columnDidMove(); });
    headerClicked = connect(view->header(), &QHeaderView::sectionClicked, this,
                            [this](int column) { clickedTableColumn(column); });
}

// QTreeView draws the indentation and the expand arrows in the tree position, which is a logical
// column. It has to be set again after a move, or the arrows would travel with the column that
// used to be first.
void TLMAccountEntryOutlineViewController::columnDidMove()
{
    if (view && view->numberOfColumns() > 0)
        view->setTreePosition(view->columns().logicalIndex(0));
}

// Rows and preferences.

void TLMAccountEntryOutlineViewController::setEntries(const Entries &entries)
{
    // The new rows are sorted before redrawRows resets the model, so the view lays them out once,
    // in their final order. Without preferences they keep the order they were given in. The
    // selection comes from the preferences here and is not carried over from the former rows.
    rows = entries;
    rowOrder.reset();
    rowsChanged();
    if (preferences)
        sortByColumnIdentifier(preferences->selectedColumnIdentifierForTableIdentifier(table),
                               preferences->sortDescendingForTableIdentifier(table));
    redrawRows();
    restoreSelectionFromPreferences();
}

void TLMAccountEntryOutlineViewController::setEntriesInDateOrder(const Entries &entries, uint64_t revision,
                                                                 std::vector<uint8_t> withLines)
{
    // The facts must be handed over before setEntries, because the sorting and the reopening of
    // rows done there already ask rowFacts about these entries.
    rowFacts.keepInDateOrder(entries, revision, std::move(withLines));
    setEntries(entries);
}

// The order of steps matters: the extra columns must exist before stored widths, visibility and
// positions can be applied to them, and the rows must be sorted before the reset shows them. Null
// preferences leave the row order as it is.
void TLMAccountEntryOutlineViewController::setAccountPreferences(
    const std::shared_ptr<TLMAccountPreferences> &accountPreferences)
{
    preferences = accountPreferences;
    if (view)
        addVirtualTableColumns();
    ReconfigureOutlineView();
    selectTableColumnWithIdentifier(
        preferences ? preferences->selectedColumnIdentifierForTableIdentifier(table) : QString());
    // Read after the column was highlighted, because that step may have stored the first shown
    // column in place of one that is missing; the sort then follows the same column as the header.
    if (preferences)
        sortByColumnIdentifier(preferences->selectedColumnIdentifierForTableIdentifier(table),
                               preferences->sortDescendingForTableIdentifier(table));
    redrawRows();
    restoreSelectionFromPreferences();
}

// Replaces rows and preferences together, so that the new rows are never sorted or drawn under the
// former account's preferences. The sorting and the reset happen in setAccountPreferences.
void TLMAccountEntryOutlineViewController::setEntries(
    const Entries &entries, const std::shared_ptr<TLMAccountPreferences> &accountPreferences)
{
    rows = entries;
    rowOrder.reset();
    rowsChanged();
    setAccountPreferences(accountPreferences);
}

// The preferences go with the rows, and from then on header clicks are ignored until new ones are
// set. The row filter and the smart folder stay.
void TLMAccountEntryOutlineViewController::clearEntries()
{
    rows = {};
    rowOrder.reset();
    rowsChanged();
    preferences = nullptr;
    redrawRows();
}

// The smart folder is applied first and the filter works on what it leaves. A split row's number
// is its position in this filtered list, so all code that counts or looks up split rows has to go
// through here. If five lines are filtered down to the second and fourth, child row 1 is the
// fourth line.
TLMAccountEntry::SplitLineItems
TLMAccountEntryOutlineViewController::filterEntrySplitLineItems(const TLMAccountEntry &entry) const
{
    TLMAccountEntry::SplitLineItems items = entry.splitLineItems();
    if (items.isEmpty())
        return items;
    if (rowSmartFolder)
        items = rowSmartFolder->filterSplitLineItems(items);
    if (rowFilter)
        items = rowFilter->filterSplitLineItems(items);
    return items;
}

// Columns.

void TLMAccountEntryOutlineViewController::addVirtualColumn(const QString &identifier, const QString &title,
                                                            const QString &copyOf, int width)
{
    // Makes repeated calls harmless, as each change of preferences asks for the same columns
    // again.
    if (columnWithIdentifier(identifier) >= 0)
        return;
    const int original = columnWithIdentifier(copyOf);
    // Appending at the end leaves the logical numbers of the existing columns untouched, and with
    // them the header's sizes and order.
    const int column = int(modelColumns.size());
    beginInsertColumns(QModelIndex(), column, column);
    modelColumns.append({identifier, title});
    // Emptied before endInsertColumns, since the views hear of the new column there and may ask
    // for flags at once.
    checkBoxColumns.clear();
    endInsertColumns();
    if (!view)
        return;
    // A hidden section reports size 0, hence the floor of 10. With an Amount column of 108 pixels,
    // Deposit starts at 108; with Amount hidden it starts at 10. A given width takes precedence
    // over both.
    const int copiedWidth = original >= 0 ? view->header()->sectionSize(original) : 0;
    view->header()->resizeSection(column, width > 0 ? width : std::max(copiedWidth, 10));
    if (ZARNTableColumn *added = view->columns().column(column); added && width > 0)
        added->minWidth = width;
}

void TLMAccountEntryOutlineViewController::addVirtualTableColumns()
{
    QVariantList stored = preferences ? preferences->columnsForTableIdentifier(table) : QVariantList();
    addVirtualColumn(Col::deposit, tr("Deposit"), Col::amount, 0);
    addVirtualColumn(Col::debit, tr("Debit"), Col::amount, 0);
    addVirtualColumn(Col::dateCreated, tr("Date Created"), Col::date, createdAndModifiedWidth);
    addVirtualColumn(Col::dateModified, tr("Date Modified"), Col::date, createdAndModifiedWidth);
    if (!view || !preferences)
        return;
    // A column with a stored dictionary follows its show flag. One without is new to these
    // preferences: it is recorded as hidden and then hidden, so the user has to ask for it.
    for (const QString &identifier : {Col::deposit, Col::debit, Col::dateCreated, Col::dateModified}) {
        if (const auto column = storedColumn(stored, identifier)) {
            if (!column->value(Keys::show).toBool())
                view->hideColumnWithIdentifier(identifier);
            continue;
        }
        const int logical = columnWithIdentifier(identifier);
        // The width has to be read before the column is hidden below, because a hidden section
        // would report 0. The last index is the same for each column added in this loop: 15 when
        // the twelve layout columns and the four extra ones are present.
        stored.append(QVariantMap{{Keys::identifier, identifier},
                                  {Keys::width, double(view->header()->sectionSize(logical))},
                                  {Keys::show, false},
                                  {Keys::lastIndex, qint64(columnCount() - 1)}});
        view->hideColumnWithIdentifier(identifier);
    }
    // The list is a copy, so the additions take effect only when it is written back here.
    preferences->setColumns(stored, table);
}

// Rebuilds the header from the stored columns: widths first, then visibility, then order.
// Everything hidden is shown before the stored flags hide columns again, so a column hidden for
// the former account does not stay hidden when the new preferences say nothing about it.
void TLMAccountEntryOutlineViewController::ReconfigureOutlineView()
{
    if (!view)
        return;
    QHeaderView *header = view->header();
    const QVariantList stored = preferences ? preferences->columnsForTableIdentifier(table) : QVariantList();
    // A missing width reads as -1 and leaves the section alone. Stored widths are fractional and
    // are rounded to whole pixels, so 87.6 becomes 88.
    const auto applyWidth = [&](const ZARNTableColumn &column) {
        if (const auto dictionary = storedColumn(stored, column.identifier)) {
            const double width = dictionary->value(Keys::width, -1.0).toDouble();
            if (width > -1)
                header->resizeSection(column.logicalIndex, qRound(width));
        }
    };
    // Section -1 takes the sort mark off the header; selectTableColumnWithIdentifier sets it again
    // for the new preferences.
    header->setSortIndicator(-1, header->sortIndicatorOrder());
    for (const ZARNTableColumn *column : view->tableColumns())
        applyWidth(*column);
    // The identifiers are copied first because showing a column changes the very list of hidden
    // columns that would be walked.
    QStringList hidden;
    for (const ZARNTableColumn *column : view->hiddenTableColumns())
        hidden.append(column->identifier);
    for (const QString &identifier : hidden) {
        view->showColumnWithIdentifier(identifier);
        if (const int logical = columnWithIdentifier(identifier); logical >= 0)
            applyWidth(*view->columns().column(logical));
    }
    // Only an explicit false hides a column; a dictionary without a show key leaves it visible.
    for (const QVariant &value : stored) {
        const QVariantMap column = value.toMap();
        if (column.contains(Keys::identifier) && column.contains(Keys::show) &&
            !column.value(Keys::show).toBool())
            view->hideColumnWithIdentifier(column.value(Keys::identifier).toString());
    }
    // Puts the stored, shown columns in place from the left, one position at a time. With Date,
    // Check, Amount on screen and Date, Amount, Check stored, Date stays, Amount moves from 2 to 1
    // and pushes Check to 2, where it belongs. Columns not stored as shown are skipped and use up
    // no position.
    int target = 0;
    for (const QVariant &value : stored) {
        const QVariantMap column = value.toMap();
        const int position = view->columns().columnWithIdentifier(column.value(Keys::identifier).toString());
        if (!column.value(Keys::show).toBool() || position < 0)
            continue;
        // The view's column positions and the header's visual indexes are separate countings, so
        // both ends of the move are converted through the logical index.
        const int logical = view->columns().logicalIndex(position);
        const int to = header->visualIndex(view->columns().logicalIndex(target));
        header->moveSection(header->visualIndex(logical), to);
        ++target;
    }
    // Called directly because the header reports no move when the sections already stood in order,
    // while hiding or showing may still have changed which column is first.
    columnDidMove();
    // Stored widths were kept for another width of the list: whoever fits the columns to the
    // list hears that the header changed, as a shown or hidden column tells it.
    Q_EMIT header->geometriesChanged();
}

// Marks the column in the header without sorting the rows; callers sort separately.
void TLMAccountEntryOutlineViewController::selectTableColumnWithIdentifier(const QString &identifier)
{
    if (!view || view->numberOfColumns() == 0)
        return;
    QHeaderView *header = view->header();
    header->setSortIndicator(-1, header->sortIndicatorOrder());
    QString selected = identifier;
    // An empty identifier, or a column the view does not show, falls back to the first shown
    // column. The choice is stored, so that later sorting reads the same column.
    if (selected.isEmpty() || view->columns().columnWithIdentifier(selected) < 0) {
        selected = view->tableColumns().first()->identifier;
        if (preferences)
            preferences->setSelectedColumnIdentifier(selected, table);
    }
    const bool descending = preferences && preferences->sortDescendingForTableIdentifier(table);
    header->setSortIndicator(columnWithIdentifier(selected),
                             descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Without preferences there is nowhere to keep the sort, and the click is ignored. Otherwise the
// direction flips with each click, whichever column is hit: with Date ascending, a click on Amount
// sorts by Amount descending.
void TLMAccountEntryOutlineViewController::clickedTableColumn(int column)
{
    if (!preferences || column < 0 || column >= modelColumns.size())
        return;
    const bool descending = !preferences->sortDescendingForTableIdentifier(table);
    // Direction and column are stored before the header is updated, because
    // selectTableColumnWithIdentifier reads the direction back from the preferences.
    preferences->setSortDescending(descending, table);
    const QString identifier = modelColumns[column].identifier;
    preferences->setSelectedColumnIdentifier(identifier, table);
    selectTableColumnWithIdentifier(identifier);
    if (preferencesChanged)
        preferencesChanged();
    sortBy(TLMEntrySortCodeForColumn(identifier), descending);
    // The rows stay the same entries in another order, so the selection is carried over by redraw
    // instead of being read from the preferences.
    redraw();
}

// Sorting.

void TLMAccountEntryOutlineViewController::sortByColumnIdentifier(const QString &identifier, bool descending)
{
    // Only a null identifier counts as no column; one that is empty but not null still goes on to
    // the lookup.
    if (identifier.isNull())
        return;
    sortBy(TLMEntrySortCodeForColumn(identifier), descending);
}

// Orders the rows without telling the view, so the caller must redraw afterwards. A code without a
// comparator changes nothing, not even the recorded order.
void TLMAccountEntryOutlineViewController::sortBy(int32_t code, bool descending)
{
    const auto comparator = TLMEntryComparatorForSortCode(code, descending);
    if (!comparator)
        return;
    // Running balances are read from a cache, so they are worked out before rows are compared by
    // them.
    if (code == TLMEntrySortBalance && !rows.isEmpty() && rows.constFirst()->account())
        rows.constFirst()->account()->cacheRunningBalances();
    // Registers mostly come in the order they are shown: one pass finds that, and the rows keep
    // their order as a stable sort would.
    const TLMAccountEntry::Comparator compare = *comparator;
    // Recorded even if the rows turn out to be in order already, since it describes the order they
    // have from here on.
    rowOrder = compare;
    rowOrderCode = code;
    // Rows count as sorted when no neighbour compares greater than the one after it; equal
    // neighbours are fine. For keys 3, 5, 5, 9 three comparisons settle it, while 3, 5, 4, 9 stops
    // at the second. The date order is answered from the kept row facts without this pass.
    bool sorted = true;
    if (compare == &TLMAccountEntry::dateIsGreaterThan)
        sorted = rowFacts.of(rows).inDateOrder;
    else
        for (qsizetype row = 1; sorted && row < rows.size(); ++row)
            sorted = ((*rows.at(row - 1)).*compare)(*rows.at(row)) <= 0;
    if (sorted)
        return;
    TLMSortEntries(rows, compare);
    // The caches hold row positions from before the sort, so they are dropped.
    rowsChanged();
}

void TLMAccountEntryOutlineViewController::redraw()
{
    // The reset lets go of the selection; the entries it held are selected again by identity.
    const QList<TLMAccountEntry *> selected = selectedEntries();
    const QList<const TLMAccountEntry *> kept(selected.begin(), selected.end());
    redrawRows();
    if (!kept.isEmpty())
        selectEntries(kept);
}

// Resets the model, which makes the view forget selection and expansion. Expansion is restored
// here from the entries' own flags; the selection is left to the caller.
void TLMAccountEntryOutlineViewController::redrawRows()
{
    QHeaderView *header = view ? view->header() : nullptr;
    const int highlighted = header ? header->sortIndicatorSection() : -1;
    const Qt::SortOrder order = header ? header->sortIndicatorOrder() : Qt::AscendingOrder;
    if (header)
        header->setSortIndicator(-1, order);
    // Makes the next colour request read the clock again, so that a redraw after midnight no
    // longer treats the new day's entries as future ones.
    today = 0;
    beginResetModel();
    rowsChanged();
    endResetModel();
    expandFlaggedRows();
    if (header && highlighted >= 0) {
        // The preferences outrank the direction the header had before, which serves only when
        // there are none.
        const bool descending =
            preferences ? preferences->sortDescendingForTableIdentifier(table) : order == Qt::DescendingOrder;
        header->setSortIndicator(highlighted, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

// Only these three tables have an expansion flag of their own in the entry; in the others rows
// stay closed after a reset.
void TLMAccountEntryOutlineViewController::expandFlaggedRows()
{
    if (!view ||
        (table != Keys::entryTable && table != Keys::reconcileTable && table != Keys::allAccountsTable))
        return;
    // Only entries with split lines can open: the others are passed over without a look. Each
    // entry's row is its position and the split rows shown above it.
    std::vector<qint64> expand;
    qint64 splitRowsAbove = 0;
    for (const int i : rowsHavingLines()) {
        const TLMAccountEntry &entry = *rows.at(i);
        const bool flagged = table == Keys::entryTable       ? entry.isExpandedInEntry()
                             : table == Keys::reconcileTable ? entry.isExpandedInReconcile()
                                                             : entry.isExpandedInAllAccounts();
        if (!flagged)
            continue;
        expand.push_back(i + splitRowsAbove);
        // The batch takes row numbers as they are before it opens anything, so only rows already
        // open shift the later ones. If entries 1 and 3 are flagged and entry 1 has two lines, the
        // rows are 1 and 3 while both are closed, but 1 and 5 if entry 1 is open.
        if (view->isExpanded(index(i, 0)))
            splitRowsAbove += filterEntrySplitLineItems(entry).size();
    }
    if (!expand.empty())
        view->batchExpandOrCollapse(true, expand);
}

// Announces changed cells without a reset, so the view keeps its selection and expansion. The rows
// are not sorted again here.
void TLMAccountEntryOutlineViewController::reloadData()
{
    // The entries may have changed in place, keys of the sort among them.
    rowOrder.reset();
    if (!rows.isEmpty() && !modelColumns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(rows.size()) - 1, int(modelColumns.size()) - 1));
}

// Rows of the view.

void TLMAccountEntryOutlineViewController::removeEntries(const Entries &entries)
{
    // Entries are matched by identity, not by content, and the set spares a search of the removed
    // list for each row. The recorded sort order stays in force, since taking rows out does not
    // disturb the order of the rest.
    QVPointerSet<TLMAccountEntry> removed(std::size_t(entries.size()));
    for (const auto &entry : entries)
        removed.insert(entry.get());
    const auto first = std::find_if(rows.cbegin(), rows.cend(),
                                    [&removed](const auto &entry) { return removed.contains(entry.get()); });
    beginResetModel();
    rowFacts.letGo(rows);
    // The split-line flags of the rows that stay move with them: read again, they would cost a
    // visit to every entry of the register.
    const bool flagsKept = rowHasLinesValid && rowHasLines.size() == std::size_t(rows.size());
    // Closes the gaps in a single pass. For A B C D E without B and D, the pass starts with kept
    // at 1, moves C to 1, skips D, moves E to 2, and the list is cut to three: A C E.
    if (first != rows.cend()) {
        qsizetype kept = first - rows.cbegin();
        // data() detaches the list if it is shared; after that the entries are moved through the
        // plain pointer without a check at each step. The pointer holds until the list is resized.
        std::shared_ptr<TLMAccountEntry> *each = rows.data();
        for (qsizetype row = kept + 1; row < rows.size(); ++row) {
            if (removed.contains(each[row].get()))
                continue;
            each[kept] = std::move(each[row]);
            if (flagsKept)
                rowHasLines[std::size_t(kept)] = rowHasLines[std::size_t(row)];
            ++kept;
        }
        rows.resize(kept);
    }
    // This also marks the split-line flags as stale, so they can be declared valid again only
    // afterwards, once they have been cut to the new length.
    rowsChanged();
    if (flagsKept) {
        rowHasLines.resize(std::size_t(rows.size()));
        // The list of rows with lines holds positions, which have shifted, so it is rebuilt from
        // the moved flags.
        linesRows.clear();
        for (std::size_t row = 0; row < rowHasLines.size(); ++row)
            if (rowHasLines[row])
                linesRows.push_back(int(row));
        // Set before endResetModel, because the view asks for flags and children as soon as the
        // reset ends.
        rowHasLinesValid = true;
    }
    endResetModel();
    // The reset closed every row: those left open are opened again, as a refill opens them.
    expandFlaggedRows();
}

// Finds the view row of an entry, or of a split line if one is given, by counting the split rows
// shown on the way. With entry 0 open on two lines, its second line is row 2 and entry 1 is row 3.
// A line that is filtered out or whose entry is closed gives -1.
qint64 TLMAccountEntryOutlineViewController::rowForItemTest(const TLMAccountEntry *entry,
                                                            const TLMAccountEntrySplitLineItem *line) const
{
    if (line)
        entry = line->entry();
    qint64 row = 0;
    for (int i = 0; i < rows.size(); ++i, ++row) {
        const TLMAccountEntry *shown = rows.at(i).get();
        // The split-line flag is tested first, so the view is not asked about entries that cannot
        // be open.
        const bool expanded = view && rowsWithLines()[size_t(i)] && view->isExpanded(index(i, 0));
        if (shown == entry && !line)
            return row;
        if (!expanded)
            continue;
        const TLMAccountEntry::SplitLineItems lines = filterEntrySplitLineItems(*shown);
        for (qsizetype child = 0; child < lines.size(); ++child)
            if (shown == entry && lines.at(child).get() == line)
                return row + 1 + child;
        row += lines.size();
    }
    return -1;
}

// Gives the position among the entries, which is smaller than the view row once split rows are
// shown above it.
qint64 TLMAccountEntryOutlineViewController::indexOfEntryWithIdee(const QVUIID &idee) const
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i)->idee() == idee)
            return i;
    return notFound;
}

qint64 TLMAccountEntryOutlineViewController::indexOfLastEnteredEntry() const
{
    qint64 last = notFound;
    // On equal creation times the later row wins: for times 10, 30, 30 the answer is 2. An empty
    // register gives notFound.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (last == notFound || rows.at(i)->createdDate() >= rows.at(last)->createdDate())
            last = i;
    return last;
}

// A split row answers with the entry it belongs to, so callers can pass a view row of either kind.
TLMAccountEntry *TLMAccountEntryOutlineViewController::rowToEntry(qint64 row) const
{
    if (!view)
        return nullptr;
    const QModelIndex item = view->itemAtRow(row);
    if (TLMAccountEntry *entry = entryOfIndex(item))
        return entry;
    const TLMAccountEntrySplitLineItem *line = splitLineItemOfIndex(item);
    return line ? line->entry() : nullptr;
}

QImage TLMAccountEntryOutlineViewController::dragImageForRows(const std::vector<qint64> &dragged) const
{
    if (dragged.empty() || !view)
        return {};
    const TLMAccountEntry *first = rowToEntry(dragged.front());
    if (!first)
        return {};
    // An account without a readable icon, or an entry without an account, gets the default icon.
    QImage icon = QImage::fromData(first->account() ? first->account()->icon() : QByteArray());
    if (icon.isNull())
        icon = QImage::fromData(TLMAccount::defaultIcon());
    // The first row stands for its entry even if it is a split row; after it only entry rows are
    // counted. An expanded entry dragged with its three split rows therefore counts as one.
    int count = 1;
    bool several = false;
    for (size_t i = 1; i < dragged.size(); ++i) {
        const QModelIndex item = view->itemAtRow(dragged[i]);
        const TLMAccountEntry *entry = entryOfIndex(item);
        if (!entry)
            continue;
        ++count;
        // The first entry from another account switches to the icon for several accounts, and the
        // flag keeps the image from being loaded again. If that image is missing, the first
        // account's icon stays.
        if (!several && entry->account() != first->account()) {
            several = true;
            const QList<QImage> multiple =
                ZARNNSImageAdditions::imageNamed(QStringLiteral("multipleaccountsicon"));
            if (!multiple.isEmpty())
                icon = multiple.first();
        }
    }
    // The number is shown up to 999; from 1000 on the marks replace it.
    const QString badge = count <= 999 ? QString::number(count) : QStringLiteral("!!!");
    const QSizeF size = icon.deviceIndependentSize();
    // Icons narrower than 40 or lower than 20 push the offset further out. A 32 by 32 icon gives
    // (-12, 4), a 16 by 16 one (-28, 8). The size is device independent, so a high-resolution icon
    // gets the same offset.
    const QPointF offset(-4 - std::max(0.0, 40 - size.width()), 4 + std::max(0.0, 20 - size.height()));
    return TLMStarburstBadgeImage(icon, QImage(), badge, offset);
}

// The model.

bool TLMAccountEntryOutlineViewController::showsRows() const
{
    // While this is false rowCount and hasChildren report nothing, although the entries themselves
    // stay in place.
    return accountsDocument && accountsDocument->authenticated();
}

// Null for a split row, which is how callers tell the two kinds apart. The range check turns away
// an index made before the rows became fewer.
TLMAccountEntry *TLMAccountEntryOutlineViewController::entryOfIndex(const QModelIndex &item) const
{
    if (!item.isValid() || item.model() != this || item.internalPointer() || item.row() >= rows.size())
        return nullptr;
    return rows[item.row()].get();
}

TLMAccountEntrySplitLineItem *
TLMAccountEntryOutlineViewController::splitLineItemOfIndex(const QModelIndex &item) const
{
    if (!item.isValid() || item.model() != this || !item.internalPointer())
        return nullptr;
    // The pointer is taken as it stands, so the entry must outlive the index. The line is looked
    // up in the list as filtered now, and the result is null if the list has become too short for
    // the row.
    const auto *entry = static_cast<const TLMAccountEntry *>(item.internalPointer());
    const TLMAccountEntry::SplitLineItems lines = filterEntrySplitLineItems(*entry);
    return item.row() < lines.size() ? lines[item.row()].get() : nullptr;
}

QModelIndex TLMAccountEntryOutlineViewController::index(int row, int column, const QModelIndex &parent) const
{
    // An entry row first, in one comparison each way: the views lay out every one of them.
    if (!parent.isValid())
        return size_t(row) < size_t(rows.size()) && size_t(column) < size_t(modelColumns.size())
                   ? createIndex(row, column)
                   : QModelIndex();
    if (row < 0 || column < 0 || column >= modelColumns.size())
        return {};
    // A split row as parent yields no entry here, so the tree ends at two levels.
    const TLMAccountEntry *entry = entryOfIndex(parent);
    if (!entry || row >= filterEntrySplitLineItems(*entry).size())
        return {};
    // Remembers where the entry stands, so that parent() can answer for this index without
    // searching.
    rowOfEntry.insert(entry, parent.row());
    return createIndex(row, column, const_cast<TLMAccountEntry *>(entry));
}

QModelIndex TLMAccountEntryOutlineViewController::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    const auto *entry = static_cast<const TLMAccountEntry *>(child.internalPointer());
    // The remembered row is believed only if the same entry still stands there; otherwise the rows
    // are searched and the new position is kept.
    int row = rowOfEntry.value(entry, -1);
    if (row < 0 || row >= rows.size() || rows[row].get() != entry) {
        // An index made before the rows last changed: looked for once.
        const auto found =
            std::find_if(rows.cbegin(), rows.cend(), [entry](const auto &e) { return e.get() == entry; });
        if (found == rows.cend())
            return {};
        row = int(found - rows.cbegin());
        rowOfEntry.insert(entry, row);
    }
    // Parents are given in column 0, the usual rule of Qt's tree models and the one rowCount
    // follows.
    return createIndex(row, 0);
}

// Must run whenever entries are added, removed or moved, for both caches answer by row position.
// The flags are read again at the next need.
void TLMAccountEntryOutlineViewController::rowsChanged()
{
    rowOfEntry.clear();
    rowHasLinesValid = false;
}

// Fills two forms of the same fact: a flag for each row and the list of rows that have lines. Five
// rows with lines in the second and fourth give 0, 1, 0, 1, 0 and the list 1, 3.
const std::vector<uint8_t> &TLMAccountEntryOutlineViewController::readRowsWithLines() const
{
    const TLMRegisterRowFacts::Facts &facts = rowFacts.of(rows);
    rowHasLines = facts.withLines;
    linesRows = facts.rowsWithLines;
    rowHasLinesValid = true;
    return rowHasLines;
}

void TLMAccountEntryOutlineViewController::readCheckBoxColumns() const
{
    // One flag for each column; flags() takes the equal size as the sign that they are up to date.
    checkBoxColumns.resize(size_t(modelColumns.size()));
    for (qsizetype each = 0; each < modelColumns.size(); ++each)
        checkBoxColumns[size_t(each)] = columnMayHoldCheckBoxes(modelColumns[each].identifier);
}

int TLMAccountEntryOutlineViewController::rowCount(const QModelIndex &parent) const
{
    if (!showsRows())
        return 0;
    if (!parent.isValid())
        return int(rows.size());
    // Children hang on the first column alone, so the other cells of an entry row report none.
    if (parent.column() != 0)
        return 0;
    const TLMAccountEntry *entry = entryOfIndex(parent);
    return entry ? int(filterEntrySplitLineItems(*entry).size()) : 0;
}

int TLMAccountEntryOutlineViewController::columnCount(const QModelIndex &) const
{
    return int(modelColumns.size());
}

bool TLMAccountEntryOutlineViewController::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return showsRows() && !rows.isEmpty();
    // The view asks every row: the flag of an entry without split lines answers most at once.
    if (parent.internalPointer() || parent.column() != 0 || parent.row() >= rows.size() ||
        !rowsWithLines()[size_t(parent.row())] || !showsRows())
        return false;
    // Without a filter the flag already proves there are children. With one, the lines have to be
    // filtered to see whether some remain.
    return (!rowFilter && !rowSmartFolder) || !filterEntrySplitLineItems(*rows[parent.row()]).isEmpty();
}

QVariant TLMAccountEntryOutlineViewController::headerData(int section, Qt::Orientation orientation,
                                                          int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= modelColumns.size())
        return {};
    if (role == Qt::DisplayRole)
        return modelColumns[section].title;
    // The view recognises a column by this identifier and not by its title, which is translated.
    if (role == ZARNTableColumn::identifierRole)
        return modelColumns[section].identifier;
    return {};
}

QVariant TLMAccountEntryOutlineViewController::data(const QModelIndex &item, int role) const
{
    if (!item.isValid() || item.column() >= modelColumns.size())
        return {};
    const QString &column = modelColumns[item.column()].identifier;
    // Both lookups test the internal pointer, so one index can never be answered as entry and
    // split line at once.
    if (const TLMAccountEntry *entry = entryOfIndex(item))
        return entryValue(*entry, column, item.row(), role);
    if (const TLMAccountEntrySplitLineItem *line = splitLineItemOfIndex(item))
        return splitLineItemValue(*line, column, role);
    return {};
}

Qt::ItemFlags TLMAccountEntryOutlineViewController::flags(const QModelIndex &item) const
{
    // The view asks every row's first cell twice while it lays the rows out, 100,000 rows on a
    // change of account: an entry row's cell without a check box is answered from the kept flags
    // alone, in a few instructions that save no registers; any other cell is asked in full.
    const size_t row = size_t(item.row());
    const size_t column = size_t(item.column());
    // For such a cell this path must give the same answer as cellFlags, so a new flag has to be
    // added in both. A negative row or column becomes a huge unsigned number and fails the range
    // checks, and an invalid index has no model.
    if (item.model() == this && !item.internalPointer() && rowHasLinesValid && row < rowHasLines.size() &&
        row < size_t(rows.size()) && checkBoxColumns.size() == size_t(modelColumns.size()) &&
        column < checkBoxColumns.size() && !checkBoxColumns[column]) {
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (draggedEntriesWriter)
            flags |= Qt::ItemIsDragEnabled;
        if (!rowHasLines[row])
            flags |= Qt::ItemNeverHasChildren;
        return flags;
    }
    return cellFlags(item);
}

Qt::ItemFlags TLMAccountEntryOutlineViewController::cellFlags(const QModelIndex &item) const
{
    if (!item.isValid() || item.model() != this)
        return QAbstractItemModel::flags(item);
    // Only a column that may hold a check box asks the cell for its own.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int column = item.column();
    // The cell itself decides: a reconciled entry's cleared box cannot be clicked, and split rows
    // answer with an invalid value, which reads as false.
    if (column < modelColumns.size() && columnHoldsCheckBoxes(column) &&
        data(item, CheckBoxEnabledRole).toBool())
        flags |= Qt::ItemIsUserCheckable;
    // An entry row's index carries no pointer; a split row's names its entry.
    const bool splitRow = item.internalPointer() != nullptr;
    if (draggedEntriesWriter && !splitRow)
        flags |= Qt::ItemIsDragEnabled;
    // Split lines and entries without them say so: laying out every row then asks no row for
    // children it cannot have.
    if (splitRow || (item.row() < rows.size() && !rowsWithLines()[size_t(item.row())]))
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

// The new value passed in is not used; the handler receives the entry and the column and makes the
// change. Split rows, cells without an enabled box and a missing handler are refused.
bool TLMAccountEntryOutlineViewController::setData(const QModelIndex &item, const QVariant &, int role)
{
    TLMAccountEntry *entry = entryOfIndex(item);
    if (role != Qt::CheckStateRole || !entry || !checkBoxClicked || !data(item, CheckBoxEnabledRole).toBool())
        return false;
    // The click changes the entry in place, perhaps the key the rows are sorted by.
    rowOrder.reset();
    checkBoxClicked(*entry, modelColumns[item.column()].identifier);
    return true;
}

// Must name each column for which entryValue answers CheckBoxEnabledRole, because cellFlags does
// not ask the cells of other columns and their boxes could not be clicked.
bool TLMAccountEntryOutlineViewController::columnMayHoldCheckBoxes(const QString &column) const
{
    return column == Col::cleared || column == Col::taxDeductible;
}

int TLMAccountEntryOutlineViewController::todayDateNumber() const
{
    // Zero means not read yet. The clock is read once and the day kept until redrawRows sets it
    // back to zero, so colouring many rows costs a single reading.
    if (today == 0)
        today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    return today;
}

bool TLMAccountEntryOutlineViewController::isEntryRowExpanded(int row) const
{
    return view && view->isExpanded(index(row, 0));
}

QString TLMAccountEntryOutlineViewController::dateText(int32_t dateNumber) const
{
    // Texts are kept by day number. When the shared formatter is another object than last time,
    // they may be in an outdated format and are all dropped.
    std::shared_ptr<QVDateFormatter> formatter = TLMSharedShortDateFormatter();
    if (formatter != dateTextsFormatter) {
        dateTexts.clear();
        dateTextsFormatter = std::move(formatter);
    }
    if (const auto kept = dateTexts.constFind(dateNumber); kept != dateTexts.cend())
        return *kept;
    // Bounded: a register spans some thousands of days at most.
    if (dateTexts.size() >= 8192)
        dateTexts.clear();
    return *dateTexts.insert(
        dateNumber, dateTextsFormatter->stringFromDate(QVNSDateAdditions::dateWithDateNumber(dateNumber)));
}

QString TLMAccountEntryOutlineViewController::amountText(const TLMAccountEntry &entry, double amount) const
{
    const TLMAccount *account = entry.account();
    const std::shared_ptr<TLMCurrency> currency = account ? account->currency() : nullptr;
    // An entry without an account or currency still shows a plain number with two decimals, such
    // as 12.50.
    return currency ? currency->formatter()->stringForObjectValue(amount) : QString::number(amount, 'f', 2);
}

QVariant TLMAccountEntryOutlineViewController::entryValue(const TLMAccountEntry &entry, const QString &column,
                                                          int row, int role) const
{
    // An entry dated today is not yet a future one; tomorrow's is.
    const bool future = entry.date() > todayDateNumber();
    const bool signColored = cellAppearance.useColorsForAccountBalancesAndTotals &&
                             (column == Col::amount || column == Col::balance);
    switch (role) {
    case Qt::DisplayRole: {
        if (column == Col::date)
            return dateText(entry.date());
        if (column == Col::dateCreated)
            return TLMSharedShortDateTimeFormatter()->stringFromDate(
                QVDateWithTimeIntervalSinceReferenceDate(entry.createdDate()));
        if (column == Col::dateModified)
            return TLMSharedShortDateTimeFormatter()->stringFromDate(
                QVDateWithTimeIntervalSinceReferenceDate(entry.modifiedDate()));
        // Entries that are not checks leave the cell blank instead of showing a number.
        if (column == Col::check)
            return entry.isCheck() ? QString::number(entry.checkNumber()) : QString("");
        if (column == Col::description)
            return entry.description().isNull() ? QVariant() : QVariant(entry.description());
        if (column == Col::type)
            return entry.typeName();
        if (column == Col::amount)
            return amountText(entry, entry.amount());
        // Deposit and Debit share out the amount: an entry fills one of them and leaves the other
        // blank.
        if (column == Col::deposit)
            return entry.isDebit() ? QString("") : amountText(entry, entry.amount());
        if (column == Col::debit)
            return entry.isDebit() ? amountText(entry, entry.amount()) : QString("");
        // The balance is shown as cached and not worked out here, so the cache has to be filled
        // before the row is drawn.
        if (column == Col::balance)
            return amountText(entry, entry.cachedRunningBalance());
        if (column == Col::toFrom)
            return entry.toFrom().isNull() ? QVariant() : QVariant(entry.toFrom());
        if (column == Col::category) {
            const auto category =
                entry.account() ? entry.account()->categoryWithIdee(entry.category()) : nullptr;
            return category ? category->fullName() : QString("");
        }
        if (column == Col::account)
            return entry.account() ? QVariant(entry.account()->name()) : QVariant();
        if (column == Col::notes)
            return entry.notes();
        return {};
    }
    case Qt::ForegroundRole: {
        // Normally the kind of entry picks the colour. With sign colouring, Amount and Balance go
        // by the number shown, so a deposit that leaves the balance at -20 gets a negative balance
        // colour although it is no debit.
        if (!signColored)
            return cellAppearance.colorFor(entry.isDebit(), future);
        const double shown = column == Col::balance ? entry.cachedRunningBalance() : entry.amount();
        return cellAppearance.colorFor(shown < 0, future);
    }
    case Qt::FontRole: {
        // The register's font is the view's; only an underlined cell needs a font of its own.
        if (!entryValue(entry, column, row, UnderlineRole).toBool())
            return {};
        QFont underlined = cellAppearance.font;
        underlined.setUnderline(true);
        return underlined;
    }
    case Qt::CheckStateRole:
        if (column == Col::cleared)
            return int(entry.cleared() ? Qt::Checked : Qt::Unchecked);
        if (column == Col::taxDeductible)
            return int(entry.isTaxDeductible() ? Qt::Checked : Qt::Unchecked);
        return {};
    case CheckBoxEnabledRole:
        // A reconciled entry keeps its cleared box but locks it.
        if (column == Col::cleared)
            return !entry.reconciled();
        if (column == Col::taxDeductible)
            return true;
        return {};
    case UnderlineRole:
        // Underlines the total of an entry whose split rows are open, in Amount and in whichever
        // of Deposit and Debit holds the text. The view is asked last, after the cheaper tests
        // have ruled out most cells.
        return (column == Col::amount || (column == Col::deposit && !entry.isDebit()) ||
                (column == Col::debit && entry.isDebit())) &&
               !entry.splitLineItems().isEmpty() && isEntryRowExpanded(row);
    default:
        return layoutValue(entry, column, role);
    }
}

QVariant TLMAccountEntryOutlineViewController::splitLineItemValue(const TLMAccountEntrySplitLineItem &line,
                                                                  const QString &column, int role) const
{
    const TLMAccountEntry &entry = *line.entry();
    // The line's own sign decides its side, so a debit entry may contain a line shown as a
    // deposit. A line of exactly zero has no sign and follows its entry.
    const bool showsAsDebit = line.amount() < 0 || (line.amount() == 0 && entry.isDebit());
    switch (role) {
    case Qt::DisplayRole:
        if (column == Col::description)
            return line.description().isNull() ? QVariant() : QVariant(line.description());
        if (column == Col::amount)
            return amountText(entry, line.amount());
        if (column == Col::deposit)
            return showsAsDebit ? QString("") : amountText(entry, line.amount());
        if (column == Col::debit)
            return showsAsDebit ? amountText(entry, line.amount()) : QString("");
        if (column == Col::category) {
            const auto category =
                entry.account() ? entry.account()->categoryWithIdee(line.category()) : nullptr;
            return category ? category->fullName() : QString("");
        }
        if (column == Col::toFrom)
            return line.toFrom().isNull() ? QVariant() : QVariant(line.toFrom());
        // Date, balance, notes and the other columns stay blank on split rows, as the entry row
        // above shows them.
        return {};
    case Qt::ForegroundRole:
        // A split line has no date of its own here; whether it counts as future depends on its
        // entry.
        return cellAppearance.colorFor(showsAsDebit, entry.date() > todayDateNumber());
    case UnderlineRole:
        return false;
    default:
        // Check box roles end here too and get an invalid value, so split rows show no boxes.
        return layoutValue(entry, column, role);
    }
}

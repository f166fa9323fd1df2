/*
 * Shows the register's entries as an outline in which an expanded entry and the rows under it are
 * selected as one block. Selection changes made through Qt reach
 * TLMEntryBlockSelectionModel::select, which works out the resulting rows and has applyBlockRule
 * widen or drop whole blocks. Methods that choose their rows themselves set bypassBlockRule while
 * they change the selection, so that the rule does not run on their result. clickedRow holds a row
 * only while a press or release is handled, and tells the rule which row a click took out. Lists
 * of rows are kept in ascending order, which the set operations and the rule depend on. The rest
 * handles keys, menu checks and the line through void entries.
 */
#include "register/TLMAccountEntryOutlineView.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMEntryColumn.h"
#include "widgets/outlines/ZARNOutlineViewDelegate.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

TLMAccountEntryOutlineView::TLMAccountEntryOutlineView(QWidget *parent) : ZARNOutlineView(parent)
{
    // drawRow asks for this setting too: while it is off, the void line starts at the row's left
    // edge whatever its level.
    setHighlightFollowsIndentation(false);
}

void TLMAccountEntryOutlineView::setModel(QAbstractItemModel *model)
{
    // Kept to tell whether the base call really made a new selection model.
    QItemSelectionModel *old = selectionModel();
    ZARNOutlineView::setModel(model);
    if (model) {
        // Qt made a plain selection model for the new model; every change must meet the blocks.
        QItemSelectionModel *made = selectionModel();
        setSelectionModel(new TLMEntryBlockSelectionModel(model, this));
        // setSelectionModel does not delete the model it replaces, so the one made on the way
        // would stay until the view goes.
        if (made && made != old)
            made->deleteLater();
    }
}

// Blocks.

bool TLMAccountEntryOutlineView::isEntryRow(qint64 row) const
{
    const QModelIndex item = itemAtRow(row);
    // Entries are the top-level items; a row without an item is no entry.
    return item.isValid() && !item.parent().isValid();
}

qint64 TLMAccountEntryOutlineView::blockLength(qint64 row) const
{
    // Wants the entry's own row: a child row that is not expanded itself answers 1, as a collapsed
    // entry does.
    const QModelIndex item = itemAtRow(row);
    if (!item.isValid() || !isExpanded(item))
        return 1;
    const qint64 count = numberOfRows();
    // An expanded entry at row 3 with children at 4 and 5 and the next entry at 6 gives 3. A row
    // without an item ends the walk but is counted.
    qint64 length = 1;
    while (row + length < count) {
        const QModelIndex next = itemAtRow(row + length);
        if (next.isValid() && !next.parent().isValid())
            break;
        ++length;
        if (!next.isValid())
            break;
    }
    return length;
}

std::vector<qint64> TLMAccountEntryOutlineView::applyBlockRule(const std::vector<qint64> &proposed,
                                                               qint64 clicked) const
{
    // Nothing proposed (the selection cleared by a reset) leaves nothing to widen.
    if (proposed.empty())
        return {};
    // `proposed` must be ascending, since the walk skips rows below the last block it handled.
    // With rows 3 to 5 as a block, {4} becomes {3, 4, 5}.
    const qint64 count = numberOfRows();
    std::vector<uint8_t> selected(size_t(count), 0);
    qint64 selectedCount = 0;
    // The rows marked lie between these, so the register's other rows are not read again.
    qint64 lowest = count, highest = -1;
    for (qint64 row : proposed)
        if (row >= 0 && row < count && !selected[size_t(row)]) {
            selected[size_t(row)] = 1;
            ++selectedCount;
            lowest = std::min(lowest, row);
            highest = std::max(highest, row);
        }
    // The click lies on a row that the proposal lacks, so it took that row out. A `clicked` of -1
    // makes this false, and blocks are then only widened.
    const bool clickRemoved = clicked >= 0 && clicked < count && !selected[size_t(clicked)];
    qint64 walked = 0;
    for (qint64 row : proposed) {
        if (row < walked || row < 0 || row >= count)
            continue;
        const QModelIndex item = itemAtRow(row);
        if (!item.isValid())
            continue;
        const QModelIndex entry = item.parent().isValid() ? item.parent() : item;
        // The model's answer first: mostly no, and quicker than the view's look-up.
        if (!model()->hasChildren(entry) || !isExpanded(entry)) {
            walked = row + 1;
            continue;
        }
        // A proposed child row leads back to its entry, so the block is handled from its first
        // row.
        const qint64 first = item.parent().isValid() ? rowForItem(entry) : row;
        const qint64 length = blockLength(first);
        qint64 inBlock = 0;
        for (qint64 r = first; r < first + length; ++r)
            inBlock += selected[size_t(r)];
        // The whole block goes when the click took out one of its rows, unless that would empty a
        // selection that may not be empty. Take block 3 to 5 and a click that removed 4: {3, 5, 8}
        // becomes {8}, but {3, 5} alone becomes {3, 4, 5} again if an empty selection is not
        // allowed.
        const bool out = clickRemoved && clicked >= first && clicked < first + length &&
                         (emptySelectionAllowed || selectedCount - inBlock > 0);
        for (qint64 r = first; r < first + length; ++r)
            selected[size_t(r)] = out ? 0 : 1;
        // Kept up to date, because the test for the next block asks how many rows would remain.
        selectedCount += out ? -inBlock : length - inBlock;
        // The block may reach beyond the proposed rows, and the closing loop reads only between
        // these two.
        lowest = std::min(lowest, first);
        highest = std::max(highest, first + length - 1);
        walked = first + length;
    }
    std::vector<qint64> rows;
    rows.reserve(size_t(selectedCount));
    for (qint64 row = lowest; row <= highest; ++row)
        if (selected[size_t(row)])
            rows.push_back(row);
    return rows;
}

void TLMAccountEntryOutlineView::selectRowIndexes(const std::vector<qint64> &rows, bool extend)
{
    if (!selectionModel())
        return;
    std::vector<qint64> given = rows;
    // set_union and the block rule need ascending rows. Duplicates in a list that is already
    // sorted do no harm, as the rule marks each row once.
    if (!std::is_sorted(given.begin(), given.end())) {
        std::sort(given.begin(), given.end());
        given.erase(std::unique(given.begin(), given.end()), given.end());
    }
    std::vector<qint64> proposed;
    if (extend) {
        const std::vector<qint64> selected = selectedRowIndexes();
        std::set_union(selected.begin(), selected.end(), given.begin(), given.end(),
                       std::back_inserter(proposed));
    } else {
        proposed = std::move(given);
    }
    // No click is involved, so the rule can only widen.
    const std::vector<qint64> blocks = applyBlockRule(proposed, -1);
    bypassBlockRule = true;
    // Lowers the flag on every way out; left up, it would switch the rule off for later clicks.
    const auto bypassed = qScopeGuard([this] { bypassBlockRule = false; });
    selectionModel()->select(selectionOfRows(blocks), QItemSelectionModel::ClearAndSelect);
}

void TLMAccountEntryOutlineView::selectAll()
{
    // All rows together are whole blocks already, so the rule has nothing to add.
    bypassBlockRule = true;
    const auto bypassed = qScopeGuard([this] { bypassBlockRule = false; });
    ZARNOutlineView::selectAll();
}

void TLMAccountEntryOutlineView::deselectRow(qint64 row)
{
    if (!selectionModel())
        return;
    const QModelIndex item = itemAtRow(row);
    bypassBlockRule = true;
    const auto bypassed = qScopeGuard([this] { bypassBlockRule = false; });
    // A row without an item belongs to no block and is deselected alone.
    if (!item.isValid()) {
        selectionModel()->select(selectionOfRows({row}),
                                 QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return;
    }
    const qint64 entryRow = item.parent().isValid() ? rowForItem(item.parent()) : row;
    const std::vector<qint64> selected = selectedRowIndexes();
    // Deselecting takes the whole block, and only if another entry's row stays selected. With just
    // block 3 to 5 selected, deselectRow(4) changes nothing; with entry 8 selected as well, 3 to 5
    // go and 8 stays.
    const bool otherEntry = std::any_of(selected.begin(), selected.end(), [&](qint64 other) {
        return other != row && other != entryRow && isEntryRow(other);
    });
    if (!otherEntry)
        return;
    std::vector<qint64> block{entryRow};
    if (isExpanded(itemAtRow(entryRow)))
        for (qint64 next = entryRow + 1; next < numberOfRows() && itemAtRow(next).parent().isValid(); ++next)
            block.push_back(next);
    selectionModel()->select(selectionOfRows(block),
                             QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

// The selection model.

TLMEntryBlockSelectionModel::TLMEntryBlockSelectionModel(QAbstractItemModel *model,
                                                         TLMAccountEntryOutlineView *view)
    : QItemSelectionModel(model, view), view(view)
{
}

void TLMEntryBlockSelectionModel::select(const QItemSelection &selection,
                                         QItemSelectionModel::SelectionFlags command)
{
    // A command with none of these flags, such as NoUpdate, changes no selection and goes straight
    // to Qt.
    constexpr QItemSelectionModel::SelectionFlags changes =
        QItemSelectionModel::Clear | QItemSelectionModel::Select | QItemSelectionModel::Deselect |
        QItemSelectionModel::Toggle;
    if (view->bypassBlockRule || !(command & changes) || view->batchExpandingOrCollapsingSelection()) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    // What Qt would make of the change, as rows: a change that replaces the last one (Current)
    // starts again from the selection before it.
    std::vector<qint64> proposed;
    if (!(command & QItemSelectionModel::Clear))
        proposed =
            (command & QItemSelectionModel::Current) ? anchorRows : view->rowsOfSelection(this->selection());
    // Remembers the rows from before this change for the Current commands that may follow. With
    // {1} selected, Select of {4} stores {1}; Select with Current of {4, 5, 6} gives {1, 4, 5, 6},
    // and then of {4, 5} gives {1, 4, 5}, so row 6 drops out. Clear stores an empty list.
    if (!(command & QItemSelectionModel::Current) || (command & QItemSelectionModel::Clear))
        anchorRows = proposed;
    const std::vector<qint64> given = view->rowsOfSelection(selection);
    std::vector<qint64> merged;
    // Toggle is tested before Deselect and Select, and each set operation needs both lists
    // ascending.
    if (command & QItemSelectionModel::Toggle)
        std::set_symmetric_difference(proposed.begin(), proposed.end(), given.begin(), given.end(),
                                      std::back_inserter(merged));
    else if (command & QItemSelectionModel::Deselect)
        std::set_difference(proposed.begin(), proposed.end(), given.begin(), given.end(),
                            std::back_inserter(merged));
    else if (command & QItemSelectionModel::Select)
        std::set_union(proposed.begin(), proposed.end(), given.begin(), given.end(),
                       std::back_inserter(merged));
    else
        merged = proposed;

    // Outside a press or release clickedRow is -1, so a change from elsewhere only widens blocks.
    std::vector<qint64> rows = view->applyBlockRule(merged, view->clickedRow);
    // A click never leaves the register without a selection when it may not be empty.
    if (rows.empty() && view->clickedRow >= 0 && !view->emptySelectionAllowed && hasSelection())
        return;
    // Whole rows, in as few ranges as they make, and without Qt's widening of ranges to rows,
    // which compares every range with every other.
    QItemSelectionModel::select(view->selectionOfRows(rows), QItemSelectionModel::ClearAndSelect);
}

// Keys.

void TLMAccountEntryOutlineView::keyPressEvent(QKeyEvent *event)
{
    if (!event)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool alt = modifiers & Qt::AltModifier;
    // With Alt held, or while a cell is being edited, the arrows go on to the base class.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !alt && state() != EditingState) {
        moveByEntry(event->key() == Qt::Key_Down, modifiers & Qt::ShiftModifier);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Left && state() != EditingState) {
        // Child rows leave the selection first, so that it holds only entries when they collapse.
        // If none of them is expanded, the key still goes on to the base class with the reduced
        // selection.
        reduceSelectionToEntryRows();
        // Qt's Left collapses only the current item: every selected entry is collapsed, as the
        // selection is what the user sees.
        std::vector<qint64> expanded;
        for (qint64 row : selectedRowIndexes())
            if (isEntryRow(row) && isExpanded(itemAtRow(row)))
                expanded.push_back(row);
        if (!expanded.empty()) {
            batchExpandOrCollapse(false, expanded);
            event->accept();
            return;
        }
    }
    // The paste key pastes entries as Edit › Paste does: the menu only shows the key.
    if (event->matches(QKeySequence::Paste) && state() != EditingState) {
        if (pastes && validatePasteboardData() && pasteHandler)
            pasteHandler();
        // Accepted even when nothing could be pasted, so the key goes no further.
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_T && (modifiers & Qt::ControlModifier) && state() != EditingState) {
        selectFirstEntryWithTodaysDate();
        event->accept();
        return;
    }
    ZARNOutlineView::keyPressEvent(event);
}

void TLMAccountEntryOutlineView::moveByEntry(bool down, bool extend)
{
    const std::vector<qint64> kept = selectedRowIndexes();
    if (kept.empty())
        return;
    const qint64 count = numberOfRows();
    // Starts from the outer edge of the selection in the direction of travel. With block 3 to 5
    // selected, Down starts at 5 and stops at the entry in row 6.
    qint64 row = down ? kept.back() : kept.front();
    do {
        row += down ? 1 : -1;
        // Past either end the selection stays as it was.
        if (row < 0 || row >= count || !itemAtRow(row).isValid())
            return;
    } while (!isEntryRow(row));

    selectRow(row, extend);
    // NoUpdate moves only the current item; the selection has been made by selectRow.
    selectionModel()->setCurrentIndex(itemAtRow(row), QItemSelectionModel::NoUpdate);
    // The delegate hears of the move only when the selected rows really differ.
    if (selectedRowIndexes() != kept && delegate())
        delegate()->outlineViewUserDidChangeSelection(this);

    const QModelIndex entry = itemAtRow(row);
    if (down && isExpanded(entry)) {
        const qint64 children = model()->rowCount(entry);
        // At least 1, because the next line divides by it.
        const qint64 rowHeight = std::max<qint64>(1, qint64(std::lround(rowHeightWithoutSpacing())));
        const qint64 visibleRows = viewport()->height() / rowHeight;
        // Brings the children into view without pushing the entry off the top. For row 10 with 30
        // children, a viewport 200 high and rows of 20, the target is min(40, 10 + 10 - 2) = 18.
        // In a very low viewport this falls below `row`, and the clamp below returns to the entry
        // itself.
        const qint64 target = std::min(row + children, row + visibleRows - 2);
        scrollTo(itemAtRow(std::max(row, std::min(target, count - 1))));
    } else {
        scrollTo(entry);
    }
}

void TLMAccountEntryOutlineView::reduceSelectionToEntryRows()
{
    if (!selectionModel())
        return;
    std::vector<qint64> entries;
    for (qint64 row : selectedRowIndexes())
        if (isEntryRow(row))
            entries.push_back(row);
    // The block rule would put the children of expanded entries straight back.
    bypassBlockRule = true;
    selectionModel()->select(selectionOfRows(entries),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    bypassBlockRule = false;
    // The current item follows to the first entry left; with none left it stays where it was.
    if (!entries.empty())
        selectionModel()->setCurrentIndex(itemAtRow(entries.front()), QItemSelectionModel::NoUpdate);
}

void TLMAccountEntryOutlineView::selectFirstEntryWithTodaysDate()
{
    auto *controller = qobject_cast<TLMAccountEntryOutlineViewController *>(model());
    if (!controller || controller->entries().isEmpty())
        return;
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    // Without an entry dated today the latest earlier one is taken, and the earliest when all lie
    // ahead. For dates 5, 8 and 12, a today of 10 selects 8 and a today of 3 selects 5. The strict
    // comparisons keep the first entry met among equal dates.
    TLMAccountEntry *latestBefore = nullptr;
    TLMAccountEntry *earliest = nullptr;
    for (const auto &entry : controller->entries()) {
        if (entry->date() == today) {
            controller->selectEntry(entry.get());
            return;
        }
        if (entry->date() < today && (!latestBefore || entry->date() > latestBefore->date()))
            latestBefore = entry.get();
        if (!earliest || entry->date() < earliest->date())
            earliest = entry.get();
    }
    controller->selectEntry(latestBefore ? latestBefore : earliest);
}

// Menus.

bool TLMAccountEntryOutlineView::validateMenuItem(const QAction &item) const
{
    // A failed test for copy, paste or select all does not end the matter: the item can still be
    // enabled by its tag below.
    const QString action = item.objectName();
    if (action == QLatin1String("copy") && copies) {
        const auto *controller = qobject_cast<TLMAccountEntryOutlineViewController *>(model());
        if (controller && !controller->selectedEntries().isEmpty())
            return true;
    }
    if (action == QLatin1String("paste") && pastes && validatePasteboardData())
        return true;
    if (action == QLatin1String("selectAll") && numberOfRows() > 0)
        return true;
    // The main menu keeps an item's tag as its data.
    if (item.data().toInt() == noSheetMenuTag)
        return !(sheetShown && sheetShown());
    return false;
}

// Drawing.

void TLMAccountEntryOutlineView::mousePressEvent(QMouseEvent *event)
{
    // Set around the base call, because Qt changes the selection inside it and select reads this
    // row there.
    clickedRow = rowForItem(indexAt(event->position().toPoint()));
    ZARNOutlineView::mousePressEvent(event);
    clickedRow = -1;
}

void TLMAccountEntryOutlineView::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt can put off a selection change until the release, so the row is needed here as well.
    clickedRow = rowForItem(indexAt(event->position().toPoint()));
    ZARNOutlineView::mouseReleaseEvent(event);
    clickedRow = -1;
}

// An invalid colour means that no line is drawn: no item, no void entry, or one that is neither
// deposit nor debit.
QColor TLMAccountEntryOutlineView::voidLineColor(qint64 row) const
{
    const QModelIndex item = itemAtRow(row);
    const auto *controller = qobject_cast<TLMAccountEntryOutlineViewController *>(model());
    if (!controller || !item.isValid())
        return {};
    const TLMAccountEntry *entry = controller->rowToEntry(row);
    if (!entry || !entry->isVoid())
        return {};
    // A selected row takes opaque white; the half transparency below is for the entry's own colour
    // only.
    if (isRowSelected(int(row)))
        return QColor(Qt::white);
    QColor color;
    if (entry->isDeposit())
        color = controller->appearance().depositsColor;
    else if (entry->isDebit())
        color = controller->appearance().debitsColor;
    else
        return {};
    color.setAlphaF(0.5f);
    return color;
}

void TLMAccountEntryOutlineView::paintEvent(QPaintEvent *event)
{
    ZARNOutlineView::paintEvent(event);
    // The start's measurement waits for the first register that paints rows; it asks for the line
    // through the environment, and every other run pays one test of a flag.
    static bool logFirstRows = qEnvironmentVariableIsSet("TALLOMIR_LOG_FIRST_REGISTER_ROWS");
    if (logFirstRows && model() && model()->rowCount() > 0) {
        // The flag is static, so one view's first painted rows end the logging for every view in
        // the process.
        logFirstRows = false;
        std::fputs("register rows painted\n", stderr);
        std::fflush(stderr);
        // The measurement of a quit after one edit asks for that edit too: a click on the first
        // row's "cleared" box, made once the painting is over, as the user's own click is.
        if (qEnvironmentVariableIsSet("TALLOMIR_EDIT_AFTER_FIRST_REGISTER_ROWS"))
            QTimer::singleShot(0, this, [this] { clickFirstRowClearedBox(); });
    }
}

void TLMAccountEntryOutlineView::clickFirstRowClearedBox()
{
    auto *controller = qobject_cast<TLMAccountEntryOutlineViewController *>(model());
    // Stays -1 without the controller or the column, and then no edit is tried and the second
    // message is written.
    const int column = controller ? controller->columnWithIdentifier(TLMEntryColumn::cleared) : -1;
    const bool edited =
        column >= 0 && controller->setData(controller->index(0, column), Qt::Checked, Qt::CheckStateRole);
    std::fputs(edited ? "register row edited\n" : "register row not edited\n", stderr);
    std::fflush(stderr);
}

void TLMAccountEntryOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    // The row is painted first, so that the line lies over it.
    ZARNOutlineView::drawRow(painter, option, index);
    // Rows are of one height: the row drawn is where it is drawn. Checked against the item, so that
    // the table of every row's place is made only when that does not hold.
    qint64 row = rowAtViewportY(option.rect.center().y());
    // Falls back to the look-up by item when the position gave no row or another item's row.
    if (row < 0 || itemAtRow(row) != index.siblingAtColumn(0))
        row = rowForItem(index);
    const QColor color = voidLineColor(row);
    if (!color.isValid())
        return;
    const QRect rect = rectOfRow(int(row)).toRect();
    // The line stops 2 short of both edges: for a row from 0 with a width of 500 it runs from 2 to
    // 499 + 1 - 2 = 498.
    double left = rect.left() + 2;
    if (highlightFollowsIndentation())
        left += std::floor(levelForRow(row) * indentation());
    const double y = voidLineY(rect.top(), rect.height());
    painter->save();
    // Smoothing could spread a line one pixel wide over two rows of pixels.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(color, 1));
    painter->drawLine(QPointF(left, y), QPointF(rect.right() + 1 - 2, y));
    painter->restore();
}

// The outline's rows drawn cell by cell as QTreeView::drawRow draws them, with one difference: a
// cell's selected state comes from what the paint found of its row in one pass over the selection,
// where Qt asks the selection model for every cell, walking every selected range each time (a
// large, scattered selection made that most of a repaint). The row under the mouse, an animated
// expansion and anything drawn outside a paint are left to Qt.

#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/drawing/ZARNItemTextDrawing.h"

#include <QApplication>
#include <QHeaderView>
#include <QHoverEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>

namespace {

// Whether `widget` is `other` or one of its parents, as Qt finds an editor holding the focus.
bool isSelfOrAncestor(const QObject *widget, const QObject *other)
{
    for (const QObject *parent = other; parent; parent = parent->parent())
        if (parent == widget)
            return true;
    return false;
}

} // namespace

bool ZARNOutlineView::viewportEvent(QEvent *event)
{
    // The item Qt's hover look follows, set by the same events that set Qt's own.
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
        hoveredItem = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
        hoveredItem = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QTreeView::viewportEvent(event);
}

void ZARNOutlineView::beginPaint(const QRegion &region)
{
    painted.reset();
    const QAbstractItemModel *source = model();
    // An animated expansion paints its rows apart from the rows Qt lays out.
    if (!source || !selectionModel() || selectionModel()->model() != source || isAnimated())
        return;
    const int rows = int(numberOfRows());
    const QRect clip = region.boundingRect();
    if (rows == 0 || clip.isEmpty())
        return;
    int first = rowAtViewportY(clip.top());
    if (first < 0) {
        if (rectOfRow(0).top() > clip.bottom() || rectOfRow(rows - 1).bottom() <= clip.top())
            return;
        first = 0;
    }
    int last = rowAtViewportY(clip.bottom());
    if (last < 0)
        last = rows - 1;
    first = std::max(first - 1, 0);

    PaintedRows paint;
    paint.first = first;
    paint.items.reserve(size_t(last - first + 1));
    paint.selection.assign(size_t(last - first + 1), RowSelection::none);
    // The painted rows by parent, each parent's in model order as the rows come depth first.
    struct Placed
    {
        int modelRow;
        size_t slot;
    };
    QHash<QModelIndex, std::vector<Placed>> byParent;
    int lowest = INT_MAX, highest = -1;
    for (int row = first; row <= last; ++row) {
        const QModelIndex item = shownItem(size_t(row));
        paint.items.push_back(item);
        byParent[shownParent(size_t(row))].push_back({item.row(), size_t(row - first)});
        lowest = std::min(lowest, item.row());
        highest = std::max(highest, item.row());
    }
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        const int top = range.top();
        const int bottom = range.bottom();
        if (bottom < lowest || top > highest)
            continue;
        const QModelIndex parent = range.parent();
        const auto found = byParent.constFind(parent);
        if (found == byParent.cend())
            continue;
        const bool whole = range.left() <= 0 && range.right() >= source->columnCount(parent) - 1;
        for (const Placed &placed : *found) {
            if (placed.modelRow < top || placed.modelRow > bottom)
                continue;
            RowSelection &selection = paint.selection[placed.slot];
            if (whole)
                selection = RowSelection::whole;
            else if (selection == RowSelection::none)
                selection = RowSelection::partly;
        }
    }

    // The visual columns Qt draws: those of the clip, or every one when the region has several
    // rects (QTreeView then paints whole rows across the viewport).
    const QHeaderView *head = header();
    const QRect area = region.rectCount() > 1 ? QRect(0, clip.y(), viewport()->width(), clip.height()) : clip;
    int start = head->visualIndexAt(area.left());
    int end = head->visualIndexAt(area.right());
    if (isRightToLeft()) {
        start = start == -1 ? head->count() - 1 : start;
        end = end == -1 ? 0 : end;
    } else {
        start = start == -1 ? 0 : start;
        end = end == -1 ? head->count() - 1 : end;
    }
    paint.leftColumn = std::min(start, end);
    paint.rightColumn = std::max(start, end);
    painted = std::move(paint);
}

std::optional<ZARNOutlineView::RowSelection> ZARNOutlineView::paintedRowSelection(int row) const
{
    if (!painted || row < painted->first || row - painted->first >= int(painted->selection.size()))
        return std::nullopt;
    return painted->selection[size_t(row - painted->first)];
}

bool ZARNOutlineView::drawRowCells(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const int row = rowAtViewportY(option.rect.center().y());
    const std::optional<RowSelection> rowSelection = paintedRowSelection(row);
    if (!rowSelection || painted->items[size_t(row - painted->first)] != index.siblingAtColumn(0))
        return false;
    const QModelIndex parent = index.parent();
    // Qt's hover look depends on where in the row the mouse is, which only Qt knows.
    if (hoveredItem.isValid() && hoveredItem.row() == index.row() && hoveredItem.parent() == parent)
        return false;

    const QAbstractItemModel *source = model();
    const QItemSelectionModel *selection = selectionModel();
    const QHeaderView *head = header();
    const QModelIndex current = currentIndex();
    const bool reverse = isRightToLeft();
    const QStyle::State state = option.state;
    const bool spanning = isFirstColumnSpanned(index.row(), parent);
    const int left = spanning ? head->visualIndex(0) : painted->leftColumn;
    const int right = spanning ? head->visualIndex(0) : painted->rightColumn;
    const bool enabled = state.testFlag(QStyle::State_Enabled);
    const bool allColumnsFocus = allColumnsShowFocus();
    const int columnCount = head->count();
    const int y = option.rect.y();
    const int height = option.rect.height();

    // A row whose editor holds the focus is drawn active.
    bool indexWidgetHasFocus = false;
    if (current.row() == index.row()) {
        const QWidget *focused = QApplication::focusWidget();
        for (int column = 0; column < columnCount && !indexWidgetHasFocus; ++column)
            if (const QWidget *editor = indexWidget(source->index(index.row(), column, parent)))
                indexWidgetHasFocus = isSelfOrAncestor(editor, focused);
    }
    const bool widgetHasFocus = hasFocus();
    bool currentRowHasFocus = false;
    if (allColumnsFocus && widgetHasFocus && current.isValid()) {
        for (int column = 0; column < left && !currentRowHasFocus; ++column)
            currentRowHasFocus = source->index(index.row(), column, parent) == current;
        for (int column = right; column < columnCount && !currentRowHasFocus; ++column)
            currentRowHasFocus = source->index(index.row(), column, parent) == current;
    }

    QStyleOptionViewItem opt = option;
    // Whole rows are selected: the first cell's selection reaches the second.
    opt.showDecorationSelected = selectionBehavior() == SelectRows || option.showDecorationSelected;

    // The shown logical columns from left to right, each with its place among its neighbours, and
    // the first shown ones outside the drawn ones.
    const int treeColumn = treePosition() >= 0 ? treePosition() : head->logicalIndex(0);
    int beforeLeft = -1, afterRight = -1;
    for (int visual = left - 1; visual >= 0 && beforeLeft == -1; --visual)
        if (const int logical = head->logicalIndex(visual); !head->isSectionHidden(logical))
            beforeLeft = logical;
    QVarLengthArray<int, 32> sections;
    for (int visual = left; visual < columnCount; ++visual) {
        const int logical = head->logicalIndex(visual);
        if (head->isSectionHidden(logical))
            continue;
        if (visual > right) {
            afterRight = logical;
            break;
        }
        sections.append(logical);
    }
    const auto placeOf = [&](qsizetype at) {
        const int section = sections[at];
        const int next = at + 1 >= sections.size() ? afterRight : sections[at + 1];
        const int previous = at == 0 ? beforeLeft : sections[at - 1];
        // Qt places the cells around the model's column 0, wherever it is shown.
        if (columnCount == 1 || (next == 0 && previous == -1) || (section == 0 && next == -1) || spanning)
            return QStyleOptionViewItem::OnlyOne;
        if (section == treeColumn || (next != 0 && previous == -1))
            return QStyleOptionViewItem::Beginning;
        if (next == 0 || next == -1)
            return QStyleOptionViewItem::End;
        return QStyleOptionViewItem::Middle;
    };

    // Most cells' row ground draws nothing, which is known without asking the style (a style
    // sheet's answer looks its rules up for every cell).
    const auto drawRowGround = [&](const QStyleOptionViewItem &cellOption) {
        if (!ZARNItemTextDrawing::rowGroundDrawsNothing(cellOption, style()))
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cellOption, painter, this);
    };

    for (qsizetype at = 0; at < sections.size(); ++at) {
        const int section = sections[at];
        int position = columnViewportPosition(section);
        int width = head->sectionSize(section);
        if (spanning) {
            const int lastSection = head->logicalIndex(columnCount - 1);
            if (!reverse) {
                width = columnViewportPosition(lastSection) + head->sectionSize(lastSection) - position;
            } else {
                width += position - columnViewportPosition(lastSection);
                position = columnViewportPosition(lastSection);
            }
        }
        const QModelIndex cell = source->index(index.row(), section, parent);
        if (!cell.isValid())
            continue;
        opt.state = state;
        opt.viewItemPosition = placeOf(at);
        if (indexWidgetHasFocus)
            opt.state |= QStyle::State_Active;

        // The model's flags once for both questions Qt asks them for.
        std::optional<Qt::ItemFlags> flags;
        const auto cellFlags = [&] {
            if (!flags)
                flags = source->flags(cell);
            return *flags;
        };
        bool selected = false;
        if (*rowSelection == RowSelection::whole)
            selected = cellFlags().testFlag(Qt::ItemIsSelectable);
        else if (*rowSelection == RowSelection::partly)
            selected = selection->isSelected(cell);
        if (selected)
            opt.state |= QStyle::State_Selected;
        if (widgetHasFocus && current == cell) {
            if (allColumnsFocus)
                currentRowHasFocus = true;
            else
                opt.state |= QStyle::State_HasFocus;
        }
        opt.state.setFlag(QStyle::State_MouseOver, false);
        if (enabled) {
            QPalette::ColorGroup group;
            if (!cellFlags().testFlag(Qt::ItemIsEnabled)) {
                opt.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            } else if (opt.state & QStyle::State_Active) {
                group = QPalette::Active;
            } else {
                group = QPalette::Inactive;
            }
            opt.palette.setCurrentColorGroup(group);
        }
        if (alternatingRowColors())
            opt.features.setFlag(QStyleOptionViewItem::Alternate, row & 1);

        if (section == treeColumn) {
            const int indent = (levelForRow(row) + (rootIsDecorated() ? 1 : 0)) * indentation();
            const QRect branches(reverse ? position + width - indent : position, y, indent, height);
            const bool clipsBranches = branches.width() > width;
            if (clipsBranches) {
                painter->save();
                painter->setClipRect(QRect(position, y, width, height));
            }
            // The branches' background (selection and alternate row), then the cell's (alternate
            // row only; the delegate draws the rest), as the style's hint shows the decoration.
            opt.rect = branches;
            const bool showDecorationSelected = opt.showDecorationSelected;
            opt.showDecorationSelected =
                style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &opt, this);
            drawRowGround(opt);
            const QStyle::State cellState = opt.state;
            opt.state &= ~QStyle::State_Selected;
            opt.rect.setRect(reverse ? position : indent + position, y, width - indent, height);
            drawRowGround(opt);
            opt.state = cellState;
            opt.showDecorationSelected = showDecorationSelected;
            if (indentation() != 0)
                drawBranches(painter, branches, index);
            if (clipsBranches)
                painter->restore();
        } else {
            const QStyle::State cellState = opt.state;
            opt.state &= ~QStyle::State_Selected;
            opt.rect.setRect(position, y, width, height);
            drawRowGround(opt);
            opt.state = cellState;
        }
        itemDelegateForIndex(cell)->paint(painter, opt, cell);
    }

    if (currentRowHasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.state |= QStyle::State_KeyboardFocusChange;
        const QPalette::ColorGroup group =
            option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = option.palette.color(
            group, selection->isSelected(index) ? QPalette::Highlight : QPalette::Window);
        int x = 0;
        if (!option.showDecorationSelected)
            x = head->sectionPosition(0) + (levelForRow(row) + (rootIsDecorated() ? 1 : 0)) * indentation();
        const QRect focusRect(x - head->offset(), y, head->length() - x, height);
        focus.rect = style()->visualRect(layoutDirection(), viewport()->rect(), focusRect);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
        // With the first section moved, the focus shows on both sides of it.
        if (allColumnsFocus && !option.showDecorationSelected && head->sectionsMoved() &&
            head->visualIndex(0) != 0) {
            const QRect sectionRect(0, y, head->sectionPosition(0), height);
            focus.rect = style()->visualRect(layoutDirection(), viewport()->rect(), sectionRect);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
        }
    }
    return true;
}

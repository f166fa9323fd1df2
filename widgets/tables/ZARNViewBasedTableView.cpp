/*
 * Puts the delegate's widgets into the cells and lets row views paint beneath them. Cell widgets
 * are made ahead for all rows by reloadCellViews, which setModel calls at once and again after the
 * model's row changes; row views are made one at a time by rowViewAtRow, mostly from paintEvent,
 * and kept in rowViews until a reload or another source clears them. Painting runs in layers: row
 * views first, then Qt's cells, whose highlight and alternate colours initViewItemOption makes
 * transparent so that the row views show through.
 */
#include "widgets/tables/ZARNViewBasedTableView.h"

#include "widgets/rowviews/QVTableRowView.h"
#include "widgets/application/ZARNGuardedCall.h"
#include "widgets/tables/ZARNTableViewDelegateProxy.h"
#include "widgets/tables/ZARNTableViewRowViewSource.h"

#include <QApplication>
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The standard cells, except that a cell showing a widget leaves its text and icon to the widget:
// drawn under a see-through widget (a borderless text field) they would show twice.
class CellWidgetAwareDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        if (!view || !view->indexWidget(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // QStyledItemDelegate::paint would fill the option from the model again and bring the text
        // back, so the item is drawn by the style directly, after the text and icon are cleared.
        // The panel itself, with its background and selection, is still drawn.
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        panel.text.clear();
        panel.icon = QIcon();
        panel.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
        const QStyle *style = panel.widget ? panel.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, panel.widget);
    }
};

} // namespace

ZARNViewBasedTableView::ZARNViewBasedTableView(QWidget *parent) : ZARNTableView(parent)
{
    // The standard cells and selection, not the kit's.
    setItemDelegate(new CellWidgetAwareDelegate(this));
}

// Defined here, where QVTableRowView is a complete type: the header only declares it, and the
// map's unique_ptr needs the full type to delete the row views.
ZARNViewBasedTableView::~ZARNViewBasedTableView() = default;

ZARNTableViewRowViewSource *ZARNViewBasedTableView::rowViewSource() const
{
    // Behind a proxy, the controller it stands for gives the row views.
    if (auto *proxy = dynamic_cast<ZARNTableViewDelegateProxy *>(delegate()))
        return dynamic_cast<ZARNTableViewRowViewSource *>(proxy->target());
    // A cast across to an unrelated base: it gives null when there is no delegate or when the
    // delegate does not also derive from the row view source.
    return dynamic_cast<ZARNTableViewRowViewSource *>(delegate());
}

bool ZARNViewBasedTableView::drawsRowViews() const
{
    // Looked up afresh on each call, so a new delegate or proxy target counts from the next paint.
    return rowViewSource() != nullptr;
}

QVTableRowView *ZARNViewBasedTableView::rowViewAtRow(int row)
{
    ZARNTableViewRowViewSource *source = rowViewSource();
    if (source != rowViewsSource) {
        // Another delegate: the row views of the old one go.
        rowViews.clear();
        rowViewsSource = source;
    }
    if (!source || !model() || row < 0 || row >= model()->rowCount(rootIndex()))
        return nullptr;
    // A null entry counts as found: a row whose delegate gave no view, or threw, is not asked for
    // again until rowViews is cleared.
    if (const auto found = rowViews.find(row); found != rowViews.end())
        return found->second.get();
    QVTableRowView *made = ZARNGuardedCall("the delegate's row view", static_cast<QVTableRowView *>(nullptr),
                                           [&] { return source->tableViewRowViewForRow(this, row); });
    if (made) {
        made->setTableView(this);
        made->setFrame(rectOfRow(row));
    }
    // The map owns the row view from here on; callers get a plain pointer that is valid only until
    // the next clear.
    rowViews[row].reset(made);
    return made;
}

void ZARNViewBasedTableView::setModel(QAbstractItemModel *newModel)
{
    // Only the connections made here are cut, by their handles, so the old model can no longer
    // start a reload while the base class's own connections stay untouched.
    for (const QMetaObject::Connection &connection : std::as_const(rowConnections))
        disconnect(connection);
    rowConnections.clear();
    ZARNTableView::setModel(newModel);
    if (newModel) {
        // Queued: the view has laid out the new rows by the time their widgets are asked for.
        const auto reload = [this] { reloadCellViews(); };
        // Changed data is not listened to: a cell whose value changes keeps its widget, which has
        // to follow the value by itself.
        rowConnections
            << connect(newModel, &QAbstractItemModel::modelReset, this, reload, Qt::QueuedConnection)
            << connect(newModel, &QAbstractItemModel::rowsInserted, this, reload, Qt::QueuedConnection)
            << connect(newModel, &QAbstractItemModel::rowsRemoved, this, reload, Qt::QueuedConnection)
            << connect(newModel, &QAbstractItemModel::layoutChanged, this, reload, Qt::QueuedConnection);
    }
    reloadCellViews();
}

void ZARNViewBasedTableView::reloadCellViews()
{
    // Rows may have moved: their views are made again as they are painted.
    rowViews.clear();
    QAbstractItemModel *source = model();
    auto *views = dynamic_cast<ZARNTableViewViewSource *>(delegate());
    if (!source)
        return;
    const int rows = source->rowCount(rootIndex());
    for (int column = 0; column < numberOfColumns(); ++column) {
        // The loop counts shown columns, while the model and the index widgets go by logical ones:
        // with the columns reordered, shown column 0 may be logical column 2.
        const int logical = columns().logicalIndex(column);
        const ZARNTableColumn *tableColumn = columns().column(logical);
        for (int row = 0; row < rows; ++row) {
            QWidget *cell = nullptr;
            if (views && tableColumn)
                cell = ZARNGuardedCall("the delegate's cell view", static_cast<QWidget *>(nullptr), [&] {
                    return views->tableViewViewForTableColumn(this, *tableColumn, row);
                });
            const QModelIndex index = source->index(row, logical, rootIndex());
            // setIndexWidget deletes the widget it replaces, so a delegate that returns the same
            // widget again must not have it set twice. A null cell removes the old widget, and the
            // standard cell shows again.
            if (indexWidget(index) != cell)
                setIndexWidget(index, cell);
        }
    }
}

void ZARNViewBasedTableView::paintEvent(QPaintEvent *event)
{
    // The painter lives only in this block: it must end before QTableView::paintEvent opens its
    // own on the same viewport.
    if (drawsRowViews() && model()) {
        // The row views draw the backgrounds and selections first; Qt's cells then draw on them
        // without colours of their own (initViewItemOption).
        QPainter painter(viewport());
        const QRect clip = event->rect();
        const int first = qMax(0, rowAt(clip.top()));
        int last = rowAt(clip.bottom());
        // rowAt gives -1 below the last row. With 5 rows of 20 pixels, unscrolled, a clip from 30
        // to 150 gives first 1 and last -1, which becomes 4. In an empty model last stays -1 and
        // the loop does not run.
        if (last < 0)
            last = model()->rowCount(rootIndex()) - 1;
        for (int row = first; row <= last; ++row) {
            QVTableRowView *rowView = rowViewAtRow(row);
            if (!rowView)
                continue;
            // The frame is set on every paint, since scrolling or resizing moves a row whose view
            // was made earlier.
            rowView->setFrame(rectOfRow(row));
            rowView->viewWillDraw();
            painter.save();
            painter.translate(rowView->frame().topLeft());
            // Row views draw in their own coordinates: for a frame at (0, 40) sized 300 by 20, a
            // clip at (0, 45) sized 300 by 10 becomes (0, 5) with the same size.
            const QRectF dirty =
                QRectF(clip).intersected(rowView->frame()).translated(-rowView->frame().topLeft());
            rowView->drawBackgroundInRect(painter, dirty);
            if (rowView->isSelected())
                rowView->drawSelectionInRect(painter, dirty);
            painter.restore();
        }
    }
    // Goes past ZARNTableView::paintEvent on purpose of layering: its kit backgrounds would be
    // painted over the row views just drawn.
    QTableView::paintEvent(event);
}

void ZARNViewBasedTableView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QTableView::initViewItemOption(option);
    if (drawsRowViews()) {
        // The style picks the colour group by the state of the widget and window, so all three are
        // cleared; one left out would cover the row views in that state.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option->palette.setBrush(group, QPalette::Highlight, Qt::transparent);
            option->palette.setBrush(group, QPalette::AlternateBase, Qt::transparent);
        }
    }
}

void ZARNViewBasedTableView::selectionChanged(const QItemSelection &selected,
                                              const QItemSelection &deselected)
{
    ZARNTableView::selectionChanged(selected, deselected);
    if (!drawsRowViews())
        return;
    // Both sets are needed: when the selection moves from row 2 to row 5, row 2 must lose its fill
    // and row 5 gain one, each across the full viewport width.
    for (const QItemSelection *changed : {&selected, &deselected})
        for (const QItemSelectionRange &range : *changed)
            for (int row = range.top(); row <= range.bottom(); ++row)
                viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

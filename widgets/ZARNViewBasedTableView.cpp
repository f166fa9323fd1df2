/*
 * Keeps a table's cell widgets in step with its model. setModel listens for changes to the rows
 * and each of them leads to reloadCellViews, which asks the delegate for a widget per cell and
 * installs it. Painting and item options go straight to QTableView, passing over the kit's table
 * class.
 */
#include "widgets/ZARNViewBasedTableView.h"

#include "widgets/ZARNGuardedCall.h"
#include "widgets/ZARNTableViewDelegateProxy.h"

#include <QStyledItemDelegate>

// The delegate is a child of the view, because setItemDelegate does not take ownership.
ZARNViewBasedTableView::ZARNViewBasedTableView(QWidget *parent) : ZARNTableView(parent)
{
    // The standard cells and selection, not the kit's.
    setItemDelegate(new QStyledItemDelegate(this));
}

void ZARNViewBasedTableView::setModel(QAbstractItemModel *newModel)
{
    // Without this, the former model's changes would still reload the cells of the new one.
    for (const QMetaObject::Connection &connection : std::as_const(rowConnections))
        disconnect(connection);
    rowConnections.clear();
    // This comes before the reload below, which works on whatever model() returns.
    ZARNTableView::setModel(newModel);
    if (newModel) {
        // Queued: the view has laid out the new rows by the time their widgets are asked for.
        const auto reload = [this] { reloadCellViews(); };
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
    QAbstractItemModel *source = model();
    // Null when the delegate offers no cell widgets; each cell then gets a null widget, which
    // removes one left from before.
    auto *views = dynamic_cast<ZARNTableViewViewSource *>(delegate());
    if (!source)
        return;
    const int rows = source->rowCount(rootIndex());
    for (int column = 0; column < numberOfColumns(); ++column) {
        // Columns are walked by position, while the model is addressed by logical index.
        const int logical = columns().logicalIndex(column);
        const ZARNTableColumn *tableColumn = columns().column(logical);
        for (int row = 0; row < rows; ++row) {
            QWidget *cell = nullptr;
            if (views && tableColumn)
                cell = ZARNGuardedCall("the delegate's cell view", static_cast<QWidget *>(nullptr), [&] {
                    return views->tableViewViewForTableColumn(this, *tableColumn, row);
                });
            const QModelIndex index = source->index(row, logical, rootIndex());
            // The view owns its index widgets and deletes the old one on replacement. If the
            // delegate hands back the widget already in place, setting it again would delete it,
            // so it is left alone.
            if (indexWidget(index) != cell)
                setIndexWidget(index, cell);
        }
    }
}

void ZARNViewBasedTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
}

void ZARNViewBasedTableView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QTableView::initViewItemOption(option);
}

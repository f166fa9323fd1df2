// Dragging the accounts list's own rows within it. The drag writes the chosen row's item through
// the window; while it hovers, the pointer proposes a place (onto a row, or between two rows of one
// parent, as the row's top and bottom edges say), the window answers where the drop would land,
// and the list marks that place: a frame round a row, or a line between rows. A refused place
// shows no drop. The drop asks the window again and lets it make the move.
#include "accountslist/TLMAccountsOutlineView.h"

#include "interchange/TLMPasteboardTypes.h"
#include "accountslist/TLMAccountsListModel.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

namespace {

TLMAccountsOutlineView::DropSourceReader &dropSourceReader()
{
    static TLMAccountsOutlineView::DropSourceReader reader;
    return reader;
}

QObject *sourceOfDrop(const QDropEvent &event)
{
    const TLMAccountsOutlineView::DropSourceReader &reader = dropSourceReader();
    return reader ? reader(event) : event.source();
}

// The mark of the place a drop would land, drawn over the list's rows.
class RowDropIndicator : public QWidget
{
public:
    explicit RowDropIndicator(QWidget *viewport) : QWidget(viewport)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void mark(const QRect &frame, const QLine &line)
    {
        markedFrame = frame;
        markedLine = line;
        setGeometry(parentWidget()->rect());
        raise();
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        if (!markedFrame.isNull())
            painter.drawRoundedRect(QRectF(markedFrame).adjusted(1, 1, -1, -1), 4, 4);
        if (!markedLine.isNull())
            painter.drawLine(markedLine);
    }

private:
    QRect markedFrame;
    QLine markedLine;
};

} // namespace

bool TLMAccountsOutlineView::isRowDrag(const QMimeData *pasteboard)
{
    return pasteboard && pasteboard->hasFormat(TLMPasteboardTypes::draggedAccountData());
}

void TLMAccountsOutlineView::setDropSourceReader(DropSourceReader reader)
{
    dropSourceReader() = std::move(reader);
}

void TLMAccountsOutlineView::startRowDrag()
{
    const auto *list = qobject_cast<const TLMAccountsListModel *>(model());
    if (!list || !selectionModel() || !rowDropping)
        return;
    QList<TLMAccountsListItem> items;
    for (const QModelIndex &row : selectionModel()->selectedRows())
        items.append(list->itemForIndex(row));
    auto pasteboard = std::make_unique<QMimeData>();
    if (items.isEmpty() || !rowDropping->writeRows(items, *pasteboard))
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(pasteboard.release());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void TLMAccountsOutlineView::rowDragEnterEvent(QDragEnterEvent *event)
{
    // Entering, the list takes the drag so that it hears of its moves; each move then says whether
    // a drop there would be taken.
    if (!rowDropping) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

TLMAccountsListDropTarget TLMAccountsOutlineView::proposedRowDrop(const QPoint &point) const
{
    const auto *list = qobject_cast<const TLMAccountsListModel *>(model());
    const QModelIndex index = indexAt(point).siblingAtColumn(0);
    if (!list || !index.isValid())
        return {std::monostate(), list ? list->rowCount() : -1};
    const TLMAccountsListItem item = list->itemForIndex(index);
    const TLMAccountsListItem parent = list->itemForIndex(index.parent());
    // The edges of a row propose the places before and after it, as Qt's own drops do.
    const QRect rect = visualRect(index);
    const int margin = std::clamp(qRound(rect.height() / 5.5), 2, 12);
    if (point.y() - rect.top() < margin)
        return {parent, index.row()};
    if (rect.bottom() - point.y() < margin) {
        // Below an open row lies its first child.
        if (isExpanded(index) && list->rowCount(index) > 0)
            return {item, 0};
        return {parent, index.row() + 1};
    }
    return {item, -1};
}

void TLMAccountsOutlineView::rowDragMoveEvent(QDragMoveEvent *event)
{
    rowTarget.reset();
    if (rowDropping)
        rowTarget = rowDropping->validateRowDrop(*event->mimeData(), sourceOfDrop(*event),
                                                 proposedRowDrop(event->position().toPoint()));
    if (rowTarget) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        showRowDropIndicator();
    } else {
        event->ignore();
        if (rowDropIndicator)
            rowDropIndicator->hide();
    }
}

void TLMAccountsOutlineView::showRowDropIndicator()
{
    const auto *list = qobject_cast<const TLMAccountsListModel *>(model());
    if (!list || !rowTarget)
        return;
    if (!rowDropIndicator)
        rowDropIndicator = new RowDropIndicator(viewport());
    const QModelIndex parent = list->indexForItem(rowTarget->item);
    const int width = viewport()->width();
    QRect frame;
    QLine line;
    if (rowTarget->childIndex < 0) {
        frame = parent.isValid() ? QRect(0, visualRect(parent).top(), width, visualRect(parent).height())
                                 : viewport()->rect();
    } else {
        // The top of the child at the index, or the bottom of the last row of the parent's part.
        const int children = list->rowCount(parent);
        int y = 0;
        if (rowTarget->childIndex < children) {
            y = visualRect(list->index(rowTarget->childIndex, 0, parent)).top();
        } else {
            QModelIndex last = children > 0 ? list->index(children - 1, 0, parent) : parent;
            while (last.isValid() && isExpanded(last) && list->rowCount(last) > 0)
                last = list->index(list->rowCount(last) - 1, 0, last);
            y = last.isValid() ? visualRect(last).bottom() + 1 : 0;
        }
        const int indent = parent.isValid() ? indentation() : 0;
        line = QLine(indent, y, width, y);
    }
    static_cast<RowDropIndicator *>(rowDropIndicator)->mark(frame, line);
}

void TLMAccountsOutlineView::endRowDragHover()
{
    rowTarget.reset();
    if (rowDropIndicator)
        rowDropIndicator->hide();
}

void TLMAccountsOutlineView::rowDropEvent(QDropEvent *event)
{
    std::optional<TLMAccountsListDropTarget> target;
    if (rowDropping)
        target = rowDropping->validateRowDrop(*event->mimeData(), sourceOfDrop(*event),
                                              proposedRowDrop(event->position().toPoint()));
    endRowDragHover();
    const bool moved = target && rowDropping &&
                       rowDropping->acceptRowDrop(*event->mimeData(), sourceOfDrop(*event), *target);
    if (moved) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

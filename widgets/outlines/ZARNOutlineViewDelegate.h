// What a kit outline asks the object that runs it, in the order its operations ask: clicks, the
// selection a right click makes, its keys, the user's selection changes, drags of rows, pictures for
// its selection and disclosure indicators, and editing. Every call is optional: the defaults answer
// nothing (nullopt or a null image), which the outline treats as a delegate that does not implement
// the call. Items are the model's indexes of column 0; a call that throws is logged and counts as
// not implemented.
#pragma once

#include <QImage>
#include <QModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <optional>

class QPainter;
class ZARNOutlineView;
struct ZARNTableColumn;

class ZARNOutlineViewDelegate
{
public:
    virtual ~ZARNOutlineViewDelegate() = default;

    // A mouse press on the outline, before Qt handles it; the item is invalid below the last row.
    virtual void outlineViewDidClickItem(ZARNOutlineView *, const QModelIndex &item) { Q_UNUSED(item); }
    // Before a right click selects the unselected item under the pointer; false keeps the selection.
    virtual std::optional<bool> outlineViewShouldSelectItem(ZARNOutlineView *, const QModelIndex &item)
    {
        Q_UNUSED(item);
        return std::nullopt;
    }
    // Return or Enter; true: handled.
    virtual std::optional<bool> outlineViewReturnKey(ZARNOutlineView *) { return std::nullopt; }
    // Backspace or Delete; true: handled. Asked without a key (deleteBackward), the answer is not used.
    virtual std::optional<bool> outlineViewDeleteBackward(ZARNOutlineView *) { return std::nullopt; }
    // A picture standing for the selection of the item; null: the selection colours.
    virtual QImage outlineViewCustomHighlightImageForItem(ZARNOutlineView *, const QModelIndex &item)
    {
        Q_UNUSED(item);
        return {};
    }
    // Before the outline draws `rect` of its viewport.
    virtual void tableViewWillDrawRect(ZARNOutlineView *, const QRect &rect) { Q_UNUSED(rect); }
    // Before the item's row is drawn, with the row's rectangle in the viewport: what the delegate
    // paints lies under the row's indicator and cells (and over the selection's fill).
    virtual void outlineViewWillDrawItem(ZARNOutlineView *, QPainter &painter, const QModelIndex &item,
                                         const QRectF &rect)
    {
        Q_UNUSED(painter);
        Q_UNUSED(item);
        Q_UNUSED(rect);
    }
    // The disclosure indicators of an item; null: the kit's "expanded" and "collapsed" images.
    virtual QImage outlineViewExpandedIndicatorForItem(ZARNOutlineView *, const QModelIndex &item)
    {
        Q_UNUSED(item);
        return {};
    }
    virtual QImage outlineViewCollapsedIndicatorForItem(ZARNOutlineView *, const QModelIndex &item)
    {
        Q_UNUSED(item);
        return {};
    }
    // Whether an expandable item shows its disclosure indicator; without an answer it does.
    virtual std::optional<bool> outlineViewShouldShowIndentationMarkerForItem(ZARNOutlineView *,
                                                                              const QModelIndex &item)
    {
        Q_UNUSED(item);
        return std::nullopt;
    }
    // After each selection change the user made with the mouse or the keyboard.
    virtual void outlineViewUserDidChangeSelection(ZARNOutlineView *) {}
    // When a drag of rows begins and when it ended, with the drop's action (Qt::IgnoreAction: none).
    virtual void outlineViewBeganDragAt(ZARNOutlineView *, const QPoint &point) { Q_UNUSED(point); }
    virtual void outlineViewEndedDragAt(ZARNOutlineView *, const QPoint &point, Qt::DropAction operation)
    {
        Q_UNUSED(point);
        Q_UNUSED(operation);
    }
    // The picture a drag of `items` carries and where the pointer holds it; null: Qt's picture.
    virtual QPixmap outlineViewDragImageForRows(ZARNOutlineView *, const QModelIndexList &items,
                                                QPoint &offset)
    {
        Q_UNUSED(items);
        Q_UNUSED(offset);
        return {};
    }
    // Before Tab moves editing, as the table's delegate is asked.
    virtual void tableViewWillTabToColumn(ZARNOutlineView *, qint64 &column, qint64 &row, qint64 fromColumn,
                                          qint64 fromRow)
    {
        Q_UNUSED(column);
        Q_UNUSED(row);
        Q_UNUSED(fromColumn);
        Q_UNUSED(fromRow);
    }
    // Whether the item's cell of `column` may be edited; without an answer, the column's own flag.
    virtual std::optional<bool> outlineViewShouldEditTableColumn(ZARNOutlineView *,
                                                                 const ZARNTableColumn &column,
                                                                 const QModelIndex &item)
    {
        Q_UNUSED(column);
        Q_UNUSED(item);
        return std::nullopt;
    }
};

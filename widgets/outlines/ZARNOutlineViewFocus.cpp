// Taking or losing the keyboard changes how the current row is drawn (its focus ring, the active
// look of an editor in it) and the frame, and nothing else: the selection's look follows the
// window, not the focus. Qt's item view paints the whole viewport again instead, which for a
// register of thousands of rows is most of what closing a sheet over it costs, and a window that
// holds its look under its sheet paints that region once more when the sheet goes. The repaints
// Qt asks for are held back here and only what the focus changes is painted.
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/outlines/ZARNOutlineViewHeldRepaints.h"

#include <QFocusEvent>

void ZARNOutlineView::focusInEvent(QFocusEvent *event)
{
    // Qt may make the first row current here when none is.
    const QModelIndex before = currentIndex();
    {
        const ZARNOutlineViewHeldRepaints view(this), rows(viewport());
        QTreeView::focusInEvent(event);
    }
    repaintFocusLook(before);
}

void ZARNOutlineView::focusOutEvent(QFocusEvent *event)
{
    const QModelIndex before = currentIndex();
    {
        const ZARNOutlineViewHeldRepaints view(this), rows(viewport());
        QTreeView::focusOutEvent(event);
    }
    repaintFocusLook(before);
}

void ZARNOutlineView::repaintFocusLook(const QModelIndex &before)
{
    if (!isVisible() || !updatesEnabled())
        return;
    // The frame alone: the view's own rectangle would paint every child inside it too.
    update(QRegion(rect()).subtracted(QRegion(contentsRect())));
    const int width = viewport()->width();
    for (const QModelIndex &index : {before, currentIndex()}) {
        if (!index.isValid())
            continue;
        const QRect cell = visualRect(index);
        if (cell.isValid())
            viewport()->update(QRect(0, cell.y(), width, cell.height()));
    }
}

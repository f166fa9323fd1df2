/*
 * Handles the mouse, keyboard, painting and drags of the accounts list on top of the kit's
 * outline. Focus changes are recorded continuously, focusInEvent picks the widget to return to,
 * and the mouse press that follows uses that choice once. Rows below the top level are painted in
 * two clipped passes to undo their indentation. Each drag event is sorted by what it carries,
 * entries before rows, and passed to the matching handler or to the base class.
 */
#include "accountslist/TLMAccountsOutlineView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

TLMAccountsOutlineView::TLMAccountsOutlineView(QWidget *parent) : ZARNOutlineView(parent)
{
    setSelectionMode(SingleSelection);
    setExpandsOnDoubleClick(false);
    // The selection spans the whole row, whatever the row's level.
    setHighlightFollowsIndentation(false);
    // Qt gives the focus before the click arrives; the widget that had it is kept to give it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Moves between other widgets are recorded too, so the last holder is known by the time
        // the list gains focus. If focus goes from A to B and then to the list, B is kept. When
        // the application loses focus, now is null and the record stays.
        if (now != this && now)
            lastFocusElsewhere = now;
        else if (now == this && old != this)
            lastFocusElsewhere = old;
    });
}

void TLMAccountsOutlineView::focusInEvent(QFocusEvent *event)
{
    // Focus gained by Tab or from code clears the record, so a later click does not send the focus
    // back.
    focusBeforeClick = event->reason() == Qt::MouseFocusReason ? lastFocusElsewhere : nullptr;
    ZARNOutlineView::focusInEvent(event);
}

// Does nothing before a model is set. The Rows flag selects both cells of the row, and
// ClearAndSelect replaces the earlier selection.
void TLMAccountsOutlineView::selectItem(const QModelIndex &item)
{
    if (!selectionModel())
        return;
    if (!item.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TLMAccountsOutlineView::keyPressEvent(QKeyEvent *event)
{
    // Set before the base class runs, so that whatever it triggers can read the modifiers, and
    // cleared as soon as it returns.
    keyModifiers = event->modifiers();
    ZARNOutlineView::keyPressEvent(event);
    keyModifiers = Qt::NoModifier;
}

void TLMAccountsOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex item = itemAtRow(rowAtViewportY(event->position().toPoint().y()));
    // Read before the base class handles the press, since that may change the selection and make
    // every clicked row look chosen already.
    const bool chosen = item.isValid() && selectionModel() && selectionModel()->isSelected(item);
    const QPointer<QWidget> giveBack =
        event->button() == Qt::LeftButton && !chosen ? focusBeforeClick : nullptr;
    // Cleared on each press, whichever button it was, so one gain of focus is given back at most
    // once.
    focusBeforeClick = nullptr;
    // A click below the last row, or one that would take the only selected row away, leaves the
    // selection alone while it may not be empty.
    const bool deselects = !item.isValid() || (chosen && (event->modifiers() & Qt::ControlModifier));
    if (!emptySelectionAllowed && event->button() == Qt::LeftButton && deselects)
        event->accept();
    else
        ZARNOutlineView::mousePressEvent(event);
    // The guarded pointer turns null if the widget was destroyed during the press. The hasFocus
    // test leaves the focus alone if handling the press has moved it elsewhere.
    if (giveBack && giveBack != this && hasFocus())
        giveBack->setFocus(Qt::OtherFocusReason);
}

void TLMAccountsOutlineView::mouseDoubleClickEvent(QMouseEvent *event)
{
    ZARNOutlineView::mouseDoubleClickEvent(event);
    // The event's point is relative to the viewport, so the scroll offsets are added: a click at y
    // 30 with the vertical bar at 200 is reported at y 230.
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleAction(event->position().toPoint() +
                            QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

void TLMAccountsOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    int level = 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++level;
    if (level == 0) {
        ZARNOutlineView::drawRow(painter, option, index);
        return;
    }
    // The outline column's cell moves left by the indentation of its level; the other columns stay.
    const int outline = outlineTableColumn();
    const QRect column(header()->sectionViewportPosition(outline), option.rect.top(),
                       header()->sectionSize(outline), option.rect.height());
    painter->save();
    // The first pass paints everything but the outline column, in its usual place.
    painter->setClipRegion(QRegion(option.rect) - QRegion(column), Qt::IntersectClip);
    ZARNOutlineView::drawRow(painter, option, index);
    painter->restore();
    painter->save();
    // The clip is set before the shift, so it stays on the column while the contents move. At
    // level 1 with an indentation of 16, the cell is painted 16 pixels further left.
    painter->setClipRect(column, Qt::IntersectClip);
    painter->translate(-int(indentation()) * level, 0);
    ZARNOutlineView::drawRow(painter, option, index);
    painter->restore();
}

// Drags: dragged entries go to TLMAccountsOutlineViewEntryDrop.cpp, the list's own rows to
// TLMAccountsOutlineViewRowDrag.cpp, every other drag to the kit.

void TLMAccountsOutlineView::startDrag(Qt::DropActions supportedActions)
{
    // rowDropping is a guarded pointer, so once that object is destroyed drags go back to the base
    // class.
    if (rowDropping)
        startRowDrag();
    else
        ZARNOutlineView::startDrag(supportedActions);
}

void TLMAccountsOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    // Entries are tested first, so a drag that carries both kinds counts as entries. The move and
    // drop handlers keep the same order, so that one handler sees a drag through.
    if (carriesEntries(event))
        entryDragMove(event);
    else if (isRowDrag(event->mimeData()))
        rowDragEnterEvent(event);
    else
        ZARNOutlineView::dragEnterEvent(event);
}

void TLMAccountsOutlineView::dragMoveEvent(QDragMoveEvent *event)
{
    if (carriesEntries(event))
        entryDragMove(event);
    else if (isRowDrag(event->mimeData()))
        rowDragMoveEvent(event);
    else
        ZARNOutlineView::dragMoveEvent(event);
}

void TLMAccountsOutlineView::dragLeaveEvent(QDragLeaveEvent *event)
{
    // A leave event carries no data to tell the kinds of drag apart, so the row hover is ended for
    // each of them.
    endRowDragHover();
    ZARNOutlineView::dragLeaveEvent(event);
}

void TLMAccountsOutlineView::dropEvent(QDropEvent *event)
{
    if (carriesEntries(event))
        entryDrop(event);
    else if (isRowDrag(event->mimeData()))
        rowDropEvent(event);
    else
        ZARNOutlineView::dropEvent(event);
}

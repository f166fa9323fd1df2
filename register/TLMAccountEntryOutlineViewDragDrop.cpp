// Drops on the register: the window decides whether entries or a file are taken; the register
// refuses its own drags and takes a drop anywhere as a drop on the whole register, so that no row
// is marked as a drop place.
#include "register/TLMAccountEntryOutlineView.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

void TLMAccountEntryOutlineView::setDropHandlers(DropHandler validate, DropHandler accept)
{
    dropValidate = std::move(validate);
    dropAccept = std::move(accept);
    // The rows' area takes the drops: positions then stay the rows' own.
    setAcceptDrops(bool(dropValidate));
    viewport()->setAcceptDrops(bool(dropValidate));
    setDropIndicatorShown(false);
}

bool TLMAccountEntryOutlineView::acceptsDrop(const QMimeData *data, const QObject *source) const
{
    if (!data || !dropValidate || !dropAccept)
        return false;
    if (source && (source == this || source == viewport()))
        return false;
    return dropValidate(data);
}

void TLMAccountEntryOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void TLMAccountEntryOutlineView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrop(event->mimeData(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TLMAccountEntryOutlineView::dropEvent(QDropEvent *event)
{
    if (!acceptsDrop(event->mimeData(), event->source()) || !dropAccept(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

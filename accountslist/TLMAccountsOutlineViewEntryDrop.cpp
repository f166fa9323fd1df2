// Entries dropped on the accounts list: only onto the row under the pointer, and only where the
// window says that row takes them.
#include "accountslist/TLMAccountsOutlineView.h"

#include "interchange/TLMPasteboardTypes.h"
#include "accountslist/TLMAccountsListModel.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

// Setting a validator turns on drops for both the view and its viewport, the widget that receives
// the drag events in a Qt scroll area. Passing null later stops entries being taken but leaves
// drops on, as row drags may need them.
void TLMAccountsOutlineView::setEntryDropHandlers(EntryDropHandler validate, EntryDropHandler accept)
{
    entryDropValidate = std::move(validate);
    entryDropAccept = std::move(accept);
    if (entryDropValidate) {
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
    }
}

bool TLMAccountsOutlineView::carriesEntries(const QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    return data && data->hasFormat(TLMPasteboardTypes::draggedEntryData());
}

namespace {

// Gives an empty item when the pointer is over no row or the view has another model. The validator
// is still asked about it, so it has to handle an empty item.
TLMAccountsListItem itemAt(const TLMAccountsOutlineView &view, const QPointF &position)
{
    const auto *list = qobject_cast<const TLMAccountsListModel *>(view.model());
    const QModelIndex index = view.indexAt(position.toPoint());
    return list && index.isValid() ? list->itemForIndex(index) : TLMAccountsListItem();
}

} // namespace

void TLMAccountsOutlineView::entryDragMove(QDragMoveEvent *event)
{
    const TLMAccountsListItem item = itemAt(*this, event->position());
    // Both handlers are required, so a row is not offered when nothing could take the drop.
    if (entryDropValidate && entryDropAccept && entryDropValidate(item, event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        // Onto the whole row: moving within it needs no new answer.
        event->accept(visualRect(indexAt(event->position().toPoint())));
    } else {
        event->ignore();
    }
}

void TLMAccountsOutlineView::entryDrop(QDropEvent *event)
{
    const TLMAccountsListItem item = itemAt(*this, event->position());
    // The row is validated again at the drop. The order matters: the accept handler, which takes
    // the entries, runs only after a yes, and its own refusal also leaves the event ignored.
    if (!entryDropValidate || !entryDropAccept || !entryDropValidate(item, event->mimeData()) ||
        !entryDropAccept(item, event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

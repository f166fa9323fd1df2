/*
 * Drops the old selection before the base table handles the press.
 */
#include "contacts/QVContactsTableView.h"

void QVContactsTableView::mousePressEvent(QMouseEvent *event)
{
    if (window()->isActiveWindow())
        clearSelection();
    ZARNTableView::mousePressEvent(event);
}

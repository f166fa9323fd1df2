/*
 * Watches the viewport of one table and takes over the wheel events that have a horizontal part:
 * each is rebuilt in this view's coordinates, sent to its own viewport and withheld from the
 * table.
 */
#include "importpreview/TLMTextImportTableViewScrollView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>

TLMTextImportTableViewScrollView::TLMTextImportTableViewScrollView(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("dataLayout_ScrollView"));
    setAccessibleName(tr("Data layout"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TLMTextImportTableViewScrollView::passSidewaysScrollingOf(QAbstractScrollArea *table)
{
    // Detach before the pointer changes, or the former table would keep this filter. Null ends the
    // forwarding. The pointer is plain, so the table must still exist at the next call.
    if (m_table)
        m_table->viewport()->removeEventFilter(this);
    m_table = table;
    if (m_table)
        m_table->viewport()->installEventFilter(this);
}

bool TLMTextImportTableViewScrollView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_table && watched == m_table->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->angleDelta().x() != 0 || wheel->pixelDelta().x() != 0) {
            // An angle delta of (0, 120) stays with the table; (30, 120) comes here whole, so the
            // table's rows don't move for it.
            QWheelEvent copy(viewport()->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                             wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                             wheel->phase(), wheel->inverted(), wheel->source());
            QApplication::sendEvent(viewport(), &copy);
            return true;
        }
    }
    // QScrollArea filters its own content widget through this same method, so other events must
    // reach it.
    return QScrollArea::eventFilter(watched, event);
}

/*
 * Ties a drawer's content to its parent window through an event filter on that window and, when it
 * is a ZARNWindow, a connection to its sheet signal. A sheet's start lays a child overlay over the
 * whole view, and its end deletes it. Activation changes seen by the filter repaint the view. The
 * pointers to window and overlay become null when their objects die, so they are tested before
 * use.
 */
#include "widgets/windows/QVDrawerView.h"

#include "widgets/windows/ZARNWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>

QVDrawerOverlayView::QVDrawerOverlayView(QWidget *parent) : QWidget(parent) {}

void QVDrawerOverlayView::mousePressEvent(QMouseEvent *event)
{
    // An ignored press would rise to the drawer view beneath.
    event->accept();
}

void QVDrawerOverlayView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void QVDrawerOverlayView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

QVDrawerView::QVDrawerView(QWidget *parent) : QWidget(parent) {}

QVDrawerView::~QVDrawerView()
{
    if (parentWindow)
        parentWindow->removeEventFilter(this);
}

void QVDrawerView::setDrawerParentWindow(QWidget *window)
{
    if (parentWindow)
        parentWindow->removeEventFilter(this);
    // Otherwise sheets of the previous window would still cover this drawer.
    disconnect(sheetConnection);
    parentWindow = window;
    if (!window)
        return;
    window->installEventFilter(this);
    if (auto *kitWindow = qobject_cast<ZARNWindow *>(window)) {
        sheetConnection =
            connect(kitWindow, &ZARNWindow::attachedSheetChanged, this, [this](ZARNWindow *sheet) {
                if (sheet)
                    windowWillBeginSheet();
                else
                    windowDidEndSheet();
            });
    }
    // The signal reports changes only, so a sheet already up has to be looked for here.
    if (attachedSheet())
        windowWillBeginSheet();
}

ZARNWindow *QVDrawerView::attachedSheet() const
{
    auto *kitWindow = qobject_cast<ZARNWindow *>(parentWindow.data());
    return kitWindow ? kitWindow->attachedSheet() : nullptr;
}

void QVDrawerView::toggleFullScreen()
{
    // XOR flips the full-screen bit alone: a maximized window goes from 2 to 6 and back to 2,
    // still maximized.
    if (parentWindow)
        parentWindow->setWindowState(parentWindow->windowState() ^ Qt::WindowFullScreen);
}

void QVDrawerView::setLayersNeedDisplay()
{
    update();
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->update();
}

void QVDrawerView::windowWillBeginSheet()
{
    if (!overlay) {
        overlay = new QVDrawerOverlayView(this);
        overlay->setObjectName(QStringLiteral("drawerSheetOverlay"));
    }
    overlay->setGeometry(rect());
    // Children added after the overlay would otherwise lie above it and take clicks.
    overlay->raise();
    overlay->show();
    setLayersNeedDisplay();
}

void QVDrawerView::windowDidEndSheet()
{
    // Deleting also clears the guarded pointer, so sheetOverlayView() returns null again.
    delete overlay.data();
}

bool QVDrawerView::eventFilter(QObject *watched, QEvent *event)
{
    // A window that gave the keyboard to its own sheet keeps its look, and so does its drawer.
    const auto *kitWindow = qobject_cast<const ZARNWindow *>(parentWindow.data());
    if (watched == parentWindow && event->type() == QEvent::ActivationChange &&
        !(kitWindow && kitWindow->keepsKeyLookUnderSheet()))
        setLayersNeedDisplay();
    return QWidget::eventFilter(watched, event);
}

// Inside the parent window unhandled keys reach it as they rise through the widgets; a drawer
// shown apart from it hands them over.
void QVDrawerView::forwardKey(QKeyEvent *event)
{
    if (parentWindow && !parentWindow->isAncestorOf(this)) {
        // The window gets a copy, whose accepted state is carried back so that the sender learns
        // whether the key was taken.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                       ushort(event->count()));
        QCoreApplication::sendEvent(parentWindow, &copy);
        event->setAccepted(copy.isAccepted());
        return;
    }
    event->ignore();
}

void QVDrawerView::keyPressEvent(QKeyEvent *event)
{
    forwardKey(event);
}

void QVDrawerView::keyReleaseEvent(QKeyEvent *event)
{
    forwardKey(event);
}

void QVDrawerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the overlay, so its size is kept in step here.
    if (overlay)
        overlay->setGeometry(rect());
}

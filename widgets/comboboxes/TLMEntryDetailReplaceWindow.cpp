/*
 * Keeps a small tool window attached to a parent window without taking its focus. The constructor
 * records the parent's position and installs an event filter on it; from then on the parent's move
 * and hide events drive this window. Whether the window system composites is asked once, at
 * construction, and decides both the window attribute and how the background is painted.
 */
#include "widgets/comboboxes/TLMEntryDetailReplaceWindow.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/windows/ZARNWindowCompositing.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

TLMEntryDetailReplaceWindow::TLMEntryDetailReplaceWindow(QWidget *parentWindow, int cornerRadius)
    : QWidget(parentWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      followed(parentWindow), followedAt(parentWindow ? parentWindow->pos() : QPoint()), radius(cornerRadius),
      translucent(ZARNWindowServerIsCompositing())
{
    setObjectName(QStringLiteral("entryDetailReplaceWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    if (followed)
        followed->installEventFilter(this);
}

void TLMEntryDetailReplaceWindow::setFrameInsideScreen(const QRect &frame)
{
    QRect placed = frame;
    // Uses the screen under the frame's centre, or the primary screen when the centre lies on
    // none.
    if (const QScreen *screen = QGuiApplication::screenAt(frame.center()) ?: QGuiApplication::primaryScreen())
        placed = QVConstrainRectToRect(QRectF(frame), QRectF(screen->availableGeometry())).toAlignedRect();
    setGeometry(placed);
}

bool TLMEntryDetailReplaceWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == followed) {
        // A child window stays where its parent put it: it moves by as much as its parent does.
        if (event->type() == QEvent::Move) {
            // A parent moved from (100, 100) to (130, 90) shifts this window by (30, -10). The
            // stored position must then advance, or the next move would add the same shift again.
            move(pos() + followed->pos() - followedAt);
            followedAt = followed->pos();
        } else if (event->type() == QEvent::Hide) {
            // Hiding keeps the object, whereas close() would destroy it because of
            // WA_DeleteOnClose.
            hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TLMEntryDetailReplaceWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor background = palette().color(QPalette::Window);
    if (!translucent) {
        painter.fillRect(rect(), background);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    background.setAlphaF(0.92);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, background);
}

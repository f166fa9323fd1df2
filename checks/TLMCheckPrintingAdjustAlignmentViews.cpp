/*
 * Draws the sample checks and the measuring grid on screen and on the test sheet, and turns drags
 * and keys into moves of the checks. Page coordinates count y upward, so the widgets flip their
 * painters and negate their vertical position. Each move by the user goes through moveTo, which
 * shifts the widget and then tells the delegate, while setPageOrigin moves it silently. Screen and
 * test sheet take their grid from one function, so their lines agree.
 */
#include "checks/TLMCheckPrintingAdjustAlignmentViews.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

QList<TLMCheckAlignmentGridLine> TLMCheckAlignmentGridLines(const QSizeF &frameSize)
{
    // Integer division keeps whole 50-point cells, so the grid begins and ends on a major line. A
    // 612 by 792 page gives half 306, x from 286 to 586 and y from 20 to 770.
    const int width = int(frameSize.width());
    const int height = int(frameSize.height() - 40);
    const int half = int(width * 0.5);
    const int x0 = half - 20;
    const int x1 = half + 50 * ((width - half) / 50) - 20;
    const int top = 50 * (height / 50) + 20;
    QList<TLMCheckAlignmentGridLine> lines;
    // Major lines are counted from the grid's own left and top edges, not from the page's: at 286,
    // 336, 386 and so on.
    for (int x = x0; x <= x1; x += 10)
        lines.append({QLineF(x, 20, x, top), (x - x0) % 50 == 0});
    for (int y = top; y >= 20; y -= 10)
        lines.append({QLineF(x0, y, x1, y), (top - y) % 50 == 0});
    return lines;
}

void TLMCheckAlignmentDrawGrid(QPainter &painter, const QSizeF &frameSize, const QColor &major,
                               const QColor &minor)
{
    painter.save();
    // Without antialiasing the thin lines stay sharp instead of being spread over neighbouring
    // pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const TLMCheckAlignmentGridLine &line : TLMCheckAlignmentGridLines(frameSize)) {
        painter.setPen(QPen(line.major ? major : minor, 1));
        painter.drawLine(line.line);
    }
    painter.restore();
}

TLMCheckPrintingAdjustAlignmentPageWidget::TLMCheckPrintingAdjustAlignmentPageWidget(QWidget *parent)
    : QWidget(parent)
{
    setTestMode(true);
}

QPoint TLMCheckPrintingAdjustAlignmentPageWidget::pageOrigin() const
{
    // The page's y grows upward while the widget's grows downward, both from the same bottom edge.
    return {x(), -y()};
}

void TLMCheckPrintingAdjustAlignmentPageWidget::setPageOrigin(const QPoint &origin)
{
    // The inverse of pageOrigin: (3, 5) moves the widget to (3, -5), which reads back as (3, 5).
    // This holds only while the widget is as tall as its parent.
    move(origin.x(), -origin.y());
}

void TLMCheckPrintingAdjustAlignmentPageWidget::drawPage(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The shift has to come before the flip. Page y then maps to height minus y, so at a height of
    // 792 page y 20 is drawn at 772.
    painter.translate(0, height());
    painter.scale(1, -1);
    drawRect(painter, QRectF(QPointF(0, 0), QSizeF(size())));
}

void TLMCheckPrintingAdjustAlignmentPageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawPage(painter);
}

void TLMCheckPrintingAdjustAlignmentBaseCheckPrintingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawPage(painter);
    // drawPage leaves the painter flipped, so the transform is reset before the widget's rectangle
    // is covered with 60 percent white, which fades the checks.
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.6));
}

TLMCheckPrintingAdjustAlignmentCheckPrintingView::TLMCheckPrintingAdjustAlignmentCheckPrintingView(
    QWidget *parent)
    : TLMCheckPrintingAdjustAlignmentPageWidget(parent)
{
    // Key events reach only a widget with focus; this policy gives it by click and by Tab.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Sample Checks"));
    setCursor(Qt::OpenHandCursor);
}

void TLMCheckPrintingAdjustAlignmentCheckPrintingView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // Taken in window coordinates because the view itself moves during the drag, which would shift
    // positions measured inside it.
    m_lastDragLocation = mapTo(window(), event->position().toPoint());
}

void TLMCheckPrintingAdjustAlignmentCheckPrintingView::mouseMoveEvent(QMouseEvent *event)
{
    dragTo(mapTo(window(), event->position().toPoint()));
}

void TLMCheckPrintingAdjustAlignmentCheckPrintingView::mouseReleaseEvent(QMouseEvent *event)
{
    // Takes in any last stretch since the latest move event; if there is none, dragTo returns at
    // once.
    dragTo(mapTo(window(), event->position().toPoint()));
}

void TLMCheckPrintingAdjustAlignmentCheckPrintingView::dragTo(const QPoint &location)
{
    if (location == m_lastDragLocation)
        return;
    const QPoint moved = location - m_lastDragLocation;
    // The pointer's location is taken before the view moves under it, so the delta stays true.
    m_lastDragLocation = location;
    // The window's y grows downward, so it is negated: a drag from (100, 100) to (104, 97) adds
    // (4, 3) to the origin.
    moveTo(pageOrigin() + QPoint(moved.x(), -moved.y()));
}

void TLMCheckPrintingAdjustAlignmentCheckPrintingView::keyPressEvent(QKeyEvent *event)
{
    QPoint origin = pageOrigin();
    switch (event->key()) {
    case Qt::Key_Up:
        origin.ry() += 1;
        break;
    case Qt::Key_Down:
        origin.ry() -= 1;
        break;
    case Qt::Key_Left:
        origin.rx() -= 1;
        break;
    case Qt::Key_Right:
        origin.rx() += 1;
        break;
    case Qt::Key_Period:
        origin = QPoint(0, 0);
        break;
    default:
        // The base class ignores the key, so it travels on to the parents and Escape can still
        // close the dialog.
        QWidget::keyPressEvent(event);
        return;
    }
    moveTo(origin);
}

void TLMCheckPrintingAdjustAlignmentCheckPrintingView::moveTo(const QPoint &origin)
{
    // Moved first, so a delegate that reads pageOrigin finds the new place.
    setPageOrigin(origin);
    if (m_delegate)
        m_delegate->checkPrintingAdjustAlignmentCheckPrintingViewAlignmentDidChange(*this, origin);
}

TLMCheckPrintingAdjustAlignmentOverlayView::TLMCheckPrintingAdjustAlignmentOverlayView(QWidget *parent)
    : QWidget(parent)
{
    // The overlay lies on top of the movable checks and would otherwise catch the clicks and drags
    // meant for them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor TLMCheckPrintingAdjustAlignmentOverlayView::majorColor()
{
    return QColor::fromRgbF(59 / 255.0, 155 / 255.0, 55 / 255.0, 0.45);
}

QColor TLMCheckPrintingAdjustAlignmentOverlayView::minorColor()
{
    return QColor::fromRgbF(139 / 255.0, 202 / 255.0, 116 / 255.0, 0.35);
}

void TLMCheckPrintingAdjustAlignmentOverlayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.translate(0, height());
    painter.scale(1, -1);
    TLMCheckAlignmentDrawGrid(painter, QSizeF(size()), majorColor(), minorColor());
}

QColor TLMCheckPrintingAdjustAlignmentPrintingView::majorColor()
{
    return QColor::fromRgbF(0.25, 0.25, 0.25, 0.4);
}

QColor TLMCheckPrintingAdjustAlignmentPrintingView::minorColor()
{
    return QColor::fromRgbF(0.5, 0.5, 0.5, 0.25);
}

void TLMCheckPrintingAdjustAlignmentPrintingView::drawRect(QPainter &painter, const QRectF &rect)
{
    // Restoring the painter undoes what drawing the checks did to it, so the grid stays at the
    // page's origin. It is drawn for the whole frame, whatever part rect asks for.
    painter.save();
    TLMCheckPrintingView::drawRect(painter, rect);
    painter.restore();
    TLMCheckAlignmentDrawGrid(painter, m_frame, majorColor(), minorColor());
}

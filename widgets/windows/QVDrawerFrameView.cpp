/*
 * Paints the rounded, bordered panel behind a drawer's content, filling its parent widget and
 * staying below its siblings. It filters the events of two objects: the parent widget, whose size
 * it follows, and the drawer's parent window, whose activation changes its greys. The edge decides
 * which corners are round, and painting reads the corners and colours afresh each time.
 */
#include "widgets/windows/QVDrawerFrameView.h"

#include "widgets/windows/ZARNWindow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

bool isActive(const QWidget *view)
{
    return ZARNWindow::drawsAsKey(view);
}

// A window that gave the keyboard to its own sheet keeps its look: the frame is not drawn again.
bool looksFollowActivation(const QWidget *window)
{
    // A window that is not a kit window has no such setting and always has its activation
    // followed.
    const auto *kitWindow = qobject_cast<const ZARNWindow *>(window);
    return !kitWindow || !kitWindow->keepsKeyLookUnderSheet();
}

// A rect with the given corners rounded by `radius` and the others square.
QPainterPath panelPath(const QRectF &rect, unsigned corners, double radius)
{
    QPainterPath path;
    // All four corners start round; a square block is then united over each corner not asked for.
    // For topLeft | bottomLeft the blocks fill the two right corners.
    path.addRoundedRect(rect, radius, radius);
    const QSizeF square(radius, radius);
    const struct
    {
        unsigned corner;
        QPointF origin;
    } squares[] = {
        {QVDrawerFrameView::topLeft, rect.topLeft()},
        {QVDrawerFrameView::topRight, {rect.right() - radius, rect.top()}},
        {QVDrawerFrameView::bottomLeft, {rect.left(), rect.bottom() - radius}},
        {QVDrawerFrameView::bottomRight, {rect.right() - radius, rect.bottom() - radius}},
    };
    for (const auto &s : squares)
        if (!(corners & s.corner)) {
            QPainterPath block;
            block.addRect(QRectF(s.origin, square));
            path = path.united(block);
        }
    return path;
}

} // namespace

QVDrawerFrameView::QVDrawerFrameView(QWidget *parent) : QWidget(parent)
{
    // The frame is only a backdrop and must not take clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
        lower();
    }
}

QVDrawerFrameView::~QVDrawerFrameView()
{
    if (parentWindow)
        parentWindow->removeEventFilter(this);
}

void QVDrawerFrameView::setDrawerParentWindow(QWidget *window)
{
    // When the old window is also the parent widget, its filter has to stay, since the frame
    // follows its resizing through it.
    if (parentWindow && parentWindow != parentWidget())
        parentWindow->removeEventFilter(this);
    parentWindow = window;
    if (window)
        window->installEventFilter(this);
}

void QVDrawerFrameView::setEdge(unsigned edge)
{
    drawerEdge = edge;
    // Indexed by edge in the order left, bottom, right, top; the round corners are those on the
    // drawer's own edge.
    static constexpr unsigned byEdge[] = {topLeft | bottomLeft, bottomLeft | bottomRight,
                                          topRight | bottomRight, topLeft | topRight};
    // Other values are stored as the edge but keep the corners as they were.
    if (edge < 4) {
        corners = byEdge[edge];
        update();
    }
}

QColor QVDrawerFrameView::backgroundColor() const
{
    const double white = isActive(this) ? 0.8 : 0.9;
    return QColor::fromRgbF(float(white), float(white), float(white));
}

QColor QVDrawerFrameView::borderColor() const
{
    const double white = isActive(this) ? 0.85 : 0.95;
    return QColor::fromRgbF(float(white), float(white), float(white));
}

bool QVDrawerFrameView::eventFilter(QObject *watched, QEvent *event)
{
    // The parent already has its new size when the resize event arrives, so its rect can be taken
    // directly.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (watched == parentWindow && event->type() == QEvent::ActivationChange &&
        looksFollowActivation(parentWindow.data()))
        update();
    return QWidget::eventFilter(watched, event);
}

void QVDrawerFrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so half its width would fall outside the widget; a border 2
    // wide moves the path in by 1.
    const double inset = borderWidth / 2;
    const QPainterPath path =
        panelPath(QRectF(rect()).adjusted(inset, inset, -inset, -inset), corners, cornerRadius);
    painter.fillPath(path, backgroundColor());
    painter.setPen(QPen(borderColor(), borderWidth));
    painter.drawPath(path);
}

/*
 * Paints an image or a placeholder inside a Qt frame, working out position, opacity and generated
 * placeholder anew at each paint instead of storing them. Changes of image, scaling, activation or
 * window merely ask for a repaint. Painting then either fills the view with the placeholder, whose
 * hint text is laid over a dashed border, or draws the image in its computed rectangle. The dash
 * geometry is a plain calculation in points that serves both pairs of sides. A separate label
 * class registers an accessibility factory that reports it as invisible.
 */
#include "widgets/images/ZARNImageView.h"

#include "widgets/drawing/QVNSBezierPathAdditions.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"
#include "widgets/windows/QVNSWindowAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QTextDocument>
#include <QWindow>

#include <cmath>

namespace {

// The hint text laid out for the placeholder: rich text as it is, else the plain hint in 18-point
// bold, centred, in the placeholder colour.
void layOutHint(QTextDocument &document, const QString &plain, const QString &rich, double width)
{
    // With no margin the measured height is that of the text alone, which defaultImage needs to
    // centre it.
    document.setDocumentMargin(0);
    if (!rich.isEmpty()) {
        document.setHtml(rich);
    } else {
        QFont font = QApplication::font();
        font.setPointSizeF(18);
        font.setBold(true);
        document.setDefaultFont(font);
        // The style sheet has to be set before setHtml, because it does not reach content already
        // in the document.
        document.setDefaultStyleSheet(
            QStringLiteral("body { color: %1; }")
                .arg(ZARNImageView::defaultImageStringColor().name(QColor::HexArgb)));
        document.setHtml(QStringLiteral("<body>") + plain.toHtmlEscaped() + QStringLiteral("</body>"));
        QTextOption option = document.defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        document.setDefaultTextOption(option);
    }
    // The fixed width makes long hints wrap and gives the centring a line to work in, so the
    // height is measured after this.
    document.setTextWidth(width);
}

// Keeps the state the base class reports and adds the invisible flag to it.
class NoAccessibilityImage : public QAccessibleWidget
{
public:
    explicit NoAccessibilityImage(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// Null tells Qt that this factory has nothing for the object, so other widgets keep their usual
// interfaces. Qt takes over the object returned.
QAccessibleInterface *noAccessibilityFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<ZARNImageViewNoAccessibility *>(object))
        return new NoAccessibilityImage(view);
    return nullptr;
}

} // namespace

ZARNImageView::DashGaps ZARNImageView::dashGaps(double length, int radius)
{
    // Half the side, less the corner radius and half of a 6-point middle gap, is shared out in
    // periods of one dash and one gap.
    const double run = length / 2 - radius - 3;
    const double period = radius + 6;
    const auto periods = static_cast<qint64>(std::trunc(run / period));
    DashGaps gaps;
    // A side without one whole period stays solid: sharing the rest over no periods would divide
    // by zero.
    if (periods <= 0)
        return gaps;
    // The remainder is spread over the gaps, so dashes keep the length of the radius. For length
    // 200 and radius 16, run is 81, period 22 and periods 3; the remainder 15 widens each gap from
    // 6 to 11.
    gaps.width = 2 * (3 + 0.5 * std::fmod(run, period) / double(periods));
    double lower = std::trunc(length / 2) - gaps.width / 2;
    double upper = lower;
    gaps.starts.append(lower);
    // Works outwards from the middle, adding a mirrored pair each time. In the same example the
    // lower starts are 94.5, 67.5, 40.5 and 13.5; the loop ends there because 13.5 is not above
    // 32.
    while (lower > 2 * radius) {
        lower -= gaps.width + radius;
        upper += gaps.width + radius;
        gaps.starts.append(lower);
        gaps.starts.append(upper);
    }
    return gaps;
}

ZARNImageView::ZARNImageView(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Dimming depends on whether the program is active. With `this` as context the connection ends
    // with the view.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { update(); });
}

QColor ZARNImageView::defaultImageStringColor()
{
    return QApplication::palette().color(QPalette::PlaceholderText);
}

void ZARNImageView::setImage(const QList<QImage> &image)
{
    shownImage = image;
    update();
}

void ZARNImageView::setImageScaling(ZARNImageScaling imageScaling)
{
    scaling = imageScaling;
    update();
}

int ZARNImageView::cornerRadius(const QSizeF &size)
{
    // A 100 by 40 view gets 5; from 128 points on the shorter side the limit of 16 holds.
    return std::min(16, int(std::trunc(std::min(size.width(), size.height()) * 0.125)));
}

QImage ZARNImageView::defaultImageBorder() const
{
    const QSizeF size = this->size();
    QImage border = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(
        size, float(QVNSWindowAdditions::qvk_backingScaleFactor(this)));
    if (border.isNull())
        return border;
    border.fill(Qt::transparent);
    const int radius = cornerRadius(size);
    {
        // Drawn with y pointing up, as the dashes are measured.
        auto painter = QVNSBitmapImageRepAdditions::lockFocus(border, false);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(defaultImageStringColor(), 3));
        painter->setBrush(Qt::NoBrush);
        // The 3-point pen reaches 1.5 points outside the path, so an inset of 2 keeps the whole
        // stroke within the bitmap.
        painter->drawPath(QVNSBezierPathAdditions::bezierPathWithRoundedRect(
            QRectF(QPointF(0, 0), size).adjusted(2, 2, -2, -2), float(radius)));
        // Clear mode erases what lies under a strip whatever colour is painted. A strip crosses
        // the full bitmap, so it cuts both opposite sides at once, and the border must be drawn
        // before it.
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        const DashGaps across = dashGaps(size.width(), radius);
        for (const double x : across.starts)
            painter->fillRect(QRectF(x, 0, across.width, size.height()), Qt::transparent);
        const DashGaps upright = dashGaps(size.height(), radius);
        for (const double y : upright.starts)
            painter->fillRect(QRectF(0, y, size.width(), upright.width), Qt::transparent);
    }
    return border;
}

QList<QImage> ZARNImageView::defaultImage() const
{
    if (!placeholderImage.isEmpty())
        return placeholderImage;
    // Nothing generated is kept, so a new hint or view size shows up at the next paint.
    QImage canvas = defaultImageBorder();
    if (canvas.isNull())
        return {};
    const QString plain = hint;
    if (!richHint.isEmpty() || !plain.isEmpty()) {
        QTextDocument text;
        const double width = this->width() - 20;
        layOutHint(text, plain, richHint, width);
        const double height = text.documentLayout()->documentSize().height();
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        // Leaves 10 points on either side, matching the width less 20. Rounding starts the text on
        // a whole point: height 100 with 41 points of text gives 30, not 29.5.
        painter.translate(10, std::round((this->height() - height) / 2));
        text.drawContents(&painter);
    }
    return ZARNNSImageAdditions::imageWithImageRep(canvas);
}

bool ZARNImageView::isDimmed() const
{
    const QWidget *top = window();
    // An enabled view that is itself the window, or whose window is not visible, counts as dimmed
    // before activation is looked at; a disabled one goes on to the tests below.
    if (isEnabled() && (top == this || !top->isVisible()))
        return true;
    const auto *kitWindow = qobject_cast<const ZARNWindow *>(top);
    const bool background = !top->isActiveWindow() || QApplication::activeWindow() == nullptr ||
                            (kitWindow && kitWindow->attachedSheet());
    if (!background)
        return false;
    // In a QMainWindow just the central widget counts as content, so a view in a tool bar stays at
    // full opacity. Without a central widget nothing is dimmed.
    const QWidget *content = top;
    if (const auto *main = qobject_cast<const QMainWindow *>(top))
        content = main->centralWidget();
    // A widget is not its own ancestor, hence the separate comparison.
    return content && (content == this || content->isAncestorOf(this));
}

QRectF ZARNImageView::imageRect() const
{
    if (shownImage.isEmpty())
        return {};
    const QRectF drawing = contentsRect();
    const QSizeF own = ZARNNSImageAdditions::size(shownImage);
    switch (scaling) {
    case ZARNImageScaling::proportionallyDown:
    case ZARNImageScaling::proportionallyUpOrDown: {
        // Shrunk to fit, never enlarged, whichever of the two is asked for.
        const float factorX = own.width() > drawing.width() ? float(drawing.width() / own.width()) : 1.0f;
        const float factorY = own.height() > drawing.height() ? float(drawing.height() / own.height()) : 1.0f;
        // The smaller factor keeps the proportions. A 200 by 100 image in a 100 by 80 area has
        // factors 0.5 and 1, becomes 100 by 50 and lies at (0, 15).
        const float scale = std::min(factorX, factorY);
        const QSizeF scaled = own * scale;
        return {std::trunc((drawing.width() - scaled.width()) / 2),
                std::trunc((drawing.height() - scaled.height()) / 2), scaled.width(), scaled.height()};
    }
    case ZARNImageScaling::none:
        // An image larger than the area gets a negative offset and overhangs equally on opposite
        // sides.
        return {drawing.topLeft() +
                    QPointF((drawing.width() - own.width()) / 2, (drawing.height() - own.height()) / 2),
                own};
    case ZARNImageScaling::axesIndependently:
        break;
    }
    return drawing;
}

void ZARNImageView::paintEvent(QPaintEvent *event)
{
    if (shownImage.isEmpty() && drawsPlaceholder) {
        // The placeholder replaces the frame as well; if none can be made, painting goes on to the
        // frame below.
        const QList<QImage> placeholder = defaultImage();
        if (!placeholder.isEmpty()) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            ZARNNSImageAdditions::drawInRect(painter, placeholder, QRectF(rect()),
                                             QRectF(QPointF(0, 0), ZARNNSImageAdditions::size(placeholder)),
                                             QPainter::CompositionMode_SourceOver, 1.0f);
            return;
        }
    }
    // Must come before the painter below is opened, because a widget takes one active painter at a
    // time.
    QFrame::paintEvent(event); // the frame alone
    if (shownImage.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    ZARNNSImageAdditions::drawInRect(
        painter, shownImage, imageRect(), QRectF(QPointF(0, 0), ZARNNSImageAdditions::size(shownImage)),
        QPainter::CompositionMode_SourceOver, isDimmed() ? float(backgroundOpacity) : 1.0f);
}

bool ZARNImageView::event(QEvent *event)
{
    switch (event->type()) {
    // Both events can put the view under a different window, so the watch has to be attached
    // again.
    case QEvent::Show:
    case QEvent::ParentChange:
        followWindow();
        break;
    case QEvent::ScreenChangeInternal:
        update();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void ZARNImageView::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        update();
}

void ZARNImageView::followWindow()
{
    // Both callbacks just repaint, since isDimmed reads the window's state afresh while painting.
    const auto redraw = [this] { update(); };
    if (watch.follow(this, redraw, redraw))
        update();
}

ZARNImageViewNoAccessibility::ZARNImageViewNoAccessibility(QWidget *parent) : QLabel(parent)
{
    // The static initialiser runs at the first construction, so later labels do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(noAccessibilityFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

/*
 * Draws a pop-up button as ready-made pictures, one each for idle, mouse over and mouse down.
 * setTitle() measures the title, sets the calculated size and has updateImages() build the
 * pictures with constructImage(); show() picks the one that paintEvent() puts on screen. Mouse,
 * focus and window events switch between them through show(), activate() and deactivate(). The
 * hidden title field is shared by all pictures, so its colours are set anew before each one is
 * drawn. Enabling is a flag of its own, and a disabled button passes clicks to the widget behind
 * it.
 */
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"

#include "widgets/images/QVNSBitmapImageRepAdditions.h"
#include "widgets/windows/QVNSWindowAdditions.h"
#include "widgets/text/ZARNChiseledTextField.h"
#include "widgets/images/ZARNImageUtilities.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/drawing/ZARNNSViewAdditions.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace {

QList<QImage> named(const char *name)
{
    return ZARNNSImageAdditions::imageNamed(QString::fromLatin1(name));
}

double widthOf(const QList<QImage> &image)
{
    return image.isEmpty() ? 0.0 : ZARNNSImageAdditions::size(image).width();
}

QRectF wholeOf(const QList<QImage> &image)
{
    return QRectF(QPointF(0, 0), ZARNNSImageAdditions::size(image));
}

// The pixels of the shape that lie within `width` pixels of its edge, in `color`: a ring inside
// the shape's outline, so that it follows the shape and stays within the button.
QImage ringInside(const QImage &mask, int width, const QColor &color)
{
    QImage ring(mask.size(), QImage::Format_ARGB32_Premultiplied);
    ring.setDevicePixelRatio(mask.devicePixelRatio());
    ring.fill(Qt::transparent);
    const QRgb ink = color.rgba();
    // setPixel() stores the value as given, so in a premultiplied format the colour has to be
    // multiplied by its alpha beforehand.
    const QRgb premultipliedInk = qPremultiply(ink);
    // Points outside the mask count as empty, so a shape that touches the picture's border gets
    // its ring there too.
    const auto opaque = [&mask](int x, int y) {
        return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() && qAlpha(mask.pixel(x, y)) > 0;
    };
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            if (!opaque(x, y))
                continue;
            bool edge = false;
            // Looks along the four axes only. With a width of 4 and a row filled from 0 to 99,
            // well away from top and bottom, x = 3 finds -1 at step 4 and is inked, while x = 4
            // reaches 0 and is not; on the right the ring starts at 96.
            for (int step = 1; step <= width && !edge; ++step)
                edge = !opaque(x - step, y) || !opaque(x + step, y) || !opaque(x, y - step) ||
                       !opaque(x, y + step);
            if (edge)
                ring.setPixel(x, y, premultipliedInk);
        }
    return ring;
}

} // namespace

ZARNChiseledTextPopUpButton::ZARNChiseledTextPopUpButton(QWidget *parent)
    : ZARNPopUpButton(parent), titleField(std::make_unique<ZARNChiseledTextField>())
{
    calculated = QRectF(rect());
    // The inactive idle picture already gives the background look, so opacity dimming on top is
    // switched off.
    setDimsInBackground(false);
    arrowIdle = named("chiseledPopUp_DownArrow_Black");
    arrowMouseOver = named("chiseledPopUp_DownArrow_White");
    arrowMouseDown = named("chiseledPopUp_DownArrow_White");

    // Never shown: it lays out the title and draws it into the pictures.
    titleField->setGeometry(0, 0, 100, 20);
    QFont titleFont = QApplication::font();
    titleFont.setPointSizeF(11.0);
    titleFont.setBold(true);
    titleField->setFont(titleFont);
    titleField->setAlignment(Qt::AlignCenter);
    titleField->setFocusPolicy(Qt::NoFocus);

    setFocusPolicy(Qt::StrongFocus);
    // Needed before setTitle(), which adds the widths of the caps and the arrow.
    loadBackgroundImages();
    setActive(true);
    // The menu can take the mouse release; without this the flag would stay set and the pointer's
    // coming and going would no longer change the picture.
    if (menu())
        connect(menu(), &QMenu::aboutToHide, this, [this] { mouseIsDown = false; });
    setTitle(QString());
    updateImages();
    show(State::idle);
}

ZARNChiseledTextPopUpButton::~ZARNChiseledTextPopUpButton() = default;

QColor ZARNChiseledTextPopUpButton::classColor(ZARNChiseledPopUpColor which) const
{
    switch (which) {
    case ZARNChiseledPopUpColor::active:
        return ZARNChiseledTextField::classColorOfClass(ZARNChiseledColor::active);
    case ZARNChiseledPopUpColor::shadowActive:
        return ZARNChiseledTextField::classColorOfClass(ZARNChiseledColor::shadowActive);
    case ZARNChiseledPopUpColor::inactive:
        return ZARNChiseledTextField::classColorOfClass(ZARNChiseledColor::inactive);
    case ZARNChiseledPopUpColor::shadowInactive:
        return ZARNChiseledTextField::classColorOfClass(ZARNChiseledColor::shadowInactive);
    case ZARNChiseledPopUpColor::disabled:
        return ZARNChiseledTextField::classColorOfClass(ZARNChiseledColor::disabled);
    case ZARNChiseledPopUpColor::highlight:
        return QColor::fromRgbF(1, 1, 1, 1);
    case ZARNChiseledPopUpColor::shadowHighlight:
        return QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1);
    }
    return {};
}

void ZARNChiseledTextPopUpButton::loadBackgroundImages()
{
    leftCapMouseDown = named("chiseledPopUp_LeftCap_MouseDown");
    middleMouseDown = named("chiseledPopUp_Middle_MouseDown");
    rightCapMouseDown = named("chiseledPopUp_RightCap_MouseDown");
    leftCapMouseOver = named("chiseledPopUp_LeftCap_MouseOver");
    middleMouseOver = named("chiseledPopUp_Middle_MouseOver");
    rightCapMouseOver = named("chiseledPopUp_RightCap_MouseOver");
    arrow = named("chiseledPopUp_DownArrow");
}

QString ZARNChiseledTextPopUpButton::title() const
{
    return titleField->stringValue();
}

void ZARNChiseledTextPopUpButton::setTitle(const QString &title)
{
    const QRect before = geometry();
    // The pictures draw the title; the text is what assistive technology reads as the choice.
    QAbstractButton::setText(title);
    titleField->setStringValue(title);
    titleField->resize(titleField->sizeHint());

    const int height = heightFollowsTitle ? titleField->height() + 4 : before.height();
    // The title overlaps the left cap by 4 points, hence the subtraction. A title of 60, caps of 8
    // each and an arrow of 9 give 76 + 9 - 4 = 81.
    const int width =
        int(std::trunc(titleField->width() + widthOf(leftCapMouseDown) + widthOf(rightCapMouseDown)) +
            widthOf(arrow) - 4.0);
    QPoint origin = before.topLeft();
    // Keeps the right edge in place: a button at x = 100 that grows from 80 to 100 wide moves to x
    // = 80.
    if (anchorMask & 1)
        origin.setX(before.x() + before.width() - width);

    // constructImage() and sizeHint() read this size, so it is set before the pictures are drawn
    // and the geometry changes.
    calculated = QRectF(0, 0, width, height);
    updateImages();
    setGeometry(QRect(origin, QSize(width, height)));
    updateGeometry();
    show(isActive() && windowIsKey() && firstResponder ? State::mouseOver : State::idle);
    if (parentWidget())
        parentWidget()->update(before);
    // Assistive technology reads the title; the text is never drawn.
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(title);
}

void ZARNChiseledTextPopUpButton::setButtonEnabled(bool enabled)
{
    titleField->setEnabled(enabled);
    // QWidget's own enabled state is left alone: Qt withholds mouse events from a disabled widget,
    // and the press handler needs them to pass the click on.
    buttonEnabled = enabled;
    if (!enabled) {
        // Dropped before clearFocus(), whose focusOutEvent() then shows the idle picture; the
        // final show() below picks from the redrawn pictures.
        firstResponder = false;
        if (hasFocus())
            clearFocus();
    }
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    updateImages();
    show(enabled && firstResponder ? State::mouseOver : State::idle);
    repaint();
}

void ZARNChiseledTextPopUpButton::setDownArrowIdleImage(const QList<QImage> &image)
{
    arrowIdle = image.isEmpty() ? named("chiseledPopUp_DownArrow_Black") : image;
}

void ZARNChiseledTextPopUpButton::setDownArrowMouseOverImage(const QList<QImage> &image)
{
    arrowMouseOver = image.isEmpty() ? named("chiseledPopUp_DownArrow_White") : image;
}

void ZARNChiseledTextPopUpButton::setDownArrowMouseDownImage(const QList<QImage> &image)
{
    arrowMouseDown = image.isEmpty() ? named("chiseledPopUp_DownArrow_White") : image;
}

void ZARNChiseledTextPopUpButton::updateImages()
{
    // Size, title text and pixel ratio are not part of what idlePicture() compares, so both kept
    // pictures are dropped here.
    for (IdlePicture &kept : idlePictures)
        kept.drawn = false;
    idleImage = idlePicture();
    mouseOverImage = constructImage(State::mouseOver);
    mouseDownImage = constructImage(State::mouseDown);
    shown = image(shownKind);
    alternate = mouseDownImage;
    update();
}

QImage ZARNChiseledTextPopUpButton::image(State state) const
{
    switch (state) {
    case State::idle:
        return idleImage;
    case State::mouseOver:
        return mouseOverImage;
    case State::mouseDown:
        return mouseDownImage;
    }
    return {};
}

QImage ZARNChiseledTextPopUpButton::idlePicture()
{
    const bool active = isActive();
    const QColor text = classColor(active ? ZARNChiseledPopUpColor::active : ZARNChiseledPopUpColor::inactive);
    const QColor shadow =
        classColor(active ? ZARNChiseledPopUpColor::shadowActive : ZARNChiseledPopUpColor::shadowInactive);
    const qint64 palette = QApplication::palette().cacheKey();
    // Active and inactive have a slot each, so switching windows back and forth reuses the
    // pictures unless a colour or the palette has changed.
    IdlePicture &kept = idlePictures[active ? 1 : 0];
    if (!kept.drawn || kept.text != text || kept.shadow != shadow || kept.palette != palette)
        kept = {text, shadow, palette, constructImage(State::idle), true};
    return kept.image;
}

QImage ZARNChiseledTextPopUpButton::constructImage(State state)
{
    const double width = calculated.width(), height = calculated.height();
    const double leftWidth = widthOf(leftCapMouseDown);
    // The row is rounded up and then raised by one: height 24 and a title 20 high give ceil(2) - 1
    // = 1, height 25 gives 2. With a left cap of 8 the title starts at x = 4.
    titleField->move(int(leftWidth - 4.0), int(std::ceil((height - titleField->height()) * 0.5) - 1));

    switch (state) {
    case State::idle:
        if (isActive()) {
            titleField->setActiveColor(classColor(ZARNChiseledPopUpColor::active));
            titleField->setShadowActiveColor(classColor(ZARNChiseledPopUpColor::shadowActive));
            titleField->activate();
        } else {
            titleField->setInactiveColor(classColor(ZARNChiseledPopUpColor::inactive));
            titleField->setShadowInactiveColor(classColor(ZARNChiseledPopUpColor::shadowInactive));
            titleField->deactivate();
        }
        break;
    case State::mouseOver:
    case State::mouseDown:
        // Highlight colours borrow the field's active slots; the next active idle drawing writes
        // the usual colours back before use.
        titleField->setActiveColor(classColor(ZARNChiseledPopUpColor::highlight));
        titleField->setShadowActiveColor(classColor(ZARNChiseledPopUpColor::shadowHighlight));
        titleField->activate();
        break;
    }
    if (width <= 0 || height <= 0)
        return {};

    QImage bitmap = QVNSBitmapImageRepAdditions::bitmapImageRepWithSize(
        QSizeF(width, height), float(QVNSWindowAdditions::qvk_backingScaleFactor(this)));
    if (bitmap.isNull())
        return {};
    bitmap.fill(Qt::transparent);
    auto painter = QVNSBitmapImageRepAdditions::lockFocus(bitmap);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    if (state != State::idle) {
        const bool over = state == State::mouseOver;
        const QList<QImage> &left = over ? leftCapMouseOver : leftCapMouseDown;
        const QList<QImage> &middle = over ? middleMouseOver : middleMouseDown;
        const QList<QImage> &right = over ? rightCapMouseOver : rightCapMouseDown;
        // Both states use the widths of the mouse-down caps, the same ones setTitle() counted. At
        // width 81 with caps of 8 the middle fills 8 to 73.
        const double rightWidth = widthOf(rightCapMouseDown);
        const auto stretch = [&painter](const QList<QImage> &piece, const QRectF &into) {
            if (!piece.isEmpty())
                ZARNNSImageAdditions::drawInRect(*painter, piece, into, wholeOf(piece),
                                                 QPainter::CompositionMode_SourceOver, 1.0f);
        };
        stretch(left, QRectF(0, 0, leftWidth, height));
        stretch(right, QRectF(calculated.x() + width - rightWidth, 0, rightWidth, height));
        stretch(middle, QRectF(leftWidth, 0, width - leftWidth - rightWidth, height));
    }

    // Empty flags leave out the field's window background, so the caps stay visible around the
    // letters.
    titleField->render(painter.get(), titleField->pos(), QRegion(), QWidget::RenderFlags());

    // The arrow follows the title, centred on the picture's height, with the title's shadow under it.
    if (!arrow.isEmpty()) {
        const QSizeF arrowSize = ZARNNSImageAdditions::size(arrow);
        // This meets the width from setTitle(): the title at 4, 60 wide, puts a 9 wide arrow at 64
        // to 73, where the right cap begins.
        const double x = titleField->x() + titleField->width();
        // Counted from the bottom edge and then turned into y down: height 24 and arrow height 5
        // give ceil(9.5) - 1 = 9, so top = 24 - 9 - 5 = 10.
        const double fromBottom = std::ceil((height - arrowSize.height()) * 0.5) - 1.0;
        const double top = height - fromBottom - arrowSize.height();
        // Tinted with the field's current colours, which is why the switch above sets them first.
        // The shadow goes down before the ink so that the arrow covers it.
        const QList<QImage> shadow = ZARNTintedImage(arrow, titleField->currentShadowColor());
        const QList<QImage> ink = ZARNTintedImage(arrow, titleField->currentTextColor());
        if (!shadow.isEmpty())
            ZARNNSImageAdditions::drawInRect(*painter, shadow, QRectF(QPointF(x, top + 1.0), arrowSize),
                                             wholeOf(arrow), QPainter::CompositionMode_SourceOver, 1.0f);
        if (!ink.isEmpty())
            ZARNNSImageAdditions::drawInRect(*painter, ink, QRectF(QPointF(x, top), arrowSize),
                                             wholeOf(arrow), QPainter::CompositionMode_SourceOver, 1.0f);
    }
    // Painting has to end before the bitmap is handed over.
    painter.reset();
    return bitmap;
}

void ZARNChiseledTextPopUpButton::show(State state)
{
    // Remembered so that updateImages() can bring back the same state from the new pictures.
    shownKind = state;
    shown = image(state);
    alternate = shown.isNull() ? QImage() : ZARNButton::pressedPicture(QPixmap::fromImage(shown)).toImage();
    update();
}

QImage ZARNChiseledTextPopUpButton::focusRingMask() const
{
    return ZARNNSImageAdditions::asFullAlphaMask(ZARNNSImageAdditions::imageWithImageRep(shown));
}

bool ZARNChiseledTextPopUpButton::windowIsKey() const
{
    const QWidget *top = window();
    if (!top->isActiveWindow())
        return false;
    const auto *kitWindow = qobject_cast<const ZARNWindow *>(top);
    // A kit window with a sheet attached does not count as key, even while Qt calls it active.
    return !(kitWindow && kitWindow->attachedSheet());
}

void ZARNChiseledTextPopUpButton::activate()
{
    // Set first, since idlePicture() reads it to choose its slot and colours.
    setActive(true);
    titleField->activate();
    idleImage = idlePicture();
    show(windowIsKey() && firstResponder ? State::mouseOver : State::idle);
}

void ZARNChiseledTextPopUpButton::deactivate()
{
    setActive(false);
    titleField->deactivate();
    idleImage = idlePicture();
    show(State::idle);
}

void ZARNChiseledTextPopUpButton::followWindow()
{
    const bool moved = watch.follow(
        this,
        [this] {
            // A sheet leaving a window that is not the key window leaves the button inactive as it
            // was: its pictures stay as they are.
            if (windowIsKey())
                activate();
            else if (isActive())
                deactivate();
        },
        // Another screen may have another pixel ratio: the pictures are drawn again for it.
        [this] {
            updateImages();
            show(State::idle);
        });
    if (!moved)
        return;
    // A new window may differ in activation and pixel ratio, so the state is settled first and the
    // pictures are then redrawn for it.
    windowIsKey() ? activate() : deactivate();
    updateImages();
}

QSize ZARNChiseledTextPopUpButton::sizeHint() const
{
    return calculated.size().toSize();
}

bool ZARNChiseledTextPopUpButton::event(QEvent *event)
{
    const bool handled = ZARNPopUpButton::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
        followWindow();
        break;
    case QEvent::WindowActivate:
        // With a sheet attached the window may become active without being key; the button then
        // stays as it was.
        if (windowIsKey())
            activate();
        break;
    case QEvent::WindowDeactivate:
        deactivate();
        break;
    default:
        break;
    }
    return handled;
}

void ZARNChiseledTextPopUpButton::changeEvent(QEvent *event)
{
    ZARNPopUpButton::changeEvent(event);
    if (event->type() == QEvent::FontChange && titleField) {
        titleField->setFont(font());
        // Setting the same title again measures it in the new font and resizes the button.
        setTitle(title());
    }
}

void ZARNChiseledTextPopUpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QImage &picture = isDown() ? alternate : shown;
    if (!picture.isNull())
        painter.drawImage(QRectF(QPointF(0, 0), calculated.size()), picture);
    if (hasFocus() && isActive() && buttonEnabled && windowIsKey()) {
        const QImage mask = focusRingMask();
        if (!mask.isNull()) {
            QColor ring = palette().color(QPalette::Highlight);
            ring.setAlphaF(0.8f);
            // Two points in mask pixels: 4 at pixel ratio 2, 3 at 1.5.
            const int ringPixels = int(std::lround(2 * mask.devicePixelRatio()));
            painter.drawImage(QRectF(QPointF(0, 0), calculated.size()), ringInside(mask, ringPixels, ring));
        }
    }
}

void ZARNChiseledTextPopUpButton::enterEvent(QEnterEvent *event)
{
    ZARNPopUpButton::enterEvent(event);
    if (!windowIsKey() || !buttonEnabled || firstResponder)
        return;
    mouseIsOver = true;
    if (!mouseIsDown)
        show(State::mouseOver);
}

void ZARNChiseledTextPopUpButton::leaveEvent(QEvent *event)
{
    ZARNPopUpButton::leaveEvent(event);
    if (!isActive() || !buttonEnabled || firstResponder)
        return;
    mouseIsOver = false;
    if (!mouseIsDown)
        show(State::idle);
}

void ZARNChiseledTextPopUpButton::focusInEvent(QFocusEvent *event)
{
    ZARNPopUpButton::focusInEvent(event);
    if (!buttonEnabled)
        return;
    // Focus borrows the mouse-over look, and this flag keeps leaveEvent() from taking it away.
    firstResponder = true;
    show(State::mouseOver);
}

void ZARNChiseledTextPopUpButton::focusOutEvent(QFocusEvent *event)
{
    ZARNPopUpButton::focusOutEvent(event);
    firstResponder = false;
    show(State::idle);
}

void ZARNChiseledTextPopUpButton::keyPressEvent(QKeyEvent *event)
{
    if (!buttonEnabled) {
        event->ignore();
        return;
    }
    ZARNPopUpButton::keyPressEvent(event);
}

void ZARNChiseledTextPopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (buttonEnabled) {
        // Set before the base class handles the press, so that enter and leave events arriving
        // meanwhile keep the picture.
        if (event->button() == Qt::LeftButton)
            mouseIsDown = true;
        ZARNPopUpButton::mousePressEvent(event);
        return;
    }
    // A disabled button hands the click to the widget behind it.
    event->accept();
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    const QPoint inParent = mapToParent(event->position().toPoint());
    QWidget *behind = ZARNNSViewAdditions::nextViewAtPoint(this, inParent);
    // Kept for the release, which has to reach the widget that got the press.
    clickReceiver = behind;
    if (!behind)
        return;
    // mapFrom() needs `parent` to be an ancestor of `behind`, which fails when the two are the
    // same widget; the point is then already in its coordinates.
    const QPoint local = behind == parent ? inParent : behind->mapFrom(parent, inParent);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), event->globalPosition(), event->button(),
                      event->buttons(), event->modifiers());
    QApplication::sendEvent(behind, &press);
}

void ZARNChiseledTextPopUpButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (buttonEnabled) {
        mouseIsDown = false;
        ZARNPopUpButton::mouseReleaseEvent(event);
        return;
    }
    // Accepted, or Qt would offer the release to the parent as well, which may already be the
    // receiver.
    event->accept();
    QWidget *behind = clickReceiver;
    clickReceiver = nullptr;
    if (!behind)
        return;
    // Mapped from the screen, since the pointer may have moved since the press.
    const QPoint local = behind->mapFromGlobal(event->globalPosition().toPoint());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), event->globalPosition(), event->button(),
                        event->buttons(), event->modifiers());
    QApplication::sendEvent(behind, &release);
}

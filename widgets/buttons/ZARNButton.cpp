// The kit's push button. Dimming is an opacity effect on the whole button, worked out again
// whenever its window's activation, visibility or sheet, the program's activation or the button's
// own enabled state changes.

#include "widgets/buttons/ZARNButton.h"

#include "widgets/drawing/ZARNNSViewAdditions.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyleOptionButton>

namespace {

// 20 % black over the picture's opaque pixels; transparent pixels stay transparent.
QPixmap darkened(const QPixmap &picture)
{
    // Painting detaches the copy, so the caller's picture keeps its pixels. SourceAtop leaves
    // alpha alone and scales colour: an opaque channel of 200 becomes 160.
    QPixmap copy = picture;
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(0, 0), copy.deviceIndependentSize()), QColor::fromRgbF(0, 0, 0, 0.2f));
    return copy;
}

} // namespace

ZARNButton::ZARNButton(QWidget *parent) : QPushButton(parent)
{
    opacityEffect = new QGraphicsOpacityEffect(this);
    opacityEffect->setOpacity(1.0);
    setGraphicsEffect(opacityEffect);
    // toggled also fires when code checks the button, so the stacking follows without a mouse or
    // key release.
    connect(this, &QAbstractButton::toggled, this, [this] { restack(); });
    followWindow();
}

ZARNButton::ZARNButton(const QString &text, QWidget *parent) : ZARNButton(parent)
{
    setText(text);
}

QPixmap ZARNButton::pressedPicture(const QPixmap &picture)
{
    return darkened(picture);
}

void ZARNButton::setDimsInBackground(bool dimsInBackground)
{
    dims = dimsInBackground;
    setLayersNeedDisplay();
}

void ZARNButton::setIcon(const QIcon &icon)
{
    // A null icon has nothing to darken, and an icon with its own Active picture is passed on
    // untouched.
    if (icon.isNull() || !icon.availableSizes(QIcon::Active, QIcon::Off).isEmpty()) {
        QAbstractButton::setIcon(icon);
        return;
    }
    QIcon withPressed = icon;
    QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    // Engines that scale freely may list no sizes; then one pressed picture at the button's icon
    // size is made.
    if (sizes.isEmpty())
        sizes = {iconSize()};
    for (const QSize &size : std::as_const(sizes)) {
        const QPixmap pressed = darkened(icon.pixmap(size, QIcon::Normal, QIcon::Off));
        withPressed.addPixmap(pressed, QIcon::Active, QIcon::Off);
        withPressed.addPixmap(pressed, QIcon::Active, QIcon::On);
        withPressed.addPixmap(pressed, QIcon::Normal, QIcon::On);
    }
    QAbstractButton::setIcon(withPressed);
}

bool ZARNButton::shouldDim() const
{
    if (!dims || !isEnabled())
        return false;
    const QWidget *top = window();
    if (top == this || !top->isVisible())
        return false;
    const bool background = !top->isActiveWindow() || QApplication::activeWindow() == nullptr ||
                            (observedWindow && observedWindow->attachedSheet());
    if (!background)
        return false;
    // A main window's tool bars and status bar lie outside its central widget, so buttons there
    // keep full opacity; without a central widget no button dims.
    const QWidget *content = top;
    if (const auto *main = qobject_cast<const QMainWindow *>(top))
        content = main->centralWidget();
    return content && content->isAncestorOf(this);
}

double ZARNButton::layerOpacity() const
{
    return opacityEffect->opacity();
}

void ZARNButton::setLayersNeedDisplay()
{
    opacityEffect->setOpacity(shouldDim() ? backgroundOpacity : 1.0);
    update();
}

void ZARNButton::followWindow()
{
    // `top` is null in a window of another class; the sheet signal is then dropped and just the
    // activation tests in shouldDim() remain. The old connection goes first, or a sheet on the
    // former window would still trigger updates.
    auto *top = qobject_cast<ZARNWindow *>(window());
    if (top == observedWindow)
        return;
    disconnect(sheetConnection);
    observedWindow = top;
    if (top)
        sheetConnection =
            connect(top, &ZARNWindow::attachedSheetChanged, this, [this] { setLayersNeedDisplay(); });
}

bool ZARNButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
        if (buttonDelegate) {
            const auto *shortcut = static_cast<QShortcutEvent *>(event);
            // Just an explicit false stops the shortcut: an empty answer differs from
            // optional(false), so it reaches QPushButton as true does.
            if (buttonDelegate->buttonShouldPerformKeyEquivalent(this, shortcut->key()) ==
                std::optional(false)) {
                event->accept();
                return true;
            }
        }
        break;
    case QEvent::ParentChange:
    case QEvent::Show: // an ancestor may have moved it into another window meanwhile
        followWindow();
        setLayersNeedDisplay();
        break;
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        setLayersNeedDisplay();
        break;
    default:
        break;
    }
    return QPushButton::event(event);
}

void ZARNButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ActivationChange)
        setLayersNeedDisplay();
}

void ZARNButton::initStyleOption(QStyleOptionButton *option) const
{
    QPushButton::initStyleOption(option);
    if (option->icon.isNull())
        return;
    // Styles pick the Active picture for the focused button; the pressed picture belongs to a
    // button held down, so the button hands the style just the picture of its state.
    const QIcon::Mode mode = isDown() ? QIcon::Active : QIcon::Normal;
    const QIcon::State state = isChecked() ? QIcon::On : QIcon::Off;
    // A disabled button keeps the whole icon, from which the style can take or derive its Disabled
    // picture.
    if (!isEnabled())
        return;
    const QSize size = option->iconSize;
    // With a single picture in the icon, whatever mode the style asks for is built from this one.
    // Held down and unchecked, for example, gives the Active/Off picture.
    option->icon = QIcon(icon().pixmap(size, devicePixelRatio(), mode, state));
}

void ZARNButton::mousePressEvent(QMouseEvent *event)
{
    // The widget the focus goes to when the click puts the button behind it.
    focusAfterClick =
        movesToBack ? ZARNNSViewAdditions::nextViewAtPoint(this, mapToParent(event->position().toPoint()))
                    : nullptr;
    QPushButton::mousePressEvent(event);
}

void ZARNButton::mouseReleaseEvent(QMouseEvent *event)
{
    // QPushButton toggles the button here, so restack() and the test of isChecked() below have to
    // come after it.
    QPushButton::mouseReleaseEvent(event);
    restack();
    // Taken out and cleared before setFocus(), so that no later release reuses the target of this
    // click.
    QWidget *next = focusAfterClick;
    focusAfterClick = nullptr;
    if (movesToBack && isChecked() && next && next->focusPolicy() != Qt::NoFocus)
        next->setFocus(Qt::MouseFocusReason);
}

void ZARNButton::keyReleaseEvent(QKeyEvent *event)
{
    QPushButton::keyReleaseEvent(event);
    restack();
}

void ZARNButton::restack()
{
    // Stacking is relative to siblings, so without a parent, or as a window of its own, there is
    // nothing to reorder.
    if (!movesToBack || !parentWidget() || isWindow())
        return;
    if (isChecked())
        lower();
    else
        raise();
}

// The kit's window. While a sheet is attached, the window watches the events of its own widgets
// (an application event filter installed only for that time) and drops mouse events into its
// content, except near the edges where the window is resized.

#include "widgets/windows/ZARNWindow.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/windows/QVNSWindowAdditions.h"
#include "widgets/windows/ZARNWindowBackground.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>

namespace {

bool blockedBySheet(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Enter:
        return true;
    default:
        return false;
    }
}

// A button the window's keys may press: shown and enabled.
bool pressable(const QAbstractButton *button)
{
    return button && button->isVisible() && button->isEnabled();
}

// Return or Enter as a default button takes them: with no modifier, or Enter on the keypad.
bool isDefaultButtonKey(const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    return event->modifiers() == Qt::NoModifier ||
           (event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier);
}

// The program is active while one of its windows is.
bool applicationIsActive()
{
    return QApplication::activeWindow() != nullptr;
}

} // namespace

ZARNWindow::ZARNWindow(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags | Qt::Window)
{
    setAutoFillBackground(true);
    updateBackgroundColorForSize(frame().size());
    applicationStateConnection = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] {
        if (isVisible())
            repaintBackground();
        else
            backgroundStale = true;
    });
}

ZARNWindow::~ZARNWindow()
{
    backgroundImageBlock = nullptr;
    disconnect(applicationStateConnection);
    qApp->removeEventFilter(this);
}

void ZARNWindow::setBackgroundMode(int backgroundMode)
{
    mode = backgroundMode;
    repaintBackground();
    update();
}

void ZARNWindow::repaintBackground()
{
    updateBackgroundColorForSize(frame().size());
}

void ZARNWindow::updateBackgroundColorForSize(const QSize &size)
{
    backgroundStale = false;
    if (backgroundImageBlock) {
        backgroundImageBlock();
        return;
    }
    QPalette colours = palette();
    if (mode == ZARNWindowBackground::Plain) {
        columnImage = QImage();
        colours.setBrush(QPalette::Window, QApplication::palette().window());
        setPalette(colours);
        return;
    }
    if (size.width() == 0 || size.height() == 0)
        return;
    const bool washed = !applicationIsActive() || (!isActiveWindow() && !attachedSheet() && !showingAsSheet);
    const QImage tile = ZARNWindowBackground::backgroundImage();
    const ColumnKey key{tile.cacheKey(), size.height(), mode, washed,
                        QVNSWindowAdditions::qvk_backingScaleFactor(this)};
    const bool columnShown =
        !columnImage.isNull() &&
        colours.brush(QPalette::Window).textureImage().cacheKey() == columnImage.cacheKey();
    // Activation changes ask again and again for the look shown already: it is not drawn anew.
    if (columnShown && key == columnKey)
        return;
    const QImage column = ZARNWindowBackground::column(tile, key.height, mode, washed, key.scale);
    if (column.isNull())
        return;
    // A new palette reaches every widget of the window and has them all painted again: a column
    // that looks as the one shown already (a sheet coming or going on an active window) is kept.
    columnKey = key;
    if (column == columnImage && columnShown)
        return;
    columnImage = column;
    colours.setBrush(QPalette::Window, QBrush(columnImage));
    setPalette(colours);
}

void ZARNWindow::setCanBecomeKeyWindow(bool can)
{
    canBecomeKey = can;
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, !can);
}

QRect ZARNWindow::frame() const
{
    return QRect(pos(), frameGeometry().size());
}

void ZARNWindow::setFrame(const QRect &proposed)
{
    QRect target = proposed;
    if (target.size() != frame().size())
        updateBackgroundColorForSize(target.size());
    if (isSheet && !isShaking())
        target = constrainFrameToParentWindowLikeASheet(target);
    const QSize margins = frameGeometry().size() - size();
    move(target.topLeft());
    resize(target.size() - margins);
    update();
    followAttachedSheet();
}

QRect ZARNWindow::constrainFrameToParentWindowLikeASheet(const QRect &proposed) const
{
    const QWidget *parent = parentWidget() ? parentWidget()->window() : nullptr;
    if (!parent || animatingToSheet)
        return proposed;
    const QRect parentFrame = parent->frameGeometry();
    const QRectF centred = QVCenterRectInRect(QRectF(proposed), QRectF(parentFrame));
    const auto *kitParent = qobject_cast<const ZARNWindow *>(parent);
    const int top = parentFrame.y() + int(QVNSWindowAdditions::defaultTitlebarHeight()) +
                    (kitParent ? kitParent->sheetOffsetBelowTitleBar() : 0);
    return QRect(QPoint(int(std::lround(centred.x())), top), proposed.size());
}

void ZARNWindow::followAttachedSheet()
{
    if (ZARNWindow *sheet = attachedSheetWindow)
        sheet->setFrame(sheet->constrainFrameToParentWindowLikeASheet(sheet->frame()));
}

void ZARNWindow::shake()
{
    if (isShaking())
        return;
    shakeOrigin = pos();
    auto *steps = new QSequentialAnimationGroup(this);
    for (int offset : shakeOffsets) {
        auto *step = new QPropertyAnimation(this, "pos", steps);
        step->setDuration(50);
        step->setEndValue(QPoint(shakeOrigin.x() + offset, shakeOrigin.y()));
        steps->addAnimation(step);
    }
    connect(steps, &QAbstractAnimation::finished, this, [this] { shakeOrigin.setX(noShake); });
    steps->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZARNWindow::prepareForSheetness()
{
    if (isSheet)
        return;
    const QSize content = size();
    const bool wasVisible = isVisible();
    setWindowFlags((windowFlags() & ~Qt::WindowTitleHint) | Qt::Window | Qt::FramelessWindowHint);
    resize(content);
    setWindowOpacity(0);
    if (wasVisible)
        hide();
    setWindowOpacity(1);
    isSheet = true;
}

void ZARNWindow::QVsetAttachedSheet(ZARNWindow *sheet)
{
    attachSheet(sheet, false);
}

void ZARNWindow::endAttachedSheet()
{
    ZARNWindow *sheet = attachedSheetWindow;
    if (!sheet)
        return;
    // Hidden while still attached: a shown sheet taken from its window would be shown again on its
    // own, in a window made anew, only to be hidden.
    const bool hadKeyboard = QApplication::activeWindow() == sheet;
    // Handed over before the sheet hides: hiding the active window leaves the program with none
    // until the platform activates this one, and each of the two steps would wash the window out
    // and back, a new palette for every widget of it each time.
    if (hadKeyboard && isVisible()) {
        sheet->givingBackKeyboard = true;
        QApplication::setActiveWindow(this);
    }
    sheet->hide();
    sheet->givingBackKeyboard = false;
    // The keyboard goes back to this window, so it keeps the look it had under the sheet instead
    // of washing out now and coming back at its activation: each would be a new palette, which
    // has every widget of the window painted again.
    attachSheet(nullptr, hadKeyboard);
}

void ZARNWindow::attachSheet(ZARNWindow *sheet, bool keepLook)
{
    if (ZARNWindow *previous = attachedSheetWindow; previous && previous != sheet) {
        const bool visible = previous->isVisible();
        const QPoint origin = previous->pos();
        previous->setParent(nullptr, previous->windowFlags());
        previous->move(origin);
        previous->setVisible(visible);
    }
    attachedSheetWindow = sheet;
    if (sheet) {
        if (sheet->parentWidget() != this) {
            const bool visible = sheet->isVisible();
            const QPoint origin = sheet->pos();
            sheet->setParent(this, sheet->windowFlags());
            sheet->move(origin);
            sheet->setVisible(visible);
        }
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        releaseKeyLook();
    }
    if (!keepLook)
        repaintBackground();
    Q_EMIT attachedSheetChanged(sheet);
}

QList<ZARNWindow *> ZARNWindow::sheets() const
{
    if (attachedSheetWindow)
        return {attachedSheetWindow.data()};
    return {};
}

QWidget *ZARNWindow::sheetParent() const
{
    return isSheet && parentWidget() ? parentWidget()->window() : nullptr;
}

bool ZARNWindow::sheetAllowsMouseAt(const QPointF &position) const
{
    const double W = width(), H = height();
    // Measured from the bottom left, as the edges are.
    const QPointF at(position.x(), H - position.y());
    if (!QRectF(0, 0, W, H).contains(at))
        return true;
    const QRectF passing[] = {
        {0, 0, 3, H}, {W - 3, 0, 3, H}, {0, 0, W, 3}, {0, 0, 15, 15}, {W - 15, 0, 15, 15}};
    for (const QRectF &rect : passing)
        if (rect.contains(at))
            return true;
    return false;
}

bool ZARNWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (keyLookHeld && event->type() == QEvent::Paint && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() == this)
            paintedWhileHeld +=
                static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(this, QPoint()));
    }
    if (attachedSheetWindow && watched->isWidgetType() && blockedBySheet(event->type())) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() == this) {
            const QPointF local = event->type() == QEvent::Enter
                                      ? static_cast<QEnterEvent *>(event)->position()
                                      : static_cast<QMouseEvent *>(event)->position();
            if (!sheetAllowsMouseAt(widget->mapTo(this, local)))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ZARNWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // Not handed on to the widgets: each whose palette has a background look of its own would
        // be painted again, the whole window.
        if (holdActivationLook(event))
            return true;
        repaintBackgroundWhenShown();
        break;
    case QEvent::PaletteChange:
        // Every widget is painted again, in the window's present state.
        keyLookHeld = false;
        paintedWhileHeld = QRegion();
        break;
    case QEvent::Show:
        if (backgroundStale) {
            // A sheet comes up to take the keyboard: it looks as the key window from the start,
            // rather than washed out until its activation a moment later.
            showingAsSheet = isSheet;
            repaintBackground();
            showingAsSheet = false;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool ZARNWindow::lostKeyboardToOwnSheet() const
{
    const auto *active = qobject_cast<const ZARNWindow *>(QApplication::activeWindow());
    return active && active != this && active->sheetParent() == this;
}

// True when the window's look does not follow this activation change: the keyboard going to the
// window's own sheet, which leaves it looking as the key window, or coming back from it; and a sheet
// giving the keyboard back as it ends, which is hidden right after.
bool ZARNWindow::holdActivationLook(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        if (givingBackKeyboard) {
            backgroundStale = true;
            return true;
        }
        if (!lostKeyboardToOwnSheet())
            return false;
        keyLookHeld = true;
        // Watches what is painted meanwhile (the sheet attaches a moment later).
        qApp->installEventFilter(this);
        return true;
    }
    if (!keyLookHeld)
        return false;
    // What was painted under the sheet was drawn in the background look.
    if (!paintedWhileHeld.isEmpty())
        update(paintedWhileHeld);
    paintedWhileHeld = QRegion();
    if (!attachedSheetWindow)
        qApp->removeEventFilter(this);
    // The look is held on through the activation change that follows.
    return true;
}

// The sheet went without giving the keyboard back: the widgets learn now that the window is in the
// background.
void ZARNWindow::releaseKeyLook()
{
    if (!keyLookHeld)
        return;
    keyLookHeld = false;
    paintedWhileHeld = QRegion();
    if (isActiveWindow())
        return;
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(this, &deactivate);
    QEvent change(QEvent::ActivationChange);
    QCoreApplication::sendEvent(this, &change);
}

bool ZARNWindow::drawsAsKey(const QWidget *widget)
{
    if (widget->isActiveWindow())
        return true;
    const auto *kitWindow = qobject_cast<const ZARNWindow *>(widget->window());
    return kitWindow && kitWindow->keyLookHeld;
}

void ZARNWindow::repaintBackgroundWhenShown()
{
    // A hidden window (a sheet losing the keyboard as it goes) is not seen: a new palette would only
    // reach every widget of it for nothing. Its look is brought up to date when it is shown.
    if (isHidden() || givingBackKeyboard) {
        backgroundStale = true;
        return;
    }
    repaintBackground();
}

void ZARNWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (columnImage.isNull() || columnImage.deviceIndependentSize().height() != frame().height())
        repaintBackground();
    followAttachedSheet();
}

void ZARNWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    followAttachedSheet();
}

void ZARNWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (keyLookHeld) {
        // The look kept for the sheet ends here when the keyboard came back.
        if (isActiveWindow())
            keyLookHeld = false;
        return;
    }
    repaintBackgroundWhenShown();
}

bool ZARNWindow::focusNextPrevChild(bool next)
{
    QWidget *current = focusWidget();
    if (next)
        QVNSWindowAdditions::selectKeyViewFollowingView(this, current);
    else
        QVNSWindowAdditions::selectKeyViewPrecedingView(this, current);
    return true;
}

QPushButton *ZARNWindow::defaultButton() const
{
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        if (button->isDefault() && button->window() == this && button->isVisible())
            return button;
    return nullptr;
}

bool ZARNWindow::escapePressesCancelButton(const QWidget *widget)
{
    const auto *window = widget ? qobject_cast<const ZARNWindow *>(widget->window()) : nullptr;
    return window && pressable(window->cancelKeyButton);
}

void ZARNWindow::keyPressEvent(QKeyEvent *event)
{
    QAbstractButton *button = nullptr;
    if (isDefaultButtonKey(event))
        button = defaultButton();
    else if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        button = cancelKeyButton;
    if (!button) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A disabled button takes the key all the same: it goes no further than its window.
    event->accept();
    if (pressable(button))
        button->click();
}

void ZARNWindow::showPopover(QWidget *popover, const QRect &rect, QWidget *view, Qt::Edge preferredEdge)
{
    const QRect anchor(view->mapToGlobal(rect.topLeft()), rect.size());
    QPoint origin;
    switch (preferredEdge) {
    case Qt::TopEdge:
        origin = QPoint(anchor.center().x() - popover->width() / 2, anchor.top() - popover->height());
        break;
    case Qt::LeftEdge:
        origin = QPoint(anchor.left() - popover->width(), anchor.center().y() - popover->height() / 2);
        break;
    case Qt::RightEdge:
        origin = QPoint(anchor.right() + 1, anchor.center().y() - popover->height() / 2);
        break;
    case Qt::BottomEdge:
        origin = QPoint(anchor.center().x() - popover->width() / 2, anchor.bottom() + 1);
        break;
    }
    popover->move(origin);
    popover->show();
    setPopover(popover);
}

bool ZARNWindow::makeFirstResponder(QWidget *responder)
{
    if (QWidget *shown = popoverWidget;
        shown && responder && responder != shown && !shown->isAncestorOf(responder)) {
        if (popoverShouldClose && !popoverShouldClose())
            return false;
        shown->close();
        setPopover(nullptr);
    }
    if (responder)
        responder->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    return true;
}

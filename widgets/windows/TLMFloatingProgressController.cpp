/*
 * Drives a frameless tool window holding a message and a progress bar. start() places it if it has
 * no position yet, attaches it to the parent window and handles some events; stop() detaches and
 * hides it but keeps its position, so it can be started again. The modal calls wrap these two. The
 * parent window has to be set before start(), which reads it both for placing and for attaching.
 */
#include "widgets/windows/TLMFloatingProgressController.h"

#include "foundation/numbers/QVGeometry.h"
#include "ui_FloatingProgress.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScreen>

const QPoint TLMFloatingProgressController::unplacedOrigin(-10000, -10000);

TLMFloatingProgressController::TLMFloatingProgressController(QObject *parent) : QObject(parent)
{
    windowWidget = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    windowWidget->setAttribute(Qt::WA_TranslucentBackground);
    windowWidget->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QHBoxLayout(windowWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    // Keeps the layout from imposing its own size limits on the window, whose size setMessage
    // works out itself.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    progressIndicatorView = new QWidget;
    Ui::FloatingProgress form;
    form.setupUi(progressIndicatorView);
    progressIndicator = form.progressIndicator;
    messageField = form.messageField;
    layout->addWidget(progressIndicatorView);

    windowWidget->resize(progressIndicatorView->size());
    layout->activate();
    windowWidget->move(unplacedOrigin);
}

TLMFloatingProgressController::~TLMFloatingProgressController()
{
    windowWidget->close();
    delete windowWidget;
}

TLMFloatingProgressController *
TLMFloatingProgressController::startWithMessage(const QString &message, QWidget *parentWindow, QObject *owner)
{
    // With a null owner nothing else deletes the controller, so the caller must.
    auto *controller = new TLMFloatingProgressController(owner);
    controller->setMessage(message);
    controller->setParentWindow(parentWindow);
    controller->start();
    return controller;
}

void TLMFloatingProgressController::setMessage(const QString &message)
{
    // Measured before the text changes: if the label goes from 120 to 180 wide, a window 250 wide
    // becomes 310, and a shorter message gives a negative growth. The left edge stays put, so a
    // message set before the first start() is centred at its final width.
    const int oldWidth = messageField->width();
    messageField->setText(message);
    messageField->adjustSize();
    const int growth = messageField->width() - oldWidth;
    windowWidget->resize(windowWidget->width() + growth, windowWidget->height());
    windowWidget->layout()->activate();
}

void TLMFloatingProgressController::setParentWindow(QWidget *window)
{
    parentWindow = window;
}

void TLMFloatingProgressController::setWindowOrigin(const QPoint &origin)
{
    windowWidget->move(origin);
}

void TLMFloatingProgressController::start()
{
    // The position itself is the "not placed" mark, so an origin set by the caller or left by an
    // earlier run is kept.
    if (windowWidget->pos() == unplacedOrigin) {
        QRectF area;
        if (parentWindow)
            area = parentWindow->frameGeometry();
        else if (const QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        // Made integral, so that a centre on half a point goes down to the whole point rather than
        // being rounded to the nearest one.
        const QRectF centred =
            QVIntegralRect(QVCenterRectInRect(QRectF(QPointF(), QSizeF(windowWidget->size())), area));
        windowWidget->move(centred.topLeft().toPoint());
    }
    progressIndicator->setRange(0, 0); // busy
    if (parentWindow) {
        // A window with a parent stays above it.
        const QPoint origin = windowWidget->pos();
        // Changing the parent hides the window and can move it, hence the saved origin and the
        // show() below. The flags are passed again because without them it would become a child
        // inside the parent.
        windowWidget->setParent(parentWindow, windowWidget->windowFlags());
        windowWidget->move(origin);
        windowWidget->show();
        if (parentWindow->isVisible()) {
            windowWidget->setWindowOpacity(0);
            // No start value is set, so the fade begins at the current opacity, 0.
            auto *fade = new QPropertyAnimation(windowWidget, "windowOpacity", windowWidget);
            fade->setDuration(50);
            fade->setEndValue(1.0);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    // Handlers of other pending events can run here, before start() returns.
    QApplication::processEvents(QEventLoop::AllEvents, 1);
}

void TLMFloatingProgressController::stop()
{
    const QPoint origin = windowWidget->pos();
    if (windowWidget->parentWidget())
        windowWidget->setParent(nullptr, windowWidget->windowFlags());
    windowWidget->move(origin);
    windowWidget->hide();
    windowWidget->setWindowOpacity(1.0);
    // Ends the busy state that the range 0 to 0 stands for.
    progressIndicator->setRange(0, 1);
}

void TLMFloatingProgressController::startModal()
{
    start();
    windowWidget->setWindowModality(Qt::ApplicationModal);
    // start() shows the window only when there is a parent; this covers the case without one.
    windowWidget->show();
}

void TLMFloatingProgressController::runModal()
{
    // Returns once the pending events are handled, so a caller has to call it repeatedly during
    // its work.
    QApplication::processEvents();
}

void TLMFloatingProgressController::stopModal()
{
    windowWidget->setWindowModality(Qt::NonModal);
    stop();
}

#include "widgets/errors/QVErrorWindowController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/errors/QVErrorReport.h"
#include "widgets/errors/QVErrorWindow.h"
#include "widgets/windows/ZARNRunModalSession.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QThread>

#include <mutex>
#include <utility>
#include <vector>

namespace {

// Main thread only: the controllers whose window is up, and the windows up, innermost last.
QSet<QVErrorController *> &controllersShowing()
{
    static QSet<QVErrorController *> showing;
    return showing;
}

QList<QVErrorWindow *> &windowsShowing()
{
    static QList<QVErrorWindow *> showing;
    return showing;
}

// Requests from other threads wait here for the main thread. They pass under a lock of their own
// rather than inside the queued call, so that what orders the worker's writes before the main
// thread's reads is plain to see, to a reader and to a race checker alike.
struct Handover
{
    QVErrorEntryList entries;
    QPointer<QObject> parent;
};

std::mutex handoversLock;
std::vector<Handover> handovers;

std::vector<Handover> takeHandovers()
{
    const std::lock_guard<std::mutex> lock(handoversLock);
    return std::exchange(handovers, {});
}

QPixmap iconOf(const QVErrorController &controller)
{
    const QVariant icon = controller.errorIcon();
    if (icon.canConvert<QPixmap>())
        return icon.value<QPixmap>();
    if (icon.canConvert<QImage>())
        return QPixmap::fromImage(icon.value<QImage>());
    return QPixmap();
}

bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void centre(QVErrorWindow *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

void QVErrorWindowController::install()
{
    QVErrorController::setDisplayHandler(&QVErrorWindowController::displayErrorsForParentWindow);
}

void QVErrorWindowController::displayErrorsForParentWindow(QVErrorController &controller,
                                                           QObject *parentWindow)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    const QPointer<QObject> parent(parentWindow);
    if (!onMainThread()) {
        // The entries travel in the request: the worker's controller is left alone from here on.
        {
            const std::lock_guard<std::mutex> lock(handoversLock);
            handovers.push_back({controller.takeErrors(), parent});
        }
        QMetaObject::invokeMethod(
            application,
            [] {
                for (const Handover &handover : takeHandovers()) {
                    QVErrorController &main = QVErrorController::errorControllerForMainThread();
                    main.addErrors(handover.entries);
                    runErrorWindow(main, handover.parent);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    // A request made while the controller's window is up is dropped now, not when its turn comes,
    // by which time the window may have closed.
    if (controllersShowing().contains(&controller))
        return;
    QVErrorController *shown = &controller;
    QMetaObject::invokeMethod(
        application, [shown, parent] { runErrorWindow(*shown, parent); }, Qt::QueuedConnection);
}

void QVErrorWindowController::runErrorWindow(QVErrorController &controller, QObject *parentWindow)
{
    if (controllersShowing().contains(&controller))
        return;
    const QVErrorEntryList shownEntries = controller.errors();
    QVariantMap defaultMaster =
        controller.errorNamed(QStringLiteral("defaultMaster")).value_or(QVariantMap());
    if (defaultMaster.isEmpty())
        defaultMaster = QVErrorController::defaultMasterError();
    auto *window =
        new QVErrorWindow(shownEntries, controller.masterError(), defaultMaster, iconOf(controller));
    QVErrorWindowController actions(window);
    controllersShowing().insert(&controller);
    windowsShowing().append(window);

    if (QVUserNotificationCenter *center = QVUserNotificationCenter::defaultCenter())
        center->deliverNotification(window->notificationTitle(), window->notificationText());

    auto *parent = qobject_cast<ZARNWindow *>(parentWindow);
    ZARNApplication *application = ZARNApplication::sharedApplication();
    const bool asSheet = parent && application && parent->isVisible() && !parent->attachedSheet();
    if (asSheet) {
        application->beginSheet(window, parent);
    } else {
        window->setWindowModality(Qt::ApplicationModal);
        centre(window);
        window->show();
    }
    window->activateWindow();
    window->makeFirstResponder(window->okButton());
    window->okButton()->setFocus(Qt::OtherFocusReason);
    const QPointer<QVErrorWindow> guard(window);
    std::ignore = ZARNRunModalSession(window); // every way out closes the window alike
    if (guard) {
        if (asSheet && application)
            application->endSheet(window);
        window->hide();
    }
    windowsShowing().removeAll(window);
    controllersShowing().remove(&controller);
    delete guard.data();
    controller.removeErrors(shownEntries);
}

QVErrorWindow *QVErrorWindowController::shownWindow()
{
    return windowsShowing().isEmpty() ? nullptr : windowsShowing().last();
}

QVErrorWindowController::QVErrorWindowController(QVErrorWindow *window) : window(window)
{
    connect(window->okButton(), &QPushButton::clicked, this, &QVErrorWindowController::errorWindow_OK_Button);
    connect(window->sendButton(), &QPushButton::clicked, this,
            &QVErrorWindowController::errorWindow_Send_Button);
    connect(window, &QVErrorWindow::closeRequested, this, &QVErrorWindowController::errorWindow_OK_Button);
}

void QVErrorWindowController::errorWindow_OK_Button()
{
    ZARNStopModalSession(window, ZARNModalResponseStop);
}

void QVErrorWindowController::errorWindow_Send_Button()
{
    std::ignore = QVURLOpener::shared().openURL(
        QVErrorReport::mailURL(window->listPlainText())); // the mail program reports its own failures
    errorWindow_OK_Button();
}

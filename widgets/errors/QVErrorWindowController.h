// Shows the errors a controller collected in the error window, and is the error controller's
// display: a request from any thread is answered later on the main thread, in its event loop.
//
// The window runs in the kit's polled modal session, as a sheet on a parent window that has none
// yet, else centred on its own. While a controller's window is up, a further request for it does
// nothing; errors added meanwhile wait for the next showing, since closing removes exactly the
// entries the window showed. A request from another thread hands its entries over at once (they
// leave that thread's controller) to the main thread's controller, so that the main thread never
// touches another thread's controller.
#pragma once

#include "foundation/diagnostics/QVErrorEntry.h"

#include <QObject>
#include <QPointer>

class QVErrorController;
class QVErrorWindow;

class QVErrorWindowController : public QObject
{
    Q_OBJECT
public:
    // Makes the error window the error controller's display.
    static void install();
    // The display: schedules showing the controller's errors (handing them over when the request
    // comes from another thread) and returns at once.
    static void displayErrorsForParentWindow(QVErrorController &controller, QObject *parentWindow);
    // Shows the controller's errors now and returns when the window has closed (main thread).
    static void runErrorWindow(QVErrorController &controller, QObject *parentWindow);
    // The error window that is up (the innermost one), or null.
    static QVErrorWindow *shownWindow();

    void errorWindow_OK_Button();
    void errorWindow_Send_Button();

private:
    explicit QVErrorWindowController(QVErrorWindow *window);
    QVErrorWindow *window;
};

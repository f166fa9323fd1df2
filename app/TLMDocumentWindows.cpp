#include "app/TLMDocumentWindows.h"

#include "app/TLMLaunchWindow.h"
#include "app/ZARNApplication.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "mainwindow/TLMAccountsDocumentController.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>

namespace {

void addQuitItem(ZARNController &controller)
{
    QMenu *menu = controller.mainMenu().tallomirMenu();
    for (const QAction *item : menu->actions())
        if (item->shortcut() == QKeySequence(QKeySequence::Quit))
            return;
    menu->addSeparator();
    QAction *quit = menu->addAction(QObject::tr("Quit Tallomir"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, &controller, [] { TLMDocumentWindows::Quit(); });
}

} // namespace

TLMLaunchWindow *TLMDocumentWindows::install(ZARNController &controller)
{
    QApplication::setQuitOnLastWindowClosed(false);
    TLMAccountsDocumentController::install();
    addQuitItem(controller);

    TLMLaunchWindow::Actions actions;
    actions.quit = [] { Quit(); };
    actions.documentIsOpen = [&controller] {
        return controller.hooks().numberOfDocuments && controller.hooks().numberOfDocuments() > 0;
    };
    TLMLaunchWindow *launchWindow = new TLMLaunchWindow(actions);
    QObject::connect(&controller, &QObject::destroyed, launchWindow, [launchWindow] { delete launchWindow; });
    controller.hooks().launchWindowOpen = [launchWindow] { launchWindow->launchWindow_Open(); };
    return launchWindow;
}

void TLMDocumentWindows::Quit()
{
    if (ZARNApplication *application = ZARNApplication::sharedApplication())
        application->terminate();
    else
        QCoreApplication::quit();
}

// Quitting, activation and the delegate's menu rules. Every way out (the Quit item, the launch
// window's Quit button, SIGTERM, the session manager) asks the held documents first; each saves
// as it closes and may refuse, which keeps the program running. Once the documents have gone, the
// window's preferences and the preferences file are written, once.

#include "app/ZARNController.h"

#include "app/TLMDocumentController.h"
#include "app/TLMRecentDocuments.h"
#include "app/ZARNMainMenu.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "platform/QVUserDefaults.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TLMAccountsDocumentController *windowControllerOf(TLMAccountsDocument *document)
{
    return document ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController()) : nullptr;
}

// SIGTERM reaches the event loop through a socket pair: the handler may only write to it.
int quitSignalSockets[2] = {-1, -1};
QSocketNotifier *quitSignalNotifier = nullptr;

void quitSignalHandler(int)
{
    const char byte = 1;
    std::ignore = ::write(quitSignalSockets[0], &byte, 1); // a full pipe already holds a request
}

} // namespace

bool ZARNController::applicationShouldTerminate()
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    errors.removeAllErrors();
    const QVErrorEntryRef invisible = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("quittingApplication"));
    TLMDocumentController &controller = TLMDocumentController::sharedDocumentController();
    bool agreed = true;
    while (agreed && !controller.documents().isEmpty())
        agreed = controller.closeOpenDocument();
    errors.endErrorScope(invisible);
    if (agreed)
        return true;
    // The document's own close check may have shown its errors already (and cleared them).
    if (errors.hasActualErrors() && !errors.containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")))
        errors.displayErrorsForParentWindow(nullptr);
    errors.removeAllErrors();
    return false;
}

void ZARNController::Quit()
{
    ZARNApplication *application = ZARNApplication::sharedApplication();
    if (application)
        application->prepareToTerminate();
    if (!applicationShouldTerminate())
        return;
    applicationWillTerminate();
    QCoreApplication::quit();
}

void ZARNController::applicationWillTerminate()
{
    if (terminated)
        return;
    terminated = true;
    QVUserDefaults::synchronize();
    if (prefs) {
        // A window still open (one that closes without asking, as at the session's end) keeps its
        // state; a closed window stored it as it closed.
        TLMDocumentController &controller = TLMDocumentController::sharedDocumentController();
        if (TLMAccountsDocumentController *window = windowControllerOf(controller.frontDocument()))
            window->savePreferences();
        std::ignore = Preferences_Save(); // a failure is logged; the process ends either way
    }
    recentDocumentList->stopWatching();
}

void ZARNController::applicationWillBecomeActive()
{
    if (state < launchedInitState)
        return;
    // There is no cloud folder to look up on this system.
    Internationalize();
}

void ZARNController::systemQuitRequest()
{
    for (TLMAccountsDocument *document : TLMDocumentController::sharedDocumentController().documents())
        for (QVDocumentWindowController *windowController : document->windowControllers())
            if (auto *window = dynamic_cast<TLMAccountsDocumentWindowController *>(windowController))
                std::ignore = window->makeWindowFirstResponder(); // the close check asks again
    Quit();
}

void ZARNController::installSystemQuitRequests()
{
    if (quitSignalNotifier)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, quitSignalSockets) != 0)
        return;
    quitSignalNotifier = new QSocketNotifier(quitSignalSockets[1], QSocketNotifier::Read, qApp);
    QObject::connect(quitSignalNotifier, &QSocketNotifier::activated, qApp, [] {
        char bytes[16];
        while (::read(quitSignalSockets[1], bytes, sizeof bytes) > 0) {
        }
        if (ZARNController *controller = sharedController())
            controller->systemQuitRequest();
    });
    struct sigaction action = {};
    action.sa_handler = quitSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

void ZARNController::removeSystemQuitRequests()
{
    if (!quitSignalNotifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    delete quitSignalNotifier;
    quitSignalNotifier = nullptr;
    for (int &socket : quitSignalSockets) {
        ::close(socket);
        socket = -1;
    }
}

void ZARNController::connectQuitting()
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ZARNController::applicationWillTerminate);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState now) {
                    if (now == Qt::ApplicationActive)
                        applicationWillBecomeActive();
                });
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
            systemQuitRequest();
            if (!terminated)
                manager.cancel();
        });
    }
    // The document window's File items go to the front window's controller.
    for (QAction *item : menus->file_WindowItems())
        connect(item, &QAction::triggered, this, [item] {
            TLMDocumentController &controller = TLMDocumentController::sharedDocumentController();
            if (TLMAccountsDocumentController *window = windowControllerOf(controller.frontDocument()))
                window->file_Menu(ZARNMainMenu::tagOf(item));
        });
    for (QMenu *menu :
         {menus->file_Menu(), menus->file_New_Menu(), menus->tallomirMenu(), menus->view_AccountsList_Menu()})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
}

void ZARNController::validateMenu(QMenu *menu)
{
    TLMAccountsDocument *document = TLMDocumentController::sharedDocumentController().frontDocument();
    TLMAccountsDocumentController *window = windowControllerOf(document);
    const bool opening = document && document->openingState() != TLMAccountsDocument::openingStateOpen;
    const bool sheet = window && window->windowHasAttachedSheet();
    const bool blocked = opening || sheet || QApplication::activeModalWidget() != nullptr;
    if (menu == menus->file_Menu()) {
        validateDocumentMenuItems();
        for (QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            if (ZARNMainMenu::isWindowItem(item))
                item->setEnabled(window && window->validateFileMenuItem(ZARNMainMenu::tagOf(item)));
            else if (item == menus->openRecent_Menu()->menuAction())
                item->setEnabled(true);
            else if (item->menu() && item->menu()->isEmpty())
                item->setEnabled(false); // Import and Export until their items exist
            else if (blocked)
                item->setEnabled(false);
            else if (item != moveToItem && item != renameItem)
                item->setEnabled(true);
        }
    } else if (menu == menus->file_New_Menu() || menu == menus->tallomirMenu() ||
               menu == menus->view_AccountsList_Menu()) {
        // Untagged items (Quit) are not the rules': Quit answers even while a document opens.
        for (QAction *item : menu->actions())
            if (!item->isSeparator() && item->data().isValid()) {
                const QString action =
                    ZARNMainMenu::tagOf(item) == ZARNMainMenu::preferencesTag && menu == menus->tallomirMenu()
                        ? preferencesMenuItemAction
                        : menu->objectName();
                item->setEnabled(validateMenuItem({action, ZARNMainMenu::tagOf(item)}));
            }
    }
}

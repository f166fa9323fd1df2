/*
 * Wires the program together at start-up: it hands the window controllers their factories and
 * callbacks, connects the menus to the front document's window, fills the application controller's
 * hooks and builds the launch window. Menu choices take one path: the front document is looked up,
 * its window controller is cast to the expected type, and the item's tag selects the work. The
 * launch window gets its abilities as closures over the application controller, and the
 * controller's hooks in turn show and hide that window. Quitting from the launch window goes
 * through a chain of fallbacks at the end.
 */
#include "app/TLMDocumentWindows.h"

#include "accounts/TLMCurrencyExchangeHelper.h"
#include "app/TLMDocumentController.h"
#include "app/TLMDocumentImportCommands.h"
#include "app/TLMLaunchWindow.h"
#include "app/TLMRecentDocumentsModel.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "filters/TLMFilterView.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMPendingScheduledEntries.h"
#include "model/accounts/TLMAccount.h"
#include "reports/TLMAccountSummaryOptionsController.h"
#include "reports/TLMAccountSummaryViewFactory.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

TLMLaunchWindow *TLMDocumentWindows::install(ZARNController &controller)
{
    // Qt by default ends the program when its last visible window closes. With that off, the
    // program keeps running with no window on screen until something asks it to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    TLMAccountsDocumentController::install();
    TLMFilterView::install();
    TLMCurrencyExchangeHelper::install();
    TLMAccountsDocumentController::setAccountSummaryViewFactory(TLMMakeAccountSummaryView);
    TLMAccountsDocumentController::setAccountSummaryOptionsControllerFactory(TLMMakeAccountSummaryOptionsController);
    TLMInstallDocumentImportCommands(controller);
    // The lambdas below capture this by reference, which binds them to the shared controller
    // itself and not to a local of this function. They stay usable after install returns, for as
    // long as that controller lives.
    TLMDocumentController &documents = TLMDocumentController::sharedDocumentController();
    // A window closed by the user, whose document agreed to close: the window goes first, then
    // the document.
    TLMAccountsDocumentController::setDocumentCloser(
        [&documents](TLMAccountsDocument *document) { documents.closeDocument(document); });
    TLMAccountsDocumentController::setPeerToPeerSyncingMarker(
        [&documents](bool syncing) { documents.setPeerToPeerSyncing(syncing); });
    // A document reopened after a direct merge: the open command's own flag is cleared first, so
    // the reopen is not taken for a user's open.
    TLMAccountsDocumentController::setDocumentReopener([&documents](const QString &packagePath) {
        documents.setOpeningViaOpenDocument(false);
        documents.openDocumentWithContentsOfURL(QUrl::fromLocalFile(packagePath), true, nullptr);
    });
    // Ties calling off a pending quit to the window controllers, so that work they hold back until
    // after a close is cancelled along with it.
    documents.hooks().cancelPendingTerminate = [] {
        TLMAccountsDocumentController::cancelPendingAfterClose();
    };

    // The Account menu's items go to the front document's window.
    QObject::connect(
        controller.mainMenu().account_Menu(), &QMenu::triggered, &controller, [&documents](QAction *item) {
            // Looked up at the moment of the choice and not captured, since the front document
            // changes while the connection stays.
            TLMAccountsDocument *document = documents.frontDocument();
            auto *window = document
                               ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController())
                               : nullptr;
            // Null covers both cases: no document in front, or a front document whose controller
            // is missing or of another type. The choice is then dropped.
            if (!window)
                return;
            switch (ZARNMainMenu::tagOf(item)) {
            case ZARNMainMenu::accountAddTag:
                window->account_Add_MenuItem();
                break;
            case ZARNMainMenu::accountEditTag:
                window->account_Edit_MenuItem();
                break;
            case ZARNMainMenu::accountRemoveTag:
                window->account_Remove_MenuItem();
                break;
            case ZARNMainMenu::accountLockTag:
                window->account_Lock_MenuItem();
                break;
            case ZARNMainMenu::allAccountsOptionsTag:
                window->allAccountsOptions_Edit_MenuItem();
                break;
            case ZARNMainMenu::smartFolderAddTag:
                window->smartFolder_Add_MenuItem();
                break;
            case ZARNMainMenu::smartFolderEditTag:
                window->smartFolder_Edit_MenuItem();
                break;
            case ZARNMainMenu::folderAddTag:
                window->folder_Add_MenuItem();
                break;
            case ZARNMainMenu::folderEditTag:
                window->folder_Edit_MenuItem();
                break;
            // Both kinds of folder are removed through one call, which is not told which item was
            // chosen, so the window has to work out the target itself.
            case ZARNMainMenu::smartFolderRemoveTag:
            case ZARNMainMenu::folderRemoveTag:
                window->subAccount_Remove_MenuItem();
                break;
            case ZARNMainMenu::reconcileAccountTag:
                window->reconcile_ReconcileAccount_MenuItem();
                break;
            case ZARNMainMenu::resetUnreconciledTag:
                window->reconcile_ResetUnreconciled_MenuItem();
                break;
            case ZARNMainMenu::resetReconciledTag:
                window->reconcile_ResetReconciled_MenuItem();
                break;
            // A tag without a case is ignored, so an item added to this menu does nothing until it
            // gets a case here.
            default:
                break;
            }
        });

    // File › Export's items go to the front document's window.
    QObject::connect(
        controller.mainMenu().export_Menu(), &QMenu::triggered, &controller, [&documents](QAction *item) {
            TLMAccountsDocument *document = documents.frontDocument();
            // Unlike the Account menu, the tag is passed on whole: the window decides what it
            // means, and a new export item needs no change here.
            if (auto *window =
                    document ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController())
                             : nullptr)
                window->export_MenuItem(ZARNMainMenu::tagOf(item));
        });

    // The Schedule menu's items go to the front document's window.
    QObject::connect(
        controller.mainMenu().scheduleMenu(), &QMenu::triggered, &controller, [&documents](QAction *item) {
            TLMAccountsDocument *document = documents.frontDocument();
            auto *window = document
                               ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController())
                               : nullptr;
            // The tag is narrowed to int for this call, so the Schedule tags have to fit in one;
            // the Summary menu below does the same.
            if (window)
                window->schedule_MenuItem(int(ZARNMainMenu::tagOf(item)));
        });

    // The Summary menu's items go to the front document's window.
    QObject::connect(
        controller.mainMenu().summaryMenu(), &QMenu::triggered, &controller, [&documents](QAction *item) {
            TLMAccountsDocument *document = documents.frontDocument();
            if (auto *window = document
                                   ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController())
                                   : nullptr)
                window->summary_MenuItem(int(ZARNMainMenu::tagOf(item)));
        });

    // View › Accounts List: the balance items redraw every open window's list; Show Hidden
    // Accounts acts on the front window.
    controller.hooks().accountsListRedraw = [&documents] {
        // A document without a window controller is skipped, because a dynamic_cast of null gives
        // null.
        for (TLMAccountsDocument *document : documents.documents())
            if (auto *window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController()))
                window->AccountsList_Redraw();
    };
    controller.hooks().toggleHiddenAccounts = [&documents] {
        TLMAccountsDocument *document = documents.frontDocument();
        if (auto *window = document
                               ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController())
                               : nullptr)
            window->toggleHiddenAccounts();
    };
    // View › Search Options shows the checks of the front window's list shown.
    controller.hooks().syncViewSearchOptionsMenu = [&documents](QMenu *menu) {
        TLMAccountsDocument *document = documents.frontDocument();
        if (auto *window = document
                               ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController())
                               : nullptr)
            window->syncViewSearchOptionsMenu(menu);
    };
    // The badge counts what every account of every open document has waiting.
    controller.hooks().pendingScheduledEntryCounts = [&documents] {
        // One number is added per account, zeros included, in document order and then account
        // order. Two documents with 2 and 3 accounts give a list of 5 numbers, and no open
        // document gives an empty list; adding them up is left to the caller.
        QList<int> counts;
        for (TLMAccountsDocument *document : documents.documents())
            for (const auto &account : document->accounts())
                counts << TLMPendingScheduledEntries::numberOfPendingScheduledEntries(*account);
        return counts;
    };

    // These closures hold a reference to the controller, which is why the launch window must not
    // outlive it. Any action left unset here would leave its button disabled.
    TLMLaunchWindow::Actions actions;
    actions.newAccountsFile = [&controller] { controller.newAccountsFile(); };
    actions.openAccountsFile = [&controller] { controller.openAccountsFile(); };
    // Inside this static method the bare name means TLMDocumentWindows::Quit, with its fallbacks,
    // and not the controller's own method.
    actions.quit = [] { Quit(); };
    actions.getHelp = [&controller] { controller.showHelp(); };
    actions.documentIsOpen = [&controller] {
        // The hook may be unset, and calling an empty std::function throws. Without it the answer
        // is that no document is open, so the launch window may show.
        return controller.hooks().numberOfDocuments && controller.hooks().numberOfDocuments() > 0;
    };
    actions.openRecentDocument = [&controller](int row) { controller.openRecentDocument(row); };
    actions.revealRecentDocument = [&controller](int row) { controller.revealRecentDocument(row); };
    actions.updateDockTile = [&controller] { controller.updateDockTile(); };
    // Created without a parent, so no other widget deletes it; the connection to destroyed below
    // does. The model, by contrast, is a child of the window and goes with it.
    TLMLaunchWindow *launchWindow = new TLMLaunchWindow(actions);
    launchWindow->setRecentDocumentsModel(
        new TLMRecentDocumentsModel(controller.recentDocuments(), launchWindow));
    // QObject emits destroyed from its own destructor, when the ZARNController part is already
    // gone. Nothing that runs while the window is being deleted may therefore call the actions
    // above.
    QObject::connect(&controller, &QObject::destroyed, launchWindow, [launchWindow] { delete launchWindow; });
    controller.hooks().launchWindowOpen = [launchWindow] { launchWindow->launchWindow_Open(); };
    controller.hooks().launchWindowClose = [launchWindow] { launchWindow->launchWindow_Close(); };
    return launchWindow;
}

void TLMDocumentWindows::Quit()
{
    // Tried in order of how much each can do: the controller's Quit first, then the application
    // object's terminate, and Qt's plain quit when neither object exists. Just one of the three
    // runs.
    if (ZARNController *controller = ZARNController::sharedController())
        return controller->Quit();
    if (ZARNApplication *application = ZARNApplication::sharedApplication())
        application->terminate();
    else
        QCoreApplication::quit();
}

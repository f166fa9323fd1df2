/*
 * Carries a document window from its first document through loading, moving, renaming and closing.
 * setDocument sets the window up once; a timer then leads to postLoad, or to the password step
 * while the document is locked. postLoad restores the last selection and fills the lists before it
 * marks the document open. The window goes down through close(), whose `closing` flag turns
 * repeated calls away. Controllers share two process-wide values: the function that closes a
 * document, and the timer that quits or shows the launch window after a close. That timer belongs
 * to the application, so it can outlive its controller.
 */
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "mainwindow/accountactions/TLMFolderEditSheet.h"
#include "mainwindow/accountactions/TLMSmartFolderEditSheet.h"
#include "register/TLMAccountEntryOutlineView.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "mainwindow/accountactions/TLMAllAccountsSummaryPane.h"
#include "mainwindow/services/TLMApplicationShellServices.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "mainwindow/window/TLMRenameDocumentSheet.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVUserDefaults.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/windows/QVDrawer.h"
#include "widgets/windows/TLMFloatingProgressController.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

#include <tuple>

namespace {

// The document posts it, with itself as the object, before its window controller goes.

TLMAccountsDocumentController::DocumentCloser &documentCloser()
{
    // Made on first use and empty until setDocumentCloser fills it, so callers test it before the
    // call and fall back to close().
    static TLMAccountsDocumentController::DocumentCloser closer;
    return closer;
}

// The step after a window has closed (quit, or the launch window); a window opened meanwhile,
// for the next document, cancels it.
QPointer<QTimer> &pendingAfterClose()
{
    // The timer is a child of the application; the guarded pointer reads null should the
    // application delete it first.
    static QPointer<QTimer> timer;
    return timer;
}

} // namespace

// Also runs inside the timer's own timeout handler, which is why the timer is released with
// deleteLater instead of being deleted while it is still emitting. Stopping it first keeps it from
// firing before the event loop gets to the deletion.
void TLMAccountsDocumentController::cancelPendingAfterClose()
{
    if (QTimer *timer = pendingAfterClose()) {
        timer->stop();
        timer->deleteLater();
    }
    // Cleared by hand because the guarded pointer turns null only once the deferred deletion has
    // run; until then isAfterClosePending would still answer true.
    pendingAfterClose() = nullptr;
}

namespace {

// Empties a menu that outlives the window. Actions the menu owns are deleted; those with another
// parent, such as the action of a submenu, are just taken out, since their owner deletes them.
void removeAllItems(QMenu *menu)
{
    if (!menu)
        return;
    // The list is asked for anew in each round, because every removal changes it.
    while (!menu->actions().isEmpty()) {
        QAction *item = menu->actions().first();
        menu->removeAction(item);
        if (item->parent() == menu)
            delete item;
    }
}

} // namespace

const QString TLMAccountsDocumentController::windowFrameAutosaveName = QStringLiteral("Tallomir.mainWindow");

// Prepares the timers and nothing else: there is no window until setDocument brings the first
// document.
TLMAccountsDocumentController::TLMAccountsDocumentController(const QString &windowNibName)
    : nibName(windowNibName)
{
    expandingCollapsingTimer.setSingleShot(true);
    connect(&expandingCollapsingTimer, &QTimer::timeout, this,
            [this] { finishExpandingCollapsingEntries(); });
    postLoadTimer.setSingleShot(true);
    postLoadTimer.setInterval(postLoadDelayMilliseconds);
    // The document is looked up when the timer fires, not when it is armed: unlocked it is filled,
    // locked it asks for its password, and with none nothing happens.
    connect(&postLoadTimer, &QTimer::timeout, this, [this] {
        if (const TLMAccountsDocument *document = accountsDocument(); document && document->authenticated())
            postLoad();
        else if (document)
            authentication_Begin();
    });
    syncReopenRetryTimer_.setSingleShot(true);
    syncReopenRetryTimer_.setInterval(syncReopenRetryMilliseconds);
    connect(&syncReopenRetryTimer_, &QTimer::timeout, this, [this] { syncReopenDocumentInline(); });
}

// The order matters here: observers go first, then the sheets and panes that call back into this
// controller, and the window last. After close() the observation list is empty and the will-close
// number is 0, so nothing is removed twice.
TLMAccountsDocumentController::~TLMAccountsDocumentController()
{
    if (willCloseObservation)
        QVNotificationCenter::defaultCenter().removeObserver(willCloseObservation);
    for (const uint64_t observation : std::as_const(notificationObservations))
        QVNotificationCenter::defaultCenter().removeObserver(observation);
    // Deleted ahead of the window: a widget leaves its parent as it dies, so the window does not
    // delete the controls a second time.
    delete accountModeControl_;
    delete allAccountsModeControl_;
    // The summaries table may outlive the window controller that answers it.
    if (allAccounts_AccountSummary_Pane)
        allAccounts_AccountSummary_Pane->summariesTable()->setDelegate(nullptr);
    if (accountSummary_Pane) {
        // Its rows are the account's, which may already have gone with the document.
        currentAccount_ = nullptr;
        accountSummary_Pane->summariesTable()->setDelegate(nullptr);
    }
    // A sheet on the window is the window's child while it shows: it goes first.
    accountEditSheet_.reset();
    scheduleReminder_.reset();
    accountAuthenticationSheet_.reset();
    authenticationSheet_.reset();
    // The reconcile tab hears its field lose the focus as the window goes: it goes before.
    reconcilePane_.reset();
    // The entry sheets hold the controller's services and edit state: none may outlive it.
    delete depositSheetWindow_;
    // Like the other sheet pointers in this group it is a QPointer: a sheet that was never made or
    // has already gone reads as null, and deleting null does nothing.
    delete debitSheetWindow_;
    delete smartFolderEditSheet_;
    delete folderEditSheet_;
    delete multipleChangeSheetWindow_;
    // What the window and its panel tell while they go must not reach a controller on its way out,
    // whose document may be gone already.
    if (accountsDrawer_)
        disconnect(accountsDrawer_, nullptr, this, nullptr);
    // The resize watches are children of this controller and are destroyed only after this body,
    // so without the removal they would still receive the window's events while it is being
    // deleted.
    if (mainWindow)
        for (QObject *watch :
             findChildren<QObject *>(QStringLiteral("windowResizeWatch"), Qt::FindDirectChildrenOnly))
            mainWindow->removeEventFilter(watch);
    delete mainWindow;
}

void TLMAccountsDocumentController::displayFailureErrors()
{
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    if (!errors.hasActualErrors())
        errors.addErrorNamed(QString());
    errors.displayErrorsForParentWindow(mainWindow);
}

// The factory passes on the layout's name alone; the document arrives later through setDocument,
// which does the real set-up.
void TLMAccountsDocumentController::install()
{
    TLMAccountsDocument::setWindowControllerFactory([](const QString &windowNibName) {
        return std::make_unique<TLMAccountsDocumentController>(windowNibName);
    });
}

void TLMAccountsDocumentController::setDocumentCloser(DocumentCloser closer)
{
    documentCloser() = std::move(closer);
}

// Null both without a document and for a document of another class, so callers check the answer
// before using it.
TLMAccountsDocument *TLMAccountsDocumentController::accountsDocument() const
{
    return dynamic_cast<TLMAccountsDocument *>(document());
}

// The observation moves first, then the base class takes the document, and the one-time set-up
// comes last. A null document ends the observation and sets nothing up.
void TLMAccountsDocumentController::setDocument(QVDocument *newDocument)
{
    if (willCloseObservation) {
        QVNotificationCenter::defaultCenter().removeObserver(willCloseObservation);
        willCloseObservation = 0;
    }
    // Registered for this document's address, the same QVDocument pointer that
    // documentWillCloseNotification compares with, so another document's closing does not take
    // this window down.
    if (newDocument)
        willCloseObservation = QVNotificationCenter::defaultCenter().addObserver(
            TLMAccountsDocumentWillCloseNotification, static_cast<const void *>(newDocument),
            [this](const QVNotification &notification) { documentWillCloseNotification(notification); });
    // Has to come before the set-up, which would otherwise find accountsDocument() still answering
    // the previous document or none.
    TLMAccountsDocumentWindowController::setDocument(newDocument);
    if (newDocument && !awakened) {
        awakeFromNib();
        connectAccountSelectionAndViewMenus();
        connectAccountsListButtons();
        connectMenuValidation();
    }
}

void TLMAccountsDocumentController::connectAccountsListButtons()
{
    if (!mainWindow)
        return;
    // Pairs each button's object name with its handler. A name the window lacks is skipped, so a
    // renamed button loses its action without any error.
    const struct
    {
        const char *name;
        void (TLMAccountsDocumentController::*action)();
    } buttons[] = {
        {"VRE_accountsDrawer_Add_Button", &TLMAccountsDocumentController::account_Add_Button},
        {"VRE_accountsDrawer_Edit_Button", &TLMAccountsDocumentController::account_Edit_Button},
        {"VRE_accountsDrawer_Remove_Button", &TLMAccountsDocumentController::account_Remove_Button}};
    for (const auto &button : buttons)
        if (auto *found = mainWindow->findChild<QPushButton *>(QLatin1String(button.name)))
            connect(found, &QPushButton::clicked, this, button.action);
    mainWindow->setSheetOffsetBelowTitleBar([this] { return sheetOffsetUnderMenuBar(); });
}

QString TLMAccountsDocumentController::windowTitle() const
{
    return mainWindow ? mainWindow->windowTitle() : QString();
}

void TLMAccountsDocumentController::saveWindowFrame() const
{
    if (!mainWindow)
        return;
    // The frame kept is the one the user left: with the panel the next opening narrows it for.
    const QRect shown = mainWindow->geometry();
    // saveGeometry reads the window itself, so when the frame to keep differs from the one shown,
    // the window takes it for the moment of the save and is then put back. When both are equal the
    // window is not touched.
    const QRect kept = frameWithUnopenedDrawer();
    if (kept != shown)
        mainWindow->setGeometry(kept);
    QVUserDefaults::setObject(windowFrameAutosaveName, mainWindow->saveGeometry());
    if (kept != shown)
        mainWindow->setGeometry(shown);
}

void TLMAccountsDocumentController::showWindow()
{
    if (!mainWindow)
        return;
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
}

bool TLMAccountsDocumentController::windowHasAttachedSheet() const
{
    return mainWindow && mainWindow->attachedSheet();
}

// Brings the window to what the document last showed. The numbered steps depend on each other: the
// current account is known before the lists are drawn, the lists are filled before a row is
// selected, and the document counts as open only after that.
void TLMAccountsDocumentController::postLoad()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    installRegisterDelegate();
    // May be null; the dock tile and the recent documents are then left out and the rest still
    // runs.
    TLMApplicationShellServices *shell = TLMApplicationShellServices::shared();
    // 1, 2: what the document last showed.
    currentAccount_ = document->accountWithIdee(document->currentAccountIdee()).get();
    // A hidden account has no row while hidden accounts are not listed, so they are shown before
    // it is selected.
    if (currentAccount_ && currentAccount_->hidden() && !showHiddenAccounts_)
        toggleHiddenAccounts();
    // The stored sub-account is looked for in the current account when there is one, else among
    // the document's own smart folders. An identifier found in neither place leaves the plain All
    // Accounts view.
    if (currentAccount_)
        currentSubAccount_ = currentAccount_->subAccountWithIdee(document->currentSubAccountIdee());
    else if (TLMFilter *smartFolder = document->subAccountWithIdee(document->currentSubAccountIdee()))
        currentSubAccount_ = smartFolder;
    else
        currentSubAccount_ = std::monostate();
    // 3 to 5: the lists and menus.
    AccountsList_Redraw();
    installContextMenus();
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Populate();
    // 6: the account to show, or the sheet for a first account.
    if (!document->accounts().isEmpty()) {
        AccountsList_Redraw();
        expandDisplayExpandedAccounts();
        if (currentAccount_) {
            selectAccount(currentAccount_, currentSubAccount_);
            if (entryList_Outline)
                entryList_Outline->setFocus();
        } else {
            // Without a current account the All Accounts view is entered, narrowed to the smart
            // folder found above, if there was one.
            selectAllAccountsWithSubAccount(currentSubAccount_);
            allAccounts_Entries_Enter();
        }
    } else {
        // A document without accounts goes straight to the sheet for a new one; the steps below
        // still run.
        Account_Add();
    }
    // 7 to 10.
    AccountBalance_Field_Update();
    Reconcile_UpdateBalances();
    // The call toggles, so the check for an open panel is needed: without it a panel already open
    // would be closed.
    if (TLMPreferences::sharedPreferences()->showAccountsDrawer() && !isAccountsDrawerOpen())
        toggleAccountsDrawer();
    centerAccountsSelectionInVisibleArea();
    if (shell)
        shell->updateDockTile();
    // 11 to 14.
    if (shell)
        shell->noteNewRecentDocumentURL(document->fileURL());
    observePreferencesNotifications();
    // Comes after the selection and the lists are in place, so that what the filling itself
    // changes is not taken for the user's change in an open document.
    document->setOpeningState(TLMAccountsDocument::openingStateOpen);
    showFirstAccount();
    document->updateLastAccountsFileBookmark();
    resolveDuplicateCategories();
    // The menus' key equivalents wake with the opened document.
    windowMenuStateDidChange();
}

// Steps that other parts of the window fill in.
void TLMAccountsDocumentController::installContextMenus() {} // with the lists' menus

// The handlers capture this controller, so each number is kept in notificationObservations for
// close() or the destructor to remove. An observation left out of that list could call a
// controller that is gone.
void TLMAccountsDocumentController::observePreferencesNotifications()
{
    QVNotificationCenter &center = QVNotificationCenter::defaultCenter();
    notificationObservations.append(center.addObserver(
        TLMPreferencesWindowWillOpenNotification, nullptr,
        [this](const QVNotification &) { preferencesWindowWillOpen(); }, this));
    notificationObservations.append(center.addObserver(
        TLMPreferencesWindowDidCloseNotification, nullptr,
        [this](const QVNotification &) { preferencesWindowDidClose(); }, this));
    notificationObservations.append(center.addObserver(
        TLMPreferencesDidChangeNotification, nullptr,
        [this](const QVNotification &) { preferencesDidChange(); }, this));
}

void TLMAccountsDocumentController::setupCustomComboBoxBehavior()
{
    // The entry and schedule sheets bring these boxes; a box not built yet is skipped.
    static const char *const boxes[] = {"depositSheet_From_Box",
                                        "depositSheet_Category_Box",
                                        "depositSheet_Description_Box",
                                        "debitSheet_To_Box",
                                        "debitSheet_Category_Box",
                                        "debitSheet_Description_Box",
                                        "schedule_DepositSheet_From_Box",
                                        "schedule_DepositSheet_Category_Box",
                                        "schedule_DepositSheet_Description_Box",
                                        "schedule_DebitSheet_To_Box",
                                        "schedule_DebitSheet_Category_Box",
                                        "schedule_DebitSheet_Description_Box",
                                        "multipleChangeSheet_ToFrom_Box",
                                        "multipleChangeSheet_Category_Box",
                                        "multipleChangeSheet_Description_Box"};
    // Both preferences must be on: with automatic pop-up on but matching items off, the lists stay
    // closed until the user opens them.
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    const bool popsUp = preferences->showMatchingItemsInEntryDetailMenus() &&
                        preferences->automaticallyPopUpEntryDetailMenus();
    // The sheets make themselves their boxes' data source and delegate as they are made.
    for (const char *name : boxes)
        if (auto *box = mainWindow ? mainWindow->findChild<QVComboBox *>(QLatin1String(name)) : nullptr)
            box->cell()->setAutomaticallyPopsUp(popsUp);
}

// Fills the account register behind the All Accounts view, where postLoad has selected no account.
// A locked or empty document leaves it as it is.
void TLMAccountsDocumentController::showFirstAccount()
{
    TLMAccountsDocument *document = accountsDocument();
    // A chosen account fills the register itself.
    if (currentAccount_ || !entryRegister || !document || !document->authenticated() ||
        document->accounts().isEmpty())
        return;
    const std::shared_ptr<TLMAccount> &account = document->accounts().first();
    entryRegister->setEntries(account->entries(),
                              document->accountPreferencesForAccountWithIdee(account->idee()));
}

// The panel is made on first use, belongs to the controller and is reused by later saves. Its
// place is worked out each time, since the window may have moved.
void TLMAccountsDocumentController::showSavingDocument()
{
    if (!progressController) {
        progressController = new TLMFloatingProgressController(this);
        progressController->setMessage(tr("Saving Document"));
        progressController->setParentWindow(mainWindow);
    }
    if (mainWindow && progressController->window()) {
        // Only the size matters at first; moveCenter then finds the place. For a window frame at
        // (100, 100) of 960 × 682 the centre is (579, 440), so a panel of 300 × 100 gets its
        // origin at (430, 391).
        QRect frame(QPoint(), progressController->window()->frameGeometry().size());
        frame.moveCenter(mainWindow->frameGeometry().center());
        progressController->setWindowOrigin(frame.topLeft());
    }
    progressController->start();
}

void TLMAccountsDocumentController::hideSavingDocument()
{
    if (progressController)
        progressController->stop();
}

// Answers true in every case, also without a window or a focused field.
bool TLMAccountsDocumentController::makeWindowFirstResponder()
{
    if (mainWindow)
        if (QWidget *focused = mainWindow->focusWidget())
            focused->clearFocus();
    return true;
}

void TLMAccountsDocumentController::moveDocument()
{
    if (TLMAccountsDocument *document = accountsDocument(); document && !windowHasMovePanelAttached())
        document->moveDocument();
}

// Returns as soon as the panel is up; the move itself happens in the finished handler. A second
// call while the panel exists does nothing.
void TLMAccountsDocumentController::runMovePanel()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !mainWindow || movePanelDialog)
        return;
    // The package is a folder, so its URL may end in a slash, and QFileInfo would then see an
    // empty file name. With the slash stripped, "/data/Home/" gives the name "Home" in the folder
    // "/data".
    const QFileInfo package(document->fileURL().adjusted(QUrl::StripTrailingSlash).toLocalFile());
    auto *panel = new TLMPackageFileDialog(mainWindow, tr("Move To..."), package.absolutePath());
    panel->setObjectName(QStringLiteral("movePanel"));
    panel->setAccessibleName(tr("Move To"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setDefaultSuffix(TLMPackageFileDialog::packageExtension);
    panel->selectFile(package.fileName());
    panel->setLabelText(QFileDialog::Accept, tr("Move"));
    panel->setWindowModality(Qt::WindowModal);
    // Deleting the panel on close also empties the guarded movePanelDialog, which is what allows
    // the next Move To.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    movePanelDialog = panel;
    connect(panel, &QDialog::finished, this, [this, panel](int result) {
        // Asked for again because the document may have changed or gone while the panel was up.
        TLMAccountsDocument *moved = accountsDocument();
        if (result != QDialog::Accepted || !moved || panel->chosenPath().isEmpty())
            return;
        QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
        // Two scopes are opened but just the outer one's reference is kept, and that is the one
        // ended below. Ending it before the display matters: the errors are shown from outside the
        // invisible scope.
        const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
        std::ignore = errors.beginErrorScope(QStringLiteral("movingDocument"));
        // The callback writes to this local by reference and the value is read right after the
        // call, so moveToURL has to run the callback before it returns.
        bool failed = false;
        moved->moveToURL(QUrl::fromLocalFile(panel->chosenPath()),
                         [&failed](const QVError &error) { failed = !error.isNull(); });
        errors.endErrorScope(scope);
        if (failed)
            errors.displayErrorsForParentWindow(mainWindow);
    });
    panel->open();
}

QFileDialog *TLMAccountsDocumentController::movePanel() const
{
    return movePanelDialog;
}

TLMRenameDocumentSheet *TLMAccountsDocumentController::renameSheet() const
{
    return renameDocumentSheet;
}

bool TLMAccountsDocumentController::windowHasMovePanelAttached() const
{
    return movePanelDialog && movePanelDialog->isVisible();
}

void TLMAccountsDocumentController::renameDocument()
{
    if (TLMAccountsDocument *document = accountsDocument(); document && !renameDocumentSheet)
        document->renameDocument();
}

// Unlike the move panel this waits: runForWindow returns with the chosen name, and the move
// follows in the same call. The sheet and the values its name check refers to are locals that live
// until then.
void TLMAccountsDocumentController::runRenameSheet()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || !mainWindow || renameDocumentSheet)
        return;
    const QString current = document->fileURL().adjusted(QUrl::StripTrailingSlash).toLocalFile();
    const QDir folder = QFileInfo(current).dir();
    const QString extension = QLatin1Char('.') + TLMPackageFileDialog::packageExtension;
    // Builds the full path of a name beside the present package, adding the package extension that
    // the user does not type.
    const auto placeOf = [&](const QString &name) { return folder.filePath(name + extension); };

    TLMRenameDocumentSheet sheet;
    renameDocumentSheet = &sheet;
    sheet.setNameCheck([&](const QString &name) -> QString {
        if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
            return tr("A document's name can't contain \"/\".");
        if (name.startsWith(QLatin1Char('.')))
            return tr("A document's name can't begin with \".\": it would be hidden.");
        const QString place = placeOf(name);
        // An existing item is refused unless it is this very package. On a volume that ignores
        // letter case, renaming "budget" to "Budget" finds an existing path, but it is the same
        // file and may go ahead.
        if (QFileInfo::exists(place) && !QVPathsReferToSameFile(place, current))
            return QVFormat(tr("The name \"%@\" is already taken. Please choose a different name."), name);
        return QString();
    });
    // completeBaseName drops just the last suffix, so a package whose name holds further dots is
    // offered with those dots kept.
    const QString name = sheet.runForWindow(mainWindow, QFileInfo(current).completeBaseName());
    renameDocumentSheet = nullptr;
    // An empty answer or the unchanged path moves nothing. The comparison is exact, so a change of
    // letter case alone still counts as a new name.
    if (name.isEmpty() || placeOf(name) == current)
        return;
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("movingDocument"));
    bool failed = false;
    document->moveToURL(QUrl::fromLocalFile(placeOf(name)),
                        [&failed](const QVError &error) { failed = !error.isNull(); });
    errors.endErrorScope(scope);
    if (failed)
        errors.displayErrorsForParentWindow(mainWindow);
}

bool TLMAccountsDocumentController::windowShouldClose()
{
    // close() sets the flag before it closes the window, and that second request must pass without
    // asking the document again.
    if (closing)
        return true;
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return true;
    // A refusal stops here: nothing is scheduled, and the window and its document stay as they
    // are.
    if (!document->canCloseDocument_TL())
        return false;
    // The window goes with the document, after this event has been handled.
    const QPointer<TLMAccountsDocumentController> self(this);
    // The timer's context is the application, so it fires even if this controller has been deleted
    // meanwhile; the guarded pointer and `closing` catch that case and a close that came in
    // between.
    QTimer::singleShot(0, qApp, [self] {
        if (!self || self->closing)
            return;
        TLMAccountsDocument *agreed = self->accountsDocument();
        if (agreed && documentCloser())
            documentCloser()(agreed);
        else
            self->close();
    });
    // False even though the document agreed: this close event is turned down, and the scheduled
    // step brings the window down afterwards.
    return false;
}

void TLMAccountsDocumentController::closeDocumentAndWindow()
{
    if (closing)
        return;
    if (TLMAccountsDocument *document = accountsDocument(); document && documentCloser())
        documentCloser()(document);
    else
        close();
}

void TLMAccountsDocumentController::documentWillCloseNotification(const QVNotification &notification)
{
    if (notification.object == static_cast<const void *>(document()))
        close();
}

void TLMAccountsDocumentController::closeAccountsFile()
{
    // An exception from the sheet or the menus is logged and goes no further, so close() can still
    // save the preferences and take the window away.
    try {
        // 1, 2: the reminder and the day-change check stop; the clock observations go with the
        // window's other observations.
        if (scheduleReminder_ && scheduleReminder_->isOpen())
            scheduleReminder_->ScheduleReminderSheet_Cancel();
        stopScheduleReminders();
        TLMApplicationShellServices *shell = TLMApplicationShellServices::shared();
        if (!shell)
            return;
        // The menus belong to the application shell and outlast this window; items left in them
        // would still stand for this document's categories and accounts.
        removeAllItems(shell->entryMenu_Categories_Menu());
        entryMenu_Types_Menu_Clear();
        removeAllItems(shell->account_Menu_Show_Menu());
    } catch (const std::exception &exception) {
        QVLog(QStringLiteral("%s"), exception.what());
    }
}

void TLMAccountsDocumentController::entryMenu_Types_Menu_Clear()
{
    if (TLMApplicationShellServices *shell = TLMApplicationShellServices::shared())
        removeAllItems(shell->entryMenu_Types_Menu());
}

// Takes the models away so that the views, which live until the destructor, no longer read rows of
// a document that may go first. The cast gives both pointers the one type the list needs.
void TLMAccountsDocumentController::detachTables()
{
    for (QTreeView *table : {accountsDrawer_Accounts_Outline, static_cast<QTreeView *>(entryList_Outline)})
        if (table) {
            table->setModel(nullptr);
            table->reset();
        }
}

// Takes the controller out of service, though deleting it is left to its owner. Timers and
// observers stop first so that nothing calls in halfway; menus and preferences follow while the
// document can still be read; then the window goes, and the program's next step is put on a timer.
void TLMAccountsDocumentController::close()
{
    if (closing)
        return;
    // 1: nothing more is to come to this controller.
    postLoadTimer.stop();
    expandingCollapsingTimer.stop();
    syncReopenRetryTimer_.stop();
    if (willCloseObservation) {
        QVNotificationCenter::defaultCenter().removeObserver(willCloseObservation);
        willCloseObservation = 0;
    }
    // The numbers are removed and the list cleared, so the destructor finds nothing left to
    // remove.
    for (const uint64_t observation : std::as_const(notificationObservations))
        QVNotificationCenter::defaultCenter().removeObserver(observation);
    notificationObservations.clear();
    for (const QMetaObject::Connection &connection : std::as_const(applicationConnections))
        disconnect(connection);
    applicationConnections.clear();
    // 2 to 4.
    closing = true;
    closeAccountsFile();
    // Comes before the tables lose their models, because the view state to be written is read from
    // them.
    savePreferences();
    // 5: the statement popover, attached or not. 6: the accounts list, now without rows.
    if (reconcilePane_)
        reconcilePane_->closeStatementInfo();
    if (accountsDrawer_Accounts_Outline)
        accountsDrawer_Accounts_Outline->reset();
    // 7: the window goes.
    saveWindowFrame();
    hideSavingDocument();
    if (mainWindow) {
        // Without its close check the window does not ask again when it is closed below.
        mainWindow->setWindowShouldClose(nullptr);
        // The menus are shared by every window: they leave with the window, not with its bar.
        mainWindow->menuBar()->clear();
        mainWindow->close();
    }
    // 8, 9.
    detachTables();
    // With no preferences object the program quits, as it does when the preference is on. The
    // value is read now and copied into the handler, which may run after this controller has gone.
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    const bool quit = preferences ? preferences->quitWhenDocumentIsClosed() : true;
    // Drops a step left by a window closed just before, so that at most one quit or launch window
    // is pending.
    cancelPendingAfterClose();
    QTimer *afterClose = new QTimer(qApp);
    afterClose->setSingleShot(true);
    pendingAfterClose() = afterClose;
    connect(afterClose, &QTimer::timeout, qApp, [quit] {
        // Done before the action, so that isAfterClosePending already answers false while the
        // launch window opens.
        cancelPendingAfterClose();
        if (quit) {
            if (ZARNApplication *application = ZARNApplication::sharedApplication())
                application->terminate();
            else
                QCoreApplication::quit();
            return;
        }
        if (TLMApplicationShellServices *shell = TLMApplicationShellServices::shared())
            shell->launchWindowOpen();
    });
    // The short wait gives a window opened for the next document the chance to cancel the step;
    // otherwise switching documents could end the program.
    afterClose->start(afterCloseDelayMilliseconds);
}

bool TLMAccountsDocumentController::isAfterClosePending()
{
    return pendingAfterClose() != nullptr;
}

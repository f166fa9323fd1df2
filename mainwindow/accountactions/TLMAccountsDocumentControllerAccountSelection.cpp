// Choosing what the window shows: an account with one of its folders or smart folders, or no
// account; the account view's tabs; and the Account › Show submenu that lists every account.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/services/TLMApplicationShellServices.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMRegisterControllerOutline.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/tables/QVNSTableViewAdditions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// Where a Show item points: the account (by address, checked against the document's accounts
// before use) and, for a folder or smart folder item, its place among the account's sub-accounts.
constexpr char accountProperty[] = "showMenuAccount";
// Set on folder and smart folder lines alone. It holds an index into the account's subAccounts(),
// so it means the right thing as long as that order has not changed since the menu was filled.
constexpr char subAccountProperty[] = "showMenuSubAccount";

// No sub-account and a null pointer both fall through to the null id, so a caller can pass a
// currentSubAccount_ that holds nothing.
QVUIID subAccountIdee(const TLMAccount::SubAccount &subAccount)
{
    if (const auto *folder = std::get_if<TLMAccountFolder *>(&subAccount); folder && *folder)
        return (*folder)->idee();
    if (const auto *smartFolder = std::get_if<TLMFilter *>(&subAccount); smartFolder && *smartFolder)
        return (*smartFolder)->idee();
    return QVUIIDNull();
}

// A 40 × 20 picture with `image` fitted to its height at the right edge, as the list shows it.
QIcon rowIcon(const QImage &image)
{
    // A new pixmap has undefined contents, so it is cleared before the part left of the image can
    // show through.
    QPixmap picture(40, 20);
    picture.fill(Qt::transparent);
    if (!image.isNull()) {
        // A 64 × 64 image becomes 20 × 20 and starts at x = 20. One wider than 2:1 is bound by the
        // width instead: 80 × 20 becomes 40 × 10 and starts at x = 0.
        const QSize size = image.size().scaled(40, 20, Qt::KeepAspectRatio);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(40 - size.width(), 0, size.width(), size.height()), image);
    }
    return QIcon(picture);
}

} // namespace

// Makes the account and sub-account current and brings the register, tabs, menus and document in
// line with them. The order matters: what belongs to the account being left is stored and cleared
// first, then currentAccount_ and currentSubAccount_ change, then the views are filled from them.
// A null account goes to the All Accounts view, and without a document nothing happens.
void TLMAccountsDocumentController::selectAccount(TLMAccount *account, TLMAccount::SubAccount subAccount)
{
    TLMAccountsDocument *document = accountsDocument();
    // 1: speech stops with the speech commands; the focus is chosen again below.
    if (!account) {
        selectAllAccountsWithSubAccount(subAccount);
        return;
    }
    if (!document)
        return;
    // Guarded by the flag because the call is a toggle: with the hidden accounts already showing
    // it would hide them. It comes before the authentication check, so an account that still has
    // to be unlocked also brings its group into view.
    if (account->hidden() && !showHiddenAccounts_)
        toggleHiddenAccounts();
    // The wanted sub-account is handed on with the account. Returning here leaves the current
    // account, its register and its stored preferences as they were.
    if (!account->authenticated()) {
        Account_Authenticate(account, subAccount);
        return;
    }
    // 5: from the All Accounts view, the account view comes back with the tab it had.
    if (accountModeControl_ && !accountModeControl_->parent()) {
        // The mode control having no parent is the sign that the All Accounts view is up, so that
        // view is left before the account view is entered.
        allAccounts_Deselect();
        accounts_Enter();
        // A negative tag means that no segment is chosen. accountModeControl() ignores such a tag
        // and would enter no tab, so the first one is chosen.
        if (accountModeControl_->selectedSegmentTag() < 0)
            accountModeControl_->selectSegmentWithTag(0);
        // Enters the tab while currentAccount_ still has its earlier value. Whatever lists this
        // fills are filled again below for the new account.
        accountModeControl(accountModeControl_);
    }
    // 6: the account being left keeps its columns, sort and selection.
    if (accountPreferencesChanged &&
        document->openingState() != TLMAccountsDocument::openingStateReopeningAfterSync) {
        // Has to run before currentAccount_ is reassigned, or the columns and selection of the old
        // account would be stored under the new one. During a reopening after sync the block is
        // skipped and the changed flag stays as it is.
        storeAccountPreferences(currentAccount_);
        storeAllAccountsPreferences();
        accountPreferencesChanged = false;
        saveAccountPreferences = true;
    }
    // 7: the lists let go of the old account.
    if (entryRegister) {
        // Smart folder, filter and entries all go before the account changes, so the register does
        // not pair the old account's rows with the new account's settings.
        entryRegister->setSmartFolder(nullptr);
        entryRegister->setFilter(nullptr);
        entryRegister->clearEntries();
    }
    // 8 to 10.
    currentAccount_ = account;
    document->setCurrentAccountIdee(account->idee());
    account->cacheRunningBalancesIfChanged();
    // Starts from no sub-account and takes the requested one only if this account lists it. The
    // variants compare pointers without following them, so a folder of another account, or one
    // since removed, ends as the whole account.
    currentSubAccount_ = std::monostate();
    std::shared_ptr<TLMFilter> smartFolder;
    for (const TLMAccount::SubAccount &candidate : account->subAccounts())
        if (candidate == subAccount && !std::holds_alternative<std::monostate>(subAccount))
            currentSubAccount_ = candidate;
    // Uses the checked sub-account rather than the argument, so a rejected folder is recorded as
    // the null id.
    document->setCurrentSubAccountIdee(subAccountIdee(currentSubAccount_));
    account->setSubAccount(currentSubAccount_);
    // The variant holds a plain pointer but the register takes a shared one, so the owner is
    // looked up among the account's smart folders. For a folder, or for no sub-account,
    // smartFolder stays null and the register shows no smart folder.
    if (const auto *filter = std::get_if<TLMFilter *>(&currentSubAccount_))
        for (const auto &candidate : account->smartFolders())
            if (candidate.get() == *filter)
                smartFolder = candidate;
    // 11, 12: the summaries and the statement balance come with their views.
    AccountSummaries_ShowSelected();
    // Tag 3 is the summary tab. It is entered again because its contents belong to the account
    // that has just changed.
    if (accountModeControl_ && accountModeControl_->selectedSegmentTag() == 3)
        AccountSummaryTab_Enter();
    Summary_SyncInterface();
    // 13.
    if (mainWindow)
        for (const char *name : {"VRE_accountsDrawer_Edit_Button", "VRE_accountsDrawer_Remove_Button"})
            if (auto *button = windowControl<QAbstractButton>(name))
                button->setEnabled(true);
    updateMainWindowTitle();
    // 14: a reopening in place puts back the filters the account had before it.
    if (document->openingState() == TLMAccountsDocument::openingStateReopeningAfterSync)
        applyReopeningInlineAccountFilters(*account);
    else if (!TLMPreferences::sharedPreferences()->saveFilterSettings())
        resetQuickFilters(*account);
    // 15, 16: the register shows the account; the reconcile list and schedules come with their views.
    if (entryRegister) {
        // The filter settings must be final by now: resetQuickFilters() or the reopening has
        // changed them above, and entryFilter() reads them next.
        entryRegister->setSmartFolder(smartFolder);
        // One quick filter made from the settings serves both the register and the list.
        const std::shared_ptr<TLMFilter> quickFilter = account->entryFilter();
        entryRegister->setFilter(quickFilter);
        entryRegister->setEntries(account->filteredEntries(quickFilter),
                                  document->accountPreferencesForAccountWithIdee(account->idee()));
        entryRegister->setPreFilterSelectedItems({});
        if (entryList_Outline)
            QVNSTableViewAdditions::centerSelectionIfNotInVisibleArea(*entryList_Outline);
    }
    // Must follow the register's setSmartFolder(), because fillReconcileList() copies the smart
    // folder from the entry register. On the other tabs the fill waits for Reconcile_Enter().
    if (mainTabViewSelectedIdentifier() == QLatin1String("reconcile"))
        fillReconcileList();
    // Runs whichever tab is in front, since ScheduleTab_Enter() does not fill the table itself.
    fillScheduleList();
    PopulateFilterInterface();
    // 17, 18.
    Reconcile_SyncStatementBalance();
    if (!accountModeControl_ || accountModeControl_->selectedSegmentTag() != 1)
        AccountBalance_Field_Update();
    else
        Reconcile_UpdateBalances();
    Entry_SyncInterface();
    Reconcile_SyncInterface();
    Schedule_SyncInterface();
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    // The key joins all that is compared for the button images: the icon's bytes and the two
    // colours as text such as #ff00aa00. Going between two accounts with the same icon and
    // unchanged colours gives the same key, and the images are kept.
    const QByteArray buttonImagesKey =
        account->icon() +
        ZARNNSColorAdditions::colorWithRGBAColor(preferences->depositsColor())
            .name(QColor::HexArgb)
            .toLatin1() +
        ZARNNSColorAdditions::colorWithRGBAColor(preferences->debitsColor()).name(QColor::HexArgb).toLatin1();
    if (buttonImagesKey != accountButtonImagesKey) {
        updateAccountButtonImages();
        accountButtonImagesKey = buttonImagesKey;
    }
    // 19: the accounts list shows the choice. 20: the list of the tab takes the keyboard (the
    // accounts list keeps it when the keyboard chose there).
    AccountsList_SelectCurrentItem();
    // A negative tag counts as the entry tab here, as it does where the mode control is restored
    // above.
    if (accountModeControl_ && entryList_Outline &&
        (accountModeControl_->selectedSegmentTag() == 0 || accountModeControl_->selectedSegmentTag() < 0))
        entryList_Outline->setFocus();
    // 21, 22.
    Account_Menu_Show_Menu_Populate();
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Sync();
    // A failed write is shown to the user but does not undo the selection, which is already in
    // place in the window.
    if (!document->writeSelectedAccountToSQLite3()) {
        displayFailureErrors();
    }
    scheduleScheduleReminderTimer();
    // Reached only by a completed selection; the early returns above skip it. Account_Deselect()
    // does not reset these two, so they still name the account after currentAccount_ is cleared.
    lastSelectedAccount_ = currentAccount_;
    lastSelectedSubAccount_ = currentSubAccount_;
}

// Puts the entry list's and the reconcile list's quick filters back to one common set of starting
// values. It is const because it changes the account, not the controller. selectAccount() calls it
// when filter settings are not to be kept, before it asks the account for its filter.
void TLMAccountsDocumentController::resetQuickFilters(TLMAccount &account) const
{
    // Read once, so the four dates agree even if midnight passes meanwhile. Start and end are the
    // same day.
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    account.setEntryFilterType(0);
    account.setEntryFilterData(QStringLiteral(""));
    account.setEntryDateFilterType(60);
    account.setEntryResolvedFilterType(82);
    account.setEntryTaxDeductibleFilterType(92);
    account.setEntryReconciledFilterType(102);
    account.setEntryDateFilterStartDate(today);
    account.setEntryDateFilterEndDate(today);
    account.setReconcileFilterType(0);
    account.setReconcileFilterData(QStringLiteral(""));
    account.setReconcileDateFilterType(60);
    account.setReconcileResolvedFilterType(82);
    account.setReconcileTaxDeductibleFilterType(92);
    account.setReconcileReconciledFilterType(102);
    account.setReconcileDateFilterStartDate(today);
    account.setReconcileDateFilterEndDate(today);
}

// Clears the current account first and then runs the same refreshes as a selection, so that each
// one finds no account and empties its part of the window.
void TLMAccountsDocumentController::Account_Deselect()
{
    // Stopped before the account is cleared, so that no reminder tick arrives for an account that
    // is no longer current.
    scheduleReminderTick_.stop();
    currentAccount_ = nullptr;
    currentSubAccount_ = std::monostate();
    AccountSummaries_ShowSelected();
    Summary_SyncInterface();
    Entry_SyncInterface();
    Reconcile_SyncInterface();
    Schedule_SyncInterface();
    if (mainWindow)
        for (const char *name : {"VRE_accountsDrawer_Edit_Button", "VRE_accountsDrawer_Remove_Button"})
            if (auto *button = windowControl<QAbstractButton>(name))
                button->setEnabled(false);
    // A view without a model has no selection model, hence the second check. Clearing emits a
    // selection change, and by now its receivers find currentAccount_ already null.
    if (accountsDrawer_Accounts_Outline && accountsDrawer_Accounts_Outline->selectionModel())
        accountsDrawer_Accounts_Outline->selectionModel()->clearSelection();
    AccountsList_Redraw();
    if (entrySearchField)
        entrySearchField->setEnabled(false);
    updateMainWindowTitle();
    if (entryRegister) {
        entryRegister->setSmartFolder(nullptr);
        entryRegister->setEntries({});
    }
    if (reconcileRegister)
        reconcileRegister->setEntries({});
    fillScheduleList();
    AccountBalance_Field_Update();
    Reconcile_SyncStatementBalance();
    Reconcile_UpdateBalances();
    // With currentAccount_ null the rebuilt menu has its tick at All Accounts.
    Account_Menu_Show_Menu_Populate();
    entryMenu_Types_Menu_Populate();
    entryMenu_Categories_Menu_Sync();
    // The reminder timer comes with the schedules.
}

// The Show submenu.

void TLMAccountsDocumentController::Account_Menu_Show_Menu_Populate()
{
    // Rebuilds the submenu from nothing on each call, which keeps names, ticks and sub-account
    // indexes in step with the document. Without a shell, a menu or a document it does nothing.
    TLMApplicationShellServices *shell = TLMApplicationShellServices::shared();
    QMenu *menu = shell ? shell->account_Menu_Show_Menu() : nullptr;
    TLMAccountsDocument *document = accountsDocument();
    if (!menu || !document)
        return;
    // The chosen item may be among them: they go once its signal has returned.
    for (QAction *item : menu->actions()) {
        // actions() returned a list of its own, so taking items out of the menu does not disturb
        // the loop.
        menu->removeAction(item);
        // An action does not own the menu set on it, so the submenu is deleted separately; the
        // lines inside it are its children and go with it. The parent checks spare menus and
        // actions that belong to something else.
        if (item->menu() && item->menu()->parent() == menu)
            item->menu()->deleteLater();
        if (item->parent() == menu)
            item->deleteLater();
    }
    const auto addItem = [this](QMenu *to, const QString &title, TLMAccount *account, bool on) {
        QAction *item = to->addAction(title);
        item->setCheckable(true);
        item->setChecked(on);
        // All Accounts stores the address 0, which matches no account when the item is chosen.
        item->setProperty(accountProperty, quintptr(account));
        connect(item, &QAction::triggered, this, [this, item] { Account_Menu_AccountSelect(item); });
        return item;
    };
    addItem(menu, tr("All Accounts"), nullptr, currentAccount_ == nullptr);
    // Adds one block of accounts, set off by a separator unless the menu already ends in one. With
    // no visible accounts and no hidden ones the second call would otherwise put two separators in
    // a row.
    const auto addGroup = [&](const QList<std::shared_ptr<TLMAccount>> &accounts) {
        if (!menu->actions().isEmpty() && !menu->actions().constLast()->isSeparator())
            menu->addSeparator();
        for (const auto &shared : accounts) {
            TLMAccount *account = shared.get();
            QAction *item = addItem(menu, account->name(), account, account == currentAccount_);
            const QList<TLMAccount::SubAccount> subAccounts = account->subAccounts();
            // An account still to be unlocked stays a plain item, so its folder names do not
            // appear. Choosing it leads through selectAccount() to the authentication.
            if (!account->authenticated() || subAccounts.isEmpty())
                continue;
            auto *submenu = new QMenu(menu);
            // The outer item now just opens the submenu, so the account as a whole gets a first
            // line inside. That line carries no index and is ticked when no sub-account is
            // current.
            addItem(submenu, account->name(), account,
                    account == currentAccount_ && std::holds_alternative<std::monostate>(currentSubAccount_));
            for (qsizetype index = 0; index < subAccounts.size(); ++index) {
                const TLMAccount::SubAccount &subAccount = subAccounts[index];
                const auto *folder = std::get_if<TLMAccountFolder *>(&subAccount);
                const auto *smartFolder = std::get_if<TLMFilter *>(&subAccount);
                const QString name = folder        ? (*folder)->name()
                                     : smartFolder ? (*smartFolder)->name()
                                                   : QString();
                QAction *line = addItem(submenu, name, account,
                                        account == currentAccount_ && currentSubAccount_ == subAccount);
                // The third sub-account gets 2, although it is the fourth line of the submenu.
                line->setProperty(subAccountProperty, qint64(index));
                line->setIcon(rowIcon(smartFolder ? smartFolderImage() : folderImage()));
            }
            item->setMenu(submenu);
        }
    };
    addGroup(document->accounts_Visible());
    if (!document->accounts_Hidden().isEmpty()) {
        // Offered only when hidden accounts exist, and placed between the two groups so that it
        // stays put when the hidden ones appear below it.
        QAction *toggle =
            menu->addAction(showHiddenAccounts_ ? tr("Hide Hidden Accounts") : tr("Show Hidden Accounts"));
        toggle->setData(10);
        connect(toggle, &QAction::triggered, this,
                [this, toggle] { Account_Menu_ToggleHiddenAccounts(toggle); });
    }
    if (showHiddenAccounts_)
        addGroup(document->accounts_Hidden());
}

void TLMAccountsDocumentController::Account_Menu_AccountSelect(QAction *item)
{
    TLMAccountsDocument *document = accountsDocument();
    if (!item || !document)
        return;
    const auto address = item->property(accountProperty).value<quintptr>();
    TLMAccount *account = nullptr;
    for (const auto &candidate : document->accounts())
        if (quintptr(candidate.get()) == address)
            account = candidate.get();
    // No match covers both the All Accounts item and an account that has left the document since
    // the menu was filled. The stored address is compared but not followed.
    if (!account) {
        selectAllAccountsWithSubAccount(std::monostate());
    } else {
        // Tests whether the property is present, not its value, because 0 is a real index: the
        // first sub-account.
        const QVariant index = item->property(subAccountProperty);
        selectAccount(account, index.isValid() ? account->subAccountAtIndex(index.toLongLong())
                                               : TLMAccount::SubAccount());
    }
    centerAccountsSelectionInVisibleArea();
}

void TLMAccountsDocumentController::Account_Menu_ToggleHiddenAccounts(QAction *)
{
    toggleHiddenAccounts();
}

// The account view's tabs.

void TLMAccountsDocumentController::accountModeControl(QObject *sender)
{
    // The cast gives null for a null sender and for any other kind of object, and the call then
    // does nothing.
    const auto *control = qobject_cast<QVSegmentedControl *>(sender);
    if (!control)
        return;
    switch (control->selectedSegmentTag()) {
    case 0:
        EntryTab_Enter();
        break;
    case 1:
        Reconcile_Enter();
        break;
    case 2:
        ScheduleTab_Enter();
        break;
    case 3:
        AccountSummaryTab_Enter();
        break;
    default:
        break;
    }
}

void TLMAccountsDocumentController::EntryTab_Enter()
{
    mainTabViewSelectTabViewItemWithIdentifier(QStringLiteral("entry"));
    // Keeps the control in step when the tab is entered by a direct call instead of a click on the
    // segment.
    if (accountModeControl_)
        accountModeControl_->selectSegmentWithTag(0);
    AccountBalance_Field_Update();
    setCurrentOutlineViewController(entryRegisterOutline.get());
    // Refills from the account's own filtered entries. The stored list preferences are passed by
    // selectAccount(), not here.
    if (currentAccount_ && entryRegister)
        entryRegister->setEntries(currentAccount_->entryFilteredEntries());
    PopulateFilterInterface();
    if (entryList_Outline)
        entryList_Outline->setFocus();
}

// The reconcile list and the schedule table live in the tab view; without it there is nothing to
// enter.
void TLMAccountsDocumentController::Reconcile_Enter()
{
    if (!mainTabView)
        return;
    mainTabViewSelectTabViewItemWithIdentifier(QStringLiteral("reconcile"));
    if (accountModeControl_)
        accountModeControl_->selectSegmentWithTag(1);
    if (reconcileRegister) {
        // The outline controller is made on the first visit and kept. The connections are made in
        // the same block, so later visits do not add them again; otherwise one double click would
        // open the entry several times.
        if (!reconcileRegisterOutline) {
            reconcileRegisterOutline = std::make_unique<TLMRegisterControllerOutline>(
                reconcileRegister, TLMRegisterOutline::Kind::reconcileList);
            // The tab's buttons follow the list's selection; a double click changes the entry.
            if (reconcileList_Outline) {
                if (QItemSelectionModel *selection = reconcileList_Outline->selectionModel())
                    connect(selection, &QItemSelectionModel::selectionChanged, this,
                            [this] { registerSelectionDidChange(reconcileRegister); });
                connect(
                    reconcileList_Outline, &QAbstractItemView::doubleClicked, this,
                    [this](const QModelIndex &index) { currentOutlineViewController_DoubleClick(index); });
            }
        }
        setCurrentOutlineViewController(reconcileRegisterOutline.get());
        fillReconcileList();
    } else {
        // Without a register the controller of the tab just left must not stay current.
        setCurrentOutlineViewController(nullptr);
    }
    Reconcile_SyncInterface();
    Reconcile_UpdateBalances();
    PopulateFilterInterface();
    if (reconcileList_Outline)
        reconcileList_Outline->setFocus();
}

void TLMAccountsDocumentController::fillReconcileList()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!reconcileRegister || !document)
        return;
    // Emptying the list here keeps the former account's entries from staying on view.
    if (!currentAccount_) {
        reconcileRegister->setEntries({});
        return;
    }
    // The smart folder is the entry register's, so that register must be set up for the current
    // account before this is called. The quick filter is the reconcile list's own.
    reconcileRegister->setSmartFolder(entryRegister ? entryRegister->smartFolder() : nullptr);
    reconcileRegister->setFilter(currentAccount_->reconcileFilter());
    reconcileRegister->setEntries(currentAccount_->reconcileFilteredEntries(),
                                  document->accountPreferencesForAccountWithIdee(currentAccount_->idee()));
}

void TLMAccountsDocumentController::ScheduleTab_Enter()
{
    if (!mainTabView)
        return;
    // Only the page and the segment change here. The table already has its rows, because
    // selectAccount() and Account_Deselect() both call fillScheduleList().
    mainTabViewSelectTabViewItemWithIdentifier(QStringLiteral("schedule"));
    if (accountModeControl_)
        accountModeControl_->selectSegmentWithTag(2);
}

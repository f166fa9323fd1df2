// The controller's share of the main menu (the Accounts List items and the menu delegate), the
// badge of due scheduled entries, and the day change that keeps the badge right across midnight,
// clock changes and time-zone changes.

#include "app/ZARNController.h"

#include "app/TLMDocumentController.h"
#include "app/ZARNDockTile.h"
#include "app/ZARNMainMenu.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"

#include <QAction>
#include <QMenu>

using namespace QVNSDateAdditions;

// Menu signals are routed to handlers that pick an action by the item's tag and pass it to the
// front document's window, the preferences or an optional launch hook. Two single-shot timers are
// wired in the same place, and each handler starts its own timer again. One repeats the Help menu
// update while that menu is open, and the other wakes at the next local midnight to recount the
// badge. Wiring does not start the day timer; systemTimeChange must run once to set it going.
void ZARNController::connectMenus()
{
    const QList<QMenu *> delegated = {menus->view_Menu(), menus->view_Columns_Menu(),
                                      menus->view_SortBy_Menu(), menus->view_SearchOptions_Menu(),
                                      menus->helpMenu()};
    for (QMenu *menu : delegated) {
        // The update comes before the open step, so the Help menu has been filled once before its
        // refresh timer starts.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            menuNeedsUpdate(menu);
            menuWillOpen(menu);
        });
        connect(menu, &QMenu::aboutToHide, this, [this, menu] { menuDidClose(menu); });
    }
    connect(menus->edit_Menu(), &QMenu::aboutToShow, this, &ZARNController::editMenuNeedsUpdate);
    connect(menus->edit_Menu(), &QMenu::triggered, this, &ZARNController::edit_MenuItem);
    connect(menus->view_AccountsList_Menu(), &QMenu::triggered, this,
            &ZARNController::view_AccountsList_MenuItem);
    connect(menus->entryMenu(), &QMenu::triggered, this, &ZARNController::entry_MenuItem);
    // The Mark items, once each: the Entry menu hears them too and leaves them to their own menu.
    connect(menus->entryMenu_Mark_Menu(), &QMenu::triggered, this, [](QAction *item) {
        TLMAccountsDocument *document = TLMDocumentController::sharedDocumentController().frontDocument();
        // With no document, or a window controller of another class, the result is null and the
        // choice is dropped silently.
        auto *window =
            document ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController()) : nullptr;
        if (!window)
            return;
        const int tag = ZARNMainMenu::tagOf(item);
        if (tag == ZARNMainMenu::entryMarkResolvedTag)
            window->reconcileEntry_MenuItem();
        else if (tag == ZARNMainMenu::entryMarkTaxDeductibleTag)
            window->markEntryAsTaxDeductible_MenuItem();
        else if (tag == ZARNMainMenu::entryMarkVoidTag)
            window->voidEntry_MenuItem();
    });
    connect(menus->windowMenu(), &QMenu::triggered, this, [](QAction *item) {
        // Other items of the Window menu arrive here too, so everything but the one tag is
        // ignored.
        if (ZARNMainMenu::tagOf(item) != ZARNMainMenu::windowShowAccountsTag)
            return;
        TLMAccountsDocument *document = TLMDocumentController::sharedDocumentController().frontDocument();
        if (auto *window = document
                               ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController())
                               : nullptr)
            window->showAccounts_MenuItem();
    });
    connect(menus->tallomirMenu(), &QMenu::triggered, this, [this](QAction *item) {
        if (ZARNMainMenu::tagOf(item) == ZARNMainMenu::preferencesTag)
            preferences_MenuItem();
    });
    menuRefreshTimer.setSingleShot(true);
    connect(&menuRefreshTimer, &QTimer::timeout, this, [this] {
        // The pointer is null once the menu has closed, and then the cycle ends because nothing
        // starts the timer again.
        if (refreshedMenu)
            updateMenuIfNecessary(refreshedMenu);
    });
    dayChangeTimer.setSingleShot(true);
    connect(&dayChangeTimer, &QTimer::timeout, this, &ZARNController::systemTimeChange);
}

// Keeps the two balance items exclusive by clearing both before checking the one whose tag equals
// mode. A mode that matches no item leaves both unchecked. The hidden accounts item is not
// touched.
void ZARNController::checkAccountsListItem(int mode)
{
    QMenu *menu = menus->view_AccountsList_Menu();
    for (const int tag : {ZARNMainMenu::accountsListBalancesTag, ZARNMainMenu::accountsListTodaysBalancesTag})
        if (QAction *item = ZARNMainMenu::itemWithTag(menu, tag))
            item->setChecked(false);
    if (QAction *item = ZARNMainMenu::itemWithTag(menu, mode))
        item->setChecked(true);
}

void ZARNController::view_AccountsList_MenuItem(QAction *sender)
{
    const int tag = ZARNMainMenu::tagOf(sender);
    switch (tag) {
    case ZARNMainMenu::accountsListBalancesTag:
    case ZARNMainMenu::accountsListTodaysBalancesTag:
        // The menu tag itself is the stored mode, so renumbering these tags would change what a
        // stored value means. Without preferences the check mark and the redraw still follow the
        // choice.
        if (prefs)
            prefs->setAccountsListBalanceMode(tag);
        checkAccountsListItem(tag);
        if (launchHooks.accountsListRedraw)
            launchHooks.accountsListRedraw();
        break;
    case ZARNMainMenu::accountsListHiddenAccountsTag:
        if (launchHooks.toggleHiddenAccounts)
            launchHooks.toggleHiddenAccounts();
        break;
    default:
        break;
    }
}

void ZARNController::entry_MenuItem(QAction *sender)
{
    // The submenus' items (types, categories, marks) reach here too; they are their menus', but
    // for the Speak items, which the window answers.
    const bool speakItem = sender && menus->entryMenu_Speak_Menu()->actions().contains(sender);
    // Qt also emits triggered on the parent menu for a submenu's action, so only direct members
    // and Speak items pass. Without this test a Mark item would be handled here as well as by its
    // own connection.
    if (!sender || (!speakItem && !menus->entryMenu()->actions().contains(sender)))
        return;
    TLMAccountsDocument *document = TLMDocumentController::sharedDocumentController().frontDocument();
    auto *window =
        document ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController()) : nullptr;
    if (!window)
        return;
    const int tag = ZARNMainMenu::tagOf(sender);
    if (speakItem) {
        if (tag == ZARNMainMenu::entrySpeakEntryTag)
            window->speakEntry_MenuItem();
        else if (tag == ZARNMainMenu::entryStartSpeakingEntriesTag)
            window->startSpeakingEntries_MenuItem();
        else if (tag == ZARNMainMenu::entrySpeakEntriesTag)
            window->speakEntries_MenuItem();
        // Returns even when no Speak tag matched, so a Speak item never reaches the switch below.
        return;
    }
    switch (tag) {
    case ZARNMainMenu::entryNewDepositTag:
    case ZARNMainMenu::entryNewTransferInTag:
        // The tag goes along because one window method serves both the deposit and the transfer
        // in.
        window->depositEntry_MenuItem(tag);
        break;
    case ZARNMainMenu::entryNewDebitTag:
    case ZARNMainMenu::entryNewTransferOutTag:
        window->debitEntry_MenuItem(tag);
        break;
    case ZARNMainMenu::entryChangeTag:
        window->editEntry_MenuItem();
        break;
    case ZARNMainMenu::entryDuplicateTag:
        window->duplicateEntry_MenuItem();
        break;
    case ZARNMainMenu::entryRemoveTag:
        window->deleteEntry_MenuItem();
        break;
    case ZARNMainMenu::entryGoToTodayTag:
        window->selectFirstEntryWithTodaysDate();
        break;
    case ZARNMainMenu::entryToScheduleTag:
        window->entryToSchedule_MenuItem();
        break;
    default:
        break;
    }
}

void ZARNController::updateDockTile()
{
    unsigned int pending = 0;
    // Negative counts add nothing: 2, -1 and 3 give a badge of 5. Without the hook the total stays
    // 0, which sets an empty label and not "0".
    if (launchHooks.pendingScheduledEntryCounts)
        for (const int count : launchHooks.pendingScheduledEntryCounts())
            pending += unsigned(std::max(count, 0));
    ZARNDockTile::sharedDockTile().setBadgeLabel(pending == 0 ? QString() : QString::number(pending));
}

void ZARNController::menuNeedsUpdate(QMenu *menu)
{
    if (menu == menus->view_Columns_Menu() || menu == menus->view_SortBy_Menu()) {
        if (launchHooks.windowControllerMenuNeedsUpdate)
            launchHooks.windowControllerMenuNeedsUpdate(menu);
    } else if (menu == menus->helpMenu()) {
        if (launchHooks.populateHelpMenu)
            launchHooks.populateHelpMenu(menu);
    }
    // The View menu has nothing to remove: no window-tab items are added to it on this system.
}

void ZARNController::menuWillOpen(QMenu *menu)
{
    if (menu == menus->helpMenu()) {
        refreshedMenu = menu;
        menuRefreshTimer.start(menuRefreshMilliseconds);
    } else if (menu == menus->view_SearchOptions_Menu()) {
        if (launchHooks.syncViewSearchOptionsMenu)
            launchHooks.syncViewSearchOptionsMenu(menu);
    }
}

// Updates the menu and then starts the single-shot timer again, which makes the refresh repeat.
// The interval therefore runs from the end of one update to the next, and updates cannot pile up.
void ZARNController::updateMenuIfNecessary(QMenu *menu)
{
    menuNeedsUpdate(menu);
    refreshedMenu = menu;
    menuRefreshTimer.start(menuRefreshMilliseconds);
}

void ZARNController::menuDidClose(QMenu *menu)
{
    // Closing some other menu must not stop the refresh of the one still open.
    if (menu == refreshedMenu) {
        menuRefreshTimer.stop();
        refreshedMenu = nullptr;
    }
}

void ZARNController::systemTimeChange()
{
    const QDateTime now = QVCurrentDate();
    const int32_t today = dateNumber(now);
    // Tests for a different day, not a later one, so a clock set back across midnight also
    // refreshes the badge.
    if (today != lastDayNumber) {
        lastDayNumber = today;
        updateDockTile();
    }
    dayChangeTimer.stop();
    QVCalendarOffset oneDay;
    oneDay.days = 1;
    // Only the year, month and day of this value are used below. At 22:30 it is 22:30 tomorrow,
    // nextDayChange becomes 00:00 tomorrow, and the wait is 5,400,000 ms.
    const QDateTime tomorrow = dateByAddingYears(now, oneDay);
    nextDayChange =
        dateWithYear(yearOfCommonEra(tomorrow), monthOfYear(tomorrow), dayOfMonth(tomorrow), 0, 0, 0);
    // Started whether or not the day changed, so a wake shortly before midnight just waits out the
    // remainder. The floor of 0 guards against a negative interval, and a wait of about a day in
    // milliseconds fits an int.
    dayChangeTimer.start(int(std::max<qint64>(now.msecsTo(nextDayChange), 0)));
}

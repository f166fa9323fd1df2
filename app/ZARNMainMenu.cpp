/*
 * Builds the program's menus once, in the constructor, and hands the same QMenu objects to each
 * window's menu bar. Items are told apart by an integer tag in the action's data, Edit items by
 * their object name, and menus by their object names, so those tags and names are what the
 * handlers and validation rules depend on. The constructor creates the menus first, then names
 * them, then sets the starting state of those that must be off when empty; from there an event
 * filter keeps that state up to date. The destructor deletes the parentless menus, which take
 * their submenus and items with them.
 */
#include "app/ZARNMainMenu.h"
#include "filters/TLMQuickFilterMenu.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Set on the document window's File items in the constructor and read back by isWindowItem. The
// controller's File menu validation relies on it to send those items to the window's own rules.
const char *const windowItemProperty = "windowItem";

// The tag goes on the submenu's own action, the item that shows in the parent menu. Without a tag
// it gets 0, which is still valid data: New, Import and Export all carry 0 in the File menu, so
// itemWithTag with 0 finds New there.
QMenu *submenu(QMenu *menu, const QString &title, int tag = 0)
{
    QMenu *child = menu->addMenu(title);
    child->menuAction()->setData(tag);
    return child;
}

// An Edit item: its keys are shown, but they stay with the focused widget, which handles them
// itself; only a choice in the menu goes through the menu.
QAction *editItem(QMenu *menu, const QString &title, const QString &action, QKeySequence::StandardKey key)
{
    // All Edit items share tag 0, so only the object name set below tells them apart.
    QAction *item = ZARNMainMenu::addItem(menu, title, 0);
    item->setObjectName(action);
    item->setShortcut(key);
    item->setShortcutContext(Qt::WidgetShortcut);
    return item;
}

} // namespace

const QString ZARNMainMenu::undoAction = QStringLiteral("undo");
const QString ZARNMainMenu::redoAction = QStringLiteral("redo");
const QString ZARNMainMenu::cutAction = QStringLiteral("cut");
const QString ZARNMainMenu::copyAction = QStringLiteral("copy");
const QString ZARNMainMenu::pasteAction = QStringLiteral("paste");
const QString ZARNMainMenu::deleteAction = QStringLiteral("delete");
const QString ZARNMainMenu::selectAllAction = QStringLiteral("selectAll");

ZARNMainMenu::ZARNMainMenu(QObject *parent) : QObject(parent)
{
    applicationMenu = new QMenu(tr("Tallomir"));
    addItem(applicationMenu, tr("About Tallomir"), aboutTag)->setMenuRole(QAction::AboutRole);
    QAction *preferences = addItem(applicationMenu, tr("Preferences\u2026"), preferencesTag);
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The role lets Qt move the item to the system's application menu on platforms that have one;
    // elsewhere it stays in this menu.
    preferences->setMenuRole(QAction::PreferencesRole);
    addItem(applicationMenu, tr("Check for Updates..."), checkForUpdatesTag)->setEnabled(false);

    fileMenu = new QMenu(tr("File"));
    fileNewMenu = submenu(fileMenu, tr("New"));
    openRecentMenu = submenu(fileMenu, tr("Open Recent"), openRecentTag);
    importMenu = submenu(fileMenu, tr("Import"));
    // The import commands by kind; the window enables those whose readers exist.
    addItem(importMenu, tr("QIF..."), 1);
    addItem(importMenu, tr("Text..."), 2);
    addItem(importMenu, tr("OFX..."), 3);
    addItem(importMenu, tr("Quicken Essentials..."), 4);
    addItem(importMenu, tr("Quicken..."), 5);
    // Tags are unique at most within a menu: 1 means QIF under both Import and Export, so a
    // handler has to know which menu the item came from.
    exportMenu = submenu(fileMenu, tr("Export"));
    // The window's export commands by kind: QIF and text.
    addItem(exportMenu, tr("QIF..."), 1);
    addItem(exportMenu, tr("Text..."), 2);
    // The document window's commands; the window controller's file_Menu acts on their tags.
    const struct
    {
        const char *title;
        int tag;
        QKeySequence key;
    } windowItems[] = {{"Backup...", 3, {}},
                       {"Page Setup...", 20, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
                       {"Print...", 21, QKeySequence::Print},
                       {"Print Checks...", 22, {}},
                       {"Print Checks for Selected Entries...", 23, {}},
                       {"Sync...", 50, {}},
                       {"Merge with Document...", 51, {}},
                       {"Show in Folder", 60, {}},
                       {"Lock Document", 70, {}}};
    fileMenu->addSeparator();
    for (const auto &item : windowItems) {
        QAction *action = addItem(fileMenu, tr(item.title), item.tag);
        // An empty key sequence, as for Backup, leaves the item without a shortcut.
        action->setShortcut(item.key);
        // The tag alone cannot mark these items: Page Setup and Open Recent both have tag 20 in
        // this menu. The property keeps them apart during validation.
        action->setProperty(windowItemProperty, true);
        fileWindowItems.append(action);
    }

    editMenu = new QMenu(tr("Edit"));
    editItem(editMenu, tr("Undo"), undoAction, QKeySequence::Undo);
    editItem(editMenu, tr("Redo"), redoAction, QKeySequence::Redo);
    editMenu->addSeparator();
    editItem(editMenu, tr("Cut"), cutAction, QKeySequence::Cut);
    editItem(editMenu, tr("Copy"), copyAction, QKeySequence::Copy);
    editItem(editMenu, tr("Paste"), pasteAction, QKeySequence::Paste);
    editItem(editMenu, tr("Delete"), deleteAction, QKeySequence::Delete);
    editMenu->addSeparator();
    editItem(editMenu, tr("Select All"), selectAllAction, QKeySequence::SelectAll);

    findMenu = new QMenu(tr("Find"));
    addItem(findMenu, tr("Find..."), findTag)->setShortcut(QKeySequence::Find);

    viewMenu = new QMenu(tr("View"));
    viewColumnsMenu = submenu(viewMenu, tr("Columns"));
    viewSortByMenu = submenu(viewMenu, tr("Sort By"));
    // Needs the Columns and Sort By submenus to exist already, since it fills both and places the
    // tab items in front of Columns.
    addViewItems();
    viewSearchOptionsMenu = submenu(viewMenu, tr("Search Options"));
    // The two search options submenus are taken from their items.
    viewSearchOptionsThisMenu = submenu(viewSearchOptionsMenu, tr("This"), searchOptionsThisTag);
    viewSearchOptionsLastMenu = submenu(viewSearchOptionsMenu, tr("Last"), searchOptionsLastTag);
    TLMQuickFilterMenu::addItems(viewSearchOptionsMenu, true);
    viewAccountsListMenu = submenu(viewMenu, tr("Accounts List"));
    // The controller passes this object name as the action when it validates the menu's items, so
    // renaming the menu also changes which rule they are checked against.
    viewAccountsListMenu->setObjectName(viewAccountsListMenuName);
    addItem(viewAccountsListMenu, tr("Show Balances"), accountsListBalancesTag)->setCheckable(true);
    addItem(viewAccountsListMenu, tr("Show Today's Balances"), accountsListTodaysBalancesTag)
        ->setCheckable(true);
    viewAccountsListMenu->addSeparator();
    addItem(viewAccountsListMenu, tr("Show Hidden Accounts"), accountsListHiddenAccountsTag);

    accountMenu = new QMenu(tr("Account"));
    // No items are added to Show here, nor to the Entry menu's Types and Categories. They are not
    // among the menus the event filter watches either, so this class does not turn them off while
    // they are empty.
    accountShowMenu = submenu(accountMenu, tr("Show"));
    // Adding, editing and removing accounts.
    accountMenu->addSeparator();
    addItem(accountMenu, tr("Add Account"), accountAddTag)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    addItem(accountMenu, tr("Edit Account"), accountEditTag)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    addItem(accountMenu, tr("Remove Account"), accountRemoveTag)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    addItem(accountMenu, tr("Lock Account"), accountLockTag);
    addItem(accountMenu, tr("All Accounts Options..."), allAccountsOptionsTag);
    accountMenu->addSeparator();
    addItem(accountMenu, tr("New Smart Folder..."), smartFolderAddTag);
    addItem(accountMenu, tr("Edit Smart Folder..."), smartFolderEditTag);
    addItem(accountMenu, tr("Remove Smart Folder..."), smartFolderRemoveTag);
    accountMenu->addSeparator();
    addItem(accountMenu, tr("New Folder..."), folderAddTag);
    addItem(accountMenu, tr("Edit Folder..."), folderEditTag);
    addItem(accountMenu, tr("Remove Folder..."), folderRemoveTag);
    accountMenu->addSeparator();
    addItem(accountMenu, tr("Reconcile Account..."), reconcileAccountTag);
    addItem(accountMenu, tr("Reset Unreconciled Entries..."), resetUnreconciledTag);
    addItem(accountMenu, tr("Reset Reconciled Entries..."), resetReconciledTag);
    // Stands apart from the Account menu and from the menu bar, so the destructor has to delete it
    // by itself.
    accountAddMenu = new QMenu(tr("Add Account"));

    entryMenuOutlet = new QMenu(tr("Entry"));
    // Adding and changing entries; the window answers them by tag.
    addItem(entryMenuOutlet, tr("New Deposit..."), entryNewDepositTag);
    addItem(entryMenuOutlet, tr("New Debit..."), entryNewDebitTag);
    addItem(entryMenuOutlet, tr("New Transfer In..."), entryNewTransferInTag);
    addItem(entryMenuOutlet, tr("New Transfer Out..."), entryNewTransferOutTag);
    entryMenuOutlet->addSeparator();
    addItem(entryMenuOutlet, tr("Change Entry..."), entryChangeTag);
    addItem(entryMenuOutlet, tr("Remove Entry..."), entryRemoveTag);
    addItem(entryMenuOutlet, tr("Duplicate Entry"), entryDuplicateTag);
    addItem(entryMenuOutlet, tr("Entry to Schedule..."), entryToScheduleTag);
    entryMenuOutlet->addSeparator();
    addItem(entryMenuOutlet, tr("Go to Today"), entryGoToTodayTag)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    entryMenuOutlet->addSeparator();
    // The submenus' own items follow their menus' rules; the submenus sit on tags that only ask
    // for the window to be the key window.
    entryTypesMenu = submenu(entryMenuOutlet, tr("Types"), 4);
    entryCategoriesMenu = submenu(entryMenuOutlet, tr("Categories"), 5);
    entryMarkMenu = submenu(entryMenuOutlet, tr("Mark"), 6);
    // The window retitles these to what they would do to the selection.
    addItem(entryMarkMenu, tr("As Resolved"), entryMarkResolvedTag);
    addItem(entryMarkMenu, tr("As Tax-Deductible"), entryMarkTaxDeductibleTag);
    addItem(entryMarkMenu, tr("As Void"), entryMarkVoidTag);
    entrySpeakMenu = submenu(entryMenuOutlet, tr("Speak"), 7);
    addItem(entrySpeakMenu, tr("Speak Entry"), entrySpeakEntryTag);
    addItem(entrySpeakMenu, tr("Start Speaking Entries"), entryStartSpeakingEntriesTag);
    addItem(entrySpeakMenu, tr("Speak All Entries"), entrySpeakEntriesTag);

    scheduleMenuOutlet = new QMenu(tr("Schedule"));
    // The schedule commands use plain numbers 0 to 6, and scheduledEntriesTag follows with 7. A
    // new item here needs a number outside that range.
    addItem(scheduleMenuOutlet, tr("New Deposit Schedule..."), 0);
    addItem(scheduleMenuOutlet, tr("New Debit Schedule..."), 1);
    addItem(scheduleMenuOutlet, tr("New Transfer In Schedule..."), 2);
    addItem(scheduleMenuOutlet, tr("New Transfer Out Schedule..."), 3);
    scheduleMenuOutlet->addSeparator();
    addItem(scheduleMenuOutlet, tr("Edit Schedule..."), 4);
    addItem(scheduleMenuOutlet, tr("Duplicate Schedule"), 5);
    addItem(scheduleMenuOutlet, tr("Remove Schedule..."), 6);
    scheduleMenuOutlet->addSeparator();
    addItem(scheduleMenuOutlet, tr("Scheduled Entries..."), scheduledEntriesTag);
    summaryMenuOutlet = new QMenu(tr("Summary"));
    addItem(summaryMenuOutlet, tr("New Summary"), 0);
    addItem(summaryMenuOutlet, tr("Edit Summary\u2026"), 1);
    addItem(summaryMenuOutlet, tr("Duplicate Summary"), 2);
    addItem(summaryMenuOutlet, tr("Remove Summary"), 3);
    addItem(summaryMenuOutlet, tr("Print Summary\u2026"), 4);
    windowMenuOutlet = new QMenu(tr("Window"));
    addItem(windowMenuOutlet, tr("Show Accounts"), windowShowAccountsTag);
    helpMenuOutlet = new QMenu(tr("Help"));
    addItem(helpMenuOutlet, tr("Tallomir Help"), 1);
    addItem(helpMenuOutlet, tr("Tallomir Forum"), 2);
    addItem(helpMenuOutlet, tr("Video Tutorials"), 3);
    addItem(helpMenuOutlet, tr("Email Support..."), 4);
    addItem(helpMenuOutlet, tr("What's New"), 5);
    dockMenuOutlet = new QMenu(tr("Tallomir"));
    // Has to come after the last outlet is created, because it calls setObjectName through each
    // pointer in its table.
    nameOutlets();
    // Menus whose items come with features not built yet stay off rather than open empty; each
    // comes on with its first item.
    for (QMenu *menu :
         {findMenu, scheduleMenuOutlet, summaryMenuOutlet, helpMenuOutlet, importMenu, exportMenu}) {
        // The starting state is set by hand because the filter is installed only afterwards and
        // has not seen the items added so far.
        menu->menuAction()->setEnabled(!menu->isEmpty());
        menu->installEventFilter(this);
    }
}

// Follows items being added to a watched menu after construction. When the first item arrives in
// an empty menu the count is 1, so the menu's entry in the bar or in its parent menu turns on.
bool ZARNMainMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)
        if (auto *menu = qobject_cast<QMenu *>(watched)) {
            // Told before a removed item has gone: it still counts among the actions.
            const qsizetype items = menu->actions().size() - (event->type() == QEvent::ActionRemoved ? 1 : 0);
            menu->menuAction()->setEnabled(items > 0);
        }
    // The base class returns false, so the event still reaches the menu, which needs it to update
    // its own layout.
    return QObject::eventFilter(watched, event);
}

// The document window tells the menus apart by these names, which its menu rules are keyed by.
void ZARNMainMenu::nameOutlets()
{
    // The View menu, its Columns, Sort By and Accounts List submenus are named where they are
    // built. Edit and Open Recent get no object name, so code must reach them through their
    // accessors.
    const std::pair<QMenu *, const char *> outlets[] = {
        {applicationMenu, "tallomirMenu"},
        {fileMenu, "file_Menu"},
        {fileNewMenu, "file_New_Menu"},
        {importMenu, "import_Menu"},
        {exportMenu, "export_Menu"},
        {findMenu, "find_Menu"},
        {viewSearchOptionsMenu, "view_SearchOptions_Menu"},
        {viewSearchOptionsThisMenu, "view_SearchOptions_This_Menu"},
        {viewSearchOptionsLastMenu, "view_SearchOptions_Last_Menu"},
        {windowMenuOutlet, "windowMenu"},
        {dockMenuOutlet, "dockMenu"},
        {accountMenu, "account_Menu"},
        {accountShowMenu, "account_Menu_Show_Menu"},
        {accountAddMenu, "accountAdd_Menu"},
        {entryMenuOutlet, "entryMenu"},
        {entryTypesMenu, "entryMenu_Types_Menu"},
        {entryCategoriesMenu, "entryMenu_Categories_Menu"},
        {entryMarkMenu, "entryMenu_Mark_Menu"},
        {entrySpeakMenu, "entryMenu_Speak_Menu"},
        {scheduleMenuOutlet, "scheduleMenu"},
        {summaryMenuOutlet, "summaryMenu"},
        {helpMenuOutlet, "helpMenu"},
    };
    for (const auto &[menu, name] : outlets)
        menu->setObjectName(QLatin1String(name));
}

// The View menu's tabs and expansion items, and the register columns of its Columns and Sort By
// submenus, by tag. The window finds these menus by their names.
void ZARNMainMenu::addViewItems()
{
    viewMenu->setObjectName(QStringLiteral("view_Menu"));
    viewColumnsMenu->setObjectName(QStringLiteral("view_Columns_Menu"));
    viewSortByMenu->setObjectName(QStringLiteral("view_SortBy_Menu"));
    // Each insertion goes directly in front of the Columns item, so the items end up in the order
    // of the calls: Register, Reconcile, Schedules, Summaries, a separator, and so on, with
    // Columns and Sort By after them.
    QAction *first = viewColumnsMenu->menuAction();
    const auto insert = [&](const QString &title, int tag) {
        // insertAction does not take ownership, so the View menu is made the parent and deletes
        // the item with itself.
        auto *item = new QAction(title, viewMenu);
        item->setData(tag);
        viewMenu->insertAction(first, item);
        return item;
    };
    insert(tr("Register"), viewRegisterTag);
    insert(tr("Reconcile"), viewReconcileTag);
    insert(tr("Schedules"), viewSchedulesTag);
    insert(tr("Summaries"), viewSummariesTag);
    viewMenu->insertSeparator(first);
    insert(tr("Expand All Split Entries"), viewExpandAllTag);
    insert(tr("Collapse All Split Entries"), viewCollapseAllTag);
    viewMenu->insertSeparator(first);
    // The headers of the register columns, in tag order.
    const QStringList titles = {tr("Date"),     tr("Check"),          tr("Type"),         tr("Description"),
                                tr("To/From"),  tr("Cleared"),        tr("Amount"),       tr("Balance"),
                                tr("Category"), tr("Tax Deductible"), tr("Notes"),        tr("Deposit"),
                                tr("Debit"),    tr("Date Created"),   tr("Date Modified")};
    // The position in the list is the tag: Date is 0, Balance is 7 and Date Modified is 14, in
    // both submenus. Putting a title in the middle would shift the tags of all columns after it,
    // so a new one belongs at the end unless the code that reads the tags changes too.
    for (int tag = 0; tag < titles.size(); ++tag) {
        addItem(viewColumnsMenu, titles[tag], tag)->setCheckable(true);
        addItem(viewSortByMenu, titles[tag], tag)->setCheckable(true);
    }
    viewColumnsMenu->addSeparator();
    // The two commands have tags 100 and 101, well clear of the column tags, and unlike the
    // columns they are not checkable.
    addItem(viewColumnsMenu, tr("Gather Columns"), viewGatherColumnsTag);
    addItem(viewColumnsMenu, tr("Reset Columns\u2026"), viewResetColumnsTag);
}

ZARNMainMenu::~ZARNMainMenu()
{
    // The menus have no parent widget, so that every window's menu bar can show them.
    for (QMenu *menu : topLevelMenus())
        delete menu;
    // These two are not in topLevelMenus, so the loop above misses them. Submenus need no delete
    // of their own, because each is a child of the menu it was added to.
    delete accountAddMenu;
    delete dockMenuOutlet;
}

// The order here is the order in the menu bar, from left to right. The destructor walks the same
// list, so a menu added here is both shown and deleted, and must not be deleted anywhere else.
QList<QMenu *> ZARNMainMenu::topLevelMenus() const
{
    return {applicationMenu,   fileMenu,         editMenu,        findMenu,
            viewMenu,          accountMenu,      entryMenuOutlet, scheduleMenuOutlet,
            summaryMenuOutlet, windowMenuOutlet, helpMenuOutlet};
}

QAction *ZARNMainMenu::addItem(QMenu *menu, const QString &title, int tag)
{
    // The menu creates and owns the action, so the returned pointer is valid only as long as the
    // menu keeps it.
    QAction *item = menu->addAction(title);
    // Even tag 0 makes the data valid. itemWithTag and the controller's validation use that to
    // tell a tagged item from one that was added without a tag.
    item->setData(tag);
    return item;
}

int ZARNMainMenu::tagOf(const QAction *item)
{
    // A null item and an item without data both give 0, the same as a real tag 0 such as
    // entryNewDepositTag. Where the difference matters, check data().isValid() first, as
    // itemWithTag does.
    return item ? item->data().toInt() : 0;
}

QAction *ZARNMainMenu::itemWithTag(const QMenu *menu, int tag)
{
    // Looks only at the menu's own items, not inside submenus, and the first match wins: tag 20 in
    // the File menu gives Open Recent, not Page Setup, which comes later.
    for (QAction *item : menu->actions())
        if (!item->isSeparator() && item->data().isValid() && tagOf(item) == tag)
            return item;
    return nullptr;
}

bool ZARNMainMenu::isWindowItem(const QAction *item)
{
    // An action without the property yields an invalid variant, which reads as false, as does a
    // null item.
    return item && item->property(windowItemProperty).toBool();
}

void ZARNMainMenu::installInMenuBar(QMenuBar *menuBar) const
{
    // The menu bar does not take ownership, so this object must outlive its use by the bars. As
    // the windows share the same menus, enabling, checking or retitling an item for one window
    // changes it in all of them.
    for (QMenu *menu : topLevelMenus())
        menuBar->addMenu(menu);
}

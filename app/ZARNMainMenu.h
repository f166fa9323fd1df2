// The program's main menu: one set of menus, owned here, that every window's menu bar shows, and
// the outlets by which the windows find them (several also serve as context menus). Items carry
// their tag as the action's data; each menu dispatches its items by tag in one handler.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

class ZARNMainMenu : public QObject
{
    Q_OBJECT
public:
    // Tags of the search options items whose submenus become the two outlets below.
    static constexpr int searchOptionsThisTag = -2;
    static constexpr int searchOptionsLastTag = -3;
    static constexpr int findTag = 1;
    // Tags of the View › Accounts List items.
    static constexpr int accountsListBalancesTag = 0;
    static constexpr int accountsListTodaysBalancesTag = 1;
    static constexpr int accountsListHiddenAccountsTag = 10;
    // Tags of the View menu's tab and expansion items, and of the Columns submenu's commands (its
    // columns and those of Sort By are tagged 0–14).
    static constexpr int viewRegisterTag = 1;
    static constexpr int viewReconcileTag = 2;
    static constexpr int viewSchedulesTag = 3;
    static constexpr int viewSummariesTag = 4;
    static constexpr int viewExpandAllTag = 20;
    static constexpr int viewCollapseAllTag = 21;
    static constexpr int viewGatherColumnsTag = 100;
    static constexpr int viewResetColumnsTag = 101;
    // Tags of the application menu's preferences and update-check items.
    static constexpr int preferencesTag = 1;
    static constexpr int checkForUpdatesTag = 3;
    static constexpr int aboutTag = 4;
    // The Edit menu's items go to the widget with the keyboard focus, which tells whether it can
    // take them; each item is named by its action ("copy", "paste", "selectAll").
    static const QString undoAction;
    static const QString redoAction;
    static const QString cutAction;
    static const QString copyAction;
    static const QString pasteAction;
    static const QString deleteAction;
    static const QString selectAllAction;
    // The File menu's Open Recent item, which stays on while a document loads or a sheet is up.
    static constexpr int openRecentTag = 20;
    // Tags of the Account menu's items that add, edit and remove an account, chosen so that the
    // window's rules for those tags fit them: any time, with an account shown and no folder, with
    // an account shown.
    static constexpr int accountAddTag = 13;
    static constexpr int accountEditTag = 20;
    static constexpr int accountRemoveTag = 10;
    static constexpr int accountLockTag = 60;
    // Opens the options of the whole document, any time.
    static constexpr int allAccountsOptionsTag = 16;
    // Tags of the items that add, edit and remove smart folders and folders, fitted to the same
    // rules: adding any time, editing and removing while one of that kind is shown.
    static constexpr int smartFolderAddTag = 14;
    static constexpr int smartFolderEditTag = 21;
    static constexpr int smartFolderRemoveTag = 11;
    static constexpr int folderAddTag = 15;
    static constexpr int folderEditTag = 22;
    static constexpr int folderRemoveTag = 12;
    // Tags of the Account menu's reconcile commands: reconcile, reset the unreconciled entries,
    // unreconcile.
    static constexpr int reconcileAccountTag = 30;
    static constexpr int resetUnreconciledTag = 31;
    static constexpr int resetReconciledTag = 32;
    // The Schedule menu's item that opens the reminder sheet.
    static constexpr int scheduledEntriesTag = 7;
    // Tags of the Entry menu's items that add and change entries: the window's entry tags 0 to 3
    // (deposit, debit, transfer in, transfer out), then change and duplicate.
    static constexpr int entryNewDepositTag = 0;
    static constexpr int entryNewDebitTag = 1;
    static constexpr int entryNewTransferInTag = 2;
    static constexpr int entryNewTransferOutTag = 3;
    static constexpr int entryChangeTag = 10;
    static constexpr int entryRemoveTag = 11;
    static constexpr int entryDuplicateTag = 12;
    static constexpr int entryGoToTodayTag = 33;
    // The Speak submenu's items: the selection, from the selection on, the whole register.
    static constexpr int entrySpeakEntryTag = 30;
    static constexpr int entryStartSpeakingEntriesTag = 31;
    static constexpr int entrySpeakEntriesTag = 32;
    static constexpr int entryToScheduleTag = 34;
    static constexpr int entryMarkResolvedTag = 41;
    static constexpr int entryMarkTaxDeductibleTag = 42;
    static constexpr int entryMarkVoidTag = 43;
    // The Window menu's item that shows or hides the accounts panel.
    static constexpr int windowShowAccountsTag = 1;

    explicit ZARNMainMenu(QObject *parent = nullptr);
    ~ZARNMainMenu() override;

    // An item with a title and a tag, appended to `menu`.
    static QAction *addItem(QMenu *menu, const QString &title, int tag);
    static int tagOf(const QAction *item);
    static QAction *itemWithTag(const QMenu *menu, int tag);

    // Adds the top-level menus to a window's menu bar.
    void installInMenuBar(QMenuBar *menuBar) const;
    QList<QMenu *> topLevelMenus() const;

    QMenu *file_Menu() const { return fileMenu; }
    QMenu *file_New_Menu() const { return fileNewMenu; }
    QMenu *openRecent_Menu() const { return openRecentMenu; }
    QMenu *import_Menu() const { return importMenu; }
    QMenu *export_Menu() const { return exportMenu; }
    QMenu *find_Menu() const { return findMenu; }
    QMenu *edit_Menu() const { return editMenu; }
    QMenu *view_Menu() const { return viewMenu; }
    QMenu *view_Columns_Menu() const { return viewColumnsMenu; }
    QMenu *view_SortBy_Menu() const { return viewSortByMenu; }
    QMenu *view_SearchOptions_Menu() const { return viewSearchOptionsMenu; }
    QMenu *view_SearchOptions_This_Menu() const { return viewSearchOptionsThisMenu; }
    QMenu *view_SearchOptions_Last_Menu() const { return viewSearchOptionsLastMenu; }
    QMenu *view_AccountsList_Menu() const { return viewAccountsListMenu; }
    QMenu *windowMenu() const { return windowMenuOutlet; }
    QMenu *helpMenu() const { return helpMenuOutlet; }
    QMenu *dockMenu() const { return dockMenuOutlet; }
    QMenu *tallomirMenu() const { return applicationMenu; }
    QMenu *account_Menu() const { return accountMenu; }
    QMenu *account_Menu_Show_Menu() const { return accountShowMenu; }
    QMenu *accountAdd_Menu() const { return accountAddMenu; }
    QMenu *entryMenu() const { return entryMenuOutlet; }
    QMenu *entryMenu_Types_Menu() const { return entryTypesMenu; }
    QMenu *entryMenu_Categories_Menu() const { return entryCategoriesMenu; }
    QMenu *entryMenu_Mark_Menu() const { return entryMarkMenu; }
    QMenu *entryMenu_Speak_Menu() const { return entrySpeakMenu; }
    QMenu *scheduleMenu() const { return scheduleMenuOutlet; }
    QMenu *summaryMenu() const { return summaryMenuOutlet; }

    // The File menu's commands of the document's window (backup, page setup, printing, syncing,
    // showing the package), tagged as the window controller's file_Menu takes them.
    const QList<QAction *> &file_WindowItems() const { return fileWindowItems; }
    static bool isWindowItem(const QAction *item);

protected:
    // Keeps the menus that start empty off until they have items.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addViewItems();
    void nameOutlets();
    static inline const QString viewAccountsListMenuName = QStringLiteral("view_AccountsList_Menu");

    QMenu *fileMenu, *fileNewMenu, *openRecentMenu, *importMenu, *exportMenu, *findMenu;
    QMenu *editMenu;
    QMenu *viewMenu, *viewColumnsMenu, *viewSortByMenu, *viewSearchOptionsMenu;
    QMenu *viewSearchOptionsThisMenu, *viewSearchOptionsLastMenu, *viewAccountsListMenu;
    QMenu *windowMenuOutlet, *helpMenuOutlet, *dockMenuOutlet, *applicationMenu;
    QMenu *accountMenu, *accountShowMenu, *accountAddMenu;
    QMenu *entryMenuOutlet, *entryTypesMenu, *entryCategoriesMenu, *entryMarkMenu, *entrySpeakMenu;
    QMenu *scheduleMenuOutlet, *summaryMenuOutlet;
    QList<QAction *> fileWindowItems;
};

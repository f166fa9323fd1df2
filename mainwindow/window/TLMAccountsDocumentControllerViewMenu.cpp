// The View menu as it acts on this window: the tabs, the register's columns and sort column, the
// expansion of every split entry, and the listing of hidden accounts. The menus are the program's
// one set, shared by every window; the window last made active is the one they act on.

#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMRegisterControllerOutline.h"

#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/tables/QVNSTableViewAdditions.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>

namespace {

// The register columns of the Columns and Sort By items, by tag.
const QStringList &columnIdentifiersByTag()
{
    // The place in this list is the tag: 0 is date, 6 is amount and 14 is dateModified. Inserting
    // a name in the middle would shift the later tags away from their menu items, so a new one
    // belongs at the end.
    static const QStringList identifiers = {
        QStringLiteral("date"),          QStringLiteral("check"),       QStringLiteral("type"),
        QStringLiteral("description"),   QStringLiteral("toFrom"),      QStringLiteral("cleared"),
        QStringLiteral("amount"),        QStringLiteral("balance"),     QStringLiteral("category"),
        QStringLiteral("taxDeductible"), QStringLiteral("notes"),       QStringLiteral("deposit"),
        QStringLiteral("debit"),         QStringLiteral("dateCreated"), QStringLiteral("dateModified")};
    return identifiers;
}
// These two tags share the Columns menu with the column tags, so they must stay above the last
// index of the list. The range test in viewMenu_Columns then lets them through to their own
// branches.
constexpr int gatherColumnsTag = 100;
constexpr int resetColumnsTag = 101;
constexpr int expandAllTag = 20;
constexpr int collapseAllTag = 21;
// This tag is looked for only inside the accounts list menu, so it may repeat a number used
// elsewhere, such as the tag 10 of the All Accounts mode control.
constexpr int hiddenAccountsTag = 10;

// The main menu's items carry their tag as their data.
int tagOf(const QAction *item)
{
    // Only a null item gives -1. An item without data gives 0, since an empty variant converts to
    // 0, and 0 is also the tag of the date column.
    return item ? item->data().toInt() : -1;
}

// The guarded pointer turns null when that controller is destroyed. It stays null until another
// window is activated or connects its menus.
QPointer<TLMAccountsDocumentController> &frontmost()
{
    static QPointer<TLMAccountsDocumentController> controller;
    return controller;
}

// Searches depth first and compares object names, not titles, so translated menus are found too. A
// menu is tested before the menus inside it, and null means that none matched.
QMenu *menuNamed(const QList<QAction *> &items, const QString &name)
{
    for (QAction *item : items)
        if (QMenu *menu = item->menu()) {
            if (menu->objectName() == name)
                return menu;
            if (QMenu *inside = menuNamed(menu->actions(), name))
                return inside;
        }
    return nullptr;
}

// Makes the window's controller the one the menus act on when the window becomes active.
class ActivationWatch : public QObject
{
public:
    // The watch is a child of the controller it names and is deleted with it, which is why a plain
    // pointer is enough for the owner.
    explicit ActivationWatch(TLMAccountsDocumentController *controller)
        : QObject(controller), owner(controller)
    {
    }

protected:
    // Returning false lets the event go on to the window; the watch only takes note of it.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            frontmost() = owner;
        return false;
    }

private:
    TLMAccountsDocumentController *owner;
};

} // namespace

// May be null: before a window has connected its menus, or after the last active one is gone.
// Callers have to test it.
TLMAccountsDocumentController *TLMAccountsDocumentController::frontmostController()
{
    return frontmost();
}

// Every window connects itself to the same menus, so one chosen item reaches all their
// controllers. The test in acts then decides which of them responds.
void TLMAccountsDocumentController::connectAccountSelectionAndViewMenus()
{
    // Without a main window the flag stays false, so a later call can still connect. Once it is
    // set, further calls do nothing; a second round of connections would run each command twice.
    if (menusConnected || !mainWindow)
        return;
    menusConnected = true;
    connectAccountsDrawer();
    // The window counts as frontmost from here on, without waiting for its first activation event.
    frontmost() = this;
    mainWindow->installEventFilter(new ActivationWatch(this));
    // Also true when there is no frontmost controller, so the menus still work in that state. It
    // is copied into the functions below, which run long after this method has returned.
    const auto acts = [this] { return !frontmost() || frontmost() == this; };
    if (entryRegister && entryList_Outline) {
        // The menu commands compare currentOutlineViewController with this object to learn whether
        // the register is the list they act on.
        entryRegisterOutline = std::make_unique<TLMRegisterControllerOutline>(
            entryRegister, TLMRegisterOutline::Kind::entryList);
        setCurrentOutlineViewController(entryRegisterOutline.get());
        // Expanding and collapsing share one handler, which passes the entry on without saying
        // which of the two happened.
        connect(entryList_Outline, &QTreeView::expanded, this,
                [this](const QModelIndex &index) { entryRegisterItemExpandedOrCollapsed(index); });
        connect(entryList_Outline, &QTreeView::collapsed, this,
                [this](const QModelIndex &index) { entryRegisterItemExpandedOrCollapsed(index); });
        connect(entryList_Outline, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex &index) { currentOutlineViewController_DoubleClick(index); });
    }
    if (accountModeControl_)
        connect(accountModeControl_, &QVSegmentedControl::segmentSelected, this,
                [this] { accountModeControl(accountModeControl_); });
    const QList<QAction *> bar = mainWindow->menuBar()->actions();
    // Finds a menu by name, connects it to a member function and returns it, or null if the menu
    // bar has no such menu.
    const auto route = [&](const QString &name, auto handler) {
        QMenu *menu = menuNamed(bar, name);
        // The cast gives this return the same type as the one at the end, which a lambda with a
        // deduced return type requires.
        if (!menu)
            return static_cast<QMenu *>(nullptr);
        connect(menu, &QMenu::triggered, this, [this, menu, acts, handler](QAction *item) {
            // A submenu's item reaches its parent menus too; each menu takes only its own.
            if (acts() && !item->menu() && menu->actions().contains(item))
                (this->*handler)(item);
        });
        return menu;
    };
    route(QStringLiteral("view_Menu"), &TLMAccountsDocumentController::viewMenu);
    // These two menus also need their check marks set. They are worked out each time the menu is
    // about to show, so changes to columns or sorting made elsewhere need no tracking.
    for (QMenu *menu :
         {route(QStringLiteral("view_Columns_Menu"), &TLMAccountsDocumentController::viewMenu_Columns),
          route(QStringLiteral("view_SortBy_Menu"), &TLMAccountsDocumentController::viewMenu_SortBy)})
        if (menu)
            connect(menu, &QMenu::aboutToShow, this, [this, menu, acts] {
                if (acts())
                    menuNeedsUpdate(menu);
            });
    // The submenus are routed separately from their parent because each menu takes only the items
    // it holds itself.
    for (const char *name :
         {"view_SearchOptions_Menu", "view_SearchOptions_This_Menu", "view_SearchOptions_Last_Menu"})
        route(QLatin1String(name), &TLMAccountsDocumentController::viewMenu_SearchOptions);
    route(QStringLiteral("find_Menu"), &TLMAccountsDocumentController::find_MenuItem);
}

// A mode control counts as being in the window when it has a parent. The account view's control is
// asked first, and while it has a parent its answer is final.
bool TLMAccountsDocumentController::isRegisterListShowing() const
{
    if (accountModeControl_ && accountModeControl_->parent()) {
        const int tag = accountModeControl_->selectedSegmentTag();
        // Tags 0 and 1 are the account tabs that count as a register list here; in the All
        // Accounts view it is tag 10.
        return tag == 0 || tag == 1;
    }
    return allAccountsModeControl_ && allAccountsModeControl_->parent() &&
           allAccountsModeControl_->selectedSegmentTag() == 10;
}

// Tags 1 to 4 choose a tab and tags 20 and 21 expand or collapse. In the All Accounts view only
// tag 1 leads to a tab, and 2 to 4 do nothing.
void TLMAccountsDocumentController::viewMenu(QAction *sender)
{
    const bool allAccounts = allAccountsModeControl_ && allAccountsModeControl_->parent();
    switch (tagOf(sender)) {
    case 1:
        allAccounts ? allAccounts_Entries_Enter() : EntryTab_Enter();
        break;
    case 2:
        if (!allAccounts)
            Reconcile_Enter();
        break;
    case 3:
        if (!allAccounts)
            ScheduleTab_Enter();
        break;
    case 4:
        // The All Accounts summary comes with that view.
        if (!allAccounts)
            AccountSummaryTab_Enter();
        break;
    case expandAllTag:
        setExpandedForEntries(true);
        break;
    case collapseAllTag:
        setExpandedForEntries(false);
        break;
    default:
        break;
    }
}

// Choosing a column shows it if it is hidden and hides it if it is shown. Column tags do nothing
// unless the entry register is the current outline.
void TLMAccountsDocumentController::viewMenu_Columns(QAction *sender)
{
    // The second test is needed because two null pointers are equal: with no register outline made
    // and none current, the comparison alone would succeed.
    ZARNOutlineView *outline =
        currentOutlineViewController == entryRegisterOutline.get() && entryRegisterOutline ? entryList_Outline
                                                                                           : nullptr;
    const int tag = tagOf(sender);
    if (outline && tag >= 0 && tag < columnIdentifiersByTag().size()) {
        const QString &identifier = columnIdentifiersByTag()[tag];
        // The result is a place among the columns now shown, and a negative value means that the
        // column is hidden.
        const int position = outline->columns().columnWithIdentifier(identifier);
        if (position < 0) {
            outline->showColumnWithIdentifier(identifier);
        } else {
            // The header's sort indicator uses logical section numbers, so the visible position is
            // converted before the two are compared.
            const int logical = outline->columns().logicalIndex(position);
            // This has to be read before the column is hidden, while the indicator can still point
            // at it.
            const bool sortColumn = outline->header()->sortIndicatorSection() == logical;
            outline->hideColumnWithIdentifier(identifier);
            // If the sort column was the one hidden, the first remaining column is clicked in its
            // place, so the sort column is again one the user can see. With no columns left there
            // is nothing to click.
            if (sortColumn && outline->numberOfColumns() > 0 && entryRegister)
                entryRegister->clickedTableColumn(outline->tableColumns().first()->logicalIndex);
        }
    } else if (tag == gatherColumnsTag) {
        ViewMenu_GatherColumns();
    } else if (tag == resetColumnsTag) {
        ViewMenu_ResetColumns();
    }
    accountPreferencesChanged = true;
}

// Sorting goes through clickedTableColumn, the same call used when the sort column is hidden, so
// there is one way of changing the order.
void TLMAccountsDocumentController::viewMenu_SortBy(QAction *sender)
{
    const int tag = tagOf(sender);
    if (!sender || tag < 0 || tag >= columnIdentifiersByTag().size() || !entryRegister ||
        !entryList_Outline || currentOutlineViewController != entryRegisterOutline.get())
        return;
    const int position = entryList_Outline->columns().columnWithIdentifier(columnIdentifiersByTag()[tag]);
    // A hidden column has no position, and choosing it leaves the sorting as it is.
    if (position >= 0)
        entryRegister->clickedTableColumn(entryList_Outline->columns().logicalIndex(position));
}

// Menus are told apart by object name, the same names under which they were routed. Any other menu
// is left alone.
void TLMAccountsDocumentController::menuNeedsUpdate(QMenu *menu)
{
    if (!menu)
        return;
    if (menu->objectName() == QLatin1String("view_Columns_Menu"))
        ViewMenu_Columns_Populate(menu);
    else if (menu->objectName() == QLatin1String("view_SortBy_Menu"))
        ViewMenu_SortBy_Populate(menu);
}

void TLMAccountsDocumentController::ViewMenu_Columns_Populate(QMenu *menu)
{
    // Both conditions count: the tab must be one that shows a register, and the current outline
    // must be this window's register list.
    const bool showing = isRegisterListShowing() && currentOutlineViewController && entryList_Outline &&
                         currentOutlineViewController->outlineView() == entryList_Outline;
    for (QAction *item : menu->actions()) {
        const int tag = tagOf(item);
        // While the register shows, items outside the column range, such as tags 100 and 101, are
        // left as they are. When it does not show, the test below stops at showing, so the list is
        // not indexed with a tag out of range.
        if (item->isSeparator() || (showing && (tag < 0 || tag >= columnIdentifiersByTag().size())))
            continue;
        item->setCheckable(true);
        item->setChecked(
            showing && entryList_Outline->columns().columnWithIdentifier(columnIdentifiersByTag()[tag]) >= 0);
    }
}

// An empty name means that no sort column is known, and then every item is unchecked. Otherwise
// the item whose tag leads to that name gets the mark.
void TLMAccountsDocumentController::ViewMenu_SortBy_Populate(QMenu *menu)
{
    QString sorted;
    if (isRegisterListShowing() && currentOutlineViewController && entryList_Outline && entryRegister &&
        currentOutlineViewController->outlineView() == entryList_Outline) {
        // The section is a logical number and serves directly as an index into the register's own
        // columns. The range test covers a header without an indicator and a register with fewer
        // columns.
        const int section = entryList_Outline->header()->sortIndicatorSection();
        if (section >= 0 && section < entryRegister->columns().size())
            sorted = entryRegister->columns()[section].identifier;
    }
    for (QAction *item : menu->actions()) {
        if (item->isSeparator())
            continue;
        const int tag = tagOf(item);
        item->setCheckable(true);
        item->setChecked(!sorted.isEmpty() && tag >= 0 && tag < columnIdentifiersByTag().size() &&
                         columnIdentifiersByTag()[tag] == sorted);
    }
}

// Works on whichever outline is current, while the reset below needs a ZARNOutlineView.
void TLMAccountsDocumentController::ViewMenu_GatherColumns()
{
    if (currentOutlineViewController && currentOutlineViewController->outlineView())
        QVNSTableViewAdditions::gatherTableColumns(*currentOutlineViewController->outlineView());
}

// Asks first, in a sheet on the window, and changes nothing before the answer is in.
void TLMAccountsDocumentController::ViewMenu_ResetColumns()
{
    // The cast gives null both for a missing view and for one of another class, so one test covers
    // the two.
    auto *outline = qobject_cast<ZARNOutlineView *>(
        currentOutlineViewController ? currentOutlineViewController->outlineView() : nullptr);
    if (!outline || !mainWindow)
        return;
    QVAlert *alert = QVAlert::alertWithTitle(
        QString(), tr("Are you sure you want to reset this view's columns?"),
        tr("This action can't be undone."), QPixmap(), {tr("OK"), tr("Cancel")}, this);
    if (!alert)
        return;
    // Button 1 is Cancel, the second title in the list above; Escape is tied to it.
    if (QVAlertButton *cancel = alert->buttonAtIndex(1))
        cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    const qint64 answer = alert->runAsSheetForWindow(mainWindow);
    // The alert is released before the answer is examined, so both outcomes free it. Otherwise it
    // would stay until its parent, this controller, goes.
    alert->deleteLater();
    // Only answer 0 goes on to the reset; any other leaves the columns alone.
    if (answer != 0)
        return;
    outline->restoreDefaultTableColumns();
    // The tree's expanding arrows belong to a logical column, so they are moved to whichever
    // column comes first after the reset.
    if (outline->numberOfColumns() > 0)
        outline->setTreePosition(outline->columns().logicalIndex(0));
}

// Works in three steps: it reports the entries whose state will change, changes the outline in one
// go, and then centres the selection again.
void TLMAccountsDocumentController::setExpandedForEntries(bool expanded)
{
    // The register of the account view's first tab, or of the All Accounts view; the reconcile
    // list comes with reconciliation.
    const bool allAccounts = allAccountsModeControl_ && allAccountsModeControl_->parent();
    // Without a mode control the tag counts as 0, the first tab. The method goes on for no tab
    // above that.
    const int tag = accountModeControl_ ? accountModeControl_->selectedSegmentTag() : 0;
    if (allAccounts || tag > 0 || !entryRegister || !entryList_Outline)
        return;
    ZARNOutlineView &outline = *entryList_Outline;
    // While this is set, entryRegisterItemExpandedOrCollapsed ignores the outline's signals, so an
    // entry already reported by the loop is not reported again. Both branches below must clear it.
    expandingOrCollapsingAllSplitEntries = true;
    // Every entry whose rows change is written once, in the window's batch.
    const auto &entries = entryRegister->entries();
    for (int row = 0; row < entries.size(); ++row) {
        const QModelIndex index = entryRegister->index(row, 0);
        // The comparison must come before expandAll or collapseAll, after which nothing would
        // differ. When expanding with row 0 open, row 1 closed and row 2 without children, only
        // row 1 is reported.
        if (entryRegister->hasChildren(index) && outline.isExpanded(index) != expanded)
            entryExpandedOrCollapsed(entries.at(row));
    }
    if (expanded) {
        outline.expandAll();
        expandingOrCollapsingAllSplitEntries = false;
        // The selected rows are read after the expansion, so their numbers fit the new layout.
        // They are then selected again as whole rows.
        const std::vector<qint64> selected = outline.selectedRowIndexes();
        outline.selectionModel()->select(outline.selectionOfRows(selected),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        outline.collapseAll();
        expandingOrCollapsingAllSplitEntries = false;
        outline.viewport()->update();
    }
    // The animation setting is saved, turned off for this one centring, and put back as it was.
    const bool animate = QVNSTableViewAdditions::animateCenterSelection(outline);
    QVNSTableViewAdditions::setAnimateCenterSelection(outline, false);
    QVNSTableViewAdditions::centerSelectionInVisibleArea(outline);
    QVNSTableViewAdditions::setAnimateCenterSelection(outline, animate);
}

// Only top-level rows stand for entries, so an index with a parent is ignored. The row is used
// directly as an index into the register's entries, hence the range test.
void TLMAccountsDocumentController::entryRegisterItemExpandedOrCollapsed(const QModelIndex &index)
{
    // The whole-register commands write their entries themselves.
    if (expandingOrCollapsingAllSplitEntries || !entryRegister || index.parent().isValid())
        return;
    const auto &entries = entryRegister->entries();
    if (index.row() >= 0 && index.row() < entries.size())
        entryExpandedOrCollapsed(entries.at(index.row()));
}

// Besides flipping the setting, this keeps the menu text in step and moves the selection away from
// an account that is about to leave the list.
void TLMAccountsDocumentController::toggleHiddenAccounts()
{
    showHiddenAccounts_ = !showHiddenAccounts_;
    // If the window or the menu is missing, only the new text is skipped. The item names what
    // choosing it next would do: while hidden accounts are listed, it offers to hide them.
    if (mainWindow)
        if (QMenu *accountsList =
                menuNamed(mainWindow->menuBar()->actions(), QStringLiteral("view_AccountsList_Menu")))
            for (QAction *item : accountsList->actions())
                if (!item->isSeparator() && tagOf(item) == hiddenAccountsTag)
                    item->setText(showHiddenAccounts_ ? tr("Hide Hidden Accounts")
                                                      : tr("Show Hidden Accounts"));
    TLMAccountsDocument *document = accountsDocument();
    // Needed only when hidden accounts leave the list. Without a current account, no selection has
    // to move.
    if (!showHiddenAccounts_ && document && currentAccount_) {
        bool hidden = false;
        for (const auto &account : document->accounts_Hidden())
            hidden = hidden || account.get() == currentAccount_;
        // The first visible account takes over, with no folder chosen. If none is visible,
        // selectAccount is given null.
        if (hidden)
            selectAccount(document->accounts_Visible().isEmpty() ? nullptr
                                                                 : document->accounts_Visible().first().get(),
                          std::monostate());
    }
    // The list is drawn after the selection has moved, so it is built with the new setting and the
    // new current account together.
    AccountsList_Redraw();
    Account_Menu_Show_Menu_Populate();
}

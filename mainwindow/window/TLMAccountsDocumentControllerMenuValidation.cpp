// The window's menu items on and off, and retitled, by the rules of store/menus/TLMMenuValidation.h: the
// window describes what it shows and what is selected, and the rules answer. A menu is validated
// as it opens; the menus holding key equivalents are validated again whenever the window's state
// changes, so that a disabled command's keys do nothing either.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/checks/TLMCheckPrintingEligibility.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/menus/TLMMenuValidation.h"
#include "widgets/windows/QVDrawer.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/tables/ZARNTableColumn.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

// What a menu's rules read beyond the window's plain state; each is gathered only for the menus
// that need it, since some walk every entry of an account.
enum Facts : unsigned {
    registerFacts = 1,
    accountFacts = 2,
    checkFacts = 4,
    scheduleFacts = 8,
    summaryFacts = 16
};

unsigned factsFor(TLMMenuKind menu)
{
    switch (menu) {
    case TLMMenuKind::entry:
    case TLMMenuKind::entrySpeak:
    case TLMMenuKind::entryCategories:
    case TLMMenuKind::reconcileContext:
    case TLMMenuKind::viewSortBy:
        return registerFacts;
    case TLMMenuKind::file:
        return registerFacts | checkFacts;
    case TLMMenuKind::account:
        return accountFacts;
    case TLMMenuKind::schedule:
        return scheduleFacts;
    case TLMMenuKind::summary:
        return summaryFacts;
    default:
        return 0;
    }
}

// The File menu's items of the window carry this property (the main menu sets it); the others
// belong to the application.
bool isWindowFileItem(const QAction *item)
{
    return item->property("windowItem").toBool();
}

// The selected entries of a register as the menu rules need them: how many, read from the
// selection's ranges of entry rows, and their marks, read until nothing more can change. A
// register of 100,000 selected entries answers as fast as one of ten.
TLMSelectedEntriesSummary selectedEntriesSummary(const TLMAccountEntryOutlineViewController &list)
{
    TLMSelectedEntriesSummary summary;
    const ZARNOutlineView *outline = list.outlineView();
    if (!outline || !outline->selectionModel() || list.entries().isEmpty())
        return summary;
    // Entry rows are the top level, one to an entry in the register's order; ranges may overlap.
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange &range : outline->selectionModel()->selection())
        if (range.model() == &list && !range.parent().isValid())
            spans.emplace_back(range.top(), range.bottom());
    std::sort(spans.begin(), spans.end());
    const auto &entries = list.entries();
    const int last = int(entries.size()) - 1;
    int next = 0; // rows below this one are counted
    bool marksKnown = false;
    for (const auto &[top, bottom] : spans) {
        const int from = std::max(top, next), to = std::min(bottom, last);
        for (int row = from; row <= to && !marksKnown; ++row)
            marksKnown = summary.noteMarks(*entries.at(row));
        if (to >= from)
            summary.count += to - from + 1;
        next = std::max(next, to + 1);
    }
    return summary;
}

void collectMenus(const QList<QAction *> &items, QList<QMenu *> &menus)
{
    for (const QAction *item : items)
        if (QMenu *menu = item->menu()) {
            menus.append(menu);
            collectMenus(menu->actions(), menus);
        }
}

// Tells the window that it became, or stopped being, the active window.
class MenuStateWatch : public QObject
{
public:
    MenuStateWatch(QObject *parent, std::function<void()> changed)
        : QObject(parent), changed(std::move(changed))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
            changed();
        return false;
    }

private:
    std::function<void()> changed;
};

} // namespace

TLMMenuValidationState TLMAccountsDocumentController::menuValidationState(TLMMenuKind menu) const
{
    return menuValidationStateWithFacts(factsFor(menu));
}

TLMMenuValidationState TLMAccountsDocumentController::menuValidationStateWithFacts(unsigned facts) const
{
    TLMMenuValidationState state;
    TLMAccountsDocument *document = accountsDocument();
    if (!document || closing)
        return state;
    state.openingState = document->openingState();
    state.sheet = windowHasAttachedSheet();
    // The key window: an attached sheet takes the keys from its window. While no window of the
    // program is active (the program is in the background, or a dialog has just gone and the window
    // system has yet to say so), the window
    // that was key stays so, as the menus come back to it.
    const QWidget *active = QApplication::activeWindow();
    state.key =
        mainWindow && !state.sheet &&
        (mainWindow->isActiveWindow() || ((!active || !active->isVisible()) && mainWindow->isVisible()));
    // A sheet is modal to its window only; the rules ask about it apart.
    const QWidget *modalWidget = QApplication::activeModalWidget();
    state.modal = modalWidget && modalWidget->windowModality() == Qt::ApplicationModal;
    // This window's own document is open.
    state.openDocumentCount = 1;
    state.accountCount = document->accounts().size();
    state.currentAccount = currentAccount_ != nullptr;
    if (std::holds_alternative<TLMAccountFolder *>(currentSubAccount_))
        state.subAccount = TLMMenuValidationState::SubAccount::folder;
    else if (std::holds_alternative<TLMFilter *>(currentSubAccount_))
        state.subAccount = TLMMenuValidationState::SubAccount::smartFolder;
    if (accountModeControl_ && accountModeControl_->parent())
        state.accountModeTag = int(accountModeControl_->selectedSegmentTag());
    else if (allAccountsModeControl_ && allAccountsModeControl_->parent())
        state.allAccountsModeTag = int(allAccountsModeControl_->selectedSegmentTag());
    if (accountsDrawer_) {
        using Drawer = TLMMenuValidationState::Drawer;
        switch (accountsDrawer_->state()) {
        case QVDrawer::opening:
            state.drawer = Drawer::opening;
            break;
        case QVDrawer::open:
            state.drawer = Drawer::open;
            break;
        case QVDrawer::closing:
            state.drawer = Drawer::closing;
            break;
        default:
            state.drawer = Drawer::closed;
            break;
        }
    }
    state.entryRemoveConfirm = TLMPreferences::sharedPreferences()->entryRemoveConfirm();

    if (facts & registerFacts)
        if (const TLMAccountEntryOutlineViewController *list = currentListController()) {
            state.selectedEntries = selectedEntriesSummary(*list);
            // Split rows alone make a selection too; they are looked for only without entry rows.
            state.selectionEmpty = state.selectedEntries.count == 0 && list->selection().isEmpty();
            state.registerEntryCount = list->entries().size();
            if (const ZARNOutlineView *outline = list->outlineView())
                for (const ZARNTableColumn *column : outline->tableColumns()) {
                    const int tag = TLMMenuColumnTagOfIdentifier(column->identifier);
                    if (tag >= 0)
                        state.registerColumnTags |= 1u << tag;
                }
        }
    if ((facts & accountFacts) && currentAccount_) {
        state.accountHasResolvedUnreconciledEntries =
            !currentAccount_->resolvedUnreconciledEntries().isEmpty();
        if (state.accountHasResolvedUnreconciledEntries)
            state.accountResolvedBalance = currentAccount_->resolvedBalance();
        state.accountStatementBalance = currentAccount_->statementBalance();
        state.accountReconciled = currentAccount_->reconciledDate() != 0;
        state.accountHasPassword = currentAccount_->hasPassword();
    }
    if (facts & checkFacts) {
        state.canPrintChecks = canPrintChecks();
        state.canPrintChecksFromSelection = canPrintChecksFromSelection();
    }
    if ((facts & scheduleFacts) && currentAccount_) {
        state.accountHasSchedules = !currentAccount_->schedules().isEmpty();
        if (scheduleTableDataSource_)
            state.scheduleSelectedRows = scheduleTableDataSource_->selectedRows().size();
    }
    if (facts & summaryFacts) {
        state.accountHasSelectedSummary = currentAccount_ && currentAccount_->selectedSummary() != nullptr;
        state.documentHasSelectedSummary = document->selectedSummary() != nullptr;
    }
    return state;
}

bool TLMAccountsDocumentController::canPrintChecks() const
{
    if (!accountModeControl_ || !accountModeControl_->parent() || !currentAccount_)
        return false;
    // A folder shown is looked at alone; the account's own list otherwise, its folders not.
    if (auto *const *folder = std::get_if<TLMAccountFolder *>(&currentSubAccount_); folder && *folder)
        return TLMCheckPrintingEligibility::canPrintChecks((*folder)->entries(), QVCurrentDate());
    return TLMCheckPrintingEligibility::canPrintChecks(currentAccount_->entries(), QVCurrentDate());
}

bool TLMAccountsDocumentController::canPrintChecksFromSelection() const
{
    const TLMAccountEntryOutlineViewController *list = currentListController();
    return list && TLMCheckPrintingEligibility::canPrintChecksFromSelection(list->selectedEntries());
}

TLMMenuItemValidation TLMAccountsDocumentController::validateMenuItem(TLMMenuKind menu,
                                                                      const QAction &item) const
{
    return TLMValidateMenuItem(menu, item.data().toInt(), item.text(), menuValidationState(menu));
}

void TLMAccountsDocumentController::validateMenu(QMenu *menu)
{
    if (!menu)
        return;
    const TLMMenuKind kind = TLMMenuKindOfOutlet(menu->objectName());
    // The application validates its own File items; the window's go through validateFileMenuItem.
    if (kind == TLMMenuKind::other || kind == TLMMenuKind::fileNew)
        return;
    if (kind == TLMMenuKind::file) {
        for (QAction *item : menu->actions())
            if (!item->isSeparator() && isWindowFileItem(item))
                item->setEnabled(validateFileMenuItem(item->data().toInt()));
        return;
    }
    unsigned facts = factsFor(kind);
    // The account's reconciliation and password are read only for the items that ask for them,
    // since they walk the account's entries.
    if (kind == TLMMenuKind::account) {
        const QList<QAction *> items = menu->actions();
        if (std::none_of(items.begin(), items.end(), [](const QAction *item) {
                const int tag = item->data().toInt();
                return tag == 30 || tag == 31 || tag == 32 || tag == 60;
            }))
            facts &= ~unsigned(accountFacts);
    }
    const TLMMenuValidationState state = menuValidationStateWithFacts(facts);
    for (QAction *item : menu->actions()) {
        if (item->isSeparator())
            continue;
        const TLMMenuItemValidation answer =
            TLMValidateMenuItem(kind, item->data().toInt(), item->text(), state);
        // An import whose command has not come yet stays off.
        item->setEnabled(answer.enabled && (kind != TLMMenuKind::importItems ||
                                            (importCommands_ && importCommands_->importsKind(item->data().toInt()))));
        if (answer.title && item->text() != *answer.title)
            item->setText(*answer.title);
    }
}

QList<QMenu *> TLMAccountsDocumentController::validatedMenus() const
{
    QList<QMenu *> menus;
    if (mainWindow && mainWindow->menuBar())
        collectMenus(mainWindow->menuBar()->actions(), menus);
    menus.removeIf(
        [](const QMenu *menu) { return TLMMenuKindOfOutlet(menu->objectName()) == TLMMenuKind::other; });
    return menus;
}

void TLMAccountsDocumentController::validateMenusWithKeyEquivalents()
{
    // The menus are shared by every window: only the window they act on sets them.
    if (frontmostController() && frontmostController() != this)
        return;
    for (QMenu *menu : validatedMenus()) {
        const QList<QAction *> items = menu->actions();
        if (std::any_of(items.begin(), items.end(),
                        [](const QAction *item) { return !item->shortcut().isEmpty(); }))
            validateMenu(menu);
    }
}

void TLMAccountsDocumentController::windowMenuStateDidChange()
{
    // A closed window has let go of the shared menus, which may be gone by now.
    if (closing)
        return;
    // At once, so that the next key finds its item right, and again once the event that changed
    // the window has been handled, when every part of the window has caught up.
    validateMenusWithKeyEquivalents();
    if (!menuValidationTimer.isActive())
        menuValidationTimer.start(0);
}

void TLMAccountsDocumentController::connectMenuValidation()
{
    if (menuValidationConnected || !mainWindow)
        return;
    menuValidationConnected = true;
    menuValidationTimer.setSingleShot(true);
    connect(&menuValidationTimer, &QTimer::timeout, this, [this] { validateMenusWithKeyEquivalents(); });
    for (QMenu *menu : validatedMenus())
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            if (!frontmostController() || frontmostController() == this)
                validateMenu(menu);
        });
    // What the rules read: the window's activation, the page shown, the view's mode, the
    // registers' entries and selections, the panel.
    mainWindow->installEventFilter(new MenuStateWatch(this, [this] { windowMenuStateDidChange(); }));
    const auto changed = [this] { windowMenuStateDidChange(); };
    // A dialog or panel that goes away may leave no window active, which gives the keys back here.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::focusWindowChanged, this, changed);
    if (mainTabView)
        connect(mainTabView, &QStackedWidget::currentChanged, this, changed);
    for (QVSegmentedControl *control : {accountModeControl_, allAccountsModeControl_})
        if (control)
            connect(control, &QVSegmentedControl::segmentSelected, this, changed);
    for (TLMAccountEntryOutlineViewController *list :
         {entryRegister, reconcileRegister, allAccountsRegister}) {
        if (!list)
            continue;
        connect(list, &QAbstractItemModel::modelReset, this, changed);
        connect(list, &QAbstractItemModel::rowsInserted, this, changed);
        connect(list, &QAbstractItemModel::rowsRemoved, this, changed);
        if (list->outlineView() && list->outlineView()->selectionModel())
            connect(list->outlineView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    changed);
    }
    if (accountsDrawer_) {
        connect(accountsDrawer_, &QVDrawer::didOpen, this, changed);
        connect(accountsDrawer_, &QVDrawer::didClose, this, changed);
    }
    windowMenuStateDidChange();
}

void TLMAccountsDocumentController::showAccounts_MenuItem()
{
    toggleAccountsDrawer();
    windowMenuStateDidChange();
}

// The one-time set-up of the document window, once its layout "AccountsDocument" is loaded: the
// steps wire and adjust what the layout holds, make what it does not (the register controllers,
// the drawer's frame, the two shortcuts), apply the preferences, restore the frame, show the
// window and schedule postLoad. They run in a fixed order, because later steps read what earlier
// ones set (the balance modes need the populated pop-ups, the default view state the registers).
//
// A control the window does not hold yet is skipped by every step. The steps that belong to the
// sheets and panes still to come (the entry, schedule, account and options sheets, the reconcile,
// schedule and summary panes) each sit in a function named for their sheet or pane.
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "register/TLMEntryColumn.h"

#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVGeometry.h"
#include "mainwindow/accountactions/TLMBalanceMode.h"
#include "mainwindow/services/TLMApplicationShellServices.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVUserDefaults.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/tables/QVNSTableViewAdditions.h"
#include "widgets/tables/ZARNTableColumn.h"
#include "widgets/windows/QVDrawer.h"
#include "widgets/windows/QVDrawerFrameView.h"

#include "ui_AccountsDocument.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

TLMAccountsDocumentController::ScreenSource &screenSource()
{
    static TLMAccountsDocumentController::ScreenSource source;
    return source;
}

// The registers and tables whose headers the window draws 17 high; those not in the window yet
// are skipped.
constexpr const char *headerHeightTables[] = {
    "entryList_Outline",
    "reconcileList_Outline",
    "schedule_Table",
    "accountSummary_Summaries_Table",
    "allAccountsEntries_Outline",
    "allAccounts_AccountSummary_Summaries_Table",
    "debitSheet_Split_Table",
    "depositSheet_Split_Table",
    "schedule_DebitSheet_Split_Table",
    "schedule_DepositSheet_Split_Table",
    "accountEditSheet_Descriptions_Outline",
    "accountEditSheet_ToFrom_Outline",
    "accountEditSheet_Types_Table",
    "allAccountsOptionsSheet_Categories_Outline",
    "allAccountsOptionsSheet_Currencies_Table",
    "scheduleReminderList",
};
constexpr int tableHeaderHeight = 17;
// The tag (the item's data) of the View menu's item that shows or hides the hidden accounts.
constexpr int hiddenAccountsMenuTag = 10;

// What the window system draws around the window: its frame less its contents.
QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                    frame.bottom() - inside.bottom());
}

// The header section of the column the model names `identifier`; -1 when there is none.
int sectionWithIdentifier(const QTreeView *view, const QString &identifier)
{
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return -1;
    for (int section = 0; section < model->columnCount(); ++section)
        if (model->headerData(section, Qt::Horizontal, ZARNTableColumn::identifierRole).toString() ==
            identifier)
            return section;
    return -1;
}

// The item of a balance pop-up with the mode's tag, else the first item, whose tag becomes the
// mode: a mode with no item (7, or one from a later version) falls back to Balance.
int32_t selectBalanceMode(ZARNChiseledTextPopUpButton *popUp, int32_t mode)
{
    if (!popUp || !popUp->menu() || popUp->menu()->actions().isEmpty())
        return mode;
    if (!popUp->itemWithTag(mode)) {
        popUp->selectItemAtIndex(0);
        return int32_t(popUp->selectedTag());
    }
    popUp->selectItemWithTag(mode);
    return mode;
}

} // namespace

void TLMAccountsDocumentController::setScreenSource(ScreenSource source)
{
    screenSource() = std::move(source);
}

TLMAccountsDocumentController::ScreenFrames
TLMAccountsDocumentController::screenForWindow(const QWidget *window)
{
    if (screenSource())
        return screenSource()(window);
    const QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {QRect(0, 0, defaultWindowWidth, defaultWindowHeight),
                QRect(0, 0, defaultWindowWidth, defaultWindowHeight)};
    return {screen->geometry(), screen->availableGeometry()};
}

void TLMAccountsDocumentController::awakeFromNib()
{
    // 1: every later layout that names the controller as its owner comes here again.
    if (awakened)
        return;
    awakened = true;
    // The program goes on with this document rather than quitting after the last one.
    cancelPendingAfterClose();

    mainWindow = new TLMAccountsDocumentWindow;
    mainWindow->setObjectName(nibName);
    Ui::AccountsDocument form;
    form.setupUi(mainWindow);
    accountsDrawer_Accounts_Outline = form.VRE_accountsDrawer_Accounts_Outline;
    accountsDrawer_View = form.VRE_accountsDrawer_View;
    entryList_Outline = form.entryList_Outline;
    reconcileList_Outline = form.reconcileList_Outline;
    allAccountsEntries_Outline = form.allAccountsEntries_Outline;
    entrySearchField = form.search_Field;
    accountBalance_PopUp = form.accountBalance_PopUp;
    accountBalance_Field = form.accountBalance_Field;
    accountBalance_Scoop = form.accountBalance_Scoop;
    allAccounts_AccountBalance_PopUp = form.allAccounts_AccountBalance_PopUp;
    allAccounts_AccountBalance_Field = form.allAccounts_AccountBalance_Field;
    allAccounts_AccountBalance_Scoop = form.allAccounts_AccountBalance_Scoop;
    mainTabView = form.mainTabView;
    modeControlView = form.modeControlView;
    form.mainSplitView->setStretchFactor(1, 1);
    mainWindow->layout()->setMenuBar(mainWindow->menuBar());
    if (TLMApplicationShellServices *menus = TLMApplicationShellServices::shared())
        menus->installMainMenuInMenuBar(mainWindow->menuBar());

    // 2: closing the window closes the document.
    mainWindow->setWindowShouldClose([this] { return windowShouldClose(); });
    // 3: before any account's state reaches the register, so the templates hold the layout's
    // columns.
    entryRegister = new TLMAccountEntryOutlineViewController(this);
    entryRegister->setDocument(accountsDocument());
    entryRegister->setTableIdentifier(TLMAccountPreferencesKeys::entryTable);
    entryRegister->setOutlineView(entryList_Outline);
    hideColumnsOutOfDefaultLayout(entryList_Outline, false);
    storeDefaultAccountPreferences();
    entryRegister->setAccountPreferencesChangedHandler([this] { accountPreferencesChanged = true; });
    // 4, 5.
    setUpDrawer(accountsDrawer_View);
    // 6: at once, and whenever the preference changes.
    useColorsForAccountBalancesAndTotalsDidChange();
    notificationObservations.append(QVNotificationCenter::defaultCenter().addObserver(
        TLMPreferencesValueDidChangeNotification, TLMPreferences::sharedPreferences(),
        [this](const QVNotification &notification) {
            if (notification.userInfo.value(TLMPreferencesValueDidChangeKey).toString() ==
                QLatin1String("useColorsForAccountBalancesAndTotals"))
                useColorsForAccountBalancesAndTotalsDidChange();
        },
        this));
    // The figures take the new colours, and formats, of changed preferences.
    notificationObservations.append(QVNotificationCenter::defaultCenter().addObserver(
        TLMPreferencesDidChangeNotification, nullptr,
        [this](const QVNotification &) {
            if (shownUseColorsForAccountBalancesAndTotals !=
                TLMPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals())
                useColorsForAccountBalancesAndTotalsDidChange();
            AccountBalance_Field_Update();
            allAccounts_AccountBalance_Field_Update();
        },
        this));
    // 7.
    TLMApplicationShellServices *shell = TLMApplicationShellServices::shared();
    if (QMenu *accountsList = shell ? shell->view_AccountsList_Menu() : nullptr)
        for (QAction *item : accountsList->actions())
            if (!item->isSeparator() && item->data().isValid() &&
                item->data().toInt() == hiddenAccountsMenuTag)
                item->setText(showHiddenAccounts_ ? tr("Hide Hidden Accounts") : tr("Show Hidden Accounts"));
    // 8: the adjustments for the platform's system versions line controls up on that platform only.
    // 9.
    for (const char *name : headerHeightTables)
        if (auto *table = mainWindow->findChild<QTreeView *>(QLatin1String(name)))
            table->header()->setFixedHeight(tableHeaderHeight);
    // 10.
    EntrySheets_RetainToFromBoxes();
    // 11: shortcuts of the window that no button shows.
    const auto shortcut = [this](const char *name, const QKeySequence &keys,
                                 void (TLMAccountsDocumentController::*action)(QObject *)) {
        auto *item = new QAction(mainWindow);
        item->setObjectName(QLatin1String(name));
        item->setShortcut(keys);
        item->setShortcutContext(Qt::WindowShortcut);
        connect(item, &QAction::triggered, this, [this, item, action] { (this->*action)(item); });
        mainWindow->addAction(item);
    };
    shortcut("depositEntry_Shortcut", QKeySequence(Qt::CTRL | Qt::Key_Plus),
             &TLMAccountsDocumentController::depositEntry_MenuItem);
    shortcut("schedule_Deposit_Shortcut", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Plus),
             &TLMAccountsDocumentController::schedule_Deposit_MenuItem);
    // 12: the mode controls live outside the window and go into it with their view.
    accountModeControl_ = new QVSegmentedControl;
    accountModeControl_->setObjectName(QStringLiteral("accountModeControl"));
    accountModeControl_->addSegment(tr("Register"), 0);
    accountModeControl_->addSegment(tr("Reconcile"), 1);
    accountModeControl_->addSegment(tr("Schedules"), 2);
    accountModeControl_->addSegment(tr("Summaries"), 3);
    allAccountsModeControl_ = new QVSegmentedControl;
    allAccountsModeControl_->setObjectName(QStringLiteral("allAccountsModeControl"));
    allAccountsModeControl_->addSegment(tr("Entries"), 10);
    allAccountsModeControl_->addSegment(tr("Summary"), 11);
    // 13: the reminder sheet's pop-up comes with that sheet.
    const QList<QImage> arrow =
        ZARNNSImageAdditions::imageNamed(QStringLiteral("chiseledPopUp_DownArrow_White"));
    for (ZARNChiseledTextPopUpButton *popUp : {accountBalance_PopUp, allAccounts_AccountBalance_PopUp})
        if (popUp) {
            popUp->setDownArrowIdleImage(arrow);
            popUp->setDownArrowMouseOverImage(arrow);
            popUp->setDownArrowMouseDownImage(arrow);
        }
    // 14, 16.
    ReconcilePane_SetUpControls();
    // 15.
    applyScreenshotMode();
    // 17.
    updateTableFonts();
    updateTableRowHeights();
    // 18, 19.
    SummaryPanes_SetUpSplitViews();
    Sheets_SetUpBackgrounds();
    // 20: the search fields send their text, cancel buttons and menus here.
    quickFilters_ = TLMQuickFilterServices::makeQuickFilters(mainWindow, *this);
    // 21: the entry list and the reconcile list.
    reconcileRegister = new TLMAccountEntryOutlineViewController(this);
    reconcileRegister->setDocument(accountsDocument());
    reconcileRegister->setTableIdentifier(TLMAccountPreferencesKeys::reconcileTable);
    reconcileRegister->setOutlineView(reconcileList_Outline);
    hideColumnsOutOfDefaultLayout(reconcileList_Outline, false);
    setUpRegister(entryList_Outline, entryRegister, true);
    setUpRegister(reconcileList_Outline, reconcileRegister, true);
    // 22: the accounts outline's columns come with the accounts list. 23.
    EntrySheets_SetUp();
    // 24.
    if (accountsDrawer_Accounts_Outline) {
        accountsDrawer_Accounts_Outline->setSelectionMode(QAbstractItemView::SingleSelection);
        accountsDrawer_Accounts_Outline->clearSelection();
    }
    // 25, 26.
    AccountsDrawer_SetInitialWidth();
    // 27 to 30.
    AccountEditSheet_SetUp();
    SchedulePane_SetUpList();
    ScheduleSheets_SetUp();
    ScheduleReminderSheet_SetUpList();
    // 31.
    TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    accountBalanceMode_ = preferences->balanceMode();
    AccountBalance_PopUp_Populate();
    accountBalanceMode_ = selectBalanceMode(accountBalance_PopUp, accountBalanceMode_);
    if (accountBalance_Field)
        accountBalance_Field->clear();
    // 32: the registers were made with their lists (21); the entry list shows first, so its
    // register is the current one.
    mainTabViewSelectTabViewItemWithIdentifier(QStringLiteral("entry"));
    SchedulePane_MakeDataSources();
    // 33.
    updateTableRowHeights();
    updateRegisterAppearance();
    // 34 to 36.
    SummaryPanes_MakeSummaryViews();
    EntrySheets_MakeDatePickers();
    ScheduleSheets_MakeDatePickers();
    EntrySheets_SetUpTabs();
    ScheduleSheets_SetUpTabs();
    // 37.
    allAccounts_AccountBalanceMode = preferences->allAccountsBalanceMode();
    allAccounts_AccountBalance_PopUp_Populate();
    allAccounts_AccountBalanceMode =
        selectBalanceMode(allAccounts_AccountBalance_PopUp, allAccounts_AccountBalanceMode);
    if (allAccounts_AccountBalance_Field)
        allAccounts_AccountBalance_Field->clear();
    // 38.
    OptionsSheet_SetUp();
    // 39: the All Accounts register copies amounts in the document's currency and takes no pastes.
    allAccountsRegister = new TLMAccountEntryOutlineViewController(this);
    allAccountsRegister->setDocument(accountsDocument());
    allAccountsRegister->setTableIdentifier(TLMAccountPreferencesKeys::allAccountsTable);
    allAccountsRegister->setOutlineView(allAccountsEntries_Outline);
    hideColumnsOutOfDefaultLayout(allAccountsEntries_Outline, true);
    storeDefaultAllAccountsPreferences();
    setUpRegister(allAccountsEntries_Outline, allAccountsRegister, false);
    if (allAccountsEntries_Outline)
        allAccountsEntries_Outline->setCopyWithBaseCurrencyConversion(true);
    connectAllAccountsView();
    updateRegisterAppearance();
    // 40.
    registerForNotifications();
    languageAndRegionSettingsDidChange();
    updateImageTints();
    initButtonImages();
    // 41, 42: the desktop neither restores nor cascades this window. 43.
    restoreWindowFrame();
    // 44.
    if (entrySearchField)
        entrySearchField->setFocus();
    accountModeControl_->selectSegmentWithTag(0);
    // 45: the end of editing in entry fields comes with the entry sheets. 46.
    selectAccountOfPreviousVersion();
    // 47.
    allAccountsModeControl_->selectSegmentWithTag(10);
    accountModeControl_->selectSegmentWithTag(0);
    accounts_Enter();
    EntryTab_Enter();
    resetSearchFields();
    // 48.
    allAccountsRegister->setAccountPreferences(TLMAccountPreferences::defaultAllAccountsPreferences());
    entryRegister->setAccountPreferences(TLMAccountPreferences::defaultAccountPreferences());
    reconcileRegister->setAccountPreferences(TLMAccountPreferences::defaultAccountPreferences());
    // 49, 50.
    TLMAccountsDocument *document = accountsDocument();
    const std::shared_ptr<TLMAccount> current =
        document ? document->accountWithIdee(document->currentAccountIdee()) : nullptr;
    if (current)
        accounts_Enter();
    else
        allAccounts_Enter();
    if (document) {
        allAccountsRegister->setAccountPreferences(
            document->accountPreferencesForAccountWithIdee(QVUIID{0, 0}));
        if (current)
            entryRegister->setAccountPreferences(
                document->accountPreferencesForAccountWithIdee(current->idee()));
    }
    // 51.
    setupCustomComboBoxBehavior();
    updateMainWindowTitle();
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
    if (entrySearchField)
        entrySearchField->setFocus();
    // 52: postLoad once the document is unlocked; a locked one waits for its password sheet.
    postLoadTimer.start();
    // 53.
    Entry_SyncInterface();
    AllAccountsEntries_SyncInterface();
    // 54: the day change is looked at again 15 seconds on.
    lastSystemTimeChangeDate = QVNSDateAdditions::dateNumber(QDateTime::currentDateTime());
    systemTimeChangeTimer.setSingleShot(true);
    connect(&systemTimeChangeTimer, &QTimer::timeout, this, [this] { systemTimeChange(); });
    systemTimeChangeTimer.start(15000);
    // 55.
    accountPreferencesChanged = false;
    saveAccountPreferences = false;
    AccountsList_SetUp();
    connectEntryActions();
    connectEntryDelete();
    connectWindowDelegates();
    orderTabChain();
    fitWindowMinimumWidthToPanel();
}

void TLMAccountsDocumentController::orderTabChain()
{
    if (!mainWindow)
        return;
    // Tab walks the window as it is read: the accounts panel when it stands on the left, then the
    // main area from its mode control down through the toolbar and the search field to the
    // register and the balance under it; a panel on the right comes last. Hidden pages are
    // skipped by Tab itself. A mode control put into the window joins the chain at its end, so the
    // chain is laid again each time one is.
    const auto named = [this](const char *name) {
        return mainWindow->findChild<QWidget *>(QLatin1String(name));
    };
    const QList<QWidget *> panel = {accountsDrawer_Accounts_Outline, named("VRE_accountsDrawer_Add_Button"),
                                    named("VRE_accountsDrawer_Edit_Button"),
                                    named("VRE_accountsDrawer_Remove_Button")};
    const QList<QWidget *> main = {accountModeControl_,
                                   allAccountsModeControl_,
                                   named("depositEntry_Button"),
                                   named("debitEntry_Button"),
                                   named("transferEntry_Button"),
                                   named("editEntry_Button"),
                                   named("deleteEntry_Button"),
                                   entrySearchField,
                                   entryList_Outline,
                                   accountBalance_PopUp,
                                   named("reconcile_Search_Field"),
                                   reconcileList_Outline,
                                   named("allAccounts_EditEntry_Button"),
                                   named("allAccounts_DeleteEntry_Button"),
                                   named("allAccounts_Search_Field"),
                                   allAccountsEntries_Outline,
                                   allAccounts_AccountBalance_PopUp};
    const bool panelFirst = !accountsDrawer_ || accountsDrawer_->edge() != QVDrawer::rightEdge;
    QWidget *previous = nullptr;
    for (QWidget *control : panelFirst ? panel + main : main + panel) {
        // The mode control not shown stands outside the window.
        if (!control || control->window() != mainWindow)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void TLMAccountsDocumentController::setUpDrawer(QWidget *content)
{
    if (!content)
        return;
    // 4: the drawer shows the accounts panel; the panel's keys run from the list through its
    // buttons and back.
    accountsDrawer_ = new QVDrawer(this);
    accountsDrawer_->setParentWindow(mainWindow);
    accountsDrawer_->setContentView(content);
    // It opens on the user's edge once the window is filled.
    auto *add = mainWindow->findChild<QAbstractButton *>(QStringLiteral("VRE_accountsDrawer_Add_Button"));
    if (add) {
        const QImage image = ZARNNSImageAdditions::imageNamed(QStringLiteral("accountadd_small")).value(0);
        if (!image.isNull()) {
            add->setIcon(QIcon(QPixmap::fromImage(image)));
            add->setIconSize(image.deviceIndependentSize().toSize());
            add->setText(QString());
        }
    }
    // 5: the panel's rounded frame lies behind its controls, its corners rounded away from the
    // window.
    accountsDrawerFrameView = new QVDrawerFrameView(content);
    accountsDrawerFrameView->setObjectName(QStringLiteral("accountsDrawerFrameView"));
    accountsDrawerFrameView->setDrawer(accountsDrawer_);
    accountsDrawerFrameView->setDrawerParentWindow(mainWindow);
    accountsDrawerFrameView->setEdge(accountsDrawer_->edge());
    accountsDrawerFrameView->lower();
}

void TLMAccountsDocumentController::AccountsDrawer_SetInitialWidth()
{
    TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    if (preferences->accountsDrawerWidth() < 0) {
        float width = narrowScreenDrawerWidth;
        if (screenForWindow(mainWindow).frame.width() >= wideScreenWidth) {
            const int accounts =
                sectionWithIdentifier(accountsDrawer_Accounts_Outline, QStringLiteral("accounts"));
            if (accounts >= 0)
                accountsDrawer_Accounts_Outline->header()->resizeSection(accounts,
                                                                         wideScreenAccountsColumnWidth);
            width = wideScreenDrawerWidth;
        }
        // Never narrower than the names need in the user's font.
        preferences->setAccountsDrawerWidth(std::max(width, float(accountsPanelWidthForNames())));
    }
    if (accountsDrawer_) {
        const double height = accountsDrawer_View ? accountsDrawer_View->height() : 0;
        accountsDrawer_->setContentSize(QSizeF(preferences->accountsDrawerWidth(), height));
    }
}

int TLMAccountsDocumentController::accountsPanelWidthForNames() const
{
    // A name of twenty letters after its icon, and "All Accounts" in its larger face, beside a
    // balance of five figures; with the cells' margins, the list's indentation, frame and scroll
    // bar, and the panel's margins around the list.
    const QFontMetricsF names(accountsListFont());
    const QFontMetricsF allAccounts(allAccountsListFont());
    const qreal nameText = std::max(names.horizontalAdvance(QLatin1Char(' ')) + 20 * names.averageCharWidth(),
                                    allAccounts.horizontalAdvance(tr("All Accounts") + QLatin1Char(' ')));
    QTreeView *list = accountsDrawer_Accounts_Outline;
    const QStyle *style = list ? list->style() : QApplication::style();
    const int cellMargins = 4 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const qreal nameColumn = accountsListIndentation + accountsListIconSize.width() + cellMargins + nameText;
    const QFontMetricsF header(list ? list->header()->font() : QApplication::font());
    const qreal balanceColumn =
        cellMargins + std::max(names.horizontalAdvance(QStringLiteral("$ 00,000.00")),
                               header.horizontalAdvance(tr("Balance")) +
                                   2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list));
    const int frame = list ? 2 * list->frameWidth() : 4;
    const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const QMargins margins = accountsDrawer_View && accountsDrawer_View->layout()
                                 ? accountsDrawer_View->layout()->contentsMargins()
                                 : QMargins();
    return int(std::ceil(nameColumn + balanceColumn)) + frame + scrollBar + margins.left() + margins.right();
}

int TLMAccountsDocumentController::defaultWindowWidthForContents() const
{
    // The accounts panel at its width for names beside the register with every column at its
    // width (a text column at least as wide as its title), its frame, a scroll bar and the main
    // area's margins: no figure and no title is cut in a new window.
    int columns = 0;
    int chrome = 0;
    if (const ZARNOutlineView *outline = entryList_Outline) {
        const QHeaderView *header = outline->header();
        for (const ZARNTableColumn *column : outline->tableColumns())
            columns += std::max(header->sectionSize(column->logicalIndex),
                                header->sectionSizeHint(column->logicalIndex));
        const QStyle *style = outline->style();
        chrome = 2 * outline->frameWidth() +
                 style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, outline) +
                 2 * style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, outline);
    }
    return std::max(int(defaultWindowWidth), accountsPanelWidthForNames() + columns + chrome);
}

void TLMAccountsDocumentController::hideColumnsOutOfDefaultLayout(ZARNOutlineView *outline, bool allAccounts)
{
    if (!outline)
        return;
    // A register shows at first what fits the window's first frame; the View menu's Columns
    // submenu brings the others. Only All Accounts lists several accounts, and gives its room to
    // their names rather than to a running balance across them.
    QStringList hidden{TLMEntryColumn::notes};
    if (allAccounts)
        hidden << TLMEntryColumn::balance << TLMEntryColumn::taxDeductible;
    else
        hidden << TLMEntryColumn::account;
    for (const QString &identifier : std::as_const(hidden))
        outline->hideColumnWithIdentifier(identifier);
    // What resetting the columns goes back to.
    outline->saveDefaultTableColumns();
}

void TLMAccountsDocumentController::setUpRegister(TLMAccountEntryOutlineView *outline,
                                                  TLMAccountEntryOutlineViewController *controller,
                                                  bool pastes)
{
    if (!outline || !controller)
        return;
    // The columns of text share the register's width in proportion, so that the last column ends
    // at its right edge and no figure needs scrolling to; dates, figures and marks keep theirs.
    outline->header()->setStretchLastSection(false);
    QVNSTableViewAdditions::keepColumnsFittedInProportion(
        *outline, [](const ZARNTableColumn &column) { return TLMEntryColumn::isText(column.identifier); });
    outline->setCanCopy(true);
    outline->setCanPaste(pastes);
    setUpRegisterPasteboard(outline);
    // Entries are dragged out of, and entries and files dropped on, the registers of an account.
    if (pastes)
        setUpRegisterDragAndDrop(outline, controller);
    outline->setAlternatingRowColors(true);
    outline->setSheetShownQuery([this] { return windowHasAttachedSheet(); });
    // The View menu's Columns submenu is the header's menu.
    TLMApplicationShellServices *shell = TLMApplicationShellServices::shared();
    if (QMenu *columns = shell ? shell->view_Columns_Menu() : nullptr) {
        QHeaderView *header = outline->header();
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QWidget::customContextMenuRequested, header,
                [header, columns](const QPoint &at) { columns->popup(header->mapToGlobal(at)); });
    }
    // The figure under the register follows its selection, when the figure is the selection's.
    const auto follow = [this, controller] {
        if (currentListController() != controller)
            return;
        const auto followsSelection = [](int32_t mode) {
            return mode == TLMBalanceModeSelectionTotal || mode == TLMBalanceModeRunningBalance;
        };
        if (controller == allAccountsRegister) {
            if (followsSelection(allAccounts_AccountBalanceMode))
                allAccounts_AccountBalance_Field_Update();
        } else if (followsSelection(accountBalanceMode_)) {
            AccountBalance_Field_Update();
        }
    };
    // The outline keeps its selection model while its rows change.
    if (QItemSelectionModel *selection = outline->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, follow);
}

void TLMAccountsDocumentController::applyScreenshotMode()
{
    if (!QVUserDefaults::boolForKey(QStringLiteral("screenshotMode")))
        return;
    const QSizeF size = QVSizeFromString(
        QVUserDefaults::objectForKey(QStringLiteral("screenshotModeMainWindowMinSize")).toString());
    if (!(size.width() > 0 && size.height() > 0))
        return;
    mainWindow->setMinimumSize(size.toSize());
    screenshotMinimumSize = true;
    // Columns may then be made as narrow as the kit allows; the schedule list comes with its pane.
    for (ZARNOutlineView *list : {static_cast<ZARNOutlineView *>(entryList_Outline),
                                  static_cast<ZARNOutlineView *>(reconcileList_Outline)})
        if (list)
            for (ZARNTableColumn *column : list->tableColumns())
                column->minWidth = 10;
}

void TLMAccountsDocumentController::restoreWindowFrame()
{
    // The platform window first, so that the frame around the window is known.
    std::ignore = mainWindow->winId();
    const QRect available = screenForWindow(mainWindow).available;
    const QMargins margins = frameMargins(mainWindow);
    // As large as the screen's free area allows, up to the default size, centred; then the frame
    // the user left it with, when there is one.
    QRect frame(
        0, 0, std::min(available.width() - margins.left() - margins.right(), defaultWindowWidthForContents()),
        std::min(available.height() - margins.top() - margins.bottom(), int(defaultWindowHeight)));
    frame.moveCenter(available.center());
    mainWindow->setGeometry(frame);
    const QByteArray saved = QVUserDefaults::objectForKey(windowFrameAutosaveName).toByteArray();
    if (saved.isEmpty() || !mainWindow->restoreGeometry(saved))
        return; // none, or unreadable: the centred frame stays
    // A frame left on a screen that is gone, or larger than this one, comes back whole onto it:
    // a window nobody can reach cannot even be closed.
    QRect restored = mainWindow->geometry().marginsAdded(margins);
    if (available.contains(restored))
        return;
    restored.setSize(restored.size().boundedTo(available.size()));
    restored.moveLeft(
        std::clamp(restored.left(), available.left(), available.right() + 1 - restored.width()));
    restored.moveTop(std::clamp(restored.top(), available.top(), available.bottom() + 1 - restored.height()));
    mainWindow->setGeometry(restored.marginsRemoved(margins));
}

void TLMAccountsDocumentController::selectAccountOfPreviousVersion()
{
    TLMAccountsDocument *document = accountsDocument();
    const QVariant update = TLMPreferences::updateData().value(QStringLiteral("2.5"));
    if (!document || update.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap selection = update.toMap();
    const QVariant accountIndex = selection.value(QStringLiteral("selectedAccountIndex"));
    const auto setSubAccountIdee = [document](const TLMAccount::SubAccount &subAccount) {
        QVUIID idee = QVUIIDNull();
        if (const auto *folder = std::get_if<TLMAccountFolder *>(&subAccount); folder && *folder)
            idee = (*folder)->idee();
        else if (const auto *smartFolder = std::get_if<TLMFilter *>(&subAccount); smartFolder && *smartFolder)
            idee = (*smartFolder)->idee();
        document->setCurrentSubAccountIdee(idee);
    };
    const qint64 index = accountIndex.isValid() ? accountIndex.toLongLong() : -1;
    if (index >= 0 && index < document->accounts().size()) {
        const std::shared_ptr<TLMAccount> &account = document->accounts()[index];
        currentAccount_ = account.get();
        document->setCurrentAccountIdee(account->idee());
        if (selection.contains(QStringLiteral("selectedSubAccountIndex"))) {
            currentSubAccount_ = account->subAccountAtIndex(
                selection.value(QStringLiteral("selectedSubAccountIndex")).toLongLong());
            setSubAccountIdee(currentSubAccount_);
        }
        account->setSubAccount(currentSubAccount_);
    } else if (index == -1 && selection.contains(QStringLiteral("selectedSubAccount"))) {
        TLMFilter *smartFolder =
            document->subAccountAtIndex(selection.value(QStringLiteral("selectedSubAccount")).toLongLong());
        currentSubAccount_ = smartFolder;
        setSubAccountIdee(currentSubAccount_);
    }
}

QString TLMAccountsDocumentController::mainTabViewSelectedIdentifier() const
{
    const QWidget *page = mainTabView ? mainTabView->currentWidget() : nullptr;
    return page ? page->property("identifier").toString() : QString();
}

void TLMAccountsDocumentController::mainTabViewSelectTabViewItemWithIdentifier(const QString &identifier)
{
    if (!mainTabView)
        return;
    for (int index = 0; index < mainTabView->count(); ++index)
        if (mainTabView->widget(index)->property("identifier").toString() == identifier) {
            mainTabView->setCurrentIndex(index);
            return;
        }
}

TLMAccountEntryOutlineViewController *TLMAccountsDocumentController::currentListController() const
{
    const QString shown = mainTabViewSelectedIdentifier();
    if (shown == QLatin1String("reconcile"))
        return reconcileRegister;
    if (shown == QLatin1String("allaccountsentries"))
        return allAccountsRegister;
    return entryRegister;
}

void TLMAccountsDocumentController::useColorsForAccountBalancesAndTotalsDidChange()
{
    shownUseColorsForAccountBalancesAndTotals =
        TLMPreferences::sharedPreferences()->useColorsForAccountBalancesAndTotals();
    resetColoredBalanceAndTotalFieldsAndBackgrounds();
    // The first register on screen draws its amounts again; the schedule table joins with the
    // schedules.
    for (QTreeView *outline :
         {static_cast<QTreeView *>(allAccountsEntries_Outline), static_cast<QTreeView *>(entryList_Outline),
          static_cast<QTreeView *>(reconcileList_Outline)})
        if (outline && outline->isVisible()) {
            outline->viewport()->update();
            break;
        }
}

void TLMAccountsDocumentController::depositEntry_MenuItem(QObject *)
{
    Entry_Deposit();
}

// The steps of the sheets and panes not in the window yet.
void TLMAccountsDocumentController::EntrySheets_RetainToFromBoxes() {}
void TLMAccountsDocumentController::Sheets_SetUpBackgrounds() {}
void TLMAccountsDocumentController::EntrySheets_SetUp() {}
void TLMAccountsDocumentController::AccountEditSheet_SetUp() {}
void TLMAccountsDocumentController::EntrySheets_MakeDatePickers() {}
void TLMAccountsDocumentController::EntrySheets_SetUpTabs() {}

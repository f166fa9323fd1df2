// The real document window, offscreen: choosing an account from Account › Show, the accounts panel
// on its edge, the View menu's columns, sort and expansion, and the register's double-click.

#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestOpenWindow.h"
#include "support/TestPng.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/QVDrawer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

namespace {

// Checking (with the folder Bills and five entries), Savings (three entries) and the hidden Cash.
constexpr const char *viewMenuAccountsSQL =
    "INSERT INTO accounts (name,creator,number,version) VALUES "
    "('Checking',0,10001,28),('Savings',0,10002,28);"
    "INSERT INTO accounts (name,creator,number,version,hidden) VALUES ('Cash',0,10003,28,1);"
    "INSERT INTO folders (name,creator,number,accountCreator,accountNumber) VALUES ('Bills',0,40001,0,10001);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
    "VALUES "
    "(0,10001,0,20001,20260101,-1,0,2147483647),(0,10001,0,20002,20260102,-2,0,2147483647),"
    "(0,10001,0,20003,20260103,-3,0,2147483647),(0,10001,0,20004,20260104,-4,0,2147483647),"
    "(0,10001,0,20005,20260105,-5,0,2147483647),"
    "(0,10002,0,30001,20260101,7,0,2147483647),(0,10002,0,30002,20260102,9,0,2147483647),"
    "(0,10002,0,30003,20260103,8,0,2147483647);";

// The window, with the members that views and sheets still to come fill in recorded, and a screen
// of a known size.
class ViewMenuWindow : public TLMAccountsDocumentController
{
public:
    using TLMAccountsDocumentController::TLMAccountsDocumentController;
    using TLMAccountsDocumentController::toggleAccountsDrawer;
    // The overrides below note their name with the account or entry number instead of running the
    // base class, in the order they were called. A test compares this list to see which command a
    // click reached.
    QStringList calls;
    // Returned by visibleScreenFrame, so the panel test can count on a right edge at 1280 whatever
    // display the tests run on.
    QRect screen{0, 0, 1280, 800};

    QRect visibleScreenFrame() const override { return screen; }
    void Account_Authenticate(TLMAccount *account, TLMAccount::SubAccount) override
    {
        // Nothing is unlocked here, so an account that is not authenticated stays locked and the
        // selection that asked for it cannot go on.
        calls << QStringLiteral("Account_Authenticate %1").arg(account->name());
    }
    void Entry_Edit() override { calls << QStringLiteral("Entry_Edit"); }
    void Entry_ReconcileToggle(TLMAccountEntry *entry) override
    {
        calls << QStringLiteral("Entry_ReconcileToggle %1").arg(entry->idee().number);
    }
    void Entry_TaxDeductibleToggle(TLMAccountEntry *entry) override
    {
        calls << QStringLiteral("Entry_TaxDeductibleToggle %1").arg(entry->idee().number);
    }
};

// Each test works on one package named Home with the accounts of the SQL above, and starts with
// the panel closed and set to the right edge and with quick filters not kept. The preferences are
// shared by the process, so those changed here are saved first and put back in TearDown.
class TLMAccountSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be in place before open(), whose cast to ViewMenuWindow succeeds only for a
        // window made by this factory.
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &name) { return std::make_unique<ViewMenuWindow>(name); });
        controller.hooks().launchWindowOpen = [] {};
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // Filled by position, so the order has to follow the members of the struct at the end of
        // the class. It is read before the changes below.
        saved = {preferences.showAccountsDrawer(), preferences.accountsDrawerEdge(),
                 preferences.saveFilterSettings(), preferences.quitWhenDocumentIsClosed()};
        preferences.setQuitWhenDocumentIsClosed(false);
        preferences.setShowAccountsDrawer(false);
        preferences.setAccountsDrawerEdge(QVDrawer::rightEdge);
        preferences.setSaveFilterSettings(false);
    }
    void TearDown() override
    {
        // Closing the document comes before the preferences return, so it cannot quit the
        // application on the user's own setting.
        document.reset();
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setShowAccountsDrawer(saved.drawer);
        preferences.setAccountsDrawerEdge(saved.edge);
        preferences.setSaveFilterSettings(saved.filters);
        preferences.setQuitWhenDocumentIsClosed(saved.quit);
    }

    // The package name is fixed, so this is called once per test. That name is also where the
    // "Home:" in the window titles comes from.
    ViewMenuWindow *open(const char *sql = viewMenuAccountsSQL)
    {
        const QString package = folder.filePath(QStringLiteral("Home.tlaccounts"));
        EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        // The rows go in before the package is read, so that the document finds the accounts as it
        // loads.
        execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")), sql);
        document = readPackageWithWindow(package, folder.filePath(QStringLiteral("Home.working.db")));
        auto *window = dynamic_cast<ViewMenuWindow *>(document->windowController());
        return window;
    }

    TLMAccount *account(const QString &name) const
    {
        for (const auto &candidate : document->accounts())
            if (candidate->name() == name)
                return candidate.get();
        return nullptr;
    }

    // Answers the first column of the first row, or -1 when the statement fails or finds no row.
    // It uses the document's own connection, so it sees temporary tables made there as well.
    int64_t number(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        int64_t value = -1;
        if (sqlite3_prepare_v2(document->database(), sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        // SQLite accepts a null statement here, which is what a failed prepare leaves behind.
        sqlite3_finalize(statement);
        return value;
    }

    // Opens `menu` as the user would and clicks its item titled `title`.
    static void choose(QMenu *menu, const QString &title)
    {
        menu->popup(QPoint(0, 0));
        // The click below needs a menu that is really on the screen with its items laid out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction *item = nullptr;
        // The items are looked up after the menu has opened, since an opening menu may fill or
        // change its list.
        for (QAction *candidate : menu->actions())
            if (candidate->text() == title)
                item = candidate;
        // This leaves choose() alone: the calling test carries on, with the failure recorded.
        ASSERT_NE(item, nullptr) << title.toStdString();
        // A real click at the item's centre goes the way of a user's, so an item that is disabled
        // stays without effect, which calling trigger() on a handler directly would not prove.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        // Closes the menu whatever the click did, as a click on a disabled item can leave it open.
        menu->hide();
    }
    // Looks at the items as they stand, without opening the menu, and answers null when no title
    // matches. The title has to match exactly.
    static QAction *item(const QMenu *menu, const QString &title)
    {
        for (QAction *candidate : menu->actions())
            if (candidate->text() == title)
                return candidate;
        return nullptr;
    }
    // The items of `menu` that are checked once it has opened.
    static QStringList checkedItems(QMenu *menu)
    {
        // The menu is opened first so that the marks are those it shows to a user and not those of
        // its last use.
        menu->popup(QPoint(0, 0));
        QStringList checked;
        for (const QAction *candidate : menu->actions())
            if (candidate->isChecked())
                checked << candidate->text();
        menu->hide();
        return checked;
    }

    // Identifiers in the order of the view's column list. Hidden columns are not in it, which is
    // what the tests rely on when they look for a missing name.
    QStringList shownColumns(ViewMenuWindow *window) const
    {
        QStringList identifiers;
        for (const ZARNTableColumn *column :
             static_cast<ZARNOutlineView *>(window->entryOutlineViewController()->outlineView())
                 ->tableColumns())
            identifiers << column->identifier;
        return identifiers;
    }
    QString sortColumn(ViewMenuWindow *window) const
    {
        TLMAccountEntryOutlineViewController *entries = window->entryOutlineViewController();
        // The header answers a logical section, which is used as an index into the controller's
        // columns. It is negative when nothing is sorted, and the result is then a null string.
        const int section = entries->outlineView()->header()->sortIndicatorSection();
        return section < 0 ? QString() : entries->columns()[section].identifier;
    }
    // Entry numbers in the order the register holds them, so a comparison checks the sort as well
    // as the content.
    QList<qint64> registerNumbers(ViewMenuWindow *window) const
    {
        QList<qint64> numbers;
        for (const auto &entry : window->entryOutlineViewController()->entries())
            numbers << entry->idee().number;
        return numbers;
    }

    // Declared first and so destroyed last, after the document and the folder.
    ZARNController controller;
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    struct
    {
        bool drawer;
        int edge;
        bool filters;
        bool quit;
    } saved{};
};

// Savings' preferences are written before it is chosen, so the register has to take its columns
// and sort from them. After the choice the same account must appear in the register, the title,
// the database and the menu's mark.
TEST_F(TLMAccountSelectionTest, ShowSavingsShowsItsRegisterTitleSelectionAndMark)
{
    ViewMenuWindow *window = open();
    ASSERT_NE(window, nullptr);
    TLMAccount *savings = account(QStringLiteral("Savings"));
    ASSERT_NE(savings, nullptr);
    // Savings keeps the register sorted by amount, largest first, without its Check column.
    const auto preferences = document->accountPreferencesForAccountWithIdee(savings->idee());
    const QString &table = TLMAccountPreferencesKeys::entryTable;
    // Starts from the records of the columns as shown, so that Check is the one column that
    // differs from them.
    QVariantList columns = TLMAccountsDocumentController::columnRecords(
        *static_cast<ZARNOutlineView *>(window->entryOutlineViewController()->outlineView()), false);
    for (QVariant &column : columns)
        if (column.toMap().value(TLMAccountPreferencesKeys::identifier) == QLatin1String("check")) {
            // toMap gives a copy, so the changed record has to be put back into the list.
            QVariantMap hidden = column.toMap();
            hidden.insert(TLMAccountPreferencesKeys::show, false);
            column = hidden;
        }
    preferences->setColumns(columns, table);
    preferences->setSelectedColumnIdentifier(QStringLiteral("amount"), table);
    preferences->setSortDescending(true, table);

    QMenu *show = controller.mainMenu().account_Menu_Show_Menu();
    choose(show, QStringLiteral("Savings"));

    EXPECT_EQ(window->currentAccount(), savings);
    // The amounts are 7, 9 and 8 for 30001, 30002 and 30003. Largest first that is 9, 8, 7, hence
    // this order.
    EXPECT_EQ(registerNumbers(window), (QList<qint64>{30002, 30003, 30001}));
    EXPECT_EQ(sortColumn(window), "amount");
    EXPECT_FALSE(shownColumns(window).contains("check"));
    EXPECT_TRUE(shownColumns(window).contains("date"));
    EXPECT_EQ(window->window()->windowTitle(), "Home:  Savings");
    EXPECT_EQ(number("SELECT selectedAccountNumber FROM general"), 10002);
    EXPECT_EQ(checkedItems(show), QStringList{"Savings"});
    // The register has the keyboard, and its keys reach Savings' entries.
    QTreeView *outline = window->entryOutlineViewController()->outlineView();
    EXPECT_EQ(window->window()->focusWidget(), outline);
    // Selecting everything by the keyboard gives three entries, the number in Savings. Five would
    // mean the register still held Checking.
    QTest::keyClick(outline, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window->entryOutlineViewController()->selectedEntries().size(), 3);
    ASSERT_NE(item(show, QStringLiteral("Checking")), nullptr);
    EXPECT_NE(item(show, QStringLiteral("Checking"))->menu(), nullptr) << "Checking lists its folder";
    EXPECT_EQ(item(show, QStringLiteral("Cash")), nullptr) << "hidden accounts are not listed";
    EXPECT_NE(item(show, QStringLiteral("Show Hidden Accounts")), nullptr);

    choose(show, QStringLiteral("All Accounts"));
    EXPECT_EQ(window->currentAccount(), nullptr);
    EXPECT_EQ(window->window()->windowTitle(), "Home:  All Accounts");
}

// Guards against one account's layout leaking into the next: a column hidden for one, its width or
// its sort must be gone when the other is shown, however often the two take turns.
TEST_F(TLMAccountSelectionTest, EachAccountShowsItsOwnColumnsWhicheverAccountWasShownBefore)
{
    ViewMenuWindow *window = open();
    ASSERT_NE(window, nullptr);
    auto *view = static_cast<ZARNOutlineView *>(window->entryOutlineViewController()->outlineView());
    const QString &table = TLMAccountPreferencesKeys::entryTable;
    // Each account hides one column, gives the amount a width of its own and sorts its way.
    const struct
    {
        // The column each account hides stays visible in the other, so a leak in either direction
        // shows.
        const char *account, *hidden, *sortedBy;
        double amountWidth;
    } accounts[] = {{"Checking", "balance", "date", 131}, {"Savings", "check", "amount", 93}};
    for (const auto &stored : accounts) {
        QVariantList columns = TLMAccountsDocumentController::columnRecords(*view, false);
        for (QVariant &column : columns) {
            QVariantMap record = column.toMap();
            const QString identifier = record.value(TLMAccountPreferencesKeys::identifier).toString();
            if (identifier == QLatin1String(stored.hidden))
                record.insert(TLMAccountPreferencesKeys::show, false);
            if (identifier == QLatin1String("amount"))
                record.insert(TLMAccountPreferencesKeys::width, stored.amountWidth);
            // Writes the changed copy back. The records untouched by the two conditions go in as
            // they were, so each account stores a complete set of columns.
            column = record;
        }
        const auto preferences =
            document->accountPreferencesForAccountWithIdee(account(QLatin1String(stored.account))->idee());
        preferences->setColumns(columns, table);
        preferences->setSelectedColumnIdentifier(QLatin1String(stored.sortedBy), table);
    }
    const int amount = window->entryOutlineViewController()->columnWithIdentifier("amount");
    // The columns in their order with their widths, as an account first showed them.
    QStringList firstShown[2];
    // The order goes from each account to the other more than once and also chooses Savings twice
    // in a row, so choosing the account already shown is covered too.
    for (const int shown : {0, 1, 0, 1, 1, 0}) {
        const auto &expected = accounts[shown];
        window->selectAccount(account(QLatin1String(expected.account)), std::monostate());
        SCOPED_TRACE(expected.account);
        const QStringList columns = shownColumns(window);
        EXPECT_FALSE(columns.contains(QLatin1String(expected.hidden)));
        // 1 - shown is the other account, whose hidden column has to have come back.
        EXPECT_TRUE(columns.contains(QLatin1String(accounts[1 - shown].hidden)));
        EXPECT_EQ(sortColumn(window), QLatin1String(expected.sortedBy));
        EXPECT_EQ(view->header()->sectionSize(amount), int(expected.amountWidth));
        QStringList layout;
        for (const ZARNTableColumn *column : view->tableColumns())
            layout << QStringLiteral("%1 %2")
                          .arg(column->identifier)
                          .arg(view->header()->sectionSize(column->logicalIndex));
        // The first visit records the layout and later visits are held to it. A width that grew or
        // shrank a little at each switch would pass the single checks above but fail here.
        if (firstShown[shown].isEmpty())
            firstShown[shown] = layout;
        EXPECT_EQ(layout, firstShown[shown]);
    }
}

// Three cases in which the choice is not simply taken as given: a folder of another account, an
// account hidden from the list, and an account that is locked.
TEST_F(TLMAccountSelectionTest, HiddenForeignFolderAndLockedAccounts)
{
    ViewMenuWindow *window = open();
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    TLMAccount *savings = account(QStringLiteral("Savings"));
    TLMAccount *cash = account(QStringLiteral("Cash"));
    // The folder comes from Checking, so pairing it with Savings below is a mismatch on purpose.
    // Its ID is creator 0 and number 40001 from the SQL.
    const TLMAccount::SubAccount bills = checking->subAccountWithIdee(QVUIID{0, 40001});
    ASSERT_NE(std::get_if<TLMAccountFolder *>(&bills), nullptr);

    window->selectAccount(savings, bills);
    EXPECT_EQ(window->currentAccount(), savings);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(window->currentSubAccount()))
        << "another account's folder is ignored";
    EXPECT_EQ(window->window()->windowTitle(), "Home:  Savings");
    // Without a sub-account the null ID is stored, so the database does not keep a folder that the
    // window refused.
    EXPECT_EQ(number("SELECT selectedSubAccountCreator FROM general"), QVUIIDNull().creator);

    window->selectAccount(checking, bills);
    EXPECT_EQ(window->window()->windowTitle(), "Home:  Checking, Bills");
    EXPECT_EQ(number("SELECT selectedSubAccountNumber FROM general"), 40001);

    ASSERT_FALSE(window->showHiddenAccounts());
    // Choosing a hidden account turns on the display of hidden accounts, so the account on show is
    // also one that the menu lists.
    window->selectAccount(cash, std::monostate());
    EXPECT_TRUE(window->showHiddenAccounts()) << "the hidden account is listed first";
    EXPECT_EQ(window->currentAccount(), cash);
    EXPECT_NE(item(controller.mainMenu().account_Menu_Show_Menu(), QStringLiteral("Cash")), nullptr);

    window->selectAccount(checking, std::monostate());
    // Checking's register before the attempt, to be compared with what is there after it.
    const QList<qint64> shown = registerNumbers(window);
    // Locks Savings. The window has to ask for authentication, and as the override only records
    // the request, everything else must stay with Checking: the account, its register and the
    // number 10001 in the database.
    savings->setAuthenticated(false);
    window->selectAccount(savings, std::monostate());
    EXPECT_EQ(window->calls, QStringList{"Account_Authenticate Savings"});
    EXPECT_EQ(window->currentAccount(), checking) << "a locked account leaves the window as it was";
    EXPECT_EQ(registerNumbers(window), shown);
    EXPECT_EQ(number("SELECT selectedAccountNumber FROM general"), 10001);
}

TEST_F(TLMAccountSelectionTest, ChoosingAnAccountResetsItsQuickFiltersUnlessTheyAreKept)
{
    // With the date fixed, a reset made on one day cannot be compared with the date of the next
    // when a run passes midnight.
    QVSetCurrentDateOverride([] { return QDateTime(QDate(2026, 3, 9), QTime(12, 0)); });
    ViewMenuWindow *window = open();
    ASSERT_NE(window, nullptr);
    TLMAccount *savings = account(QStringLiteral("Savings"));
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    // The values are set anew in each pass, because the first pass leaves them reset.
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "reset");
        TLMPreferences::sharedPreferences()->setSaveFilterSettings(kept);
        // Each value here differs from what a reset gives, such as 61 against 60 and 83 against
        // 82, so a filter that was passed over is noticed.
        savings->setEntryFilterType(3);
        savings->setEntryFilterData(QStringLiteral("rent"));
        savings->setEntryDateFilterType(61);
        savings->setEntryResolvedFilterType(83);
        savings->setEntryTaxDeductibleFilterType(93);
        savings->setEntryReconciledFilterType(103);
        savings->setEntryDateFilterStartDate(20250101);
        savings->setReconcileFilterType(4);
        savings->setReconcileFilterData(QStringLiteral("gas"));
        savings->setReconcileDateFilterType(62);
        savings->setReconcileReconciledFilterType(104);
        savings->setReconcileDateFilterEndDate(20250202);
        window->selectAccount(savings, std::monostate());
        // Gathered in one list so that a single comparison covers the seven values. The reconcile
        // list below has the same order, and both resets expect the same numbers.
        const QList<qint64> entry = {
            savings->entryFilterType(),           savings->entryDateFilterType(),
            savings->entryResolvedFilterType(),   savings->entryTaxDeductibleFilterType(),
            savings->entryReconciledFilterType(), savings->entryDateFilterStartDate(),
            savings->entryDateFilterEndDate()};
        const QList<qint64> reconcile = {
            savings->reconcileFilterType(),           savings->reconcileDateFilterType(),
            savings->reconcileResolvedFilterType(),   savings->reconcileTaxDeductibleFilterType(),
            savings->reconcileReconciledFilterType(), savings->reconcileDateFilterStartDate(),
            savings->reconcileDateFilterEndDate()};
        if (kept) {
            EXPECT_EQ(savings->entryFilterData(), "rent");
            EXPECT_EQ(entry.first(), 3);
            EXPECT_EQ(reconcile.first(), 4);
            EXPECT_EQ(savings->reconcileDateFilterEndDate(), 20250202);
        } else {
            EXPECT_EQ(savings->entryFilterData(), "");
            EXPECT_EQ(savings->reconcileFilterData(), "");
            // Both dates become today, including the end date, which this test never set for the
            // entry filters.
            EXPECT_EQ(entry, (QList<qint64>{0, 60, 82, 92, 102, today, today}));
            EXPECT_EQ(reconcile, (QList<qint64>{0, 60, 82, 92, 102, today, today}));
        }
    }
    // The override holds for the whole process, so it is taken out before other tests ask for the
    // date.
    QVSetCurrentDateOverride(nullptr);
}

TEST_F(TLMAccountSelectionTest, ThePanelOnTheRightKeepsTheWindowOnTheScreen)
{
    // A panel the user made narrow, so that the window and the panel fit the screen side by side.
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    const float keptWidth = preferences.accountsDrawerWidth();
    preferences.setAccountsDrawerWidth(210);
    // The panel's width is not among the preferences that TearDown restores, and a failed ASSERT
    // leaves the test early, so a guard puts it back.
    const auto restore = qScopeGuard([&] { preferences.setAccountsDrawerWidth(keptWidth); });
    ViewMenuWindow *window = open();
    ASSERT_NE(window, nullptr);
    QWidget *frame = window->window();
    // Waits up to a second for the geometry, since a window system may apply a change after the
    // call that asked for it.
    const auto placed = [frame](const QRect &expected) {
        return QTest::qWaitFor([&] { return frame->geometry() == expected; }, 1000);
    };
    // 400 + 960 = 1360 is already 80 past the screen's right edge at 1280, so opening the panel
    // has to move the window left as well as widen it.
    frame->setGeometry(400, 60, 960, 600);
    ASSERT_TRUE(placed({400, 60, 960, 600}));
    ASSERT_FALSE(window->accountsDrawer()->state() == QVDrawer::open);

    window->toggleAccountsDrawer();
    EXPECT_EQ(window->accountsDrawer()->state(), QVDrawer::open);
    EXPECT_EQ(window->accountsDrawer()->edge(), unsigned(QVDrawer::rightEdge));
    EXPECT_TRUE(window->accountsDrawer()->contentView()->isVisible());
    // x plus width is used because QRect::right() is one less than that for historical reasons.
    EXPECT_EQ(frame->geometry().x() + frame->geometry().width(), 1280)
        << "the window ends at the screen's edge";
    const int grown = frame->geometry().width() - 960;
    EXPECT_GT(grown, 0) << "the panel widens the window";
    // The right edge stays at 1280, so the window moves left by what it grew: for a growth of 210,
    // x would be 1280 - 960 - 210 = 110.
    EXPECT_EQ(frame->geometry().x(), 1280 - 960 - grown);
    EXPECT_TRUE(TLMPreferences::sharedPreferences()->showAccountsDrawer());

    window->toggleAccountsDrawer();
    EXPECT_TRUE(placed({400, 60, 960, 600})) << "closing puts the window back";
    EXPECT_FALSE(window->accountsDrawer()->contentView()->isVisible());
    EXPECT_FALSE(TLMPreferences::sharedPreferences()->showAccountsDrawer());

    // Moved by the user while the panel is open, the window stays where it was moved.
    window->toggleAccountsDrawer();
    // Lets the events of the opening be handled first, so the move below counts as one of its own.
    QTest::qWait(20);
    frame->setGeometry(150, 60, frame->width(), 600);
    ASSERT_TRUE(QTest::qWaitFor([frame] { return frame->geometry().x() == 150; }, 1000));
    QTest::qWait(20);
    // This origin marks that no frame is remembered. Once the user has moved the window, closing
    // the panel must not take it back to the old place.
    EXPECT_EQ(window->noAccountsDrawerMainWindowFrame().x(),
              TLMAccountsDocumentController::noSavedFrameOriginX);
    window->toggleAccountsDrawer();
    // Closing takes back the added width, so 960 returns, but x stays at 150.
    EXPECT_TRUE(placed({150, 60, 960, 600}));
}

TEST_F(TLMAccountSelectionTest, ColumnsHideAndShowAndSortByInvertsTheOrder)
{
    ViewMenuWindow *window = open();
    ASSERT_NE(window, nullptr);
    window->selectAccount(account(QStringLiteral("Savings")), std::monostate());
    QMenu *columns = controller.mainMenu().view_Columns_Menu();
    QMenu *sortBy = controller.mainMenu().view_SortBy_Menu();
    ASSERT_EQ(sortColumn(window), "date");
    // Date stands first, so the column at 1 is the one that leads once Date is hidden.
    const QString firstAfterDate = shownColumns(window).at(1);

    choose(columns, QStringLiteral("Date"));
    EXPECT_FALSE(shownColumns(window).contains("date"));
    EXPECT_EQ(sortColumn(window), firstAfterDate) << "sorted by the first remaining column";
    EXPECT_TRUE(window->accountPreferencesChangedFlag());

    choose(sortBy, QStringLiteral("Amount"));
    ASSERT_EQ(sortColumn(window), "amount");
    const QList<qint64> once = registerNumbers(window);
    choose(sortBy, QStringLiteral("Amount"));
    // Savings' amounts 7, 9 and 8 are all different, so turning the order round gives the exact
    // reverse. Equal amounts could keep their order and break this check.
    QList<qint64> reversed(once.rbegin(), once.rend());
    EXPECT_EQ(registerNumbers(window), reversed) << "the same column again inverts the order";
    choose(sortBy, QStringLiteral("Amount"));
    EXPECT_EQ(registerNumbers(window), once);

    choose(columns, QStringLiteral("Balance"));
    EXPECT_FALSE(shownColumns(window).contains("balance"));
    EXPECT_EQ(sortColumn(window), "amount") << "hiding another column leaves the sort";
    EXPECT_EQ(registerNumbers(window), once);

    // Date is still hidden at this point, and it is shown again only afterwards. The order matters
    // for both checks that follow.
    choose(sortBy, QStringLiteral("Date"));
    EXPECT_EQ(sortColumn(window), "amount") << "a hidden column cannot be sorted by";
    choose(columns, QStringLiteral("Date"));
    EXPECT_TRUE(shownColumns(window).contains("date"));
    EXPECT_EQ(sortColumn(window), "amount") << "showing a column leaves the sort";

    EXPECT_TRUE(checkedItems(columns).contains("Date"));
    EXPECT_FALSE(checkedItems(columns).contains("Balance"));
    EXPECT_EQ(checkedItems(sortBy), QStringList{"Amount"});
    window->accountModeControl()->selectSegmentWithTag(2);
    EXPECT_EQ(checkedItems(columns), QStringList()) << "the schedules tab shows no register";
    EXPECT_EQ(checkedItems(sortBy), QStringList());
}

// The alert is answered from a timer because choose() does not get past its click until the alert
// is gone. Cancel must keep the changed columns and OK must bring back the layout's own.
TEST_F(TLMAccountSelectionTest, ResetColumnsAsksFirstAndCancelChangesNothing)
{
    ViewMenuWindow *window = open();
    ASSERT_NE(window, nullptr);
    window->selectAccount(account(QStringLiteral("Savings")), std::monostate());
    QMenu *columns = controller.mainMenu().view_Columns_Menu();
    choose(columns, QStringLiteral("Notes"));
    // Date Created is not among the columns at first, so choosing it shows it. Its absence later
    // is the sign that the reset has happened.
    choose(columns, QStringLiteral("Date Created"));
    const QStringList changed = shownColumns(window);
    ASSERT_TRUE(changed.contains("dateCreated"));

    // Cancel goes first: it leaves the changed columns in place, which the OK pass then needs.
    for (const QString &answer : {QStringLiteral("Cancel"), QStringLiteral("OK")}) {
        QString statement, message;
        QTimer answering;
        answering.setInterval(10);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            // Each tick looks through the widgets for a visible alert button with the wanted text.
            // A button that is hidden, such as one left from the alert before, is passed over.
            for (QWidget *widget : QApplication::allWidgets()) {
                auto *button = qobject_cast<QVAlertButton *>(widget);
                if (!button || !button->isVisible() || button->text() != answer)
                    continue;
                QWidget *alert = button->window();
                for (const QLabel *label : alert->findChildren<QLabel *>())
                    if (label->text().startsWith(QLatin1String("Are you sure")))
                        statement = label->text();
                for (const QTextBrowser *text : alert->findChildren<QTextBrowser *>())
                    message += text->toPlainText();
                // Stopped before the click, so a later tick cannot collect the message or press
                // the button a second time.
                answering.stop();
                button->click();
                // The click may delete widgets that are in the list being walked, so the loop is
                // not continued.
                return;
            }
        });
        // Started before the menu item is chosen, so that its ticks come while the alert is up.
        answering.start();
        choose(columns, QStringLiteral("Reset Columns\u2026"));
        EXPECT_EQ(statement, "Are you sure you want to reset this view's columns?");
        EXPECT_TRUE(message.contains(QLatin1String("This action can't be undone."))) << message.toStdString();
        if (answer == QLatin1String("Cancel"))
            EXPECT_EQ(shownColumns(window), changed);
        else
            EXPECT_FALSE(shownColumns(window).contains("dateCreated")) << "the layout's columns come back";
    }
}

// Gives Checking's first two entries split lines; the register shows them collapsed.
void splitEntries(TLMAccount *checking)
{
    // The first two entries get two lines each and the others stay plain. The tests below depend
    // on both: two entries to expand, and a fourth entry without lines.
    for (int index = 0; index < 2; ++index) {
        const auto &entry = checking->entries().at(index);
        entry->setSplit(true);
        entry->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("Line"), QStringLiteral(""), -1);
        entry->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("Line"), QStringLiteral(""), -2);
    }
}

TEST_F(TLMAccountSelectionTest, ExpandAllThenCollapseAllWritesEachEntryOnceEach)
{
    ViewMenuWindow *window = open();
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    // The split lines are made before the trigger exists, so their own writes are not counted.
    splitEntries(checking);
    window->selectAccount(checking, std::monostate());
    // The trigger notes each update of entryFlags, including one that writes the same value again.
    // Being temporary, the table and trigger live on this connection alone and leave the package's
    // schema as it is.
    ASSERT_EQ(sqlite3_exec(document->database(),
                           "CREATE TEMP TABLE writes (number integer, flags integer);"
                           "CREATE TEMP TRIGGER counted AFTER UPDATE OF entryFlags ON entries BEGIN "
                           "INSERT INTO writes VALUES (new.number, new.entryFlags); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    QMenu *view = controller.mainMenu().view_Menu();
    QTreeView *outline = window->entryOutlineViewController()->outlineView();

    choose(view, QStringLiteral("Expand All Split Entries"));
    // The writes may follow after the command has returned, so the count is waited for: two split
    // entries, one write each.
    EXPECT_TRUE(QTest::qWaitFor([this] { return number("SELECT count(*) FROM writes") == 2; }, 1000));
    for (const auto &entry : checking->entries().mid(0, 2))
        EXPECT_TRUE(entry->isExpandedInEntry());
    EXPECT_EQ(outline->model()->rowCount(outline->model()->index(0, 0)), 2);
    EXPECT_TRUE(outline->isExpanded(outline->model()->index(0, 0)));

    choose(view, QStringLiteral("Collapse All Split Entries"));
    // Two more writes for the same two entries make four.
    EXPECT_TRUE(QTest::qWaitFor([this] { return number("SELECT count(*) FROM writes") == 4; }, 1000));
    // A needless extra write could come after the count has reached four; this pause gives it time
    // to be seen by the check below.
    QTest::qWait(30);
    EXPECT_EQ(number("SELECT count(*) FROM writes"), 4) << "one write per entry and command";
    EXPECT_EQ(number("SELECT count(DISTINCT number) FROM writes"), 2);
    EXPECT_FALSE(checking->entries().first()->isExpandedInEntry());
    EXPECT_FALSE(outline->isExpanded(outline->model()->index(0, 0)));
}

TEST_F(TLMAccountSelectionTest, DoubleClickOnClearedTogglesAndOnASplitLineEdits)
{
    ViewMenuWindow *window = open();
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    splitEntries(checking);
    window->selectAccount(checking, std::monostate());
    TLMAccountEntryOutlineViewController *entries = window->entryOutlineViewController();
    QTreeView *outline = entries->outlineView();
    // The split lines need to be open, as a collapsed line has no place on the screen to click.
    outline->expandAll();
    const auto doubleClick = [&](const QModelIndex &index) {
        // Cleared first, so the list returned holds only what this double-click caused.
        window->calls.clear();
        // A cell out of view has its place outside the viewport, where the clicks would miss it.
        outline->scrollTo(index);
        // As a user's: a click, then the second press that makes it double.
        const QPoint place = outline->visualRect(index).center();
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, place);
        QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, place);
        return window->calls;
    };
    const int cleared = entries->columnWithIdentifier(QStringLiteral("cleared"));
    const int tax = entries->columnWithIdentifier(QStringLiteral("taxDeductible"));
    const int description = entries->columnWithIdentifier(QStringLiteral("description"));
    const qint64 first = entries->entries().first()->idee().number;
    // Row 3 is the fourth entry, which splitEntries left without lines, so its cells stand for an
    // ordinary entry.
    const qint64 plain = entries->entries().at(3)->idee().number;
    EXPECT_EQ(doubleClick(entries->index(3, cleared)),
              QStringList{QStringLiteral("Entry_ReconcileToggle %1").arg(plain)});
    EXPECT_EQ(doubleClick(entries->index(3, tax)),
              QStringList{QStringLiteral("Entry_TaxDeductibleToggle %1").arg(plain)});
    // A column without a toggle of its own opens the entry for editing.
    EXPECT_EQ(doubleClick(entries->index(3, description)), QStringList{"Entry_Edit"});
    // The second line of the first entry, on the Cleared column. The column toggles for an entry,
    // but a line inside one goes to editing.
    const QModelIndex line = entries->index(1, cleared, entries->index(0, 0));
    ASSERT_TRUE(line.isValid());
    EXPECT_EQ(doubleClick(line), QStringList{"Entry_Edit"}) << "entry " << first;
}

} // namespace

namespace {

TEST_F(TLMAccountSelectionTest, TheEntryButtonsShowTheChosenAccountsIconAndColours)
{
    ViewMenuWindow *window = open();
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    TLMAccount *savings = account(QStringLiteral("Savings"));
    // A plain red image makes Savings' button differ from Checking's, which has no icon of its
    // own.
    savings->setIcon(TestPngOfColour(Qt::red, 16));
    auto *deposit = window->window()->findChild<QAbstractButton *>(QStringLiteral("depositEntry_Button"));
    ASSERT_NE(deposit, nullptr);
    // Drawn at one fixed size, so two pictures can be compared pixel by pixel.
    const auto picture = [deposit] { return deposit->icon().pixmap(QSize(40, 30)).toImage(); };

    window->selectAccount(checking, std::monostate());
    const QImage checkingPicture = picture();
    window->selectAccount(savings, std::monostate());
    EXPECT_NE(picture(), checkingPicture) << "Savings has an icon of its own";
    // Goes by way of All Accounts and back, so Savings' picture is one made after no account was
    // chosen.
    window->selectAccount(nullptr, std::monostate());
    window->selectAccount(savings, std::monostate());
    const QImage savingsPicture = picture();
    window->selectAccount(checking, std::monostate());
    EXPECT_EQ(picture(), checkingPicture);

    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // Kept so that the colour can be put back below; TearDown does not restore this preference.
    const QVRGBAColor deposits = preferences.depositsColor();
    preferences.setDepositsColor(QVRGBAColor{0.1, 0.9, 0.1, 1.0});
    // Checking is already the account shown, and choosing it again still has to pick up the new
    // colour.
    window->selectAccount(checking, std::monostate());
    EXPECT_NE(picture(), checkingPicture) << "a new deposits colour tints the deposit button again";
    preferences.setDepositsColor(deposits);
    window->selectAccount(savings, std::monostate());
    // With the old colour back, the picture must be the same as before, not one left from the
    // changed colour.
    EXPECT_EQ(picture(), savingsPicture);
}

// The window may not hold on to buttons it once found: one is deleted and replaced under the same
// name, and another appears that was not there before. Each has to be served at the next choice of
// an account.
TEST_F(TLMAccountSelectionTest, TheEntryButtonsFollowTheAccountAfterTheWindowsButtonsAreMadeAgain)
{
    ViewMenuWindow *window = open();
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    TLMAccount *savings = account(QStringLiteral("Savings"));
    QWidget *main = window->window();
    window->selectAccount(checking, std::monostate());

    // The Edit button goes, and another takes its name.
    delete main->findChild<QAbstractButton *>(QStringLiteral("editEntry_Button"));
    // This choice happens while no Edit button exists, so the window has to get through it without
    // touching the deleted one.
    window->selectAccount(savings, std::monostate());
    auto *edit = new QToolButton(main);
    edit->setObjectName(QStringLiteral("editEntry_Button"));
    // Made disabled, so that being enabled afterwards can only come from the choice of an account.
    edit->setEnabled(false);
    window->selectAccount(checking, std::monostate());
    EXPECT_TRUE(edit->isEnabled());

    // A button the window did not have when it last drew the account buttons gets their image.
    auto *change = new QToolButton(main);
    // The window finds its buttons by object name, so this name is what ties the new button to the
    // account's image. A new button has no icon, which makes the last check telling.
    change->setObjectName(QStringLiteral("scheduleReminderSheet_Entry_Remove_Button"));
    savings->setIcon(TestPngOfColour(Qt::red, 16));
    window->selectAccount(savings, std::monostate());
    EXPECT_FALSE(change->icon().isNull());
}

} // namespace

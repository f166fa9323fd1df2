// The document window as its set-up leaves it: the pages of the main area and the mode control, the
// three registers, the balance pop-ups and the modes they fall back to, the drawer's width on a
// first run, the first and the restored frame, a second set-up that changes nothing, and the two
// shortcuts that no button shows.

#include "mainwindow/TLMWindowSetUpFixture.h"

#include "app/ZARNMainMenu.h"
#include "model/accounts/TLMAccount.h"
#include "model/filters/TLMFilter.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "widgets/drawing/ZARNNSMenuAdditions.h"
#include "widgets/outlines/ZARNOutlineView.h"
#include "widgets/tables/ZARNNSTableColumnAdditions.h"
#include "widgets/tables/ZARNTableColumn.h"
#include "widgets/windows/QVDrawer.h"
#include "widgets/windows/QVDrawerFrameView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Flattens a pop-up's menu into strings of tag and title in menu order, such as "0 Balance", so
// that one list comparison checks the wording, the tags, the order and the number of items
// together.
QStringList titlesAndTags(const ZARNChiseledTextPopUpButton *popUp)
{
    QStringList items;
    for (const QAction *item : popUp->menu()->actions())
        items << QStringLiteral("%1 %2").arg(ZARNNSMenuAdditions::tag(item)).arg(item->text());
    return items;
}

using TLMDocumentWindowSetUpTest = TLMWindowSetUpFixture;

// Opens a window on a document whose general row points at the one inserted account, then goes
// through the main area, the registers and the drawer. Objects are compared by pointer where it
// matters that two accessors lead to the same widget or controller, not to an equal one.
TEST_F(TLMDocumentWindowSetUpTest, TheWindowOpensOnTheAccountRegisterInTheMainArea)
{
    // The item is found by the number 10 in its data rather than by its title, because the title
    // is what this test changes and checks.
    QAction *hiddenAccounts = nullptr;
    for (QAction *item : controller.mainMenu().view_AccountsList_Menu()->actions())
        if (item->data().toInt() == 10)
            hiddenAccounts = item;
    ASSERT_NE(hiddenAccounts, nullptr);
    // The opposite title is put in before the window opens. The check after the registers can then
    // pass only if the title has been set again in between, and not because the menu happened to
    // start with it.
    hiddenAccounts->setText(QStringLiteral("Hide Hidden Accounts"));
    // The selection in the general row names the account by the same creator and number, 0 and
    // 10001, that the insert gives it. This is what brings up the account's register instead of
    // All Accounts.
    CountingWindowController *windowController =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);"
             "UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=10001;");
    ASSERT_NE(windowController, nullptr);
    TLMAccountsDocumentWindow *window = windowController->window();
    auto *pages = window->findChild<QStackedWidget *>(QStringLiteral("mainTabView"));
    ASSERT_NE(pages, nullptr);
    QStringList identifiers;
    // A page without the property would add an empty string here, so a missing identifier fails
    // the comparison just as a missing page or a changed order does.
    for (int index = 0; index < pages->count(); ++index)
        identifiers << pages->widget(index)->property("identifier").toString();
    EXPECT_EQ(identifiers, QStringList({"entry", "reconcile", "schedule", "summary", "allaccountsentries",
                                        "allaccountssummary"}));
    EXPECT_EQ(windowController->mainTabViewSelectedIdentifier(), "entry");
    EXPECT_EQ(windowController->currentListController(), windowController->entryOutlineViewController());

    // The account's mode control, centred in its holder, on the register.
    auto *holder = window->findChild<QWidget *>(QStringLiteral("modeControlView"));
    QVSegmentedControl *modes = windowController->accountModeControl();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(modes->parentWidget(), holder);
    // With an account shown, only that account's mode control sits in the holder. The All Accounts
    // control exists already but has no parent, so code that reaches it through the window's
    // children won't find it in this state.
    EXPECT_EQ(windowController->allAccountsModeControl()->parentWidget(), nullptr);
    EXPECT_EQ(modes->selectedSegmentTag(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return modes->isVisible(); }, 2000));
    // Both values are in the holder's coordinates. One pixel is allowed because integer centres
    // round down: a control 100 wide at x 0 has its centre at 49, while half of a holder 100 wide
    // is 50.
    EXPECT_LE(std::abs(modes->geometry().center().x() - holder->width() / 2), 1);
    // The control outside the window has a selection of its own as well. Its selected tag is 10
    // where the account's control has 0, so a tag read from one control can't stand for a segment
    // of the other.
    EXPECT_EQ(windowController->allAccountsModeControl()->selectedSegmentTag(), 10);

    // Three registers, each with its own controller; only the All Accounts one takes no pastes and
    // copies in the document's currency.
    const struct
    {
        const char *outline;
        TLMAccountEntryOutlineViewController *controller;
        const char *table;
        // What canPaste and copyWithBaseCurrencyConversion have to answer for the register of this
        // row.
        bool pastes, converts;
    } registers[] = {
        {"entryList_Outline", windowController->entryOutlineViewController(), "entry", true, false},
        {"reconcileList_Outline", windowController->reconcileOutlineViewController(), "reconcile", true,
         false},
        {"allAccountsEntries_Outline", windowController->allAccountsEntries_OutlineViewController(),
         "allAccounts", false, true},
    };
    // The three registers are set up alike except for the last two values of a row, so they share
    // one loop. An ASSERT that fails in here ends the whole test, not just the pass.
    for (const auto &row : registers) {
        SCOPED_TRACE(row.outline);
        auto *outline = window->findChild<TLMAccountEntryOutlineView *>(QLatin1String(row.outline));
        ASSERT_NE(outline, nullptr);
        ASSERT_NE(row.controller, nullptr);
        // Ties the controller the window hands out to the outline found by name. Two controllers
        // swapped between registers would fail here, although each would still have some outline.
        EXPECT_EQ(row.controller->outlineView(), outline);
        EXPECT_EQ(row.controller->tableIdentifier(), row.table);
        EXPECT_GE(row.controller->columnWithIdentifier(QStringLiteral("amount")), 0);
        EXPECT_EQ(outline->header()->height(), 17);
        EXPECT_TRUE(outline->canCopy());
        EXPECT_EQ(outline->canPaste(), row.pastes);
        EXPECT_EQ(outline->copyWithBaseCurrencyConversion(), row.converts);
        // The header's menu is the View menu's Columns submenu.
        Q_EMIT outline->header()->customContextMenuRequested(QPoint(4, 4));
        // The signal is emitted by hand in place of a right click on the header. Comparing the
        // pointer shows that the main menu's own submenu opened, not a copy with the same items.
        EXPECT_EQ(QApplication::activePopupWidget(), controller.mainMenu().view_Columns_Menu());
        // All three headers open the same menu object. If it stayed open, the check in the next
        // pass would be met by the menu left over from this one.
        controller.mainMenu().view_Columns_Menu()->close();
    }
    EXPECT_EQ(hiddenAccounts->text(), "Show Hidden Accounts") << "no hidden accounts shown yet";

    // The drawer shows the accounts panel over its frame.
    ASSERT_NE(windowController->accountsDrawer(), nullptr);
    EXPECT_EQ(windowController->accountsDrawer()->state(), QVDrawer::open);
    auto *frame = window->findChild<QVDrawerFrameView *>();
    ASSERT_NE(frame, nullptr);
    // The frame view has to be a direct child of the drawer's content view and also has to know
    // its drawer. The two links are separate, so both are checked.
    EXPECT_EQ(frame->parentWidget(), windowController->accountsDrawer()->contentView());
    EXPECT_EQ(frame->drawer(), windowController->accountsDrawer());
}

// Stores one balance mode for both pop-ups, opens a window, and compares the mode each controller
// accessor and pop-up ends up with. A stored tag that a pop-up doesn't list falls back to 0,
// Balance. The lists differ by one item, so the same stored value can survive in one pop-up and
// fall back in the other.
TEST_F(TLMDocumentWindowSetUpTest, BalancePopUpsListTheirFiguresAndFallBackToBalance)
{
    // The strings stand in menu order, which isn't the order of the tags: 9 and 8 come before 4
    // and 3, for example. A mode therefore has to be looked up by its tag and can't be used as a
    // position in the menu.
    const QStringList account = {"0 Balance",          "1 Today's Balance", "2 Search Total",
                                 "9 Selection Total",  "8 Running Balance", "4 Resolved Total",
                                 "3 Unresolved Total", "6 Deposits Total",  "5 Debits Total"};
    QStringList allAccounts = account;
    // All Accounts offers the same figures in the same order except for the running balance, so
    // its expected list is derived from the first one. A new figure added above is then expected
    // in both pop-ups.
    allAccounts.removeAll(QStringLiteral("8 Running Balance"));
    const struct
    {
        // The mode written to both preferences, then the mode expected in the account's pop-up and
        // in the All Accounts one. For example, 8 stays 8 for an account but becomes 0 in All
        // Accounts, which has no running balance. 7 is a gap among the tags, and 12 and -1 lie
        // outside them, so these fall back to 0 in both.
        int stored, mode, allAccountsMode;
    } cases[] = {{7, 0, 0}, {3, 3, 3}, {8, 8, 0}, {12, 0, 0}, {-1, 0, 0}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.stored);
        // Both preferences are written before the window opens, since the modes are taken up
        // during its set-up. Each case opens a window of its own for the same reason.
        TLMPreferences::sharedPreferences()->setBalanceMode(row.stored);
        TLMPreferences::sharedPreferences()->setAllAccountsBalanceMode(row.stored);
        CountingWindowController *windowController = open();
        ASSERT_NE(windowController, nullptr);
        const TLMAccountsDocumentWindow *window = windowController->window();
        const auto *popUp =
            window->findChild<ZARNChiseledTextPopUpButton *>(QStringLiteral("accountBalance_PopUp"));
        const auto *allPopUp = window->findChild<ZARNChiseledTextPopUpButton *>(
            QStringLiteral("allAccounts_AccountBalance_PopUp"));
        ASSERT_NE(popUp, nullptr);
        ASSERT_NE(allPopUp, nullptr);
        EXPECT_EQ(titlesAndTags(popUp), account);
        EXPECT_EQ(titlesAndTags(allPopUp), allAccounts);
        EXPECT_EQ(windowController->accountBalanceMode(), row.mode);
        EXPECT_EQ(windowController->allAccountsAccountBalanceMode(), row.allAccountsMode);
        EXPECT_EQ(popUp->selectedTag(), row.mode);
        EXPECT_EQ(popUp->selectedItem()->data().toInt(), row.mode) << "the tag is the item's data too";
        EXPECT_EQ(popUp->title(), popUp->selectedItem()->text());
        EXPECT_EQ(allPopUp->selectedTag(), row.allAccountsMode);
        // One item checked, the chosen one.
        int checked = 0;
        // Counts the check marks over the whole menu instead of looking only at the chosen item. A
        // mark left behind on a default item after the stored mode was applied would make the
        // count 2.
        for (const QAction *item : popUp->menu()->actions())
            checked += item->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1);
    }
}

TEST_F(TLMDocumentWindowSetUpTest, AFirstDrawerIsWiderOnAWideScreenAndTheWidthIsKept)
{
    const struct
    {
        int screenWidth;
        // A negative value means that no width has been stored yet, which is what makes it a first
        // run. With 180 stored, the screen's width has no say.
        float storedWidth;
        // For a first run this is only the least width to expect, since longer names can ask for
        // more. For a stored width it is the exact result. The screens 896 and 895 lie on either
        // side of the step between 210 and 154.
        float width;
        // The column's width after the step, having started at 120. Only the wide first run
        // changes it, to 96; in the other two rows 120 means that it was left alone.
        int accountsColumn;
    } cases[] = {
        {896, -1, 210, 96},
        {895, -1, 154, 120},
        {1280, 180, 180, 120},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.screenWidth);
        setScreen(QRect(0, 0, row.screenWidth, 800), QRect(0, 0, row.screenWidth, 800));
        TLMPreferences::sharedPreferences()->setAccountsDrawerWidth(row.storedWidth);
        CountingWindowController *windowController = open();
        ASSERT_NE(windowController, nullptr);
        // A first width is never narrower than the names need in the list's font.
        const float width = row.storedWidth < 0
                                ? std::max(row.width, float(windowController->accountsPanelWidthForNames()))
                                : row.width;
        // The width worked out on a first run is also written to the preferences, so the -1 is
        // gone once the window has opened.
        EXPECT_EQ(TLMPreferences::sharedPreferences()->accountsDrawerWidth(), width);
        EXPECT_EQ(windowController->accountsDrawer()->contentSize().width(), width);
        QWidget *drawer = windowController->accountsDrawer()->contentView();
        // The drawer gets its width through the event loop, so the test waits for it. The width is
        // cut to a whole number because widgets are sized in integers while the preference is a
        // float.
        EXPECT_TRUE(QTest::qWaitFor([&] { return drawer->width() == int(width); }, 2000)) << drawer->width();

        // The accounts list's column named "accounts", once the list has one.
        auto *outline = windowController->window()->findChild<QTreeView *>(
            QStringLiteral("VRE_accountsDrawer_Accounts_Outline"));
        // An empty model with two columns, of which only the second has the identifier. The step
        // has to find the column by its identifier; taking the first column would leave section 1
        // at 120 and fail the wide case.
        QStandardItemModel columns(0, 2);
        columns.setHeaderData(1, Qt::Horizontal, QStringLiteral("accounts"), ZARNTableColumn::identifierRole);
        outline->setModel(&columns);
        outline->header()->resizeSection(1, 120);
        // Opening the window has already replaced a stored -1 by a real width. It is put back so
        // that the second run sees a first run again and reaches the same branch.
        TLMPreferences::sharedPreferences()->setAccountsDrawerWidth(row.storedWidth);
        windowController->AccountsDrawer_SetInitialWidth();
        EXPECT_EQ(outline->header()->sectionSize(1), row.accountsColumn);
        // The model is local to this pass, so the list lets go of it before it is destroyed.
        outline->setModel(nullptr);
    }
}

// Covers the two ways a window gets its frame: worked out from the screen when none is stored, and
// restored from stored geometry that no longer fits. Each part sets the test screen before it
// opens the window, because the frame is settled against the screen during opening.
TEST_F(TLMDocumentWindowSetUpTest, TheFirstFrameIsCentredAndASavedFrameComesBackOntoTheScreen)
{
    // A first window: as large as the screen's free area allows, at most as wide as the accounts
    // panel and the register's columns need (and 960 at the least) and 682 high, centred. The
    // frame the window system draws around it stays on the screen too.
    const struct
    {
        QRect available;
        // An invalid size says that the window should fill the available area. QSize(0, 682) does
        // count as valid, since Qt only asks that neither side is negative. Its 0 is not an
        // expected width; that comes from defaultWindowWidthForContents, and only the height is
        // read from here.
        QSize size;
    } firsts[] = {{QRect(0, 0, 1366, 800), QSize(0, 682)}, {QRect(0, 24, 700, 500), QSize()}};
    for (const auto &row : firsts) {
        SCOPED_TRACE(row.available.width());
        setScreen(row.available, row.available);
        // A window closed by an earlier test may have left its frame, which would be restored.
        QVUserDefaults::removeObject(TLMAccountsDocumentController::windowFrameAutosaveName);
        // With an account, so that no new-account sheet moves the window to fit the test
        // platform's own, smaller screen.
        CountingWindowController *windowController =
            open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
        ASSERT_NE(windowController, nullptr);
        // The frame geometry includes what the window system draws around the window, while size()
        // further down is the content alone. Centring and filling the screen are judged by the
        // frame, the default size by the content.
        const QRect frame = windowController->window()->frameGeometry();
        if (row.size.isValid())
            EXPECT_EQ(windowController->window()->size(),
                      QSize(windowController->defaultWindowWidthForContents(), row.size.height()));
        else
            EXPECT_EQ(frame, row.available);
        // Centres are whole numbers, so a frame and an area of which one has an odd side and the
        // other an even one can't share a centre exactly. A total difference of 1 over both axes
        // is allowed for that.
        EXPECT_LE((frame.center() - row.available.center()).manhattanLength(), 1)
            << frame.x() << "," << frame.y() << " " << frame.width() << "×" << frame.height();
    }

    // A frame saved far off the screen, or larger than it, comes back whole onto the screen.
    const QRect small(0, 0, 720, 520);
    // One frame far to the right, one far to the left and above, and one that overlaps the screen
    // but is larger than it, 900 by 700 against 720 by 520. The last can't be put right by moving
    // it and has to shrink as well.
    const QRect saved[] = {QRect(5000, 100, 600, 400), QRect(-3000, -2000, 500, 300),
                           QRect(100, 50, 900, 700)};
    for (const QRect &away : saved) {
        SCOPED_TRACE(away.x());
        // A widget that isn't shown is enough to produce the stored value: saveGeometry writes
        // Qt's own format, the one restoreGeometry reads, so the test needn't build those bytes
        // itself.
        QWidget before;
        before.setGeometry(away);
        QVUserDefaults::setObject(TLMAccountsDocumentController::windowFrameAutosaveName,
                                  before.saveGeometry());
        setScreen(small, small);
        CountingWindowController *windowController = open();
        ASSERT_NE(windowController, nullptr);
        const QRect frame = windowController->window()->frameGeometry();
        // QRect::contains with a rectangle asks for all of it to lie inside. A window that only
        // shows a corner on the screen would fail.
        EXPECT_TRUE(small.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "×" << frame.height();
    }
}

// Calls awakeFromNib a second time on a finished window. Whatever a repeated set-up could reset is
// first moved away from its default, because a reset to the value already there would go
// unnoticed.
TEST_F(TLMDocumentWindowSetUpTest, ASecondSetUpChangesNothing)
{
    CountingWindowController *windowController =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);"
             "UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=10001;");
    ASSERT_NE(windowController, nullptr);
    TLMAccountsDocumentWindow *window = windowController->window();
    window->setGeometry(QRect(120, 90, 800, 560));
    windowController->setAccountBalanceMode(6);
    // Holds the pointers in order. Comparing the lists afterwards finds a child that was added,
    // removed, or replaced by a new object of the same kind, where a count would miss the
    // replacement.
    const auto children = window->findChildren<QObject *>();
    const QList<QAction *> actions = window->actions();
    TLMAccountEntryOutlineViewController *entries = windowController->entryOutlineViewController();
    const float drawerWidth = TLMPreferences::sharedPreferences()->accountsDrawerWidth();

    windowController->awakeFromNib();
    EXPECT_EQ(windowController->window(), window);
    EXPECT_EQ(window->geometry(), QRect(120, 90, 800, 560));
    EXPECT_EQ(windowController->accountBalanceMode(), 6);
    EXPECT_EQ(window->findChildren<QObject *>(), children);
    EXPECT_EQ(window->actions(), actions);
    EXPECT_EQ(windowController->entryOutlineViewController(), entries);
    EXPECT_EQ(TLMPreferences::sharedPreferences()->accountsDrawerWidth(), drawerWidth);
    // The repeated call must not leave the work that follows loading scheduled again either.
    EXPECT_FALSE(windowController->isPostLoadPending());
}

// Sends real key presses to the focused register and reads the counters of the test's window
// controller, which tell which of the two commands ran.
TEST_F(TLMDocumentWindowSetUpTest, PlusWithControlStartsADepositAndWithAltToADepositSchedule)
{
    // An account, so that no first-account sheet holds the window.
    CountingWindowController *windowController =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
    ASSERT_NE(windowController, nullptr);
    TLMAccountsDocumentWindow *window = windowController->window();
    // Window shortcuts fire only in the active window, so the window is activated and waited for
    // before any key is sent.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The keys go to the register because that is where the user types. The shortcuts have to work
    // with the list focused, not only with the focus on the bare window.
    QWidget *focus = window->findChild<QWidget *>(QStringLiteral("entryList_Outline"));
    focus->setFocus();

    QTest::keyClick(focus, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(windowController->depositEntries, 1);
    EXPECT_EQ(windowController->depositSchedules, 0);
    QTest::keyClick(focus, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier);
    // The counters add up over the test, so the deposit count must still be 1 here. A 2 would mean
    // that Control with Alt had also set off the plain Control shortcut.
    EXPECT_EQ(windowController->depositEntries, 1);
    EXPECT_EQ(windowController->depositSchedules, 1);
    // A plain plus is the register's, not a command.
    QTest::keyClick(focus, Qt::Key_Plus);
    EXPECT_EQ(windowController->depositEntries, 1);
}

} // namespace

namespace {

// Puts old selection values under the "2.5" entry of the preferences' update data, opens a window
// and compares the account and the smart folder it shows. The old values are positions in lists,
// while the document names its selection by creator and number, so they have to be turned into
// objects first.
TEST_F(TLMDocumentWindowSetUpTest, ASelectionTakenOverFromAnOlderPreferencesFileIsShown)
{
    const struct
    {
        const char *name;
        // Positions count from 0. With two accounts, index 1 is the second and index 2 is already
        // past the end; -1, or no account index at all, stands for All Accounts.
        QVariantMap update;
        // Null when no account may be shown.
        const char *account;
        // True when a smart folder from the document's own list has to be selected. It stays false
        // for the index past the accounts although that case carries a smart folder as well: the
        // folder is dropped together with the account it went with.
        bool documentSmartFolder;
    } cases[] = {
        {"the second account", {{"selectedAccountIndex", 1}}, "Savings", false},
        {"an index past the accounts",
         {{"selectedAccountIndex", 2}, {"selectedSubAccount", 0}},
         nullptr,
         false},
        {"All Accounts with a smart folder",
         {{"selectedAccountIndex", -1}, {"selectedSubAccount", 0}},
         nullptr,
         true},
        {"no account index, a smart folder", {{"selectedSubAccount", 1}}, nullptr, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        TLMPreferences::updateData().insert(QStringLiteral("2.5"), row.update);
        // Two accounts and two smart folders, so that 0 and 1 are valid positions in both lists.
        CountingWindowController *windowController =
            open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28),"
                 "('Savings',0,10002,28);"
                 "INSERT INTO filters (name,creator,number,accountCreator,accountNumber) VALUES "
                 "('This Year',0,50001,2147483647,0),('Last Year',0,50002,2147483647,0);");
        // The update data is shared beyond this window, so the entry is removed as soon as the
        // window is open. It goes before the ASSERT, which could leave the test early and pass the
        // entry on to later tests.
        TLMPreferences::updateData().remove(QStringLiteral("2.5"));
        ASSERT_NE(windowController, nullptr);
        const TLMAccount *shown = windowController->currentAccount();
        // A null QString compares equal to an empty one, so a case without an account is met only
        // by no account or one without a name.
        EXPECT_EQ(shown ? shown->name() : QString(), row.account ? QString(row.account) : QString());
        const TLMAccount::SubAccount subAccount = windowController->currentSubAccount();
        // get_if gives null when the variant holds another kind of sub-account. That reads the
        // same as no smart folder in the comparison below.
        const auto *smartFolder = std::get_if<TLMFilter *>(&subAccount);
        // The document is asked for the folder at the stored position, so the last case, position
        // 1, expects its second folder. Comparing pointers then shows that the window uses the
        // document's own object.
        const TLMFilter *expected =
            row.documentSmartFolder
                ? document->subAccountAtIndex(row.update.value("selectedSubAccount").toInt())
                : nullptr;
        EXPECT_EQ(smartFolder ? *smartFolder : nullptr, expected);
        if (row.documentSmartFolder) {
            // Without this, a document that returned null for the position and a window that
            // selected nothing would agree and pass.
            EXPECT_NE(expected, nullptr);
        }
    }
}

} // namespace

namespace {

// Opens an ordinary window for comparison, then one window for each size text with screenshot mode
// on. Only a text that gives two usable numbers replaces the window's own smallest size.
TEST_F(TLMDocumentWindowSetUpTest, ScreenshotModeSetsTheSmallestWindowOnlyForAWholeSize)
{
    const struct
    {
        const char *sizeText;
        // An invalid size means that the text must have no effect. "{0, 450}" can be read but has
        // no width, and "wide" holds no numbers; both must leave the ordinary minimum in place.
        QSize minimum;
        int sectionMinimum;
    } cases[] = {{"{700, 450}", QSize(700, 450), 10}, {"{0, 450}", QSize(), -1}, {"wide", QSize(), -1}};
    // Without a whole size the window keeps the smallest size its own controls ask for.
    CountingWindowController *ordinary = open();
    ASSERT_NE(ordinary, nullptr);
    // Taken from a window opened before the mode is switched on, so that the fallback is compared
    // with a measured size and not with a fixed number that would change with the fonts.
    const QSize ownMinimum = ordinary->window()->minimumSize();
    for (const auto &row : cases) {
        SCOPED_TRACE(row.sizeText);
        QVUserDefaults::setBool(QStringLiteral("screenshotMode"), true);
        QVUserDefaults::setObject(QStringLiteral("screenshotModeMainWindowMinSize"),
                                  QLatin1String(row.sizeText));
        CountingWindowController *windowController = open();
        // Both defaults are removed right after opening and before the ASSERT. A failure then
        // can't leave screenshot mode switched on for the tests that follow.
        QVUserDefaults::removeObject(QStringLiteral("screenshotMode"));
        QVUserDefaults::removeObject(QStringLiteral("screenshotModeMainWindowMinSize"));
        ASSERT_NE(windowController, nullptr);
        EXPECT_EQ(windowController->window()->minimumSize(),
                  row.minimum.isValid() ? row.minimum : ownMinimum);
    }
}

} // namespace

// A screen reader names every control of the window: buttons, fields, pop-ups and lists.
TEST_F(TLMDocumentWindowSetUpTest, EveryControlOfTheWindowHasAnAccessibleName)
{
    // With an account in the document, no first-account sheet comes up over the window.
    CountingWindowController *windowController =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
    ASSERT_NE(windowController, nullptr);
    // The controls without a name are collected and reported together, so one run lists all that
    // need work instead of stopping at the first.
    QStringList unnamed;
    int checked = 0;
    for (QWidget *control : windowController->window()->findChildren<QWidget *>()) {
        // qobject_cast also accepts subclasses, so the project's own buttons, pop-ups and outlines
        // count as controls without being listed here.
        const bool isControl = qobject_cast<QAbstractButton *>(control) ||
                               qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control) ||
                               qobject_cast<QAbstractItemView *>(control);
        // Sheets are windows of their own, named by their layouts; a list's editors come and go.
        if (!isControl || control->isWindow() || control->window() != windowController->window() ||
            qobject_cast<QAbstractItemView *>(control->parentWidget()) || control->objectName().isEmpty() ||
            control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // Counts only what passed the filter above, which leaves out Qt's internal helpers and
        // objects without an object name. A new control therefore needs an object name to be
        // covered by this test.
        ++checked;
        if (control->accessibleName().isEmpty())
            unnamed << control->objectName();
    }
    // Guards the check below. If the filter or the window's structure changed so that nothing was
    // looked at, the list of unnamed controls would be empty and the test would pass for no
    // reason.
    EXPECT_GE(checked, 10);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1String(", ")).toStdString();
}

// Follows the register's columns through four states of one window: its first size, 120 wider, as
// narrow as it can get, and wide again with stored widths that are too small. The states build on
// one another, since each resize starts from the size the last one left.
TEST_F(TLMDocumentWindowSetUpTest, AtTheFirstFrameEveryRegisterColumnIsInSightAndTheTextColumnsShareTheSlack)
{
    // The two entries give the date, check, amount and balance columns real cells. Without them
    // the comparison with the widest cell would have little to measure.
    CountingWindowController *windowController =
        open("INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
             "UPDATE general SET currency='USD';"
             "INSERT INTO accounts (name,creator,number,version,currency) VALUES "
             "('Household Checking',0,10001,28,'USD');"
             "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
             "categoryCreator,categoryNumber,folderCreator,modifiedDate,checkNumber) VALUES "
             "(0,10001,0,20001,20261231,9876.54,2,2147483647,0,2147483647,5,1234),"
             "(0,10001,0,20002,20261130,-1234.56,1,2147483647,0,2147483647,5,0);"
             "UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=10001;");
    ASSERT_NE(windowController, nullptr);
    QWidget *window = windowController->window();
    auto *outline = window->findChild<ZARNOutlineView *>(QStringLiteral("entryList_Outline"));
    ASSERT_NE(outline, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QHeaderView *header = outline->header();
    // Resizes the window by the given difference and checks that the columns fill the register
    // exactly. With 0 the size stays as it is, so the call only examines the present state.
    const auto fitsWindow = [&](int widthChange) {
        SCOPED_TRACE(widthChange);
        window->resize(window->width() + widthChange, window->height());
        QCoreApplication::processEvents();
        int right = 0;
        for (const ZARNTableColumn *column : outline->tableColumns()) {
            // The right edge is the largest position plus width over the shown columns. This
            // doesn't depend on the order of the sections, and a column that reaches past the last
            // one is caught as well.
            right = std::max(right, header->sectionViewportPosition(column->logicalIndex) +
                                        header->sectionSize(column->logicalIndex));
            // Every column shows its widest cell and its title whole.
            EXPECT_GE(header->sectionSize(column->logicalIndex),
                      std::ceil(ZARNNSTableColumnAdditions::dataWidth(outline, column->logicalIndex)))
                << column->identifier.toStdString();
        }
        EXPECT_EQ(right, outline->viewport()->width()) << "the last column ends at the register's edge";
        EXPECT_EQ(outline->horizontalScrollBar()->maximum(), 0) << "nothing to scroll to";
    };
    // At least the default size, and as wide as the accounts panel and the columns need.
    EXPECT_GE(window->width(), 960);
    EXPECT_EQ(window->height(), 682);
    QStringList shown;
    for (const ZARNTableColumn *column : outline->tableColumns())
        shown << column->identifier;
    // tableColumns holds only the columns that are shown; those switched off are found in
    // hiddenTableColumns, which is used further down.
    EXPECT_EQ(shown, QStringList({"date", "check", "type", "description", "toFrom", "category", "cleared",
                                  "amount", "balance", "taxDeductible"}));
    // All Accounts names each entry's account in place of a running balance.
    auto *allAccounts = window->findChild<ZARNOutlineView *>(QStringLiteral("allAccountsEntries_Outline"));
    ASSERT_NE(allAccounts, nullptr);
    QStringList allAccountsShown;
    for (const ZARNTableColumn *column : allAccounts->tableColumns())
        allAccountsShown << column->identifier;
    EXPECT_EQ(allAccountsShown, QStringList({"date", "check", "type", "description", "toFrom", "category",
                                             "cleared", "amount", "account"}));
    fitsWindow(0);
    // Keyed by identifier, so that widths taken before and after a resize are compared column by
    // column.
    const auto widths = [&] {
        QMap<QString, int> sizes;
        for (const ZARNTableColumn *column : outline->tableColumns())
            sizes.insert(column->identifier, header->sectionSize(column->logicalIndex));
        return sizes;
    };
    const QMap<QString, int> before = widths();
    fitsWindow(120);
    const QMap<QString, int> wider = widths();
    // These four take up the room that is left over. The other columns have contents of a
    // foreseeable width and are expected to keep theirs.
    const QStringList text{"type", "description", "toFrom", "category"};
    int grown = 0;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const int growth = wider.value(it.key()) - it.value();
        grown += growth;
        // With text columns of 600 in all, for example, one of 150 should take 120 × 150 / 600 =
        // 30 of the added pixels. The tolerance is the number of text columns, 4, because the
        // widest one also takes what rounding leaves over from the others.
        if (text.contains(it.key())) {
            // In proportion to its width, give or take the rounding, which the widest takes.
            EXPECT_NEAR(growth,
                        120.0 * it.value() /
                            (before.value("type") + before.value("description") + before.value("toFrom") +
                             before.value("category")),
                        text.size())
                << it.key().toStdString();
        } else {
            EXPECT_EQ(growth, 0) << it.key().toStdString() << " keeps its width";
        }
    }
    // Closes the gap the tolerance leaves: single columns may be off by a few pixels, but together
    // they have to use up exactly the added width.
    EXPECT_EQ(grown, 120);
    // Narrower than the columns need: every title stays whole and the register scrolls.
    window->resize(window->minimumWidth(), window->height());
    QCoreApplication::processEvents();
    for (const ZARNTableColumn *column : outline->tableColumns()) {
        // The bare width of the title in the header's font. The text columns, which are the ones
        // that give way, are held to the larger sectionSizeHint, which includes the header's
        // margins; the rest only have to show the title.
        const int title = header->fontMetrics().horizontalAdvance(
            header->model()->headerData(column->logicalIndex, Qt::Horizontal).toString());
        EXPECT_GE(header->sectionSize(column->logicalIndex),
                  text.contains(column->identifier) ? header->sectionSizeHint(column->logicalIndex) : title)
            << column->identifier.toStdString();
    }

    // Widths stored for a narrower list (an account shown again after its password, say) are fitted
    // to the list as it is now, with no resize to prompt it.
    window->resize(1300, window->height());
    QCoreApplication::processEvents();
    TLMAccountEntryOutlineViewController *entries = windowController->entryOutlineViewController();
    ASSERT_NE(entries, nullptr);
    // The preferences object is shared with the controller. It is changed in place below and then
    // handed back, which is what makes the register read its columns again.
    const std::shared_ptr<TLMAccountPreferences> preferences = entries->accountPreferences();
    ASSERT_NE(preferences, nullptr);
    // Describes each shown column as stored preferences do. The text columns get 40 each, far too
    // little for a window 1300 wide, while the others keep their present width, so all the missing
    // room has to come from refitting the text columns.
    QVariantList stored;
    for (const ZARNTableColumn *column : outline->tableColumns())
        stored.append(QVariantMap{
            {QStringLiteral("identifier"), column->identifier},
            {QStringLiteral("width"),
             text.contains(column->identifier) ? 40.0 : double(header->sectionSize(column->logicalIndex))},
            {QStringLiteral("show"), true}});
    // The hidden columns are stored too, marked as not shown, so that the list covers all the
    // register's columns and none of them turns up because its entry is absent.
    for (const ZARNTableColumn *column : outline->hiddenTableColumns())
        stored.append(QVariantMap{{QStringLiteral("identifier"), column->identifier},
                                  {QStringLiteral("width"), 60.0},
                                  {QStringLiteral("show"), false}});
    // Widths are stored under the register's table identifier, so the other registers' columns
    // aren't touched. The order matters: the columns have to be stored before the preferences are
    // set again, which applies them.
    preferences->setColumns(stored, entries->tableIdentifier());
    entries->setAccountPreferences(preferences);
    QCoreApplication::processEvents();
    // A difference of 0 sends no resize event, as Qt ignores a resize to the same size. The
    // columns can only fill the register here if setting the preferences has fitted them.
    fitsWindow(0);
}

namespace {

// Tab walks the window as it is read: the accounts panel on the left from its list down to its
// buttons, then the main area from the mode control at its top, through the toolbar from left to
// right and the search field, to the register and the balance under it, and round again.
TEST_F(TLMDocumentWindowSetUpTest, TabWalksTheWindowFromTopToBottomAndLeftToRight)
{
    // The account is selected so that the register and its toolbar, which the walk has to pass
    // through, are the page on show.
    CountingWindowController *windowController =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);"
             "UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=10001;");
    ASSERT_NE(windowController, nullptr);
    QWidget *window = windowController->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // What is left to do after loading is allowed to finish first, so that it can't change the
    // window or the focus in the middle of the walk.
    QTRY_VERIFY_WITH_TIMEOUT(!windowController->isPostLoadPending(), 2000);
    QApplication::setActiveWindow(window);
    auto *panel = window->findChild<QWidget *>(QStringLiteral("VRE_accountsDrawer_View"));
    auto *list = window->findChild<QWidget *>(QStringLiteral("VRE_accountsDrawer_Accounts_Outline"));
    ASSERT_TRUE(panel && list && panel->isVisible());
    // Every control has its place once the window is laid out.
    const auto laidOut = [window] {
        // Delivers the waiting layout requests of all widgets at once, then checks that each
        // visible one lies wholly inside the window. Positions are compared later, so a control
        // not yet in its place would give a false order.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const QWidget *control : window->findChildren<QWidget *>())
            if (control->isVisible() &&
                !window->rect().contains(QRect(control->mapTo(window, QPoint(0, 0)), control->size())))
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(laidOut(), 2000);
    list->setFocus(Qt::TabFocusReason);
    QList<QWidget *> walked;
    // Presses Tab on whatever has the focus and notes where it goes. The loop ends when a control
    // comes up a second time, when nothing has the focus, or after 40 controls, so a broken tab
    // order can't keep it running.
    for (QWidget *focused = list; focused && !walked.contains(focused) && walked.size() < 40;
         focused = QApplication::focusWidget()) {
        walked << focused;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // The loop also stops when Tab gets caught in a smaller circle that leaves out the list. Only
    // a walk that returns to its start has gone right round.
    ASSERT_EQ(QApplication::focusWidget(), list) << "the walk comes round to the list again";
    QStringList names;
    for (const QWidget *control : std::as_const(walked))
        names << control->objectName();
    auto *modes = window->findChild<QWidget *>(QStringLiteral("accountModeControl"));
    ASSERT_NE(modes, nullptr);
    // The focus may rest on a part inside the mode control rather than on the control itself, so
    // the test looks for any walked widget within it.
    EXPECT_TRUE(std::any_of(walked.begin(), walked.end(), [modes](const QWidget *control) {
        return modes->isAncestorOf(control);
    })) << names.join(' ').toStdString();
    // One landmark each from the panel's buttons, the toolbar, the register and the balance under
    // it. The order checks below only see controls that were walked, so a region skipped by Tab
    // would otherwise go unnoticed.
    for (const char *name : {"VRE_accountsDrawer_Add_Button", "depositEntry_Button", "entryList_Outline",
                             "accountBalance_PopUp"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name << " in " << names.join(' ').toStdString();
    // Read from the first control of the left-hand side, each control lies below the one before
    // it, or to its right in the same row; the walk crosses once from one side to the other,
    // rightwards.
    const auto frame = [window](const QWidget *control) {
        // The controls have different parents, so their positions can only be compared once they
        // are mapped to the window.
        return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
    };
    const bool panelOnTheLeft = frame(panel).left() < frame(modes).left();
    // The walk starts at the list, which is right when the panel is on the left. With the panel on
    // the right, reading starts at the first control outside it: if the walk began with three
    // panel controls, this gives 3 and the rotation below puts the fourth first.
    const qsizetype firstOnTheLeft =
        panelOnTheLeft ? 0 : std::find_if(walked.begin(), walked.end(), [panel](const QWidget *control) {
                                 return !panel->isAncestorOf(control);
                             }) - walked.begin();
    // The walk is a circle, so rotating it changes only the starting point and not which control
    // follows which.
    std::rotate(walked.begin(), walked.begin() + firstOnTheLeft, walked.end());
    int crossings = 0;
    for (qsizetype at = 1; at < walked.size(); ++at) {
        const QRect before = frame(walked[at - 1]), now = frame(walked[at]);
        const std::string step =
            walked[at - 1]->objectName().toStdString() + " → " + walked[at]->objectName().toStdString();
        // True when exactly one of the two lies in the panel. Such a step has to go rightwards but
        // may go up, as from the panel's buttons at the bottom to the mode control at the top, so
        // it skips the row rules below.
        if (panel->isAncestorOf(walked[at - 1]) != panel->isAncestorOf(walked[at])) {
            ++crossings;
            EXPECT_GE(now.left(), before.right()) << step;
            continue;
        }
        // Two controls share a row when their vertical extents overlap. One from 10 to 30 and one
        // from 12 to 28 do, since 12 < 30 and 10 < 28, so a small difference in height or
        // alignment doesn't count as a new row. One that starts at 40 is in a lower row.
        const bool sameRow = now.top() < before.bottom() && before.top() < now.bottom();
        if (sameRow)
            EXPECT_GT(now.left(), before.left()) << step;
        else
            EXPECT_GE(now.top(), before.bottom()) << step;
    }
    // The step from the last control back to the first isn't among the pairs, so a walk that
    // finishes one side before it begins the other crosses just once.
    EXPECT_EQ(crossings, 1);
}

} // namespace

namespace {

// The accounts list shows every name whole, and "All Accounts" in its larger face, at the window's
// first size and at its smallest: the panel's first width and the window's smallest follow from the
// list's fonts.
TEST_F(TLMDocumentWindowSetUpTest, TheAccountsListShowsNamesWholeAtTheFirstAndTheSmallestSize)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // The preferences object is shared, so the panel's setting is remembered here and put back at
    // the end.
    const bool showedPanel = preferences.showAccountsDrawer();
    // Asks for a first width, which is worked out from the names, instead of one left over in the
    // preferences. Like the panel's visibility, it has to be set before the window opens.
    preferences.setAccountsDrawerWidth(-1);
    preferences.setShowAccountsDrawer(true);
    CountingWindowController *windowController =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28),"
             "('Savings',0,10002,28),('Credit Card',0,10003,28),('Household Checking 2',0,10004,28),"
             "('Emergency Savings 20',0,10005,28),('MasterCard Platinum',0,10006,28);"
             "UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=10001;");
    ASSERT_NE(windowController, nullptr);
    QWidget *window = windowController->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY_WITH_TIMEOUT(!windowController->isPostLoadPending(), 2000);
    auto *list = window->findChild<QTreeView *>(QStringLiteral("VRE_accountsDrawer_Accounts_Outline"));
    ASSERT_NE(list, nullptr);
    // Walks the whole tree and compares the width each name gets with the width its delegate asks
    // for. The ASSERT inside only leaves this lambda, and it compiles because the lambda returns
    // nothing.
    const auto namesShowWhole = [&](const char *size) {
        SCOPED_TRACE(size);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QAbstractItemModel *rows = list->model();
        ASSERT_NE(rows, nullptr);
        int checked = 0;
        // A std::function, because the walk calls itself for the children of each row and a plain
        // lambda can't refer to its own name.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < rows->rowCount(parent); ++row) {
                const QModelIndex name = rows->index(row, 0, parent);
                // The option is filled in by hand much as the view does for painting. The font
                // comes from the model, so a row with a larger face is measured in that face, and
                // the icon's size is included because the icon takes room from the name.
                QStyleOptionViewItem option;
                option.initFrom(list);
                option.decorationSize = list->iconSize();
                option.font = rows->data(name, Qt::FontRole).value<QFont>();
                option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
                const int needed = list->itemDelegateForIndex(name)->sizeHint(option, name).width();
                // visualRect gives an empty rectangle for a row inside a collapsed parent. Its
                // width of 0 would fail here, so the test also relies on the tree being expanded.
                EXPECT_GE(list->visualRect(name).width(), needed)
                    << rows->data(name).toString().toStdString();
                ++checked;
                walk(name);
            }
        };
        walk(QModelIndex());
        EXPECT_GE(checked, 7) << "All Accounts and the six accounts";
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    };
    EXPECT_GE(window->width(), 960);
    namesShowWhole("first size");
    window->resize(window->minimumSize());
    namesShowWhole("smallest size");
    // Makes sure that the second pass really looked at a narrower window. If the smallest width
    // were 960 or more, it could have repeated the first.
    EXPECT_LT(window->minimumWidth(), 960);
    preferences.setShowAccountsDrawer(showedPanel);
}

} // namespace

// The accounts list of a real document window, driven offscreen with clicks and keys: its rows,
// locked documents and accounts, balances and their colours, the Return and Delete keys, the
// pending-entries badge and its double click, header clicks, the stored expansion, and the All
// Accounts view: its entries, quick filter, modes, buttons and the keys of its register.

#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "accountslist/TLMAccountsListModel.h"
#include "accountslist/TLMAccountsOutlineView.h"
#include "mainwindow/window/TLMPendingScheduledEntries.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterCondition.h"
#include "model/filters/TLMFilterConditionGroup.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestOpenWindow.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"

#include <QAbstractButton>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Cash holds two entries of its own (-10 and a deposit of 100 dated far ahead) and one of 5 in its
// folder "Bills"; Savings, Card and, hidden, Attic hold one each.
constexpr const char *accountsSQL =
    "INSERT INTO accounts (name,creator,number,version,hidden) VALUES "
    "('Cash',0,10001,28,0),('Savings',0,10002,28,0),('Card',0,10003,28,0),('Attic',0,10004,28,1);"
    "INSERT INTO folders (name,creator,number,accountCreator,accountNumber) VALUES ('Bills',0,40001,0,10001);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "folderNumber) VALUES "
    "(0,10001,0,20001,20260101,-10,1,2147483647,0),(0,10001,0,20002,20990101,100,2,2147483647,0),"
    "(0,10001,0,20003,20260102,5,2,0,40001),(0,10002,0,20004,20260103,7,2,2147483647,0),"
    "(0,10003,0,20005,20260104,-3,1,2147483647,0),(0,10004,0,20006,20260105,1,2,2147483647,0);";

// Records what the list asks of the window.
class ListController : public TLMAccountsDocumentController
{
public:
    using TLMAccountsDocumentController::AccountsList_Redraw;
    using TLMAccountsDocumentController::TLMAccountsDocumentController;
    // The calls in the order they came, with entry numbers after the entry commands. Tests clear
    // it just before the click or key they look at.
    QStringList calls;

    // These overrides record and do not call the base class, so no sheet opens and nothing is
    // removed. A test can therefore send one command after another to the same rows.
    void Account_Edit() override { calls << "Account_Edit"; }
    void Account_Remove() override { calls << "Account_Remove"; }
    void subAccount_Remove() override { calls << "subAccount_Remove"; }
    // The real sheet is not opened, so nothing gives back the hold on saving that the double click
    // takes; the badge test does that itself.
    void ScheduleReminderSheet_Open() override { calls << "ScheduleReminderSheet_Open"; }
    // The entry commands, with the numbers of the entries they act on.
    void Entry_Edit() override { calls << "Entry_Edit " + selectedNumbers(); }
    // The entries stay in the register, which lets a test delete the same selection once with the
    // button and once with the key.
    void Entry_Delete() override { calls << "Entry_Delete " + selectedNumbers(); }
    // Joins the numbers in the order the register reports its selection, for example
    // "20001,20003". An empty selection gives an empty string.
    QString selectedNumbers() const
    {
        QStringList numbers;
        for (const TLMAccountEntry *entry : selectionRegister()->selectedEntries())
            numbers << QString::number(entry->idee().number);
        return numbers.join(',');
    }
    // How often the window was told to show something.
    int shown = 0;
    // Whether showing something redraws the list at once, as the whole window does.
    bool redrawsWhenShowing = false;
    // The base class runs first, so the new account is already current when the redraw rebuilds
    // the list. With redrawsWhenShowing set, that rebuild happens inside the selection change that
    // led here.
    void selectAccount(TLMAccount *account, TLMAccount::SubAccount subAccount) override
    {
        TLMAccountsDocumentController::selectAccount(account, subAccount);
        ++shown;
        if (redrawsWhenShowing)
            AccountsList_Redraw();
    }
    // The same for All Accounts and its smart folders, so shown counts every way of showing
    // something.
    void selectAllAccountsWithSubAccount(TLMAccount::SubAccount subAccount) override
    {
        TLMAccountsDocumentController::selectAllAccountsWithSubAccount(subAccount);
        ++shown;
        if (redrawsWhenShowing)
            AccountsList_Redraw();
    }
};

// Opens real documents from packages in a temporary folder. open() builds a package once per name
// and puts a ListController on it; tests then click, type or call the window and look at the
// model, the preferences or the database file. The shared preferences outlive each test, so SetUp
// saves them and TearDown puts them back.
class TLMAccountsListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The document gets its window controller from this factory, so it must be set before any
        // open(), whose cast to ListController relies on it.
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &name) { return std::make_unique<ListController>(name); });
        // Replaces the controller's launch window hook with one that does nothing, so no window
        // besides the document's comes up through it.
        controller.hooks().launchWindowOpen = [] {};
        // Reported errors are dropped, so a test does not stop at a message nobody can answer.
        QVErrorController::setDisplayHandler(
            [](QVErrorController &errors, QObject *) { errors.removeAllErrors(); });
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // The values are matched to the members of saved by position, so their order must follow
        // the struct's.
        saved = {preferences.quitWhenDocumentIsClosed(),
                 preferences.accountsListBalanceMode(),
                 preferences.accountListSortDescending(),
                 preferences.accountListSortKey(),
                 preferences.useColorsForAccountBalancesAndTotals(),
                 preferences.saveFilterSettings()};
        // Tests close documents in the middle of their run, which must not end the program.
        preferences.setQuitWhenDocumentIsClosed(false);
        preferences.setUseColorsForAccountBalancesAndTotals(true);
    }
    void TearDown() override
    {
        // The document and its window go first, while the factory and the error handler they were
        // built with are still in place.
        document.reset();
        // The badge test installs a counter that refers to its own local variables, so it is not
        // left for the next test.
        TLMPendingScheduledEntries::setCounter(nullptr);
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // Every preference saved in SetUp is written back, also after a failed test, as TearDown
        // runs either way.
        preferences.setQuitWhenDocumentIsClosed(saved.quit);
        preferences.setAccountsListBalanceMode(saved.balanceMode);
        preferences.setAccountListSortDescending(saved.descending);
        preferences.setAccountListSortKey(saved.sortKey);
        preferences.setUseColorsForAccountBalancesAndTotals(saved.colors);
        preferences.setSaveFilterSettings(saved.saveFilterSettings);
    }

    // Opens the package of that name, making it if needed, and answers its window, or null if the
    // window is not a ListController. A second call with the same name finds the package already
    // there, ignores the SQL and shows what was saved.
    ListController *open(const QString &name, const char *sql = accountsSQL,
                         const QString &working = ".working.db")
    {
        const QString package = folder.filePath(name + QStringLiteral(".tlaccounts"));
        if (!QDir(package).exists()) {
            EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
            // The rows go into the file of the package before the document reads it, so they look
            // like data stored earlier.
            execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")), sql);
        }
        // The new document is read before the assignment destroys the previous one. Two documents
        // of one package are thus alive for a moment, which is why a reopen passes another name
        // for the working file.
        document = readPackageWithWindow(package, folder.filePath(name + working));
        auto *window = dynamic_cast<ListController *>(document->windowController());
        if (window) {
            for (const auto &account : document->accounts())
                std::ignore = account->entries(); // balances as the register computes them
            // The list was filled before the entries were loaded, so it is drawn again with the
            // balances they give.
            window->AccountsList_Redraw();
        }
        return window;
    }

    // Finds visible and hidden accounts by exact name; null when there is none. The pointer
    // belongs to the open document and must not be used after it is reset or replaced.
    TLMAccount *account(const QString &name) const
    {
        for (const auto &candidate : document->accounts())
            if (candidate->name() == name)
                return candidate.get();
        return nullptr;
    }

    // The first column of the top level, hidden children left out. Names come with a leading
    // space, and the show/hide row gives an empty string, since its text is drawn separately.
    static QStringList topLevelTexts(const TLMAccountsListModel &model)
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, 0).data().toString();
        return texts;
    }

    // A negative x means the middle of the row. Any other x is taken as it is, in viewport
    // coordinates, which lets the badge test click to either side of the badge's edge.
    static QPoint centreOfRow(TLMAccountsOutlineView &view, const QModelIndex &item, int x = -1)
    {
        const QRect rect = view.visualRect(item);
        return QPoint(x < 0 ? rect.center().x() : x, rect.center().y());
    }

    // Declared first and so destroyed last: the folder and the document above it in age go before
    // the controller does.
    ZARNController controller;
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    // The preferences as they were before the test, in the order SetUp fills them.
    struct
    {
        bool quit;
        int balanceMode;
        bool descending;
        QString sortKey;
        bool colors;
        bool saveFilterSettings;
    } saved{};
};

TEST_F(TLMAccountsListTest, RowsListAllAccountsTheVisibleAccountsAndTheShowHideRow)
{
    // In the second case H is inserted between B and C, so the expected rows also show that hidden
    // accounts are set apart rather than left in their place.
    const struct
    {
        const char *name;
        const char *sql;
        QStringList rows;
    } cases[] = {
        {"no hidden account",
         "INSERT INTO accounts (name,creator,number,version) VALUES ('A',0,1,28),('B',0,2,28),('C',0,3,28);",
         {"All Accounts ", " A", " B", " C"}},
        {"one hidden account",
         "INSERT INTO accounts (name,creator,number,version,hidden) VALUES "
         "('A',0,1,28,0),('B',0,2,28,0),('H',0,4,28,1),('C',0,3,28,0);",
         {"All Accounts ", " A", " B", " C", ""}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        ListController *window = open(QLatin1String(row.name), row.sql);
        ASSERT_NE(window, nullptr);
        TLMAccountsListModel &model = *window->accountsListModel();
        EXPECT_EQ(topLevelTexts(model), row.rows);
        EXPECT_TRUE(TLMAccountsListItems::isAllAccounts(model.itemForIndex(model.index(0, 0))));
        // With the three visible accounts at 0 to 2, the show/hide item is at 3. In the first case
        // it has no row in the list, yet it is still counted here.
        EXPECT_TRUE(TLMAccountsListItems::isShowHideItem(window->accounts_DragAndDrop().value(3)))
            << "dragging counts the show/hide row after the visible accounts, shown or not";
        // Five rows are All Accounts, three accounts and the show/hide row, which is at index 4.
        // The click below makes them six, with H behind the show/hide row.
        if (row.rows.size() == 5) {
            const QModelIndex showHide = model.index(4, 0);
            ASSERT_TRUE(TLMAccountsListItems::isShowHideItem(model.itemForIndex(showHide)));
            EXPECT_FALSE(model.flags(showHide) & Qt::ItemIsSelectable) << "the row is clicked, never chosen";
            EXPECT_EQ(TLMAccountsListModel::showHideRowText(window->showHiddenAccounts()),
                      "Show hidden Accounts");

            TLMAccountsOutlineView &view = *window->accountsListView();
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOfRow(view, showHide));
            EXPECT_TRUE(window->showHiddenAccounts());
            EXPECT_EQ(topLevelTexts(model), (QStringList{"All Accounts ", " A", " B", " C", "", " H"}));
            EXPECT_EQ(TLMAccountsListModel::showHideRowText(window->showHiddenAccounts()),
                      "Hide hidden Accounts");
            // The menu item is found by its data value because its text is what changes with the
            // click.
            QAction *viewMenuItem = nullptr;
            for (QAction *item : controller.mainMenu().view_AccountsList_Menu()->actions())
                if (item->data().toInt() == 10)
                    viewMenuItem = item;
            ASSERT_NE(viewMenuItem, nullptr);
            EXPECT_EQ(viewMenuItem->text(), "Hide Hidden Accounts");
        }
        // Closes this case's document and window before the next case opens its own.
        document.reset();
    }
}

TEST_F(TLMAccountsListTest, LockedDocumentsListAllAccountsAloneAndLockedAccountsShowTheLock)
{
    ListController *window = open(QStringLiteral("Locked"));
    ASSERT_NE(window, nullptr);
    TLMAccountsListModel &model = *window->accountsListModel();
    auto documentSmartFolder = std::make_shared<TLMFilter>();
    documentSmartFolder->setName(QStringLiteral("Large"));
    // The smart folder is added straight to the document's list, so the model learns of it at the
    // next redraw.
    document->smartFolders().append(documentSmartFolder);

    TLMAccount *cash = account(QStringLiteral("Cash"));
    ASSERT_NE(cash, nullptr);
    // Cash is the account with a folder, so an account without children cannot make the check
    // below pass by chance.
    cash->setAuthenticated(false);
    window->AccountsList_Redraw();
    const QModelIndex cashRow = model.indexForItem(cash);
    ASSERT_TRUE(cashRow.isValid());
    EXPECT_FALSE(model.hasChildren(cashRow)) << "a locked account never opens, even with a folder";
    const QModelIndex cashBalance = cashRow.siblingAtColumn(TLMAccountsListModel::balanceColumn);
    // The balance cell holds a single space in place of the amount, and the lock picture comes
    // through a role of its own. Savings, not locked, must have no such picture.
    EXPECT_EQ(cashBalance.data().toString(), " ");
    EXPECT_FALSE(cashBalance.data(TLMAccountsListModel::LockImageRole).value<QImage>().isNull());
    EXPECT_TRUE(model.indexForItem(account(QStringLiteral("Savings")))
                    .siblingAtColumn(TLMAccountsListModel::balanceColumn)
                    .data(TLMAccountsListModel::LockImageRole)
                    .isNull());

    document->setAuthenticated(false);
    window->AccountsList_Redraw();
    // No account is listed, not even the ones that are unlocked themselves, and the show/hide row
    // is gone as well although Attic is hidden.
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex allAccounts = model.index(0, 0);
    EXPECT_TRUE(model.hasChildren(allAccounts)) << "its smart folders stay";
    window->accountsListView()->expand(allAccounts);
    EXPECT_EQ(model.index(0, 0, allAccounts).data().toString(), " Large");

    // Closing empties the model at once, and the redraw that follows must not fill it again.
    window->close();
    EXPECT_EQ(model.rowCount(), 0) << "a closing window lists nothing";
    window->AccountsList_Redraw();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(TLMAccountsListTest, BalancesFollowTheModeTheSignAndTheExclusion)
{
    ListController *window = open(QStringLiteral("Balances"));
    ASSERT_NE(window, nullptr);
    TLMAccountsListModel &model = *window->accountsListModel();
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    TLMAccount *cash = account(QStringLiteral("Cash"));
    TLMAccount *card = account(QStringLiteral("Card"));
    ASSERT_TRUE(cash && card);
    // Reads what the balance cell shows, with sign and currency, through the row of the item.
    const auto balanceText = [&](const TLMAccountsListItem &item) {
        return model.indexForItem(item)
            .siblingAtColumn(TLMAccountsListModel::balanceColumn)
            .data()
            .toString();
    };
    // Reads the text colour the same cell hands to the view, alpha included.
    const auto balanceColor = [&](const TLMAccountsListItem &item) {
        return model.indexForItem(item)
            .siblingAtColumn(TLMAccountsListModel::balanceColumn)
            .data(Qt::ForegroundRole)
            .value<QColor>();
    };

    // Cash: -10 and 5 in its folder by today, 100 more dated ahead.
    const struct
    {
        // Mode 0 adds everything in Cash: -10 + 100 + 5 = 95. Mode 1 leaves out the 100 dated
        // 2099, so -10 + 5 = -5 remains.
        int mode;
        const char *cash;
    } modes[] = {{0, " $ 95.00"}, {1, " -$ 5.00"}};
    for (const auto &row : modes) {
        SCOPED_TRACE(row.mode);
        preferences.setAccountsListBalanceMode(row.mode);
        window->AccountsList_Redraw();
        EXPECT_EQ(balanceText(cash), row.cash);
    }
    // The sums below count the entry of 2099 too, so the first mode is set again.
    preferences.setAccountsListBalanceMode(0);
    window->AccountsList_Redraw();

    // Smart folders that let everything through: an account's totals its own entries, not its
    // folders'; one of All Accounts totals every member's entries in the document's currency.
    auto ownSmartFolder = std::make_shared<TLMFilter>();
    // A filter without conditions passes every entry, so its total shows which entries it was
    // given.
    cash->addSmartFolder(ownSmartFolder);
    auto documentSmartFolder = std::make_shared<TLMFilter>();
    document->smartFolders().append(documentSmartFolder);
    // Cash's own entries are -10 and 100, which make 90; the 5 in Bills is not among them.
    EXPECT_DOUBLE_EQ(model.balanceOfItem(ownSmartFolder.get()).amount, 90);
    const TLMAccountsListModel::Balance everyMember = model.balanceOfItem(documentSmartFolder.get());
    // Cash with its folder gives 95, Savings 7, Card -3 and the hidden Attic 1, together 100.
    EXPECT_DOUBLE_EQ(everyMember.amount, 100);
    EXPECT_EQ(everyMember.currency, document->currency());

    const QColor debits = ZARNNSColorAdditions::colorWithRGBAColor(preferences.debitsColor());
    const QColor deposits = ZARNNSColorAdditions::colorWithRGBAColor(preferences.depositsColor());
    // Card stands at -3 and takes the colour of debits; Cash stands at 95 and takes that of
    // deposits.
    EXPECT_EQ(balanceColor(card), debits);
    EXPECT_EQ(balanceColor(cash), deposits);
    EXPECT_EQ(balanceColor(window), QColor(Qt::black)) << "All Accounts is always black";

    // An excluded account and its rows draw at three quarters of the colour's alpha.
    cash->setExcludedFromAllAccounts(true);
    // The joined entries of All Accounts are kept by the document, so they are reset after the
    // exclusion and before the redraw that totals them.
    document->resetAllAccountsEntries();
    window->AccountsList_Redraw();
    TLMAccountFolder *bills = cash->folders().value(0).get();
    ASSERT_NE(bills, nullptr);
    // The tolerance is there because QColor keeps alpha in steps, so three quarters of it is not
    // met exactly.
    EXPECT_NEAR(balanceColor(cash).alphaF(), deposits.alphaF() * 0.75, 1e-4);
    // The folder keeps its own amount. Being excluded changes how it is drawn and marks the
    // balance, not the sum.
    EXPECT_DOUBLE_EQ(model.balanceOfItem(bills).amount, 5);
    EXPECT_TRUE(model.balanceOfItem(bills).excluded);
    EXPECT_NEAR(TLMAccountsListModel::balanceColor(bills, model.balanceOfItem(bills)).alphaF(),
                deposits.alphaF() * 0.75, 1e-4);
    // 7 from Savings, -3 from Card and 1 from Attic make 5.
    EXPECT_EQ(balanceText(window), " $ 5.00") << "Savings, Card and the hidden Attic, without Cash";

    // A folder nobody holds shows 0 in the document's currency.
    TLMAccountFolder stray;
    // A folder without an account has no currency to ask for, so the model has to fall back on the
    // document's instead of following a null owner. The currencies are compared by code, not by
    // address.
    const TLMAccountsListModel::Balance orphan = model.balanceOfItem(&stray);
    EXPECT_EQ(orphan.amount, 0);
    ASSERT_TRUE(orphan.currency);
    EXPECT_EQ(orphan.currency->code(), document->currency()->code());
}

TEST_F(TLMAccountsListTest, KeysReachTheWindowOnlyWhereTheirRulesAllow)
{
    ListController *window = open(QStringLiteral("Keys"));
    ASSERT_NE(window, nullptr);
    TLMAccountsOutlineView &view = *window->accountsListView();
    TLMAccountsListModel &model = *window->accountsListModel();
    view.setFocus();
    // An empty list of calls means the key must reach no command. Delete needs Ctrl and a row that
    // can be removed; Return needs no modifier but an account, so All Accounts answers neither.
    const struct
    {
        const char *name;
        TLMAccountsListItem item;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList calls;
    } cases[] = {
        {"Delete without Ctrl", account(QStringLiteral("Cash")), Qt::Key_Delete, Qt::NoModifier, {}},
        {"Ctrl+Delete on All Accounts", window, Qt::Key_Delete, Qt::ControlModifier, {}},
        {"Ctrl+Delete on an account",
         account(QStringLiteral("Cash")),
         Qt::Key_Delete,
         Qt::ControlModifier,
         {"Account_Remove"}},
        {"Ctrl+Delete on a folder",
         account(QStringLiteral("Cash"))->folders().value(0).get(),
         Qt::Key_Delete,
         Qt::ControlModifier,
         {"subAccount_Remove"}},
        {"Return on an account",
         account(QStringLiteral("Savings")),
         Qt::Key_Return,
         Qt::NoModifier,
         {"Account_Edit"}},
        {"Return on All Accounts", window, Qt::Key_Return, Qt::NoModifier, {}},
    };
    // The folder's row exists on screen once Cash is expanded, and can then be selected like the
    // others.
    view.expand(model.indexForItem(account(QStringLiteral("Cash"))));
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QModelIndex item = model.indexForItem(row.item);
        ASSERT_TRUE(item.isValid());
        view.selectItem(item);
        // Cleared after selecting, so that the recorded calls come from the key alone.
        window->calls.clear();
        QTest::keyClick(&view, row.key, row.modifiers);
        EXPECT_EQ(window->calls, row.calls);
    }
}

TEST_F(TLMAccountsListTest, TheBadgeCountsPendingEntriesAndItsDoubleClickOpensTheReminder)
{
    // The listed widths fit 34 plus 5 for each character: 39 for one, 44 for two, 49 for three.
    // From 1000 on the text is "!!!", still three characters, so 49 is kept.
    const struct
    {
        int pending;
        const char *text;
        int width;
    } badges[] = {{7, "7", 39}, {12, "12", 44}, {999, "999", 49}, {1000, "!!!", 49}};
    for (const auto &row : badges) {
        EXPECT_EQ(TLMAccountsDocumentController::AccountsList_BadgeText(row.pending), row.text);
        EXPECT_EQ(TLMAccountsDocumentController::AccountsList_BadgeWidth(row.pending), row.width);
    }

    ListController *window = open(QStringLiteral("Badge"));
    ASSERT_NE(window, nullptr);
    TLMAccount *cash = account(QStringLiteral("Cash"));
    ASSERT_NE(cash, nullptr);
    // Taken before the counter is installed, as the picture without a badge to compare with.
    const QImage plain = TLMAccountsDocumentController::AccountsList_ImageForAccount(cash);
    int pending = 7;
    // The counter refers to the variable, so assigning pending later changes the badge without
    // installing it again. Other accounts count 0 and get no badge.
    TLMPendingScheduledEntries::setCounter(
        [&](const TLMAccount &shown) { return &shown == cash ? pending : 0; });
    const QImage seven = TLMAccountsDocumentController::AccountsList_ImageForAccount(cash);
    // Both pictures measure 40 by 20, so a badge does not shift the account's name in the row.
    EXPECT_EQ(seven.deviceIndependentSize(), QSizeF(40, 20));
    EXPECT_EQ(plain.deviceIndependentSize(), QSizeF(40, 20));
    // The badge lies over the left of the picture, where the plain icon leaves nothing.
    const auto opaqueColumns = [](const QImage &image) {
        // Counts the columns that have at least one pixel more than half opaque. Leaving the inner
        // loop at the first such pixel counts each column once, so the result is the width of what
        // is drawn.
        int columns = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qAlpha(image.pixel(x, y)) > 128) {
                    ++columns;
                    break;
                }
        return columns;
    };
    EXPECT_GT(opaqueColumns(seven), opaqueColumns(plain));
    pending = 1000;
    EXPECT_GT(opaqueColumns(TLMAccountsDocumentController::AccountsList_ImageForAccount(cash)),
              opaqueColumns(seven))
        << "three characters make a wider badge";

    // With 12 pending the badge is 44 points wide: a double click inside it opens the reminder.
    pending = 12;
    window->AccountsList_Redraw();
    TLMAccountsOutlineView &view = *window->accountsListView();
    const QModelIndex cashRow = window->accountsListModel()->indexForItem(cash);
    // The two points lie on either side of the badge's width of 44: at 40 the reminder opens, at
    // 45 the double click edits the account as it does elsewhere on the row.
    const struct
    {
        int x;
        QStringList calls;
        bool savingHeld;
    } clicks[] = {{40, {"ScheduleReminderSheet_Open"}, true}, {45, {"Account_Edit"}, false}};
    for (const auto &row : clicks) {
        SCOPED_TRACE(row.x);
        window->calls.clear();
        // Shows that the previous click left no hold behind, so the state after this one is its
        // own doing.
        ASSERT_TRUE(document->canSaveOrSync());
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centreOfRow(view, cashRow, row.x));
        EXPECT_EQ(window->calls, row.calls);
        EXPECT_EQ(document->canSaveOrSync(), !row.savingHeld) << "the reminder sheet holds saving";
        // The recorder opened no sheet that could give the hold back, so it is released here for
        // the next round and for closing.
        if (row.savingHeld)
            document->setCanSaveOrSync(true);
    }
}

TEST_F(TLMAccountsListTest, AHeaderClickFlipsTheStoredSortDirection)
{
    ListController *window = open(QStringLiteral("Header"));
    ASSERT_NE(window, nullptr);
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // Starts from a known direction, since the shared preference may hold either.
    preferences.setAccountListSortDescending(false);
    QHeaderView *header = window->accountsListView()->header();
    // Clicks the middle of the section, away from its borders, where a press would start a resize
    // instead.
    const auto clickHeader = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    clickHeader(TLMAccountsListModel::accountsColumn);
    EXPECT_TRUE(preferences.accountListSortDescending());
    EXPECT_EQ(preferences.accountListSortKey(), "accounts");
    clickHeader(TLMAccountsListModel::balanceColumn);
    // The direction goes from descending back to ascending although a new column is chosen: the
    // click flips the stored value and does not start over for each column.
    EXPECT_FALSE(preferences.accountListSortDescending()) << "another column flips it as well";
    EXPECT_EQ(preferences.accountListSortKey(), "balance");
}

TEST_F(TLMAccountsListTest, AnExpandedAccountIsStoredAndExpandedAgainAfterAReopen)
{
    ListController *window = open(QStringLiteral("Expanded"));
    ASSERT_NE(window, nullptr);
    TLMAccount *cash = account(QStringLiteral("Cash"));
    ASSERT_NE(cash, nullptr);
    // Copied because the account object goes away with the first document, while the identifier is
    // the same after the reopen.
    const QVUIID cashIdee = cash->idee();
    window->accountsListView()->expand(window->accountsListModel()->indexForItem(cash));
    // Expanding the row changes the account's stored preference at once, and the window notes that
    // there is something to write.
    EXPECT_TRUE(document->accountPreferencesForAccountWithIdee(cashIdee)->displayExpanded());
    EXPECT_TRUE(window->accountPreferencesChangedFlag());
    // The reopen reads the package, so the expansion has to be saved there first.
    ASSERT_TRUE(document->save());

    // The package exists by now, so the SQL is not run again. The other working file keeps the new
    // document apart from the first, which is still open while this one is read.
    window = open(QStringLiteral("Expanded"), accountsSQL, QStringLiteral(".working2.db"));
    ASSERT_NE(window, nullptr);
    const QModelIndex reopened = window->accountsListModel()->indexForItem(account(QStringLiteral("Cash")));
    ASSERT_TRUE(reopened.isValid());
    // Nothing in the test expands this row, so the state comes from the stored preference.
    EXPECT_TRUE(window->accountsListView()->isExpanded(reopened));

    window->accountsListView()->collapse(reopened);
    EXPECT_FALSE(document->accountPreferencesForAccountWithIdee(cashIdee)->displayExpanded());
}

TEST_F(TLMAccountsListTest, AllAccountsShowsTheEntriesOfUnlockedMembersOwnAndInFolders)
{
    ListController *window = open(QStringLiteral("Members"));
    ASSERT_NE(window, nullptr);
    account(QStringLiteral("Savings"))->setExcludedFromAllAccounts(true);
    account(QStringLiteral("Card"))->setAuthenticated(false);
    // Exclusion and lock are set after the entries were loaded, so the joined list is reset to
    // take them into account.
    document->resetAllAccountsEntries();
    QList<int> numbers;
    for (const auto &entry : window->allAccountsFilteredEntries())
        numbers << entry->idee().number;
    // The order of the register is not the subject here, so the numbers are sorted before
    // comparing.
    std::sort(numbers.begin(), numbers.end());
    // Cash's own two and its folder's one, and the hidden Attic's; not excluded Savings, not locked
    // Card.
    EXPECT_EQ(numbers, (QList<int>{20001, 20002, 20003, 20006}));
}

// The quick filter that keeps every entry is not asked about each: the list must stay what the
// full pass over the entries gives, with or without a smart folder and whatever the filter's settings.
TEST_F(TLMAccountsListTest, AllAccountsFilteredEntriesMatchTheFullFilterPass)
{
    struct
    {
        const char *name;
        int32_t filterType;
        const char *filterData;
        int32_t dateType, resolvedType;
        bool smartFolder;
    } cases[] = {
        {"every entry", 0, "", 60, 82, false},
        {"every entry, smart folder", 0, "", 60, 82, true},
        {"up to today", 0, "", 20, 82, false},
        {"a text", 14, "1", 60, 82, false},
        {"a text, smart folder", 14, "1", 60, 82, true},
        {"cleared only", 0, "", 60, 80, false},
        {"a range", 0, "", 61, 82, true},
    };
    TLMPreferences &shared = *TLMPreferences::sharedPreferences();
    const bool savedFilterSettings = shared.saveFilterSettings();
    // Without this, choosing All Accounts would put the quick filter back to its defaults and each
    // case would test the same filter.
    shared.setSaveFilterSettings(true);
    ListController *window = open(QStringLiteral("Filtered"));
    ASSERT_NE(window, nullptr);
    auto smartFolder = std::make_shared<TLMFilter>();
    auto group = std::make_shared<TLMFilterConditionGroup>();
    // Gives the smart folder a real condition, so it drops some entries, such as the one dated
    // 2099, and a case that skipped it would be noticed.
    group->addConditionWithCategory(TLMFilterConditionCategoryDate, 1, TLMFilterConditionQualifierBefore,
                                    QStringLiteral("20260104"));
    smartFolder->addConditionGroup(group);
    document->smartFolders().append(smartFolder);
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        document->setAllAccountsFilterType(row.filterType);
        document->setAllAccountsFilterData(QLatin1String(row.filterData));
        document->setAllAccountsDateFilterType(row.dateType);
        // The range is set in every case, also where the date type does not use it, so that stored
        // dates without effect cannot change the result.
        document->setAllAccountsDateFilterStartDate(20260102);
        document->setAllAccountsDateFilterEndDate(20260104);
        document->setAllAccountsResolvedFilterType(row.resolvedType);
        // The window takes up the filter when All Accounts is chosen, so this comes after the
        // settings. An empty sub-account means no smart folder.
        window->selectAllAccountsWithSubAccount(row.smartFolder ? TLMAccount::SubAccount(smartFolder.get())
                                                                : TLMAccount::SubAccount());
        // The slow but plain way: all entries, then the smart folder, then the quick filter. The
        // window's list must equal it in order too, since lists are compared item by item.
        TLMAccountEntryList expected = document->allAccountsEntries();
        if (row.smartFolder)
            expected = smartFolder->filterEntries(expected);
        expected = document->allAccountsFilter()->filterEntries(expected);
        EXPECT_EQ(window->allAccountsFilteredEntries(), expected);
    }
    shared.setSaveFilterSettings(savedFilterSettings);
}

TEST_F(TLMAccountsListTest, AClickOnAnUnchosenRowLeavesTheKeyboardWhereItWas)
{
    ListController *window = open(QStringLiteral("Focus"));
    ASSERT_NE(window, nullptr);
    QWidget *register_ = window->entryOutlineViewController()->outlineView();
    TLMAccountsOutlineView &view = *window->accountsListView();
    window->window()->activateWindow();
    // A widget has the keyboard focus just while its window is active, so the checks of hasFocus()
    // below need this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
    register_->setFocus();
    ASSERT_TRUE(register_->hasFocus());

    const QModelIndex savings = window->accountsListModel()->indexForItem(account(QStringLiteral("Savings")));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOfRow(view, savings));
    EXPECT_TRUE(view.selectionModel()->isSelected(savings));
    EXPECT_TRUE(register_->hasFocus()) << "choosing a row keeps the keyboard in the register";
    // The row is chosen already, so this click changes no selection; that is what sets it apart
    // from the first one.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOfRow(view, savings));
    EXPECT_TRUE(view.hasFocus()) << "a click on the chosen row takes it";
}

TEST_F(TLMAccountsListTest, ChoosingAndCollapsingRowsShowTheirAccountAndSubAccount)
{
    ListController *window = open(QStringLiteral("Choosing"));
    ASSERT_NE(window, nullptr);
    TLMAccountsOutlineView &view = *window->accountsListView();
    TLMAccountsListModel &model = *window->accountsListModel();
    auto large = std::make_shared<TLMFilter>();
    large->setName(QStringLiteral("Large"));
    document->smartFolders().append(large);
    TLMAccount *cash = account(QStringLiteral("Cash"));
    ASSERT_NE(cash, nullptr);
    TLMAccountFolder *bills = cash->folders().value(0).get();
    window->AccountsList_Redraw();
    // Both parents are opened so that the smart folder and Bills have rows to click.
    view.expand(model.index(0, 0));
    view.expand(model.indexForItem(cash));

    window->redrawsWhenShowing = true; // the list is rebuilt inside its own selection change
    const auto click = [&](const TLMAccountsListItem &item) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOfRow(view, model.indexForItem(item)));
        // After the list was rebuilt during the click, the clicked row must still be the single
        // one selected, not lost and not joined by the old one.
        EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);
    };
    click(bills);
    EXPECT_EQ(window->currentAccount(), cash);
    EXPECT_EQ(window->currentSubAccount(), TLMAccount::SubAccount(bills));
    click(large.get());
    EXPECT_EQ(window->currentAccount(), nullptr);
    EXPECT_EQ(window->currentSubAccount(), TLMAccount::SubAccount(large.get()))
        << "a smart folder of All Accounts";

    // Collapsing the shown account while its folder is chosen chooses the account's own row.
    click(bills);
    // The folder's row vanishes with the collapse. The selection moves up to Cash, and the window
    // must follow by dropping the folder from what it shows.
    view.collapse(model.indexForItem(cash));
    EXPECT_TRUE(view.selectionModel()->isSelected(model.indexForItem(cash)));
    EXPECT_EQ(window->currentAccount(), cash);
    EXPECT_EQ(window->currentSubAccount(), TLMAccount::SubAccount());

    // An account the list no longer shows gives way to the next listed one, shown whole: never a
    // window that keeps the old register under another title.
    document->accounts_Visible().removeAll(document->accountWithName(QStringLiteral("Cash")));
    // Cash was taken from the visible accounts while it was the shown one. The redraw has to find
    // that out and choose Savings, the next in the list.
    window->AccountsList_Redraw();
    TLMAccount *savings = account(QStringLiteral("Savings"));
    EXPECT_EQ(window->currentAccount(), savings);
    EXPECT_EQ(window->currentSubAccount(), TLMAccount::SubAccount());
    ASSERT_EQ(view.selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(view.selectionModel()->isSelected(model.indexForItem(savings)));
    // The title and the rows must not disagree: each entry in the register belongs to the account
    // now chosen.
    for (const auto &entry : window->entryOutlineViewController()->entries())
        EXPECT_EQ(entry->account(), savings);
}

TEST_F(TLMAccountsListTest, AllAccountsDrawsOverAGreyGradientAndTheShowHideRowDrawsItsText)
{
    ListController *window = open(QStringLiteral("Drawing"));
    ASSERT_NE(window, nullptr);
    TLMAccountsOutlineView &view = *window->accountsListView();
    TLMAccountsListModel &model = *window->accountsListModel();
    // Another row is selected so that All Accounts is painted with its own gradient and not with
    // the selection.
    view.selectItem(model.indexForItem(account(QStringLiteral("Savings"))));
    const QImage picture = view.viewport()->grab().toImage();
    // The picture holds device pixels and the rectangles logical ones. At a scale of 2, the
    // logical point (2, 10) is read at (4, 20).
    const double scale = picture.devicePixelRatio();
    const auto grey = [&](int x, int y) { return qGray(picture.pixel(int(x * scale), int(y * scale))); };

    // Left of any text: lighter at the top, darker at the bottom, over a dark bottom line.
    const QRect allAccounts = view.visualRect(model.index(0, 0));
    const int top = grey(2, allAccounts.top() + 1);
    const int bottom = grey(2, allAccounts.bottom() - 1);
    // The greys are 0.9 × 255 = 229.5 near the top, 178.5 near the bottom and 102 on the last
    // line. The margins leave room for the steps of the gradient between the sampled rows.
    EXPECT_NEAR(top, 0.9 * 255, 8);
    EXPECT_NEAR(bottom, 0.7 * 255, 8);
    EXPECT_NEAR(grey(2, allAccounts.bottom()), 0.4 * 255, 12);

    // The show/hide row has no cells of its own; its text is drawn in the selection colour.
    const QRect showHide = view.visualRect(model.indexForItem(&window->showHideAccountsItem()));
    const QColor textColor = view.palette().color(QPalette::Active, QPalette::Highlight);
    // Searches the whole row for one pixel in the colour of the text, so the test does not depend
    // on the font or on where the text begins. Both loops end at the first hit.
    bool drawn = false;
    for (int x = 0; x < view.viewport()->width() && !drawn; ++x)
        for (int y = showHide.top(); y <= showHide.bottom() && !drawn; ++y) {
            const QColor pixel = picture.pixelColor(int(x * scale), int(y * scale));
            // Smoothing blends the text with the background, so the hue may differ a little. The
            // saturation rules out greys, which have no hue of their own.
            drawn = std::abs(pixel.hue() - textColor.hue()) < 10 && pixel.saturation() > 100;
        }
    EXPECT_TRUE(drawn);
}

// Numbers of the entries a register shows, in its order.
QList<int> registerNumbers(const TLMAccountEntryOutlineViewController &list)
{
    // Keeps the order of the register; callers that care about membership alone pass the result
    // through sorted().
    QList<int> numbers;
    for (const auto &entry : list.entries())
        numbers << entry->idee().number;
    return numbers;
}

// Works on its own copy, so the list the caller passed stays as it was.
QList<int> sorted(QList<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

TEST_F(TLMAccountsListTest, ChoosingAllAccountsFillsItsRegisterAndResetsItsQuickFilterUnlessKept)
{
    // Read once for both cases. A reset filter gets today as the start and the end of its range.
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    const struct
    {
        const char *name;
        bool saveFilterSettings;
        QList<int> filter; // type, date type, resolved, tax-deductible, reconciled, start, end
        QString text;
    } cases[] = {
        {"filters reset", false, {0, 60, 82, 92, 102, today, today}, ""},
        {"filters kept", true, {1, 61, 83, 93, 103, 20200101, 20200202}, "kept"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        TLMPreferences::sharedPreferences()->setSaveFilterSettings(row.saveFilterSettings);
        ListController *window = open(QLatin1String(row.name));
        ASSERT_NE(window, nullptr);
        account(QStringLiteral("Savings"))->setExcludedFromAllAccounts(true);
        account(QStringLiteral("Card"))->setAuthenticated(false);
        TLMAccountsOutlineView &view = *window->accountsListView();
        TLMAccountsListModel &model = *window->accountsListModel();
        const auto click = [&](const TLMAccountsListItem &item) {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                              centreOfRow(view, model.indexForItem(item)));
        };
        // An account is chosen first so that the click on All Accounts is a real change of view,
        // which is the moment the filter is reset or kept.
        click(account(QStringLiteral("Cash")));
        ASSERT_EQ(window->currentAccount(), account(QStringLiteral("Cash")));
        // None of these values equals what a reset gives, so each of them tells the two cases
        // apart.
        document->setAllAccountsFilterType(1);
        document->setAllAccountsFilterData(QStringLiteral("kept"));
        document->setAllAccountsDateFilterType(61);
        document->setAllAccountsResolvedFilterType(83);
        document->setAllAccountsTaxDeductibleFilterType(93);
        document->setAllAccountsReconciledFilterType(103);
        document->setAllAccountsDateFilterStartDate(20200101);
        document->setAllAccountsDateFilterEndDate(20200202);

        click(window);
        EXPECT_EQ(window->currentAccount(), nullptr);
        EXPECT_TRUE(window->showsAllAccounts());
        EXPECT_EQ(window->mainTabViewSelectedIdentifier(), "allaccountsentries");
        EXPECT_EQ(window->currentListController(), window->allAccountsEntries_OutlineViewController());
        // The settings are compared in one list, in the order given at the field filter; the text
        // is compared on its own below.
        EXPECT_EQ(QList<int>({document->allAccountsFilterType(), document->allAccountsDateFilterType(),
                              document->allAccountsResolvedFilterType(),
                              document->allAccountsTaxDeductibleFilterType(),
                              document->allAccountsReconciledFilterType(),
                              document->allAccountsDateFilterStartDate(),
                              document->allAccountsDateFilterEndDate()}),
                  row.filter);
        EXPECT_EQ(document->allAccountsFilterData(), row.text);
        // In the other case the kept filter still narrows the register, so the full set of entries
        // is expected after a reset.
        if (!row.saveFilterSettings) {
            // Cash's own two and its folder's one, and the hidden Attic's; not excluded Savings, not
            // locked Card.
            EXPECT_EQ(sorted(registerNumbers(*window->allAccountsEntries_OutlineViewController())),
                      (QList<int>{20001, 20002, 20003, 20006}));
        }
        document.reset();
    }
}

// All Accounts shows the members' entries through its quick filter as the stored sort orders them,
// whether the register sorts them or they come merged from the members' lists in order.
TEST_F(TLMAccountsListTest, AllAccountsShowsItsEntriesInTheStoredOrder)
{
    using Entry = TLMAccountEntry;
    // Each case pairs a stored column and direction with the comparator that should give the same
    // order. The reversed comparators are functions of their own, not the plain result turned
    // round.
    const struct
    {
        const char *name;
        const char *column;
        bool descending;
        Entry::Comparator comparator;
        int filterType; // the quick filter's field, searched for "1"
    } cases[] = {
        {"by date", "date", false, &Entry::dateIsGreaterThan, 0},
        {"by date, latest first", "date", true, &Entry::dateIsGreaterThan_Reversed, 0},
        {"by date, filtered", "date", false, &Entry::dateIsGreaterThan, 14},
        {"by amount", "amount", false, &Entry::amountIsGreaterThan, 0},
        {"by amount, filtered", "amount", true, &Entry::amountIsGreaterThan_Reversed, 14},
    };
    TLMPreferences &shared = *TLMPreferences::sharedPreferences();
    const bool savedFilterSettings = shared.saveFilterSettings();
    // Choosing All Accounts must not reset the filter type and text each case sets.
    shared.setSaveFilterSettings(true);
    ListController *window = open(QStringLiteral("Order"));
    ASSERT_NE(window, nullptr);
    account(QStringLiteral("Card"))->setAuthenticated(false);
    // All Accounts has no account of its own; its register settings are kept under the identifier
    // 0, 0.
    const auto preferences = document->accountPreferencesForAccountWithIdee(QVUIID{0, 0});
    const QString table = TLMAccountPreferencesKeys::allAccountsTable;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        preferences->setSelectedColumnIdentifier(QLatin1String(row.column), table);
        preferences->setSortDescending(row.descending, table);
        document->setAllAccountsFilterType(row.filterType);
        // Filtering for "1" keeps the amounts -10, 100 and 1 and drops 5 and 7, so 3 of the 5
        // entries remain. Card is locked, so its -3 is in neither count.
        document->setAllAccountsFilterData(row.filterType ? QStringLiteral("1") : QString());
        window->selectAllAccountsWithSubAccount(std::monostate());
        TLMAccountEntryList expected =
            document->allAccountsFilter()->filterEntries(document->allAccountsEntries());
        // Entries that compare equal must stay in the order of the joined list, hence the stable
        // sort. The comparators answer a negative number when the first entry comes before the
        // second.
        std::stable_sort(expected.begin(), expected.end(),
                         [&row](const auto &a, const auto &b) { return ((*a).*row.comparator)(*b) < 0; });
        const TLMAccountEntryList &shown = window->allAccountsEntries_OutlineViewController()->entries();
        // Compares the entries themselves, in order, and so covers filter and sort together.
        EXPECT_EQ(shown, expected);
        // Cash's two and its folder's one, Savings' and hidden Attic's; the amounts with a 1 of them.
        EXPECT_EQ(shown.size(), row.filterType ? 3 : 5);
    }
    shared.setSaveFilterSettings(savedFilterSettings);
}

// Sorted by date, All Accounts shows the members' lists merged in order. After each change below
// it must still show what a stable sort of the joined lists gives, and share the rows it showed
// before only when nothing moved.
TEST_F(TLMAccountsListTest, AllAccountsInDateOrderFollowsChangesToItsMembersAndEntries)
{
    using Entry = TLMAccountEntry;
    ListController *window = open(QStringLiteral("Refill"));
    ASSERT_NE(window, nullptr);
    const auto preferences = document->accountPreferencesForAccountWithIdee(QVUIID{0, 0});
    preferences->setSelectedColumnIdentifier(QStringLiteral("date"),
                                             TLMAccountPreferencesKeys::allAccountsTable);
    preferences->setSortDescending(false, TLMAccountPreferencesKeys::allAccountsTable);
    TLMAccountEntryOutlineViewController &shown = *window->allAccountsEntries_OutlineViewController();
    // Searches the joined entries as they are at the time of the call. An entry of a locked or
    // excluded account is not found and gives null, so the cases below change entries before that
    // happens to their account.
    const auto entryNumbered = [&](int number) {
        for (const auto &entry : document->allAccountsEntries())
            if (entry->idee().number == number)
                return entry;
        return std::shared_ptr<Entry>();
    };
    // The changes add up: each case starts from what the previous ones left. The order therefore
    // matters, for instance Attic's entry gets its new date before Attic is excluded.
    const struct
    {
        const char *name;
        std::function<void()> change;
        // Whether the register must go on showing the very list it had, rather than an equal new
        // one.
        bool sameRows;
    } cases[] = {
        {"nothing changed", [] {}, true},
        // Cash's own list out of date order.
        {"an entry dated after the next", [&] { entryNumbered(20001)->setDate(21000101); }, false},
        {"the same date in two accounts", [&] { entryNumbered(20006)->setDate(20260102); }, false},
        {"an account locked", [&] { account(QStringLiteral("Savings"))->setAuthenticated(false); }, false},
        {"an account excluded", [&] { account(QStringLiteral("Attic"))->setExcludedFromAllAccounts(true); },
         false},
        {"a date set to what it was", [&] { entryNumbered(20002)->setDate(20990101); }, true},
    };
    // Fills the register once, so that the first case has rows to share.
    window->selectAllAccountsWithSubAccount(std::monostate());
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // This copy shares its storage with the register's list. Holding it also keeps that
        // storage alive, so a newly built list cannot turn up at the same address.
        const TLMAccountEntryList before = shown.entries();
        row.change();
        window->selectAllAccountsWithSubAccount(std::monostate());
        TLMAccountEntryList expected = document->allAccountsEntries();
        // The merge has to break ties as a stable sort of the joined list does. After the third
        // case, an entry of Cash and one of Attic both have the date 20260102.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto &a, const auto &b) { return a->dateIsGreaterThan(*b) < 0; });
        EXPECT_EQ(shown.entries(), expected);
        // Equal addresses mean the rows were reused. The last case sets a date to the value it
        // had, which must not count as a change.
        EXPECT_EQ(shown.entries().constData() == before.constData(), row.sameRows);
    }
}

TEST_F(TLMAccountsListTest, AllAccountsHidesTheRapidEntryButtonsAndKeepsItsModeAcrossAccounts)
{
    ListController *window = open(QStringLiteral("Modes"));
    ASSERT_NE(window, nullptr);
    // Asks isHidden() rather than isVisible(), because the sheets are closed and nothing in them
    // is visible. A button counts when it was not hidden itself and is enabled.
    const auto rapidButtonsShown = [&] {
        QStringList shown;
        for (const char *name : {"depositSheet_RapidDeposit_Button", "depositSheet_RapidDebit_Button",
                                 "debitSheet_RapidDeposit_Button", "debitSheet_RapidDebit_Button"}) {
            auto *button = window->window()->findChild<QAbstractButton *>(QLatin1String(name));
            EXPECT_NE(button, nullptr) << name;
            if (button && !button->isHidden() && button->isEnabled())
                shown << name;
        }
        return shown.size();
    };
    window->selectAllAccountsWithSubAccount(std::monostate());
    EXPECT_EQ(rapidButtonsShown(), 0);
    window->selectAccount(account(QStringLiteral("Cash")), std::monostate());
    // All four come back once an account is chosen, so All Accounts hides them for its own time
    // only.
    EXPECT_EQ(rapidButtonsShown(), 4);
    EXPECT_EQ(window->mainTabViewSelectedIdentifier(), "entry");

    // The summary mode shows its page, and comes back with All Accounts and when it is chosen again.
    window->selectAllAccountsWithSubAccount(std::monostate());
    QVSegmentedControl *mode = window->allAccountsModeControl();
    // Selecting the segment from code just sets the control; the window's handler is called by
    // hand as a click would do.
    mode->selectSegmentWithTag(11);
    window->allAccountsModeControl(mode);
    EXPECT_EQ(window->mainTabViewSelectedIdentifier(), "allaccountssummary");
    window->selectAllAccountsWithSubAccount(std::monostate());
    // Choosing All Accounts again must not fall back to the entries page, neither directly nor
    // after a visit to an account.
    EXPECT_EQ(window->mainTabViewSelectedIdentifier(), "allaccountssummary");
    window->selectAccount(account(QStringLiteral("Cash")), std::monostate());
    window->selectAllAccountsWithSubAccount(std::monostate());
    EXPECT_EQ(window->mainTabViewSelectedIdentifier(), "allaccountssummary");
    // Goes back to the entries page the same way, to show that the remembered mode can be changed
    // both ways.
    mode->selectSegmentWithTag(10);
    window->allAccountsModeControl(mode);
    EXPECT_EQ(window->mainTabViewSelectedIdentifier(), "allaccountsentries");
}

TEST_F(TLMAccountsListTest, TheAllAccountsSelectionDrivesItsButtonsKeysAndStoredSelection)
{
    ListController *window = open(QStringLiteral("Buttons"));
    ASSERT_NE(window, nullptr);
    window->selectAllAccountsWithSubAccount(std::monostate());
    TLMAccountEntryOutlineViewController &list = *window->allAccountsEntries_OutlineViewController();
    ZARNOutlineView &outline = *list.outlineView();
    auto *edit =
        window->window()->findChild<QAbstractButton *>(QStringLiteral("allAccounts_EditEntry_Button"));
    auto *remove =
        window->window()->findChild<QAbstractButton *>(QStringLiteral("allAccounts_DeleteEntry_Button"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(remove, nullptr);
    // The clicks below use rows 0 and 1.
    ASSERT_GE(list.entries().size(), 2);
    // The numbers are read from the register, so the test does not depend on how it happens to be
    // sorted.
    const QString first = QString::number(list.rowToEntry(0)->idee().number);
    const QString second = QString::number(list.rowToEntry(1)->idee().number);
    const auto rowCentre = [&](int row) { return outline.visualRect(outline.itemAtRow(row)).center(); };

    // The second click depends on the first: with Ctrl held it adds row 0 to row 1. Two entries
    // can be deleted but not edited together, and they are reported in row order, not in the order
    // of the clicks.
    const struct
    {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        int row;
        bool editOn;
        bool deleteOn;
        QString selected;
    } clicks[] = {{"one entry", Qt::NoModifier, 1, true, true, second},
                  {"two entries", Qt::ControlModifier, 0, false, true, first + ',' + second}};
    for (const auto &row : clicks) {
        SCOPED_TRACE(row.name);
        QTest::mouseClick(outline.viewport(), Qt::LeftButton, row.modifiers, rowCentre(row.row));
        EXPECT_EQ(edit->isEnabled(), row.editOn);
        EXPECT_EQ(remove->isEnabled(), row.deleteOn);
        // The selection is written to the preferences of All Accounts as it changes. One comma in
        // the expected text means two entries.
        const auto stored =
            document->accountPreferencesForAccountWithIdee(QVUIID{0, 0})
                ->selectedIdeesForTableIdentifier(TLMAccountPreferencesKeys::allAccountsTable);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->size(), row.selected.count(',') + 1);
        window->calls.clear();
        // The button and the key must lead to the same command with the same entries. Neither
        // removes anything here, so both find the selection unchanged.
        remove->click();
        QTest::keyClick(&outline, Qt::Key_Delete);
        EXPECT_EQ(window->calls,
                  QStringList({"Entry_Delete " + row.selected, "Entry_Delete " + row.selected}));
    }

    // Edit, Return and a double click edit the All Accounts register's one selected entry.
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, rowCentre(1));
    ASSERT_TRUE(edit->isEnabled());
    window->calls.clear();
    // Three ways to edit: the button, Return and a double click. Each must give one call for the
    // entry of row 1.
    edit->click();
    QTest::keyClick(&outline, Qt::Key_Return);
    QTest::mouseDClick(outline.viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(window->calls,
              QStringList({"Entry_Edit " + second, "Entry_Edit " + second, "Entry_Edit " + second}));

    // The account register's Return edits its own selection.
    window->selectAccount(account(QStringLiteral("Savings")), std::monostate());
    TLMAccountEntryOutlineViewController &entries = *window->entryOutlineViewController();
    // Savings has a single entry, 20004. The command has to take it from the register now shown,
    // not from the selection still stored for All Accounts.
    entries.selectRow(0);
    window->calls.clear();
    QTest::keyClick(entries.outlineView(), Qt::Key_Return);
    EXPECT_EQ(window->calls, QStringList{"Entry_Edit 20004"});

    // The window's own edit opens its sheet on the entry chosen in All Accounts.
    window->selectAllAccountsWithSubAccount(std::monostate());
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, rowCentre(1));
    ASSERT_EQ(window->selectedNumbers(), second);
    // Naming the base class goes past the recording override, so the real sheet opens this time.
    window->TLMAccountsDocumentController::Entry_Edit();
    TLMAccountEntry *edited = window->entryEditState().editEntry;
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(QString::number(edited->idee().number), second);
    // Which sheet opens depends on the kind of the entry, and the kind of row 1 depends on the
    // sort.
    TLMEntrySheetInterface *sheet = edited->isDebit() ? window->debitSheet() : window->depositSheet();
    EXPECT_TRUE(sheet->isOpen());
    // Cancelling must give back the hold on saving that editing took.
    sheet->Cancel();
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountsListTest, ChoosingAllAccountsAndQuittingLeavesNoSelectedAccountInTheDocument)
{
    // The document starts with Savings stored as its selected account, so there is a value that
    // must be overwritten.
    const QString sql =
        QString::fromLatin1(accountsSQL) +
        QStringLiteral("UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=10002;");
    ListController *window = open(QStringLiteral("Quit"), sql.toLatin1().constData());
    ASSERT_NE(window, nullptr);
    // Shows that the stored selection was taken up. Otherwise the null identifier at the end could
    // have been there all along.
    ASSERT_EQ(window->currentAccount(), account(QStringLiteral("Savings")));
    TLMAccountsOutlineView &view = *window->accountsListView();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOfRow(view, view.model()->index(0, 0)));
    EXPECT_EQ(window->currentAccount(), nullptr);
    ASSERT_TRUE(document->save());
    // The path is taken before the document goes. The file is read after it is closed, so the
    // check sees what quitting leaves in the package.
    const QString package = document->fileURL().toLocalFile();
    document.reset();
    // The first field of the row is the creator. The null creator by itself means that no account
    // is selected, so the number is not compared.
    EXPECT_EQ(rowsOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")),
                         "SELECT selectedAccountCreator, selectedAccountNumber FROM general")
                  .value(0)
                  .section('|', 0, 0),
              "2147483647")
        << "the null identifier: no account";
}

TEST_F(TLMAccountsListTest, ChoosingAFolderShowsItsEntriesAndTheAccountAgainShowsTheWholeAccount)
{
    ListController *window = open(QStringLiteral("Folder"));
    ASSERT_NE(window, nullptr);
    TLMAccountsOutlineView &view = *window->accountsListView();
    TLMAccountsListModel &model = *window->accountsListModel();
    TLMAccount *cash = account(QStringLiteral("Cash"));
    view.expand(model.indexForItem(cash));
    // Clicks a row and answers what the account's register then shows, sorted, so that its order
    // does not matter.
    const auto click = [&](const TLMAccountsListItem &item) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOfRow(view, model.indexForItem(item)));
        return sorted(registerNumbers(*window->entryOutlineViewController()));
    };
    EXPECT_EQ(click(cash->folders().value(0).get()), QList<int>{20003});
    // The whole account: its own entries.
    EXPECT_EQ(click(cash), (QList<int>{20001, 20002}));
    // Remembered after Cash was chosen whole, so the next click on the same row must leave the
    // count alone and show the same entries.
    const int shown = window->shown;
    EXPECT_EQ(click(cash), (QList<int>{20001, 20002}));
    EXPECT_EQ(window->shown, shown) << "the whole account chosen again changes nothing";
}

TEST_F(TLMAccountsListTest, AnEntryExpandedInAllAccountsIsWrittenWithItsAllAccountsFlag)
{
    ListController *window = open(QStringLiteral("Expansion"));
    ASSERT_NE(window, nullptr);
    TLMAccount *savings = account(QStringLiteral("Savings"));
    const std::shared_ptr<TLMAccountEntry> entry = savings->entries().value(0);
    ASSERT_NE(entry, nullptr);
    // The entry of Savings becomes a split with lines of 3 and 4, which add up to its amount of 7.
    // The lines are the children that let its row expand.
    entry->setSplit(true);
    entry->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("Line"), QStringLiteral(""), 3);
    entry->addSplitLineItemWithCategory(QVUIIDMake(2, 1), QStringLiteral("Line"), QStringLiteral(""), 4);
    window->selectAllAccountsWithSubAccount(std::monostate());
    TLMAccountEntryOutlineViewController &list = *window->allAccountsEntries_OutlineViewController();
    const QList<int> numbers = registerNumbers(list);
    // The row is found through the entry's number, as its place depends on the sort.
    const QModelIndex row = list.index(int(numbers.indexOf(20004)), 0);
    ASSERT_TRUE(list.hasChildren(row));

    list.outlineView()->expand(row);
    // The flag is not written within the expand call, so the test waits up to two seconds for the
    // window's list of pending entries to empty.
    QTRY_VERIFY_WITH_TIMEOUT(window->expandingCollapsingEntries().isEmpty(), 2000);
    EXPECT_TRUE(entry->isExpandedInAllAccounts());
    EXPECT_FALSE(entry->isExpandedInEntry()) << "the account register keeps its own flag";
    // Reads the working database from outside the document. Nothing was saved to the package, so
    // this is where the flag has to be.
    const QString flags =
        rowsOnFile(document->workingDatabasePath(), "SELECT entryFlags FROM entries WHERE number=20004")
            .value(0);
    // The whole flags value is compared, so writing the expansion must not lose the other bits
    // either.
    EXPECT_EQ(flags.toLongLong(), qint64(entry->entryFlags())) << "written to the working database";
}

} // namespace

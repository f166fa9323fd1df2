// The document window with accounts in it: its title, its fonts and colours as the preferences
// change, its row heights, its button images, the order in which it fills itself, the category
// menus, the view preferences it answers, and the batched writing of expanded entries.

#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMAccountPreferencesKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "platform/QVNotificationCenter.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "register/TLMEntryColumn.h"
#include "register/TLMRegisterAppearance.h"
#include "register/TLMRegisterOutline.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestDatabaseFiles.h"
#include "support/TestOpenWindow.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNImageUtilities.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/TLMFloatingProgressController.h"
#include "widgets/windows/ZARNWindow.h"
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace {

// Two accounts; Checking has the folder "Bills" and four entries, the first stored as expanded in
// the entry list.
constexpr const char *appearanceAccountsSQL =
    "INSERT INTO accounts (name,creator,number,version) VALUES "
    "('Checking',0,10001,28),('Savings',0,10002,28);"
    "INSERT INTO folders (name,creator,number,accountCreator,accountNumber) VALUES ('Bills',0,40001,0,10001);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator) "
    "VALUES "
    "(0,10001,0,20001,20260101,-1,1024,2147483647),(0,10001,0,20002,20260102,-2,0,2147483647),"
    "(0,10001,0,20003,20260103,-3,0,2147483647),(0,10001,0,20004,20260104,-4,0,2147483647),"
    "(0,10001,0,20005,20260105,-5,0,2147483647);";

// The steps of postLoad and close, as the window takes them.
class RecordingController : public TLMAccountsDocumentController
{
public:
    using TLMAccountsDocumentController::TLMAccountsDocumentController;
    // The calls in the order they arrive, one string per call. Tests compare the whole list, so an
    // extra, missing or swapped call fails them; a test that wants a later stretch by itself
    // clears the list first.
    QStringList steps;

protected:
    // Recorded and then passed on, because the window's hidden-accounts state has to change for
    // real: the postLoad test reads showHiddenAccounts() afterwards.
    void toggleHiddenAccounts() override
    {
        steps << "toggleHiddenAccounts";
        TLMAccountsDocumentController::toggleHiddenAccounts();
    }
    // From here to centerAccountsSelectionInVisibleArea the overrides record and do nothing else.
    // Whatever the base versions would do or call in turn therefore stays out of the list, and
    // forwarding one of them would change the expected sequences.
    void AccountsList_Redraw() override { steps << "AccountsList_Redraw"; }
    void installContextMenus() override { steps << "installContextMenus"; }
    void entryMenu_Types_Menu_Populate() override { steps << "entryMenu_Types_Menu_Populate"; }
    void entryMenu_Categories_Menu_Populate() override { steps << "entryMenu_Categories_Menu_Populate"; }
    void expandDisplayExpandedAccounts() override { steps << "expandDisplayExpandedAccounts"; }
    void allAccounts_Entries_Enter() override { steps << "allAccounts_Entries_Enter"; }
    void Account_Add() override { steps << "Account_Add"; }
    void AccountBalance_Field_Update() override { steps << "AccountBalance_Field_Update"; }
    void Reconcile_UpdateBalances() override { steps << "Reconcile_UpdateBalances"; }
    void toggleAccountsDrawer() override { steps << "toggleAccountsDrawer"; }
    void centerAccountsSelectionInVisibleArea() override { steps << "centerAccountsSelectionInVisibleArea"; }
    // Passed on to the base, unlike the plain recorders above, so this part of the set-up takes
    // place as it does in the program and not just in the list.
    void observePreferencesNotifications() override
    {
        steps << "observePreferencesNotifications";
        TLMAccountsDocumentController::observePreferencesNotifications();
    }
    // The base is not called, so no category is changed under test. The step carries the
    // document's opening state at the moment of the call; the expected lists have 1 there, and
    // marking the document open later than this call would show up as another number.
    void resolveDuplicateCategories() override
    {
        // The document is marked open before the categories are checked.
        steps << QStringLiteral("resolveDuplicateCategories, opening state %1")
                     .arg(accountsDocument()->openingState());
    }
    // Has to reach the base: the closing test puts an item into the Types menu and expects the
    // menu to be empty once the window has closed.
    void entryMenu_Types_Menu_Clear() override
    {
        steps << "entryMenu_Types_Menu_Clear";
        TLMAccountsDocumentController::entryMenu_Types_Menu_Clear();
    }
    void detachTables() override
    {
        steps << "detachTables";
        TLMAccountsDocumentController::detachTables();
    }

    // These two handlers stop at the recording. Any step that follows them in a list after a
    // notification was therefore not caused by their base versions.
    void userInputNotification() override { steps << "userInputNotification"; }
    void languageAndRegionSettingsDidChange() override { steps << "languageAndRegionSettingsDidChange"; }
    // Passed on, since tests expect the open window to take up new fonts and colours when this
    // notification comes in.
    void preferencesDidChange() override
    {
        steps << "preferencesDidChange";
        TLMAccountsDocumentController::preferencesDidChange();
    }

public:
    // The set-up before it takes steps of its own; only postLoad's are recorded.
    void postLoad() override
    {
        // Clearing has to come before the base call, which is what fills the list. Whatever the
        // constructor or earlier set-up recorded is dropped here.
        steps.clear();
        TLMAccountsDocumentController::postLoad();
    }
    // Records the account's name, or "none" for a null account, and then selects for real. The
    // sub-account is not recorded, so choosing a folder looks the same in the list as choosing its
    // whole account.
    void selectAccount(TLMAccount *account, TLMAccount::SubAccount subAccount) override
    {
        steps << QStringLiteral("selectAccount %1").arg(account ? account->name() : QStringLiteral("none"));
        TLMAccountsDocumentController::selectAccount(account, subAccount);
    }
};

// The register on screen: one row per entry, each with a split line to open.
class TestRegister : public TLMRegisterOutline
{
public:
    // Builds the rows in the order of the list it is given, so row i belongs to entries[i].
    // indexForEntry and the fixture's toggle both rely on that match, and the list must not be
    // reordered afterwards.
    explicit TestRegister(const TLMAccountEntryList &shown) : entries(shown)
    {
        for (const auto &entry : shown) {
            auto *row = new QStandardItem(QString::number(entry->idee().number));
            row->appendRow(new QStandardItem(QStringLiteral("line")));
            model.appendRow(row);
        }
        // The selection model the tests work with belongs to the view and its model, so the model
        // is set here before anyone asks for selectionModel().
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    // A const method that hands out a pointer the caller may change the view through, which is why
    // the view member is mutable.
    QTreeView *outlineView() const override { return &view; }
    QModelIndex indexForEntry(const TLMAccountEntry &entry) const override
    {
        // Entries are matched by address and not by number: a second object for the same stored
        // entry would not be found. An entry that was left out of the list gets an invalid index,
        // which is how the batch test presents an entry the filter hides.
        for (int row = 0; row < entries.size(); ++row)
            if (entries[row].get() == &entry)
                return model.index(row, 0);
        return QModelIndex();
    }
    Kind kind() const override { return Kind::entryList; }

    TLMAccountEntryList entries;
    // Declared before the view, so it is destroyed after it and the view does not outlive the
    // model it shows.
    QStandardItemModel model;
    mutable QTreeView view;
};

// The shared ground for the tests below: a controller, a temporary folder for packages, and one
// document at a time whose window is a RecordingController. Errors that would be displayed are
// collected in shownErrors. A test calls open() first and works on the window it returns; reopen()
// checks what was kept on disk.
class TLMMainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be in place before a document gets its window. open() and reopen() cast the window
        // to RecordingController, and with another kind of window the cast would give null.
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &name) { return std::make_unique<RecordingController>(name); });
        controller.hooks().launchWindowOpen = [] {};
        // Takes the place of the error display: the titles are kept, the object the errors were to
        // be shown on is remembered, and the controller is emptied so that one failure is not
        // reported again with the next. The lambda holds this fixture's address, so TearDown has
        // to remove it.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *parent) {
            for (const auto &error : errors.actualErrors())
                shownErrors << error->title();
            shownOn = parent;
            errors.removeAllErrors();
        });
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // The values go in by position, so their order must follow the members of
        // savedPreferences: font size, alpha, deposits colour, quit.
        savedPreferences = {preferences.entryFontSize(), preferences.futureEntriesAlpha(),
                            preferences.depositsColor(), preferences.quitWhenDocumentIsClosed()};
        // Tests close windows and documents halfway through, and the run must go on after that.
        // The user's setting returns in TearDown.
        preferences.setQuitWhenDocumentIsClosed(false);
    }
    void TearDown() override
    {
        // The document goes first, while the factory and the error handler are still installed, so
        // that errors raised by its closing still reach this fixture and not a real display.
        document.reset();
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setEntryFontSize(savedPreferences.entryFontSize);
        preferences.setFutureEntriesAlpha(savedPreferences.futureEntriesAlpha);
        preferences.setDepositsColor(savedPreferences.depositsColor);
        preferences.setQuitWhenDocumentIsClosed(savedPreferences.quit);
        // Fonts and colours are kept until this notification arrives, so putting the preference
        // values back is not enough: without the post the next test would begin with fonts built
        // from this test's settings.
        QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesDidChangeNotification);
    }

    // A package named `name`, read and given its window, filled once postLoad has run.
    RecordingController *open(const QString &name, const char *sql = appearanceAccountsSQL)
    {
        // The package's name is also the document's title, so tests that check titles pick it with
        // care. Package and working database are separate paths in the temporary folder, both
        // derived from the name; two calls in one test need two names.
        const QString package = folder.filePath(name + QStringLiteral(".tlaccounts"));
        EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        // The SQL goes into the package's own database before the document reads it, so the rows
        // arrive as loaded data and not as edits. A null pointer leaves the new package as it was
        // created, without accounts.
        if (sql)
            execOnFile(QDir(package).filePath(QStringLiteral("Accounts.db")), sql);
        document = readPackageWithWindow(package, folder.filePath(name + QStringLiteral(".working.db")));
        // Null when the window is not a RecordingController, which is why callers assert on the
        // result before using it.
        auto *window = dynamic_cast<RecordingController *>(document->windowController());
        return window;
    }

    // Closes the document and reads its package again, as a later launch would.
    RecordingController *reopen(const QString &name)
    {
        // Released before the package is read again. Assigning straight over the old document
        // would read the package while that document still existed, and its closing would come
        // after the read.
        document.reset();
        const QString package = folder.filePath(name + QStringLiteral(".tlaccounts"));
        // A second working file, so nothing left in the first one can be mistaken for data that
        // came back from the package.
        document = readPackageWithWindow(package, folder.filePath(name + QStringLiteral(".working2.db")));
        auto *window = dynamic_cast<RecordingController *>(document->windowController());
        return window;
    }

    // The first account with that name, or null. The pointer is borrowed from the document's list,
    // so it is of no use after the document has been reset or reopened.
    TLMAccount *account(const QString &name) const
    {
        for (const auto &candidate : document->accounts())
            if (candidate->name() == name)
                return candidate.get();
        return nullptr;
    }

    // The first column of the first row as an integer. A statement that cannot be prepared or has
    // no row gives -1, so a mistyped COUNT query fails a comparison with 0 and does not pass by
    // accident. Finalizing the null statement of a failed prepare does nothing.
    int64_t number(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        int64_t value = -1;
        if (sqlite3_prepare_v2(document->database(), sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }
    // Runs one or more statements on the document's own connection. That matters for the tests'
    // TEMP triggers and tables, which SQLite shows to the connection that made them and to no
    // other: here the document's writes set them off.
    bool execute(const char *sql)
    {
        return sqlite3_exec(document->database(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    ZARNController controller;
    // Deleted with its contents at the end of the fixture. It is declared before the document so
    // that the files outlast it.
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    QStringList shownErrors;
    // The object the last displayed errors were meant for; stays null while nothing has been
    // displayed.
    QObject *shownOn = nullptr;
    // Filled by position in SetUp, so a new member has to be added in the same place there, and
    // TearDown has to write it back.
    struct
    {
        int entryFontSize;
        float futureEntriesAlpha;
        QVRGBAColor depositsColor;
        bool quit;
    } savedPreferences{};
};

// Checks the pattern document, colon, two spaces, account, then a comma and the folder if one is
// chosen. The three selections run from narrow to wide: folder, account, everything.
TEST_F(TLMMainWindowTest, TheTitleNamesTheDocumentTheAccountAndTheFolder)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    ASSERT_NE(checking, nullptr);
    // A sub-account is a variant. std::get_if gives null unless it holds a folder, so the
    // assertion below stops the test if the folder with number 40001 was not loaded.
    const TLMAccount::SubAccount bills = checking->subAccountWithIdee(QVUIID{0, 40001});
    ASSERT_NE(std::get_if<TLMAccountFolder *>(&bills), nullptr);

    window->selectAccount(checking, bills);
    EXPECT_EQ(window->window()->windowTitle(), "Home:  Checking, Bills");
    // std::monostate is the empty choice of the variant: the account as a whole, with no folder
    // after its name.
    window->selectAccount(checking, std::monostate());
    EXPECT_EQ(window->window()->windowTitle(), "Home:  Checking");
    window->selectAllAccountsWithSubAccount(std::monostate());
    EXPECT_EQ(window->window()->windowTitle(), "Home:  All Accounts");
    EXPECT_EQ(document->displayName(), "Home:  All Accounts") << "the document's name follows its window";

    // Without a file there is no name to build on, and the title is the bare word, with no account
    // after it although All Accounts is still selected. The title is updated by hand here since
    // the test has changed the URL behind the window's back.
    document->setFileURL(QUrl());
    window->updateMainWindowTitle();
    EXPECT_EQ(window->window()->windowTitle(), "Untitled");
}

// Compares the complete sequence of postLoad for three starting points: a current account that is
// hidden, accounts of which none is current, and an empty document. A step added to postLoad has
// to be added here in its exact place, in each case it applies to.
TEST_F(TLMMainWindowTest, PostLoadFillsTheWindowInItsOrder)
{
    const struct
    {
        const char *name;
        const char *sql;
        QStringList steps;
    } cases[] = {
        {"a hidden current account",
         "INSERT INTO accounts (name,creator,number,version,hidden) VALUES ('Cash',0,10001,28,1);"
         "UPDATE general SET selectedAccountCreator=0, selectedAccountNumber=10001;",
         // Showing hidden accounts redraws the list; choosing the account updates its balance (once
         // more as its search field shows the register's quick filter) and the Entry menu's types.
         {"toggleHiddenAccounts", "AccountsList_Redraw", "AccountsList_Redraw", "installContextMenus",
          "entryMenu_Types_Menu_Populate", "entryMenu_Categories_Menu_Populate", "AccountsList_Redraw",
          "expandDisplayExpandedAccounts", "selectAccount Cash", "AccountBalance_Field_Update",
          "AccountBalance_Field_Update", "entryMenu_Types_Menu_Populate", "AccountBalance_Field_Update",
          "Reconcile_UpdateBalances", "toggleAccountsDrawer", "centerAccountsSelectionInVisibleArea",
          "observePreferencesNotifications", "resolveDuplicateCategories, opening state 1"}},
        {"no current account",
         "INSERT INTO accounts (name,creator,number,version) VALUES ('Cash',0,10001,28);",
         {"AccountsList_Redraw", "installContextMenus", "entryMenu_Types_Menu_Populate",
          "entryMenu_Categories_Menu_Populate", "AccountsList_Redraw", "expandDisplayExpandedAccounts",
          "allAccounts_Entries_Enter", "AccountsList_Redraw", "allAccounts_Entries_Enter",
          "AccountBalance_Field_Update", "Reconcile_UpdateBalances", "toggleAccountsDrawer",
          "centerAccountsSelectionInVisibleArea", "observePreferencesNotifications",
          "resolveDuplicateCategories, opening state 1"}},
        {"no accounts",
         nullptr,
         {"AccountsList_Redraw", "installContextMenus", "entryMenu_Types_Menu_Populate",
          "entryMenu_Categories_Menu_Populate", "Account_Add", "AccountBalance_Field_Update",
          "Reconcile_UpdateBalances", "toggleAccountsDrawer", "centerAccountsSelectionInVisibleArea",
          "observePreferencesNotifications", "resolveDuplicateCategories, opening state 1"}},
    };
    // Set for the three cases alike, so the drawer step, which each list contains, does not depend
    // on the preference the machine happens to have.
    TLMPreferences::sharedPreferences()->setShowAccountsDrawer(true);
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // The case's name serves as the package name too, which gives each case files of its own
        // in the shared temporary folder.
        RecordingController *window = open(QLatin1String(row.name), row.sql);
        ASSERT_NE(window, nullptr);
        // Joined into one string so that a failure prints both sequences in full, not just the
        // fact that two lists differ.
        EXPECT_EQ(window->steps.join(", ").toStdString(), row.steps.join(", ").toStdString());
        // The expected flag is read off the expected steps: just the first case begins with
        // toggleHiddenAccounts, so hidden accounts must be showing there and not in the other two.
        EXPECT_EQ(window->showHiddenAccounts(), row.steps.first() == "toggleHiddenAccounts");
        EXPECT_EQ(window->noAccountsDrawerMainWindowFrame().x(), 9223372036854775808.0) << "no frame kept";
        // Ends this case's document before the next one opens, so that two documents do not share
        // the controller's menus.
        document.reset();
    }
}

// The preferences are first set to values that closing must overwrite and the menus are filled, so
// the checks at the end can succeed only if closing did the work.
TEST_F(TLMMainWindowTest, ClosingStoresTheWindowSettingsAndEmptiesTheDocumentsMenus)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    const QList<QMenu *> menus = {controller.mainMenu().entryMenu_Categories_Menu(),
                                  controller.mainMenu().entryMenu_Types_Menu(),
                                  controller.mainMenu().account_Menu_Show_Menu()};
    // An item in each menu first; a menu that had been empty from the start would prove nothing at
    // the end.
    for (QMenu *menu : menus)
        menu->addAction(QStringLiteral("Item"));
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // Zero differs from the mode 3 given to the window below and from the drawer's width, which is
    // asserted to be above zero, so a value that was not written back is noticed.
    preferences.setBalanceMode(0);
    preferences.setAccountsDrawerWidth(0);
    window->setAccountBalanceMode(3);
    // Measured before closing, because the drawer is part of the window that is about to close.
    const int drawerWidth =
        window->window()->findChild<QWidget *>(QStringLiteral("VRE_accountsDrawer_View"))->width();
    ASSERT_GT(drawerWidth, 0);
    // Drops what opening recorded, leaving the two steps of closing for the comparison.
    window->steps.clear();

    window->close();
    EXPECT_EQ(preferences.balanceMode(), 3);
    EXPECT_EQ(preferences.accountsDrawerWidth(), float(drawerWidth));
    for (QMenu *menu : menus)
        EXPECT_TRUE(menu->actions().isEmpty()) << menu->title().toStdString();
    // The list holds the clearing of the Types menu, which has a recorder; the other two menus
    // have none and are checked by their contents. The order counts: the menu is cleared before
    // the tables are detached.
    EXPECT_EQ(window->steps, QStringList({"entryMenu_Types_Menu_Clear", "detachTables"}));
    EXPECT_TRUE(window->isClosing());
}

TEST_F(TLMMainWindowTest, RowHeightsFollowTheMeasuredTextHeight)
{
    // Height of the text, height of the row, and the shift of the baseline, which is minus half of
    // what the row adds. For a text height of 14 the row is 20, so 6 is added and the shift is -3;
    // for 6 the row is 10, 4 is added and the shift is -2.
    const struct
    {
        double h;
        int rowHeight;
        qint64 baselineAdjustment;
    } registers[] = {{14, 20, -3}, {6, 10, -2}, {12, 16, -2}, {9, 13, -2}, {20, 28, -4}};
    for (const auto &row : registers) {
        SCOPED_TRACE(row.h);
        const auto heights = TLMAccountsDocumentController::registerRowHeightsForTextHeight(row.h);
        EXPECT_EQ(heights.rowHeight, row.rowHeight);
        EXPECT_EQ(heights.baselineAdjustment, row.baselineAdjustment);
    }
    // The accounts list adds 8 to the text but does not go below 24. A height of 17 gives 25 and a
    // shift of -4; a height of 10 would give 18, is raised to 24, and the 14 points of space give
    // -7. At 16 both rules meet.
    const struct
    {
        double h2;
        int rowHeight;
        qint64 baselineAdjustment;
    } accountsList[] = {{10, 24, -7}, {16, 24, -4}, {17, 25, -4}, {20, 28, -4}};
    for (const auto &row : accountsList) {
        SCOPED_TRACE(row.h2);
        const auto heights = TLMAccountsDocumentController::accountsListRowHeightsForTextHeight(row.h2);
        EXPECT_EQ(heights.rowHeight, row.rowHeight);
        EXPECT_EQ(heights.baselineAdjustment, row.baselineAdjustment);
    }

    // A real font: its height rounded up to a whole point, and half the padding above the text.
    TLMPreferences::sharedPreferences()->setEntryFontSize(14);
    // Makes the kept fonts follow the new size before the window measures them.
    QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesDidChangeNotification);
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    window->updateTableRowHeights();
    // The window's heights are whole numbers while font metrics are fractions, so the height is
    // rounded up in the same way before the padding is worked out.
    const double h = std::ceil(QFontMetricsF(TLMAccountsDocumentController::regularTableFont()).height());
    const int padding = window->regularTableRowHeight() - int(h);
    EXPECT_GE(padding, 4);
    // An even padding is what lets the next check halve it without a remainder.
    EXPECT_EQ(padding % 2, 0);
    EXPECT_EQ(window->regularTableFontBaselineAdjustment(), -padding / 2);
    EXPECT_GE(window->accountsListRowHeight(), 24);
}

// Fonts and colours are built when first asked for and then kept until the preferences
// notification. Each half of the test changes a preference, shows that the old value is still
// handed out, posts the notification and looks again.
TEST_F(TLMMainWindowTest, FontsAndFutureColoursFollowThePreferencesOnceTheyChange)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    preferences.setEntryFontSize(12);
    QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesDidChangeNotification);
    // The order of these calls matters. The notification has dropped the fonts, so the height is 0
    // until regularTableFont() in the next line builds the font and with it the height.
    EXPECT_EQ(TLMAccountsDocumentController::regularTableFontHeight(), 0.0f) << "not built yet";
    EXPECT_EQ(TLMAccountsDocumentController::regularTableFont().pointSizeF(), 12);
    const QFontMetricsF metrics(TLMAccountsDocumentController::regularTableFont());
    // The height is ascent plus descent without leading; the descent's sign is removed so that it
    // adds to the sum whichever way it is given.
    EXPECT_FLOAT_EQ(TLMAccountsDocumentController::regularTableFontHeight(),
                    float(metrics.ascent() + std::abs(metrics.descent())));

    preferences.setEntryFontSize(16);
    // The preference already says 16, but no notification has gone out, so the font built at 12 is
    // still the one returned.
    EXPECT_EQ(TLMAccountsDocumentController::regularTableFont().pointSizeF(), 12) << "kept until told";
    QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesDidChangeNotification);
    EXPECT_EQ(TLMAccountsDocumentController::regularTableFont().pointSizeF(), 16);
    EXPECT_EQ(TLMAccountsDocumentController::regularTableFont().weight(), QFont::Normal);
    EXPECT_EQ(TLMAccountsDocumentController::accountsListTotalFont().weight(), QFont::DemiBold);
    EXPECT_EQ(TLMAccountsDocumentController::allAccountsListFont().weight(), QFont::Bold);
    // The bold All Accounts font is measured against the list's font and not against a fixed
    // number, so the check holds for whatever size the list uses.
    EXPECT_EQ(TLMAccountsDocumentController::allAccountsListFont().pointSizeF(),
              TLMAccountsDocumentController::accountsListFont().pointSizeF() + 1);
    // A family the system does not have: the user's font at the fallback size.
    const QFont fallback =
        TLMAccountsDocumentController::tableFont(QStringLiteral("No Such Family 7"), 9, 13, 12);
    EXPECT_EQ(fallback.pointSizeF(), 12);
    EXPECT_EQ(fallback.family(), QApplication::font().family());

    // Asked for now, so that a colour is built and kept before the preferences change; the later
    // check would mean little if nothing had been kept yet.
    const QColor before = TLMAccountsDocumentController::futureDepositsColor();
    preferences.setDepositsColor(QVRGBAColor{0.2, 0.6, 0.3, 1.0});
    preferences.setFutureEntriesAlpha(0.5f);
    EXPECT_EQ(TLMAccountsDocumentController::futureDepositsColor(), before) << "kept until told";
    QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesDidChangeNotification);
    const QColor future = TLMAccountsDocumentController::futureDepositsColor();
    const QColor deposits = ZARNNSColorAdditions::colorWithRGBAColor(preferences.depositsColor());
    EXPECT_NE(before, future);
    // QColor stores its channels as 16-bit integers, so 0.5 comes back as 32768/65535, about
    // 0.500008. The tolerance allows for that and for little more.
    EXPECT_NEAR(future.alphaF(), 0.5, 1e-4);
    // Hue, saturation and value are those of the deposits colour: future entries differ from
    // present ones by their transparency alone.
    EXPECT_EQ(future.hsvHue(), deposits.hsvHue());
    EXPECT_EQ(future.hsvSaturation(), deposits.hsvSaturation());
    EXPECT_EQ(future.value(), deposits.value());
}

// The register has no font or colours of its own choosing: it must agree with the window when it
// opens and again after the preferences change while it is open.
TEST_F(TLMMainWindowTest, TheRegisterDrawsWithTheWindowsFontRowHeightAndColours)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    preferences.setEntryFontSize(12);
    QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesDidChangeNotification);
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    // This reference is compared before the preferences change; after the change appearance() is
    // asked again, so the test does not depend on whether the same object is updated.
    const TLMRegisterAppearance &drawn = window->entryOutlineViewController()->appearance();
    EXPECT_EQ(drawn.font, TLMAccountsDocumentController::regularTableFont());
    EXPECT_EQ(drawn.rowHeight, window->regularTableRowHeight());

    preferences.setEntryFontSize(16);
    preferences.setDebitsColor(QVRGBAColor{0.7, 0.1, 0.2, 1.0});
    QVNotificationCenter::defaultCenter().postNotification(TLMPreferencesDidChangeNotification);
    // The window stayed open throughout, so the new size can have come only by way of the
    // notification.
    EXPECT_EQ(window->entryOutlineViewController()->appearance().font.pointSizeF(), 16);
    EXPECT_EQ(window->entryOutlineViewController()->appearance().debitsColor,
              ZARNNSColorAdditions::colorWithRGBAColor(preferences.debitsColor()));
}

// Works backwards from the pixels: wherever the mask is fully opaque, the button must show the
// preference's debits colour.
TEST_F(TLMMainWindowTest, ButtonsCarryTheUsersColoursThroughTheirMasks)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    auto *debit = window->window()->findChild<QToolButton *>(QStringLiteral("debitEntry_Button"));
    ASSERT_NE(debit, nullptr);
    const QImage image = debit->icon().pixmap(debit->iconSize()).toImage();
    // imageNamed gives a list of representations; value(0) is the first, or a null image if the
    // name is unknown. A null mask would then fail the comparison of sizes below.
    const QImage mask = ZARNNSImageAdditions::imageNamed(QStringLiteral("debitbadgetintmask")).value(0);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), mask.size());
    const QColor debits =
        ZARNNSColorAdditions::colorWithRGBAColor(TLMPreferences::sharedPreferences()->debitsColor());
    // Pixels the mask covers partly are a blend with what lies beneath, so only those of alpha 255
    // are compared, with a tolerance of 2 for rounding. The count makes sure that the loop
    // compared something: a mask without opaque pixels would otherwise pass.
    int opaque = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.pixelColor(x, y).alpha() == 255) {
                ++opaque;
                const QColor pixel = image.pixelColor(x, y);
                ASSERT_NEAR(pixel.red(), debits.red(), 2) << x << "," << y;
                ASSERT_NEAR(pixel.green(), debits.green(), 2) << x << "," << y;
                ASSERT_NEAR(pixel.blue(), debits.blue(), 2) << x << "," << y;
            }
    EXPECT_GT(opaque, 20);
    // The picture for the pressed state travels as a property of the button, beside its icon.
    EXPECT_FALSE(debit->property("alternateImage").value<QImage>().isNull()) << "a pressed image";

    // The accounts list's folder images: 40 × 20, the icon at the right edge.
    const QImage folderImage = TLMAccountsDocumentController::folderImage();
    EXPECT_EQ(folderImage.size(), QSize(40, 20));
    // One point near the left edge, which must be empty, and one to the right, where the icon is
    // drawn. If the icon moved to the left, the first check would fail.
    EXPECT_EQ(folderImage.pixelColor(2, 10).alpha(), 0);
    EXPECT_GT(folderImage.pixelColor(32, 12).alpha(), 0);
}

TEST_F(TLMMainWindowTest, EntrySheetsMadeAfterTheWindowTookItsColoursGetTheirImages)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    // The sheets are made on first use, long after the window's set-up tinted its images.
    std::ignore = window->debitSheet();
    // Both sheets are looked up after the one call above, by object names made of the prefix and
    // the control's own name.
    for (const char *prefix : {"depositSheet_", "debitSheet_"}) {
        SCOPED_TRACE(prefix);
        auto *modes = window->window()->findChild<QVSegmentedControl *>(QByteArray(prefix) + "Mode_Control");
        ASSERT_NE(modes, nullptr);
        for (int segment = 0; segment < modes->segmentCount(); ++segment) {
            const QToolButton *button = modes->segmentButton(segment);
            EXPECT_FALSE(button->icon().isNull()) << segment;
            // With its image beside it, no title is cut short.
            EXPECT_GE(button->width(), button->sizeHint().width()) << segment;
        }
        for (const char *rapid : {"RapidDebit_Button", "RapidDeposit_Button"}) {
            auto *button = window->window()->findChild<QAbstractButton *>(QByteArray(prefix) + rapid);
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->icon().isNull()) << rapid;
            // These buttons show a picture alone, so the words that name them move to the tool
            // tip, and the accessible name must carry the same words for users who do not see the
            // picture.
            EXPECT_TRUE(button->text().isEmpty()) << rapid;
            EXPECT_EQ(button->accessibleName(), button->toolTip()) << rapid;
        }
    }
}

TEST_F(TLMMainWindowTest, TheSheetsModeImagesTakeTheirColourAndTheScheduleSheetsCopyThem)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    // Makes a control under the window with the object name of a sheet's control and one segment
    // for each tag. The sheets themselves have not been made in this test, so the names belong to
    // these controls alone.
    const auto modeControl = [&](const char *name, QList<int> tags) {
        auto *control = new QVSegmentedControl(window->window());
        control->setObjectName(QLatin1String(name));
        for (int tag : tags)
            control->addSegment(QString::number(tag), tag);
        return control;
    };
    QVSegmentedControl *deposit = modeControl("depositSheet_Mode_Control", {0, 1, 2});
    QVSegmentedControl *schedule = modeControl("schedule_DepositSheet_Mode_Control", {0, 1, 2, 5});
    // The window took its colours while opening, before these controls existed, so the tinting is
    // run once more to reach them.
    window->updateImageTints();

    const QColor deposits =
        ZARNNSColorAdditions::colorWithRGBAColor(TLMPreferences::sharedPreferences()->depositsColor());
    // Looks a segment up by tag and not by position. On the schedule control tag 5 sits in the
    // fourth place, so an index would pick the wrong one.
    const auto imageOf = [](QVSegmentedControl *control, int tag) {
        return control->segmentButton(control->segmentWithTag(tag))->property("segmentImage").value<QImage>();
    };
    const struct
    {
        QVSegmentedControl *control;
        int tag;
        const char *mask;
    } cases[] = {{deposit, 0, "entrydepositmode_tintmask"},
                 {deposit, 1, "entrysplitmode_tintmask"},
                 {schedule, 5, "entryschedulemode_tintmask"}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.mask);
        const QImage image = imageOf(row.control, row.tag);
        const QImage mask = ZARNNSImageAdditions::imageNamed(QLatin1String(row.mask)).value(0);
        // "_tintmask" has 9 characters, so chopping them off turns the mask's name into the name
        // of its icon: "entrysplitmode_tintmask" becomes "entrysplitmode".
        const QList<QImage> icon = ZARNNSImageAdditions::imageNamed(QLatin1String(row.mask).chopped(9));
        ASSERT_EQ(image.size(), mask.size());
        // The colour kept where the mask is, the icon drawn over it.
        const QImage expected = ZARNImageTintedThroughMask(icon, {mask}, deposits).value(0);
        // QImage's comparison takes in the pixel format as well, so both sides are brought to one
        // format and only the pixels decide.
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32));
        // Under the opaque part of the mask the result must be opaque too, whether icon or colour
        // shows there. The count guards against a mask with nothing to compare.
        int covered = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (mask.pixelColor(x, y).alpha() == 255) {
                    ++covered;
                    EXPECT_EQ(image.pixelColor(x, y).alpha(), 255) << x << "," << y;
                }
        EXPECT_GT(covered, 10);
    }
    // The three modes the two controls have in common must look the same on both; the schedule
    // control's own mode, tag 5, was checked above.
    for (int tag : {0, 1, 2})
        EXPECT_EQ(imageOf(schedule, tag), imageOf(deposit, tag)) << tag;
}

// On a screen of scale 2 a mode segment shows the icon drawn over the colour kept inside its mask,
// not the colour laid over the icon.
TEST_F(TLMMainWindowTest, TheModeSegmentsShowTheIconOverTheColourAtScaleTwo)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    // A control of the test's own under the debit sheet's name, with its tags matching the places
    // in the list of names below.
    auto *modes = new QVSegmentedControl(window->window());
    modes->setObjectName(QStringLiteral("debitSheet_Mode_Control"));
    for (int tag : {0, 1, 2})
        modes->addSegment(QString::number(tag), tag);
    window->updateImageTints();

    const QColor debits =
        ZARNNSColorAdditions::colorWithRGBAColor(TLMPreferences::sharedPreferences()->debitsColor());
    const char *names[] = {"entrydebitmode", "entrysplitmode", "entrynotesmode"};
    for (int tag : {0, 1, 2}) {
        SCOPED_TRACE(names[tag]);
        const QString name = QLatin1String(names[tag]);
        const QList<QImage> icon = ZARNNSImageAdditions::imageNamed(name);
        const QList<QImage> mask = ZARNNSImageAdditions::imageNamed(name + QStringLiteral("_tintmask"));
        const QList<QImage> expected = ZARNImageTintedThroughMask(icon, mask, debits);
        ASSERT_FALSE(expected.isEmpty());
        // The icon's size in points. The canvas below has twice as many pixels each way and a
        // device pixel ratio of 2, so painting into a rectangle of this size fills it.
        const QSize points = ZARNNSImageAdditions::size(icon).toSize();

        // All representations go into the expected icon, so that QIcon picks between them at scale
        // 2 by the same rules as for the button's own icon.
        QIcon expectedIcon;
        for (const QImage &representation : expected)
            expectedIcon.addPixmap(QPixmap::fromImage(representation));
        const auto atScaleTwo = [&](const QIcon &shownIcon) {
            QImage canvas(points * 2, QImage::Format_ARGB32_Premultiplied);
            canvas.setDevicePixelRatio(2);
            // A new QImage starts with undefined pixels; without the fill two canvases could
            // differ where nothing was painted.
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            shownIcon.paint(&painter, QRect(QPoint(0, 0), points));
            // Painting has to be over before the image is handed on, since the painter is still
            // bound to it until then.
            painter.end();
            return canvas;
        };
        const QImage shown = atScaleTwo(modes->segmentButton(modes->segmentWithTag(tag))->icon());
        EXPECT_EQ(shown, atScaleTwo(expectedIcon));
        // pixelColor counts in pixels, so the width and height in points name the middle of a
        // canvas twice that size. Two empty canvases would be equal as well; this rules that out.
        EXPECT_GT(shown.pixelColor(points.width(), points.height()).alpha(), 0) << "something is drawn";

        // Where the icon is opaque inside the mask the icon shows, where the colour laid over it did.
        const QImage layered = TLMLayeredImage(icon.value(0), QImage(), debits, mask.value(0));
        // Counts the pixels in which the two ways of layering give different results. At least one
        // is needed: if both ways looked alike for these images, the comparison above could not
        // tell which of them the button uses.
        int differing = 0;
        for (int y = 0; y < points.height(); ++y)
            for (int x = 0; x < points.width(); ++x)
                if (icon.value(0).pixelColor(x, y).alpha() == 255 &&
                    mask.value(0).pixelColor(x, y).alpha() == 255 &&
                    expected.value(0).pixel(x, y) != layered.pixel(x, y))
                    ++differing;
        EXPECT_GT(differing, 0);
    }
}

// The schedule view's transfer button shows the two halves of the transfer badge each drawn over its
// colour kept inside its mask: debits on one side, deposits on the other.
TEST_F(TLMMainWindowTest, TheTransferBadgeHalvesShowTheirArtOverTheirColours)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    // A button of the test's own under the name the window looks for, added after opening; the
    // tinting is therefore run again below.
    auto *button = new QToolButton(window->window());
    button->setObjectName(QStringLiteral("schedule_Transfer_Button"));
    window->updateImageTints();

    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    const QColor debits = ZARNNSColorAdditions::colorWithRGBAColor(preferences.debitsColor());
    const QColor deposits = ZARNNSColorAdditions::colorWithRGBAColor(preferences.depositsColor());
    const auto named = [](const char *name) { return ZARNNSImageAdditions::imageNamed(QLatin1String(name)); };
    // Composited from the bottom up: the base, the first half tinted with the debits colour, the
    // second with the deposits colour. Swapping the colours or the order would give another
    // picture.
    const QImage expected = ZARNNSImageAdditions::imageByCompositingImages(
        {named("schedulebuttonbase"),
         ZARNImageTintedThroughMask(named("transferbadge1"), named("transferbadgetintmask1"), debits),
         ZARNImageTintedThroughMask(named("transferbadge2"), named("transferbadgetintmask2"), deposits)});
    ASSERT_FALSE(expected.isNull());
    const QImage shown = button->icon().pixmap(button->iconSize()).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));

    // The same parts with the colour laid over the art. It is built only to show that it differs
    // from the expected picture, so that the equality above does say which of the two lies on top.
    const QImage colourOverArt =
        TLMImageFromImageArray({named("schedulebuttonbase").value(0),
                                TLMLayeredImage(named("transferbadge1").value(0), QImage(), debits,
                                                named("transferbadgetintmask1").value(0)),
                                TLMLayeredImage(named("transferbadge2").value(0), QImage(), deposits,
                                                named("transferbadgetintmask2").value(0))});
    EXPECT_NE(expected, colourOverArt) << "the art, not the colour, shows where both are opaque";
}

TEST_F(TLMMainWindowTest, LabelColoursAreAVerticalGradientOfBlues)
{
    // The brush carries a texture 8 pixels wide and as high as the height asked for, here 20. The
    // first pixel of the top row and the last of the bottom row give the two ends of the gradient,
    // with a few steps of tolerance for the interpolation.
    const QBrush brush = TLMAccountsDocumentController::activeLabelTextColorOfHeight(20);
    const QImage pattern = brush.texture().toImage();
    EXPECT_EQ(pattern.size(), QSize(8, 20));
    const QColor top = pattern.pixelColor(0, 0), bottom = pattern.pixelColor(7, 19);
    EXPECT_NEAR(top.red(), 50, 2);
    EXPECT_NEAR(top.green(), 87, 2);
    EXPECT_NEAR(bottom.red(), 77, 3);
    EXPECT_NEAR(bottom.green(), 109, 3);
    EXPECT_EQ(top.blue(), 255);
}

TEST_F(TLMMainWindowTest, MenuForCategoriesNestsChildrenAndCarriesEachCategory)
{
    // Three levels: Home, below it Utilities, below that Water and Power. The last two are given
    // in the reverse of alphabetical order on purpose, because the menu is expected to list them
    // as Power, Water.
    const QVariantMap tree{
        {"name", "Home"},
        {"children", QVariantList{QVariantMap{{"name", "Utilities"},
                                              {"children", QVariantList{QVariantMap{{"name", "Water"}},
                                                                        QVariantMap{{"name", "Power"}}}}}}}};
    const TLMAccountEntryCategoryList categories{
        std::make_shared<TLMAccountEntryCategory>(tree),
        std::make_shared<TLMAccountEntryCategory>(QVariantMap{{"name", "Pay"}})};
    // The menu needs a receiver and a slot for its items. No item is triggered here, so the slot
    // does not run, and an object on the stack with a slot of QObject's own is enough.
    QObject target;
    // The caller takes over the menu, here through a unique_ptr. The menu is declared after the
    // target and so is gone before it.
    std::unique_ptr<QMenu> menu(
        TLMAccountsDocumentController::menuForCategories(categories, &target, SLOT(deleteLater())));
    ASSERT_EQ(menu->actions().size(), 2);
    QAction *home = menu->actions()[0];
    EXPECT_EQ(home->text(), "Home");
    // An item with a submenu still carries its own category, the very object from the list and not
    // a copy, so a parent category can be recognised as well as its children.
    EXPECT_EQ(home->data().value<std::shared_ptr<TLMAccountEntryCategory>>(), categories[0]);
    ASSERT_NE(home->menu(), nullptr);
    QAction *utilities = home->menu()->actions().value(0);
    ASSERT_NE(utilities, nullptr);
    EXPECT_EQ(utilities->data().value<std::shared_ptr<TLMAccountEntryCategory>>(),
              categories[0]->children()[0]);
    ASSERT_NE(utilities->menu(), nullptr);
    QStringList third;
    for (QAction *item : utilities->menu()->actions()) {
        third << item->text();
        // A category without children gets a plain item. An empty submenu here would turn the last
        // level into something that opens onto nothing.
        EXPECT_EQ(item->menu(), nullptr);
        EXPECT_NE(item->data().value<std::shared_ptr<TLMAccountEntryCategory>>(), nullptr);
    }
    EXPECT_EQ(third, QStringList({"Power", "Water"}));
    EXPECT_EQ(menu->actions()[1]->menu(), nullptr);

    // No categories give a menu without items and not a null pointer, so callers may use the
    // result without a check.
    std::unique_ptr<QMenu> empty(
        TLMAccountsDocumentController::menuForCategories({}, &target, SLOT(deleteLater())));
    EXPECT_TRUE(empty->actions().isEmpty());
}

TEST_F(TLMMainWindowTest, TheViewPreferencesAreThoseOfWhatIsShown)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    // The identifier 0,0 belongs to no account in the database; the document answers it with the
    // preferences of the All Accounts view. The two objects must differ, or the checks below could
    // not tell which one came back.
    const auto allAccounts = document->accountPreferencesForAccountWithIdee(QVUIID{0, 0});
    const auto checkingPreferences = document->accountPreferencesForAccountWithIdee(checking->idee());
    ASSERT_NE(allAccounts, checkingPreferences);

    window->selectAccount(checking, std::monostate());
    EXPECT_EQ(window->currentAccountPreferences(), checkingPreferences);
    // The All Accounts view shown, whatever the current account still holds.
    window->allAccounts_Enter();
    // The account is still the current one while All Accounts is shown, so code that needs the
    // view's preferences must ask currentAccountPreferences() and not go by currentAccount().
    EXPECT_EQ(window->currentAccount(), checking);
    EXPECT_EQ(window->currentAccountPreferences(), allAccounts);
    window->selectAccount(nullptr, std::monostate());
    EXPECT_EQ(window->currentAccountPreferences(), allAccounts);
}

TEST_F(TLMMainWindowTest, TheSheetWrapperAttachesTheSheetAndHidesItAtTheEnd)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    // Lives on the stack, so the sheet has to be ended before the test returns; endSheet comes
    // well before that.
    ZARNWindow sheet;
    window->beginSheet(&sheet);
    EXPECT_TRUE(window->windowHasAttachedSheet());
    window->endSheet(&sheet);
    EXPECT_FALSE(window->windowHasAttachedSheet());
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(TLMMainWindowTest, TheWindowHearsTheApplicationsNotificationsUntilItCloses)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    // Posts the three notifications in a fixed order, which the expected list follows. The first
    // two name the application as their sender, the third is posted without one.
    const auto postAll = [] {
        QVNotificationCenter &center = QVNotificationCenter::defaultCenter();
        center.postNotification(ZARNApplicationUserInputNotification, qApp);
        center.postNotification(QStringLiteral("TLMLanguageAndRegionSettingsDidChangeNotification"), qApp);
        center.postNotification(TLMPreferencesDidChangeNotification);
    };
    window->steps.clear();
    postAll();
    // The recorder for the language notification does not call its base, so the balance update
    // listed after it comes from another listener. After preferencesDidChange, which does call its
    // base, four more steps follow.
    EXPECT_EQ(window->steps, QStringList({"userInputNotification", "languageAndRegionSettingsDidChange",
                                          "AccountBalance_Field_Update", "preferencesDidChange",
                                          "AccountBalance_Field_Update", "Reconcile_UpdateBalances",
                                          "AccountsList_Redraw", "entryMenu_Types_Menu_Populate"}));
    window->close();
    // Closing records steps of its own, so the list is emptied between closing and posting;
    // whatever is in it at the end was caused by a notification that still got through.
    window->steps.clear();
    postAll();
    EXPECT_TRUE(window->steps.isEmpty()) << window->steps.join(", ").toStdString();
}

TEST_F(TLMMainWindowTest, TheSavingDocumentPanelIsCentredOnTheWindow)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    // Each save shows the panel where the window is now.
    for (const QRect frame : {QRect(100, 80, 900, 600), QRect(300, 150, 700, 500)}) {
        // Moved and resized before each round. A panel placed once and then reused where it was
        // would miss the second centre.
        window->window()->setGeometry(frame);
        window->showSavingDocument();
        ASSERT_NE(window->savingDocumentPanel(), nullptr);
        const QPoint panel = window->savingDocumentPanel()->window()->frameGeometry().center();
        const QPoint centre = window->window()->frameGeometry().center();
        // Centres are whole pixels and sizes may be odd, so a total of 2 pixels across both
        // directions is allowed.
        EXPECT_LE((panel - centre).manhattanLength(), 2);
        window->hideSavingDocument();
        EXPECT_FALSE(window->savingDocumentPanel()->window()->isVisible());
    }
}

TEST_F(TLMMainWindowTest, BalanceFieldsAreBoldAndColouredOnlyWhileColoursAreUsed)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    auto *field = window->window()->findChild<QLabel *>(QStringLiteral("accountBalance_Field"));
    ASSERT_NE(field, nullptr);
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // The fixture does not save this preference, so the test keeps the value itself and writes it
    // back at its end.
    const bool saved = preferences.useColorsForAccountBalancesAndTotals();
    for (const bool colours : {false, true}) {
        SCOPED_TRACE(colours);
        preferences.setUseColorsForAccountBalancesAndTotals(colours);
        window->resetColoredBalanceAndTotalFieldsAndBackgrounds();
        EXPECT_EQ(field->font().bold(), colours);
        EXPECT_EQ(field->font().pointSizeF(), 11);
        if (!colours) {
            // A widget's palette has a separate colour for the active, inactive and disabled
            // state. Setting one of them would leave the field in another colour as soon as the
            // window lost focus, so the three are checked one by one.
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                EXPECT_EQ(field->palette().color(group, QPalette::WindowText), QColor(Qt::black));
        }
    }
    preferences.setUseColorsForAccountBalancesAndTotals(saved);
}

TEST_F(TLMMainWindowTest, EntryDetailBoxesPopUpOnlyWhenBothPreferencesAreOn)
{
    RecordingController *window = open(QStringLiteral("Home"));
    ASSERT_NE(window, nullptr);
    // A box under the name of one on the debit sheet, which has not been made in this test; the
    // set-up call in the loop finds it by that name.
    auto *box = new QVComboBox(window->window());
    box->setObjectName(QStringLiteral("debitSheet_Category_Box"));
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    const bool savedMatching = preferences.showMatchingItemsInEntryDetailMenus();
    const bool savedPopUp = preferences.automaticallyPopUpEntryDetailMenus();
    // The four combinations of the two preferences. Popping up depends on the list of matches
    // being shown at all, so one preference by itself has no effect.
    const struct
    {
        bool matching, popUp, popsUp;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto &row : cases) {
        SCOPED_TRACE(testing::Message() << row.matching << row.popUp);
        preferences.setShowMatchingItemsInEntryDetailMenus(row.matching);
        preferences.setAutomaticallyPopUpEntryDetailMenus(row.popUp);
        window->setupCustomComboBoxBehavior();
        EXPECT_EQ(box->cell()->automaticallyPopsUp(), row.popsUp);
    }
    preferences.setShowMatchingItemsInEntryDetailMenus(savedMatching);
    preferences.setAutomaticallyPopUpEntryDetailMenus(savedPopUp);
}

// Adds a register of the test's own to the window: five entries, of which four are shown, and a
// trigger that notes each write of an entry's flags. toggle() plays the user's part; the notes
// then tell how many rows were written and whether they were written together.
class TLMExpansionBatchTest : public TLMMainWindowTest
{
protected:
    void SetUp() override
    {
        TLMMainWindowTest::SetUp();
        window = open(QStringLiteral("Home"));
        ASSERT_NE(window, nullptr);
        TLMAccount *checking = account(QStringLiteral("Checking"));
        ASSERT_NE(checking, nullptr);
        TLMAccountEntryList entries = checking->entries();
        // The order of the account's entries is not taken for granted. After sorting, row 0 is
        // entry 20001, row 3 is 20004, and the fifth, 20005, is the one left out.
        std::sort(entries.begin(), entries.end(),
                  [](const auto &a, const auto &b) { return a->idee().number < b->idee().number; });
        ASSERT_EQ(entries.size(), 5);
        // The last entry is filtered out of the register.
        shownEntries = entries.mid(0, 4);
        hiddenEntry = entries[4];
        outline = std::make_unique<TestRegister>(shownEntries);
        // Entry 20001 is stored with flags 1024, the expanded bit. The view is brought into line
        // with that before the window gets to know the outline, so the test starts with nothing to
        // write.
        outline->view.expand(outline->indexForEntry(*shownEntries[0])); // as stored
        window->setCurrentOutlineViewController(outline.get());
        // The trigger fires once for each updated row, even if the flags keep their value, so the
        // table counts writes and not just changes. The modification date is noted as well, to
        // tell one batch from several. Both objects are temporary and stay out of the saved
        // package.
        ASSERT_TRUE(execute("CREATE TEMP TABLE flagWrites (number, flags, modifiedDate);"
                            "CREATE TEMP TRIGGER noteFlagWrites AFTER UPDATE OF entryFlags ON entries "
                            "BEGIN INSERT INTO flagWrites VALUES (new.number, new.entryFlags, "
                            "new.modifiedDate); END;"));
    }
    // The window is made to let go of the outline before the base closes the document, because the
    // outline is destroyed later, together with the fixture. The window is null if SetUp stopped
    // early, and TearDown runs even then.
    void TearDown() override
    {
        if (window)
            window->setCurrentOutlineViewController(nullptr);
        TLMMainWindowTest::TearDown();
    }

    // The user opens or closes an entry's row.
    void toggle(int row, bool expanded)
    {
        // The view changes first and the window is told afterwards, so a window that looks at the
        // outline finds the new state already there.
        const QModelIndex index = outline->model.index(row, 0);
        outline->view.setExpanded(index, expanded);
        window->entryExpandedOrCollapsed(shownEntries[row]);
    }

    // Reads the flags from the database and not from the entry object, so that tests can tell a
    // change in memory from one that was written.
    int64_t storedFlags(int row)
    {
        const QByteArray sql = "SELECT entryFlags FROM entries WHERE number=" +
                               QByteArray::number(shownEntries[row]->idee().number);
        return number(sql.constData());
    }

    // Borrowed from the document; TearDown uses null as the sign that the window was never opened.
    RecordingController *window = nullptr;
    TLMAccountEntryList shownEntries;
    std::shared_ptr<TLMAccountEntry> hiddenEntry;
    std::unique_ptr<TestRegister> outline;
};

TEST_F(TLMExpansionBatchTest, OneActionThatOpensSeveralEntriesIsOneWrite)
{
    // Rows 1 and 3 are selected so that the end of the test can show that writing the batch does
    // not disturb the selection.
    QItemSelectionModel *selection = outline->view.selectionModel();
    selection->select(outline->model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(outline->model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    toggle(1, true);
    toggle(2, true);
    toggle(3, true);
    // This entry has no row in the outline, so its index is invalid and the batch must leave it
    // out without spoiling the rest.
    window->entryExpandedOrCollapsed(hiddenEntry);
    toggle(0, false); // within the same 10 ms
    // Five calls have been made and not one row written: the changes are gathered and wait for
    // control to return to the event loop.
    EXPECT_EQ(number("SELECT COUNT(*) FROM flagWrites"), 0) << "nothing before the action has ended";
    ASSERT_TRUE(document->canSaveOrSync());

    // Runs the event loop until the waiting list is empty, for up to two seconds, and goes on as
    // soon as it is.
    QTRY_VERIFY_WITH_TIMEOUT(window->expandingCollapsingEntries().isEmpty(), 2000);
    // One modification date across the written rows shows that they went out together. The count
    // of 4 below is made up of the three opened rows and row 0, which was closed; entry 20005 is
    // not among them.
    EXPECT_EQ(number("SELECT COUNT(DISTINCT modifiedDate) FROM flagWrites"), 1) << "one batch";
    EXPECT_EQ(number("SELECT COUNT(*) FROM flagWrites"), 4) << "the filtered-out entry is not written";
    for (int row = 1; row < 4; ++row) {
        EXPECT_TRUE(shownEntries[row]->isExpandedInEntry()) << row;
        EXPECT_EQ(storedFlags(row) & 1024, 1024) << row;
    }
    QModelIndexList selected = selection->selectedRows();
    // The selection model does not promise an order for its rows, so they are sorted before being
    // compared.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, QModelIndexList({outline->model.index(1, 0), outline->model.index(3, 0)}));
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_TRUE(shownErrors.isEmpty());
}

TEST_F(TLMExpansionBatchTest, CollapsingAnEntryStoredAsCollapsedWritesNothing)
{
    // Entry 20003 is stored with flags 0, that is closed already. Closing it again asks for no
    // change, so the batch has nothing to write and still has to empty its list.
    toggle(2, false);
    // Ends the batch at once and spares the test the wait for the event loop.
    window->finishExpandingCollapsingEntries();
    EXPECT_EQ(number("SELECT COUNT(*) FROM flagWrites"), 0);
    EXPECT_TRUE(window->expandingCollapsingEntries().isEmpty());
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMExpansionBatchTest, ARefusedWriteGivesTheEntriesTheirOldFlagsBackAndShowsTheErrors)
{
    // RAISE(ABORT) undoes the statement and hands an error back to the caller, which is how a
    // failing write is made to order. It concerns only updates that name the flags column.
    ASSERT_TRUE(execute("CREATE TEMP TRIGGER refuseFlagWrites BEFORE UPDATE OF entryFlags ON entries "
                        "BEGIN SELECT RAISE(ABORT,'refused'); END;"));
    // Saving already held off by another command stays held off by it alone.
    document->setCanSaveOrSync(false);
    QItemSelectionModel *selection = outline->view.selectionModel();
    selection->select(outline->model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    toggle(1, true);
    toggle(2, true);
    window->finishExpandingCollapsingEntries();

    EXPECT_FALSE(shownErrors.isEmpty());
    // The errors are shown on the document's window, the one the user was working in.
    EXPECT_EQ(shownOn, window->window());
    // Both the objects and the database must be back at closed. If the objects kept the bit, the
    // program would show a state that a later launch would not find.
    for (int row : {1, 2}) {
        EXPECT_FALSE(shownEntries[row]->isExpandedInEntry()) << row;
        EXPECT_EQ(storedFlags(row) & 1024, 0) << row;
    }
    EXPECT_EQ(selection->selectedRows(), QModelIndexList({outline->model.index(2, 0)}));
    // Saving was held off before the batch began, so the batch must not release it, whether it
    // succeeds or fails. One call with true then has to be enough; if it were not, the batch would
    // have left a hold of its own behind.
    EXPECT_FALSE(document->canSaveOrSync());
    document->setCanSaveOrSync(true);
    EXPECT_TRUE(document->canSaveOrSync());
}

} // namespace

// The view state kept in the account preferences.

namespace {
// The identifiers of the columns the view shows, in the view's order. A hidden column drops out of
// this list, which is what the tests below count on.
QStringList shownColumns(const ZARNOutlineView &view)
{
    QStringList identifiers;
    for (const ZARNTableColumn *column : view.tableColumns())
        identifiers << column->identifier;
    return identifiers;
}
// Numbers are compared across launches because the entry objects themselves are made anew when the
// package is read again.
QList<int> selectedNumbers(const TLMAccountEntryOutlineViewController &entries)
{
    QList<int> numbers;
    for (const TLMAccountEntry *entry : entries.selectedEntries())
        numbers << entry->idee().number;
    return numbers;
}
} // namespace

// Hides the second column and looks at what is stored. If three columns A, B and C were shown, the
// records would be A with place 0, C with place 1, and then B, hidden, with place 0 of its own
// count.
TEST_F(TLMMainWindowTest, SavingWritesShownColumnsThenHiddenOnesEachNumberedFromZero)
{
    RecordingController *window = open(QStringLiteral("Columns"));
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    window->selectAccount(checking, std::monostate());
    auto *view =
        window->window()->findChild<TLMAccountEntryOutlineView *>(QStringLiteral("entryList_Outline"));
    ASSERT_NE(view, nullptr);
    // A new account's register sorts by its first column, ascending.
    EXPECT_EQ(view->header()->sortIndicatorSection(), view->tableColumns().first()->logicalIndex);
    EXPECT_EQ(view->header()->sortIndicatorOrder(), Qt::AscendingOrder);

    const QStringList before = shownColumns(*view);
    ASSERT_GE(before.size(), 3);
    view->hideColumnWithIdentifier(before[1]);
    // Without this flag the save finds nothing to do and returns without writing.
    window->setAccountPreferencesChanged(true);
    ASSERT_TRUE(window->accountPreferences_SaveIfNecessary());

    const QVariantList records = document->accountPreferencesForAccountWithIdee(checking->idee())
                                     ->columnsForTableIdentifier(TLMAccountPreferencesKeys::entryTable);
    // Two counters, since shown and hidden columns are numbered separately. In the loop the
    // post-increment compares the present place and then moves on the counter that applies,
    // leaving the other alone.
    qint64 shownPlace = 0;
    qint64 hiddenPlace = 0;
    bool hiddenMet = false;
    bool hiddenColumnMet = false;
    for (const QVariant &record : records) {
        const QVariantMap column = record.toMap();
        const bool shown = column.value(QStringLiteral("show")).toBool();
        // Once a hidden column has been met, no shown one may follow. Other columns may be hidden
        // from the start, which is why the hidden group is checked as a whole and the test's own
        // column is looked for by its identifier.
        EXPECT_FALSE(shown && hiddenMet) << "a shown column after a hidden one";
        hiddenMet = hiddenMet || !shown;
        EXPECT_EQ(column.value(QStringLiteral("lastIndex")).toLongLong(),
                  shown ? shownPlace++ : hiddenPlace++);
        if (column.value(QStringLiteral("identifier")).toString() == before[1]) {
            EXPECT_FALSE(shown);
            hiddenColumnMet = true;
        }
    }
    EXPECT_TRUE(hiddenColumnMet);
    EXPECT_EQ(shownPlace, before.size() - 1);
}

TEST_F(TLMMainWindowTest, ViewStateIsCopiedOnlyWhenTheDocumentIsOpenAndWrittenOnlyWhenNeeded)
{
    RecordingController *window = open(QStringLiteral("Writes"));
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    window->selectAccount(checking, std::monostate());
    // Counts the rows inserted into the preferences table by whatever route, so a save that writes
    // the same values again is noticed as well.
    ASSERT_TRUE(execute("CREATE TABLE preferenceWrites (n INTEGER); INSERT INTO preferenceWrites VALUES (0);"
                        "CREATE TRIGGER countPreferenceWrites AFTER INSERT ON accountPreferences "
                        "BEGIN UPDATE preferenceWrites SET n = n + 1; END;"));
    // While the document is not fully open nothing is copied, neither by the selection nor by the
    // store.
    const auto preferences = document->accountPreferencesForAccountWithIdee(checking->idee());
    const auto before = preferences->selectedIdeesForTableIdentifier(TLMAccountPreferencesKeys::entryTable);
    // In this state the register may be only partly filled, and copying its selection then would
    // replace the stored one. The selection below and the explicit store must both leave the
    // preferences as they were.
    document->setOpeningState(TLMAccountsDocument::openingStateReopeningAfterSync);
    window->entryOutlineViewController()->selectEntryIndex(2);
    window->storeAccountPreferences(checking);
    EXPECT_EQ(preferences->selectedIdeesForTableIdentifier(TLMAccountPreferencesKeys::entryTable), before);
    document->setOpeningState(TLMAccountsDocument::openingStateOpen);

    window->setAccountPreferencesChanged(true);
    EXPECT_TRUE(window->accountPreferences_SaveIfNecessary());
    // How many rows a save writes is not the point; the number is kept so that the second save can
    // be shown to add nothing to it.
    const int64_t once = number("SELECT n FROM preferenceWrites");
    EXPECT_GT(once, 0);
    // Nothing has changed since the last write, and this counts as success, not as failure.
    EXPECT_TRUE(window->accountPreferences_SaveIfNecessary());
    EXPECT_EQ(number("SELECT n FROM preferenceWrites"), once);
    // The selection made while copying was held off is taken over by the first save after the
    // document is open again.
    EXPECT_EQ(preferences->selectedIdeesForTableIdentifier(TLMAccountPreferencesKeys::entryTable)->size(), 1);
}

TEST_F(TLMMainWindowTest, AFailedWriteOfTheViewStateFailsTheSaveAndIsTriedAgain)
{
    RecordingController *window = open(QStringLiteral("Refused"));
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    window->selectAccount(checking, std::monostate());
    // Makes inserts into the preferences table fail while the rest of the database works, so the
    // failure of the save further down comes from the view state alone.
    ASSERT_TRUE(execute("CREATE TRIGGER refusePreferences BEFORE INSERT ON accountPreferences "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    window->entryOutlineViewController()->selectEntryIndex(3);
    window->setAccountPreferencesChanged(true);

    EXPECT_FALSE(window->accountPreferences_SaveIfNecessary());
    // The flag must outlast the failure, since it is what makes the next save try again.
    EXPECT_TRUE(window->savesAccountPreferences());
    // The document's save includes the view state, so it fails along with it.
    EXPECT_FALSE(document->save());
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    EXPECT_FALSE(errors.actualErrors().isEmpty()) << "the failure is in the scope for the save to report";
    // Emptied by hand, since nothing has displayed these errors; they would otherwise still be
    // there when the next save is judged.
    errors.removeAllErrors();

    ASSERT_TRUE(execute("DROP TRIGGER refusePreferences;"));
    EXPECT_TRUE(document->save());
    EXPECT_FALSE(window->savesAccountPreferences());
    // Two rows for each preferences object the document holds. After the failed attempts this also
    // shows that no row was lost or written twice.
    EXPECT_EQ(number("SELECT count(*) FROM accountPreferences"),
              2 * int64_t(document->accountPreferences().size()));
}

// Changes hidden columns, sort order, a width and the selection, saves, reads the package again,
// and compares each of them with what it was before.
TEST_F(TLMMainWindowTest, ColumnsSortAndSelectionSurviveASaveAndAReopen)
{
    RecordingController *window = open(QStringLiteral("Trip"));
    ASSERT_NE(window, nullptr);
    window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
    auto *view =
        window->window()->findChild<TLMAccountEntryOutlineView *>(QStringLiteral("entryList_Outline"));
    ASSERT_NE(view, nullptr);
    TLMAccountEntryOutlineViewController *entries = window->entryOutlineViewController();

    const QStringList before = shownColumns(*view);
    ASSERT_GE(before.size(), 3);
    view->hideColumnWithIdentifier(before[2]);
    const int sorted = view->tableColumns()[1]->logicalIndex;
    // Clicked twice, so that the sort is the result of a second click on the same column. The
    // order it leads to is read from the header and not assumed.
    entries->clickedTableColumn(sorted);
    entries->clickedTableColumn(sorted);
    const Qt::SortOrder order = view->header()->sortIndicatorOrder();
    const int widened = view->tableColumns()[0]->logicalIndex;
    // A width unlikely to be a default, so finding it again means it was stored. The section is
    // addressed by its logical index, which stays the same when columns are hidden or moved.
    view->header()->resizeSection(widened, 173);
    entries->selectEntryIndexes({1, 3});
    const QList<int> selected = selectedNumbers(*entries);
    ASSERT_EQ(selected.size(), 2);
    // Taken after the hiding, so this is the list the reopened window must show.
    const QStringList columns = shownColumns(*view);
    window->setAccountPreferencesChanged(true);
    ASSERT_TRUE(document->save());

    // Window, view and entries belonged to the closed document, so the three pointers are fetched
    // anew before they are used again.
    window = reopen(QStringLiteral("Trip"));
    ASSERT_NE(window, nullptr);
    window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
    view = window->window()->findChild<TLMAccountEntryOutlineView *>(QStringLiteral("entryList_Outline"));
    entries = window->entryOutlineViewController();
    EXPECT_EQ(shownColumns(*view), columns);
    EXPECT_EQ(view->header()->sectionSize(widened), 173);
    EXPECT_EQ(view->header()->sortIndicatorSection(), sorted);
    EXPECT_EQ(view->header()->sortIndicatorOrder(), order);
    EXPECT_EQ(selectedNumbers(*entries), selected);
}

// The difference from the test before: the test does not set the changed flag itself. A click by
// the user has to set it, or the save would leave the selection out.
TEST_F(TLMMainWindowTest, TheUsersSelectionInTheRegisterIsRestoredAfterASaveAndAReopen)
{
    RecordingController *window = open(QStringLiteral("Chosen"));
    ASSERT_NE(window, nullptr);
    window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
    auto *view =
        window->window()->findChild<TLMAccountEntryOutlineView *>(QStringLiteral("entryList_Outline"));
    ASSERT_NE(view, nullptr);
    TLMAccountEntryOutlineViewController *entries = window->entryOutlineViewController();
    // Cleared so that what follows can be traced to the selection made by the program and then to
    // the click.
    window->setAccountPreferencesChanged(false);
    entries->selectEntryIndex(1);
    EXPECT_FALSE(window->accountPreferencesChangedFlag()) << "the program's selection is not the user's";

    // A position counts entries while a row counts lines on screen. The first entry is stored as
    // expanded and may take up further lines, so the position has to be translated before it is
    // clicked.
    const qint64 row = entries->rowOfPosition(3);
    // A real click on the viewport, so the event takes the same path as the user's and not that of
    // selectEntryIndex.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->itemAtRow(row)).center());
    EXPECT_TRUE(window->accountPreferencesChangedFlag());
    const QList<int> chosen = selectedNumbers(*entries);
    ASSERT_EQ(chosen.size(), 1);
    ASSERT_TRUE(document->save());

    window = reopen(QStringLiteral("Chosen"));
    ASSERT_NE(window, nullptr);
    window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
    EXPECT_EQ(selectedNumbers(*window->entryOutlineViewController()), chosen);
}

TEST_F(TLMMainWindowTest, TheRegistersCheckBoxesToggleTheEntryAndWriteIt)
{
    RecordingController *window = open(QStringLiteral("Boxes"));
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    window->selectAccount(checking, std::monostate());
    auto *view =
        window->window()->findChild<TLMAccountEntryOutlineView *>(QStringLiteral("entryList_Outline"));
    ASSERT_NE(view, nullptr);
    TLMAccountEntryOutlineViewController *entries = window->entryOutlineViewController();
    // Looks in the register's present list each time, so no pointer is kept over a change of that
    // list. Null if the number is not shown.
    const auto entryNumbered = [&](int number) -> TLMAccountEntry * {
        for (const auto &entry : entries->entries())
            if (entry->idee().number == number)
                return entry.get();
        return nullptr;
    };
    // Clicks the middle of one cell. The cell is scrolled into view first, because visualRect is
    // relative to the viewport and a cell outside it could not be hit.
    const auto clickBox = [&](int number, const QString &column) {
        const qint64 position = entries->indexOfEntryWithIdee(entryNumbered(number)->idee());
        const QModelIndex cell = entries->index(int(position), entries->columnWithIdentifier(column));
        view->scrollTo(cell);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    };
    // The parameter is called entryNumber and not number, as in the lambda above, because the
    // fixture's number() is called inside and would otherwise be hidden. The text of the query
    // lives until the call has returned.
    const auto storedFlags = [&](int entryNumber) {
        return number(QStringLiteral("SELECT entryFlags FROM entries WHERE number=%1")
                          .arg(entryNumber)
                          .toUtf8()
                          .constData());
    };
    // Done before the cases run: the last of them clicks the cleared box of this entry and expects
    // no change.
    entryNumbered(20005)->setReconciled(true);

    const struct
    {
        const char *name;
        int number;
        const QString &column;
        uint32_t bit;
        bool changes;
    } cases[] = {
        {"cleared on", 20002, TLMEntryColumn::cleared, 0x100, true},
        {"cleared off", 20002, TLMEntryColumn::cleared, 0x100, true},
        {"tax-deductible on", 20003, TLMEntryColumn::taxDeductible, 0x40, true},
        {"a reconciled entry stays as it is", 20005, TLMEntryColumn::cleared, 0x100, false},
    };
    // The cases run in order and build on each other: entry 20002 starts at 0, the first click
    // makes it 0x100, and the second, with the same bit, takes it back to 0. The exclusive or in
    // the checks covers both directions.
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        TLMAccountEntry *entry = entryNumbered(test.number);
        const uint32_t before = entry->entryFlags();
        // Kept apart from the object's flags, since the reconciled entry was changed through its
        // object and the two need not agree. Where nothing may change, the stored value is
        // compared with itself.
        const int64_t storedBefore = storedFlags(test.number);
        clickBox(test.number, test.column);
        EXPECT_EQ(entry->entryFlags(), test.changes ? before ^ test.bit : before);
        EXPECT_EQ(storedFlags(test.number), test.changes ? int64_t(before ^ test.bit) : storedBefore);
    }

    // A write that does not reach the database leaves the entry as it was and says so.
    ASSERT_TRUE(execute("CREATE TRIGGER refuseEntries BEFORE UPDATE ON entries "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    TLMAccountEntry *refused = entryNumbered(20004);
    const uint32_t before = refused->entryFlags();
    // The modification date has to go back along with the flags; an entry with a newer date would
    // look changed although nothing was written.
    const double modified = refused->modifiedDate();
    clickBox(20004, TLMEntryColumn::taxDeductible);
    EXPECT_EQ(refused->entryFlags(), before);
    EXPECT_EQ(refused->modifiedDate(), modified);
    EXPECT_FALSE(shownErrors.isEmpty());
}

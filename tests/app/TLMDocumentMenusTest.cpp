// The application's menus over a real document window in the running program: the View ›
// Accounts List items reach the window, the delegate's rules decide which of the application's
// items are on, and menus that have nothing to offer yet stay off.

#include "app/AppTestPackages.h"
#include "app/TLMDocumentController.h"
#include "app/TLMDocumentWindows.h"
#include "app/ZARNController.h"
#include "app/ZARNMainMenu.h"
#include "mainwindow/export/TLMExportSavePanel.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "accountslist/TLMAccountsOutlineView.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVMenuItem.h"
#include "store/document/TLMAccountsDocument.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The program's shell with one document, Checking and the hidden Old Savings, in its window.
class TLMDocumentMenus : public ::testing::Test
{
protected:
    // The order matters: the controller and its document controller come first, then the window
    // installation, and only then is the package opened, so that the document gets its window.
    void SetUp() override
    {
        // The shared preferences outlive the fixture, so the old value is kept for TearDown to put
        // back.
        quit = TLMPreferences::sharedPreferences()->quitWhenDocumentIsClosed();
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(false);
        controller = std::make_unique<ZARNController>();
        controller->Preferences_Init();
        ASSERT_TRUE(controller->installDocumentController({QStringLiteral("tallomir")}));
        TLMDocumentWindows::install(*controller);
        // Checking gets number 10001 and hidden 0, Old Savings 10002 and hidden 1. The hidden one
        // gives the Hidden Accounts item something to act on.
        const QString package =
            makePackage(folder, "Home",
                        "INSERT INTO accounts (name,creator,number,version,hidden) VALUES "
                        "('Checking',0,10001,28,0),('Old Savings',0,10002,28,1);");
        document = TLMDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(
            QUrl::fromLocalFile(package), true);
        ASSERT_NE(document, nullptr);
        // A returned document may still be opening, and the menu rules refuse everything until it
        // is open, so the fixture waits up to two seconds.
        QTRY_COMPARE_WITH_TIMEOUT(document->openingState(), TLMAccountsDocument::openingStateOpen, 2000);
        // The cast gives null for a window controller of another type, which the next check turns
        // into a failure.
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        ASSERT_NE(window, nullptr);
        window->window()->activateWindow();
        // The tests of the front window and of keyboard focus depend on an active window, and
        // activation may take a few turns of the event loop.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
    }
    // GoogleTest runs this even when SetUp stopped at a failed assertion, hence the check for a
    // document before closing it.
    void TearDown() override
    {
        if (document)
            EXPECT_TRUE(TLMDocumentController::sharedDocumentController().closeOpenDocument());
        EXPECT_TRUE(controller->applicationShouldTerminate());
        // Work put off until after the close must finish while the controller still exists, so
        // this wait comes before the reset.
        QTRY_VERIFY(!TLMAccountsDocumentController::isAfterClosePending());
        controller.reset();
        TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(quit);
        // The factory and the closer are static, so they are cleared to keep them from reaching
        // into the next test.
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
        TLMAccountsDocumentController::setDocumentCloser(nullptr);
    }

    ZARNMainMenu &menus() const { return controller->mainMenu(); }

    QTemporaryDir folder;
    bool quit = false;
    std::unique_ptr<ZARNController> controller;
    // Both pointers are borrowed and stay valid only until TearDown closes the document.
    TLMAccountsDocument *document = nullptr;
    TLMAccountsDocumentController *window = nullptr;
};

TEST_F(TLMDocumentMenus, AccountsListItemsActOnTheDocumentsWindow)
{
    QMenu *accountsList = menus().view_AccountsList_Menu();
    QAction *hidden = ZARNMainMenu::itemWithTag(accountsList, ZARNMainMenu::accountsListHiddenAccountsTag);
    // The item toggles, so the starting state has to be known before the first trigger means
    // anything.
    ASSERT_FALSE(window->showHiddenAccounts());
    hidden->trigger();
    EXPECT_TRUE(window->showHiddenAccounts());
    // The title follows the state: once hidden accounts are shown, the same item offers to hide
    // them.
    EXPECT_EQ(hidden->text(), QStringLiteral("Hide Hidden Accounts"));
    hidden->trigger();
    EXPECT_FALSE(window->showHiddenAccounts());

    // The list shows each account's balance by the mode chosen.
    QAbstractItemModel *list = window->accountsListView()->model();
    ASSERT_NE(list, nullptr);
    int redrawn = 0;
    // A model reset stands for a redraw of the list. The checks ask for at least one per choice,
    // since one choice may reset the model more than once.
    QObject::connect(list, &QAbstractItemModel::modelReset, list, [&redrawn] { ++redrawn; });
    ZARNMainMenu::itemWithTag(accountsList, ZARNMainMenu::accountsListTodaysBalancesTag)->trigger();
    EXPECT_EQ(TLMPreferences::sharedPreferences()->accountsListBalanceMode(), 1);
    EXPECT_GE(redrawn, 1) << "the list is drawn again for the new mode";
    ZARNMainMenu::itemWithTag(accountsList, ZARNMainMenu::accountsListBalancesTag)->trigger();
    EXPECT_GE(redrawn, 2);
}

TEST_F(TLMDocumentMenus, TheDelegatesRulesDecideTheApplicationsItems)
{
    // An item is judged by its action and tag together. For menu items the action is the object
    // name of the menu holding it, so one tag can mean different things in different menus. Tag 99
    // stands for a File item that no rule allows.
    const struct
    {
        const char *name;
        QString action;
        int tag;
        bool enabled;
    } rows[] = {
        {"Preferences", ZARNController::preferencesMenuItemAction, ZARNMainMenu::preferencesTag, true},
        {"Check for Updates, not built", menus().tallomirMenu()->objectName(),
         ZARNMainMenu::checkForUpdatesTag, false},
        {"Open", menus().file_Menu()->objectName(), ZARNController::openTag, true},
        {"Open Recent", menus().file_Menu()->objectName(), ZARNMainMenu::openRecentTag, true},
        {"another File item", menus().file_Menu()->objectName(), 99, false},
        {"New", menus().file_New_Menu()->objectName(), ZARNController::newTag, true},
        {"New from QIF", menus().file_New_Menu()->objectName(), ZARNController::newFromQIFTag, true},
        {"New from the lighter edition's document", menus().file_New_Menu()->objectName(),
         ZARNController::newFromQEMTag, true},
        {"New from the full edition's document", menus().file_New_Menu()->objectName(),
         ZARNController::newFromQuickenTag, true},
        {"Show Hidden Accounts, with a hidden account", menus().view_AccountsList_Menu()->objectName(),
         ZARNMainMenu::accountsListHiddenAccountsTag, true},
        {"Show Balances", menus().view_AccountsList_Menu()->objectName(),
         ZARNMainMenu::accountsListBalancesTag, true},
    };
    // The items are built by hand, so this tests the rules alone, apart from the state of the real
    // menu actions.
    for (const auto &row : rows)
        EXPECT_EQ(controller->validateMenuItem(QVMenuItem{row.action, row.tag}), row.enabled) << row.name;

    // While the document opens, nothing.
    document->setOpeningState(TLMAccountsDocument::openingStateOpening);
    for (const auto &row : rows)
        EXPECT_FALSE(controller->validateMenuItem(QVMenuItem{row.action, row.tag})) << row.name;
    // The open state is put back because the menu check below and the close in TearDown run on
    // this same document.
    document->setOpeningState(TLMAccountsDocument::openingStateOpen);

    // The menus follow the same rules as they open.
    Q_EMIT menus().file_New_Menu()->aboutToShow();
    EXPECT_TRUE(ZARNMainMenu::itemWithTag(menus().file_New_Menu(), ZARNController::newTag)->isEnabled());
    EXPECT_TRUE(
        ZARNMainMenu::itemWithTag(menus().file_New_Menu(), ZARNController::newFromQIFTag)->isEnabled());
}

TEST_F(TLMDocumentMenus, MenusWithNothingToDoYetAreOff)
{
    // Only menus that are still empty are held to this; one that has gained items is skipped, so
    // filling a menu does not break the test.
    for (QMenu *menu :
         {menus().find_Menu(), menus().scheduleMenu(), menus().summaryMenu(), menus().helpMenu()})
        if (menu->isEmpty())
            EXPECT_FALSE(menu->menuAction()->isEnabled()) << menu->title().toStdString();
    // Import and Export are submenus of File, so their state is checked after File has had its
    // chance to refresh.
    Q_EMIT menus().file_Menu()->aboutToShow();
    for (QMenu *menu : {menus().import_Menu(), menus().export_Menu()})
        if (menu->isEmpty())
            EXPECT_FALSE(menu->menuAction()->isEnabled()) << menu->title().toStdString();
    EXPECT_TRUE(menus().openRecent_Menu()->menuAction()->isEnabled());

    // The search fields search: they are on, and Find has its item.
    for (const char *name : {"search_Field", "reconcile_Search_Field", "allAccounts_Search_Field"}) {
        // The lookup goes by object name through the whole window, so renaming one of these fields
        // breaks the test.
        auto *field = window->window()->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(field, nullptr) << name;
        EXPECT_TRUE(field->isEnabled()) << name;
    }
    window->selectAccount(document->accounts().first().get(), std::monostate());
    EXPECT_TRUE(window->window()->findChild<QWidget *>(QStringLiteral("search_Field"))->isEnabled());
    EXPECT_TRUE(menus().find_Menu()->menuAction()->isEnabled());
}

TEST_F(TLMDocumentMenus, ExportItemsReachTheWindowAndNothingElse)
{
    QStringList panels;
    TLMSetExportSavePanel(
        [&panels](QWidget *, const QString &title, const QString &, TLMExportAccessoryView &) {
            panels << title;
            return QString();
        });
    window->selectAccount(document->accounts().first().get(), std::monostate());
    // The count taken beforehand shows whether the File menu took an Export tag for a New or Open
    // item.
    const qsizetype documents = TLMDocumentController::sharedDocumentController().documents().size();
    for (const int tag : {1, 2}) {
        QAction *item = ZARNMainMenu::itemWithTag(menus().export_Menu(), tag);
        ASSERT_NE(item, nullptr) << tag;
        // A click reaches the Export menu and then the File menu above it, whose own tags differ.
        Q_EMIT menus().export_Menu()->triggered(item);
        Q_EMIT menus().file_Menu()->triggered(item);
    }
    TLMSetExportSavePanel(nullptr);
    // Exactly two titles, one for tag 1 and one for tag 2, also prove that the second signal, from
    // the File menu, opened no further panel.
    EXPECT_EQ(panels, QStringList({"Export QIF", "Export Text"}));
    EXPECT_EQ(TLMDocumentController::sharedDocumentController().documents().size(), documents);
}

TEST_F(TLMDocumentMenus, ImportItemsReachingTheFileMenuMakeNoNewDocument)
{
    // A chosen submenu item is announced by the File menu as well; the Import items' tags (2 for
    // text, 3 for OFX) are those of New items there.
    for (QAction *item : menus().import_Menu()->actions()) {
        // Only the File menu's signal is sent, so the Import menu's own handling is not set off.
        // Comparing the whole list also catches the held document being replaced by another.
        Q_EMIT menus().file_Menu()->triggered(item);
        EXPECT_EQ(TLMDocumentController::sharedDocumentController().documents(),
                  QList<TLMAccountsDocument *>{document})
            << item->text().toStdString();
    }
}

TEST_F(TLMDocumentMenus, SearchOptionsAndFindReachTheListOfTheFrontWindow)
{
    TLMAccount *checking = nullptr;
    // Checking is found by name, so the test does not rely on the order of the accounts.
    for (const auto &account : document->accounts())
        if (account->name() == QLatin1String("Checking"))
            checking = account.get();
    ASSERT_NE(checking, nullptr);
    window->selectAccount(checking, std::monostate());
    QMenu *options = menus().view_SearchOptions_Menu();
    QAction *unresolved = ZARNMainMenu::itemWithTag(options, 81);
    ASSERT_NE(unresolved, nullptr);
    unresolved->trigger();
    // The tag of the chosen item is itself the filter type stored on the account: 81 here.
    EXPECT_EQ(checking->entryResolvedFilterType(), 81);
    // The check marks are brought up to date as the menu opens, and only one of 81 and 82 may
    // carry it.
    Q_EMIT options->aboutToShow();
    EXPECT_TRUE(unresolved->isChecked());
    EXPECT_FALSE(ZARNMainMenu::itemWithTag(options, 82)->isChecked());
    EXPECT_FALSE(ZARNMainMenu::itemWithTag(options, 71)->isVisible()) << "All Accounts only";

    // The last item clears the whole quick filter.
    options->actions().constLast()->trigger();
    EXPECT_EQ(checking->entryResolvedFilterType(), 82);

    // Leaving for the schedule tab first makes Find prove two things: that it returns to the
    // "entry" tab and that it puts the keyboard focus in the search field.
    window->ScheduleTab_Enter();
    ZARNMainMenu::itemWithTag(menus().find_Menu(), ZARNMainMenu::findTag)->trigger();
    EXPECT_EQ(window->mainTabViewSelectedIdentifier(), QStringLiteral("entry"));
    EXPECT_EQ(QApplication::focusWidget(),
              window->window()->findChild<QWidget *>(QStringLiteral("search_Field")));
}

} // namespace

// The window's small services: the items of entry-type menus, and the holds on saving that the
// preferences window and drags take and give back.

#include "AccountsWindowFixture.h"

#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "platform/QVNotificationCenter.h"
#include "widgets/windows/QVNSWindowAdditions.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAction>
#include <QMenuBar>

namespace {

// Checking has two debit types and a deposit type; its debit 20001 uses the deposit type. Savings
// has only a deposit type, and its debit 20002 no type.
constexpr const char *typesSQL =
    "INSERT INTO accounts (name,creator,number,version) VALUES "
    "('Checking',0,10001,28),('Savings',0,10002,28);"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit) VALUES "
    "(0,10001,'ATM',0,30001,0,0),(0,10001,'Check',0,30002,1,0),(0,10001,'Payroll',0,30003,0,1),"
    "(0,10002,'Interest',0,30004,0,1);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "typeCreator,typeNumber) VALUES "
    "(0,10001,0,20001,20260105,-5,1,2147483647,0,30003),"
    "(0,10002,0,20002,20260105,-6,1,2147483647,2147483647,7);";

using TLMWindowServices = AccountsWindowFixture;

// "title" per item, "-" for a separator, "*" after the checked one.
QStringList described(const QList<QAction *> &items)
{
    QStringList titles;
    for (const QAction *item : items)
        titles << (item->isSeparator()
                       ? QStringLiteral("-")
                       : item->text() + (item->isChecked() ? QStringLiteral("*") : QString()));
    return titles;
}

TEST_F(TLMWindowServices, TypeItemsOfferTheEntrysKindAndTheTypeItUses)
{
    TLMAccountsDocumentController *window = open(typesSQL);
    ASSERT_NE(window, nullptr);
    const struct
    {
        const char *name;
        const char *account;
        QVUIID entry;
        QStringList items;
    } cases[] = {
        {"a debit of a deposit type", "Checking", {0, 20001}, {"ATM", "Check", "-", "Payroll*", "-", "None"}},
        {"no debit types and no type", "Savings", {0, 20002}, {"None*"}},
    };
    for (const auto &row : cases) {
        TLMAccount *owner = account(QLatin1String(row.account));
        ASSERT_NE(owner, nullptr) << row.name;
        const std::shared_ptr<TLMAccountEntry> entry = owner->entryWithIdee(row.entry);
        ASSERT_NE(entry, nullptr) << row.name;
        QObject parent;
        EXPECT_EQ(described(window->TypeMenuItemsForEntry(entry.get(), &parent)), row.items) << row.name;
    }
    QObject parent;
    EXPECT_TRUE(window->TypeMenuItemsForEntry(nullptr, &parent).isEmpty());
}

TEST_F(TLMWindowServices, ThePreferencesWindowAndDragsGiveBackTheirHoldOnSaving)
{
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(document->canSaveOrSync());
    // One hold of someone else's stays through every pair.
    document->setCanSaveOrSync(false);
    QVNotificationCenter &center = QVNotificationCenter::defaultCenter();
    center.postNotification(TLMPreferencesWindowWillOpenNotification);
    center.postNotification(TLMPreferencesWindowDidCloseNotification);
    window->outlineViewBeganDrag();
    window->outlineViewEndedDrag(); // ended without a drop
    EXPECT_FALSE(document->canSaveOrSync());
    document->setCanSaveOrSync(true);
    EXPECT_TRUE(document->canSaveOrSync());

    // While the preferences window is open saving waits.
    center.postNotification(TLMPreferencesWindowWillOpenNotification);
    EXPECT_FALSE(document->canSaveOrSync());
    center.postNotification(TLMPreferencesWindowDidCloseNotification);
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMWindowServices, SheetsHangUnderTheWindowsMenuBar)
{
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
    ASSERT_NE(window, nullptr);
    TLMAccountsDocumentWindow *mainWindow = window->window();
    const int menuBar = mainWindow->menuBar()->height();
    ASSERT_GT(menuBar, 0);
    window->account_Add_Button();
    ZARNWindow *sheet = window->accountEditSheet()->accountEditSheet();
    ASSERT_TRUE(sheet->isVisible());
    const int underTitleBar = mainWindow->frame().y() + int(QVNSWindowAdditions::defaultTitlebarHeight());
    EXPECT_EQ(sheet->frame().y(), underTitleBar + menuBar);
    // And stays there when the window moves.
    mainWindow->setFrame(mainWindow->frame().translated(30, 40));
    EXPECT_EQ(sheet->frame().y(), underTitleBar + 40 + menuBar);
    window->AccountEditSheet_Cancel();
}

} // namespace

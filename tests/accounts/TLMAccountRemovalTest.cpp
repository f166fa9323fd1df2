// Removing accounts through the window: the refusal for the last account, the confirmation whose
// OK counts down, what the removal leaves current and in the database, the other halves of
// transfers, and a removal the database refuses.

#include "AccountsWindowFixture.h"

#include "model/entries/TLMAccountEntry.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QLabel>
#include <QTextBrowser>

namespace {

// Checking and Savings; a transfer of 50.00 from Checking to Savings, whose halves name each other.
constexpr const char *transferSQL =
    "INSERT INTO accounts (name,creator,number,version) VALUES "
    "('Checking',0,10001,28),('Savings',0,10002,28);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber) VALUES "
    "(0,10001,0,20001,20260105,-50,5,2147483647,0,20002,0,10002),"
    "(0,10002,0,20002,20260105,50,6,2147483647,0,20001,0,10001),"
    "(0,10002,0,20003,20260106,7,2,2147483647,2147483647,1,2147483647,1);";

// Holds the two helpers the removal tests share. A test opens a document from SQL, makes an
// account current and starts the removal inside withAlert, whose last function answers the
// question while it is up. Results are then read both from the document's objects and by SQL, so a
// change made in one place but not in the other is caught.
class TLMAccountRemoval : public AccountsWindowFixture
{
protected:
    // Answers the question with a key once its OK can be pressed.
    static void pressWhenCounted(QVAlert *alert, Qt::Key key)
    {
        // Button 0 is the one whose text counts down to OK. Its ticks are given by hand, so the
        // test need not wait out the real seconds, and the key is sent after the last of them
        // because Return does nothing while the button is still counting.
        QVAlertButton *ok = alert->buttonAtIndex(0);
        while (ok->isCountingDown())
            ok->updateCountdown();
        QTest::keyClick(alert->window(), key);
    }
    // Finds the entry anew through the account's name at each call, so it also serves after
    // reopen(), when a pointer kept from before would not show what was read from disk. Null if
    // Savings or its entry 20002 is gone.
    std::shared_ptr<TLMAccountEntry> savingsTransferHalf()
    {
        TLMAccount *savings = account(QStringLiteral("Savings"));
        return savings ? savings->entryWithIdee(QVUIID{0, 20002}) : nullptr;
    }
};

TEST_F(TLMAccountRemoval, TheLastAccountIsNeverRemoved)
{
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);");
    ASSERT_NE(window, nullptr);
    window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
    QString statement, message;
    // The texts are copied out while the alert is up and compared after it has been answered.
    withAlert(
        window, [window] { window->account_Remove_Button(); },
        [&](QVAlert *alert) {
            statement = alert->statement();
            message = alert->message();
            // A single button offers no way to go on with the removal, so Return here can do no
            // more than dismiss the alert.
            EXPECT_EQ(alert->buttons().size(), 1);
            QTest::keyClick(alert->window(), Qt::Key_Return);
        });
    EXPECT_EQ(statement, "Unable to remove the Account \"Checking\".");
    EXPECT_EQ(message,
              "The last Account in a document can't be removed.  To remove it create a new Account first.");
    EXPECT_EQ(accountNames(), QStringList({"Checking"}));
    EXPECT_EQ(text("SELECT count(*) FROM accounts"), "1");
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountRemoval, OKCountsDownBeforeItRemovesAndTheNextAccountBecomesCurrent)
{
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28),"
             "('Savings',0,10002,28);");
    ASSERT_NE(window, nullptr);
    window->selectAccount(account(QStringLiteral("Checking")), std::monostate());

    // Return does nothing while the seconds count; Escape then cancels.
    QStringList shown;
    withAlert(
        window, [window] { window->account_Remove_MenuItem(); },
        [&](QVAlert *alert) {
            EXPECT_EQ(alert->statement(),
                      "Are you sure you want to permanently remove the Account \"Checking\"?");
            EXPECT_EQ(alert->message(), "You can't undo this action.");
            QVAlertButton *ok = alert->buttonAtIndex(0);
            // The first text is taken before any tick and another after each one: "5" at the
            // start, then five ticks give 4, 3, 2, 1 and OK, six texts in all.
            shown << ok->text();
            while (ok->isCountingDown()) {
                EXPECT_FALSE(ok->isEnabled());
                // Sent once at every step of the count. If one of these were accepted, Checking
                // would be missing from the names compared after the alert.
                QTest::keyClick(alert->window(), Qt::Key_Return);
                ok->updateCountdown(); // the tick the button's timer gives once a second
                shown << ok->text();
            }
            QTest::keyClick(alert->window(), Qt::Key_Escape);
        });
    EXPECT_EQ(shown, QStringList({"5", "4", "3", "2", "1", "OK"}));
    EXPECT_EQ(accountNames(), QStringList({"Checking", "Savings"}))
        << "Return during the countdown removed nothing";
    EXPECT_TRUE(document->canSaveOrSync());

    // Asking again after the cancel also shows that the first question left nothing behind that
    // blocks a later removal.
    withAlert(
        window, [window] { window->account_Remove_MenuItem(); },
        [](QVAlert *alert) { pressWhenCounted(alert, Qt::Key_Return); });
    EXPECT_EQ(accountNames(), QStringList({"Savings"}));
    EXPECT_EQ(window->currentAccount(), account(QStringLiteral("Savings")));
    // The removal both deletes the row from accounts and records it in removedaccounts, so the two
    // tables are checked together.
    EXPECT_EQ(text("SELECT count(*) FROM removedaccounts"), "1");
    EXPECT_EQ(text("SELECT name FROM accounts"), "Savings");
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountRemoval, WithOnlyHiddenAccountsLeftAllAccountsBecomesCurrent)
{
    TLMAccountsDocumentController *window =
        open("INSERT INTO accounts (name,creator,number,version,hidden) VALUES ('Checking',0,10001,28,0),"
             "('Savings',0,10002,28,1);");
    ASSERT_NE(window, nullptr);
    // With All Accounts shown the Remove button removes nothing and asks nothing.
    window->selectAllAccountsWithSubAccount(std::monostate());
    // Called without withAlert, because no question is expected and nothing here would answer one.
    window->account_Remove_Button();
    EXPECT_EQ(accountNames(), QStringList({"Checking", "Savings"}));

    window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
    withAlert(
        window, [window] { window->account_Remove_Button(); },
        [](QVAlert *alert) { pressWhenCounted(alert, Qt::Key_Return); });
    // accountNames() lists hidden accounts too, so Savings still appears while accounts_Visible()
    // is empty. With no visible account to move to, the current account is null, which stands for
    // All Accounts.
    EXPECT_EQ(accountNames(), QStringList({"Savings"}));
    EXPECT_TRUE(document->accounts_Visible().isEmpty());
    EXPECT_EQ(window->currentAccount(), nullptr);
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountRemoval, TheOtherHalvesOfTransfersBecomePlainEntriesOnDisk)
{
    TLMAccountsDocumentController *window = open(transferSQL);
    ASSERT_NE(window, nullptr);
    window->selectAccount(account(QStringLiteral("Checking")), std::monostate());
    withAlert(
        window, [window] { window->account_Remove_Button(); },
        [](QVAlert *alert) { pressWhenCounted(alert, Qt::Key_Return); });
    ASSERT_EQ(accountNames(), QStringList({"Savings"}));

    const std::shared_ptr<TLMAccountEntry> half = savingsTransferHalf();
    ASSERT_NE(half, nullptr) << "the other half stays";
    EXPECT_FALSE(half->isLinked());
    // Entry 20002 is inserted with flags 6, that is 4 + 2, where the 4 goes with isLinked(). The
    // removal must clear that bit, giving 0, and set both linked creators to 2147483647, the null
    // creator.
    EXPECT_EQ(text("SELECT (entryFlags & 4) || ' ' || linkedAccountCreator || ' ' || linkedEntryCreator "
                   "FROM entries WHERE number=20002"),
              "0 2147483647 2147483647");
    // Of the three entries, 20001 went with Checking; 20002 and 20003 belong to Savings and stay.
    EXPECT_EQ(text("SELECT count(*) FROM entries"), "2");

    // Up to here the entry in memory was tested; reopening proves that the unlinking was written
    // and is read back as a plain entry.
    ASSERT_NE(reopen(), nullptr);
    const std::shared_ptr<TLMAccountEntry> reopened = savingsTransferHalf();
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->isLinked());
    EXPECT_EQ(reopened->linkedAccount().creator, QVUIIDNullCreator);
    EXPECT_EQ(reopened->linkedEntry().creator, QVUIIDNullCreator);
    EXPECT_EQ(document->entry_LinkedAccount(*reopened), nullptr);
}

TEST_F(TLMAccountRemoval, ARemovalTheDatabaseRefusesChangesNothing)
{
    TLMAccountsDocumentController *window = open(transferSQL);
    ASSERT_NE(window, nullptr);
    TLMAccount *checking = account(QStringLiteral("Checking"));
    window->selectAccount(checking, std::monostate());
    // The trigger aborts the delete from accounts, so anything the removal has already done to
    // entries or removedaccounts must be undone with it. It is created after open(), once the rows
    // are in place.
    ASSERT_TRUE(
        execute("CREATE TRIGGER refuse BEFORE DELETE ON accounts BEGIN SELECT RAISE(ABORT, 'no'); END;"));
    withAlert(
        window, [window] { window->account_Remove_Button(); },
        [](QVAlert *alert) { pressWhenCounted(alert, Qt::Key_Return); });

    EXPECT_EQ(accountNames(), QStringList({"Checking", "Savings"}));
    EXPECT_EQ(document->accounts_Visible().size(), 2);
    // Compared with the pointer taken before the attempt, so the account must be the same object
    // and not one loaded again under the same name.
    EXPECT_EQ(window->currentAccount(), checking);
    EXPECT_EQ(text("SELECT count(*) FROM accounts"), "2");
    EXPECT_EQ(text("SELECT count(*) FROM removedaccounts"), "0");
    // Flags 6 still contain the 4 and the half still names account 10001, so the unlinking did not
    // outlive the refused delete.
    EXPECT_EQ(text("SELECT (entryFlags & 4) || ' ' || linkedAccountNumber FROM entries WHERE number=20002"),
              "4 10001");
    const std::shared_ptr<TLMAccountEntry> half = savingsTransferHalf();
    ASSERT_NE(half, nullptr);
    EXPECT_TRUE(half->isLinked());
    // The entry in memory must agree with the row; otherwise its next write could drop the link
    // the database kept.
    EXPECT_EQ(half->linkedAccount(), (QVUIID{0, 10001}));
    EXPECT_FALSE(shownErrors.isEmpty()) << "the errors are shown";
    EXPECT_TRUE(document->canSaveOrSync());
}

} // namespace

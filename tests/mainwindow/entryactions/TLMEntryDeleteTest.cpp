// Deleting entries in the real window: the questions (answered by script, and once through the
// real alert on the window), the rows, tombstones and balances read back with SQL, the other
// halves of transfers, the selection afterwards, and a failed write that must change nothing.
#include "mainwindow/TLMWindowSetUpFixture.h"
#include "support/TestTableDump.h"

#include "app/TLMDocumentController.h"
#include "app/ZARNMainMenu.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>

#include <sqlite3.h>

namespace {

// Checking: a deposit, a debit, a transfer out to Savings and a reconciled debit (rows in this
// order); Savings: the transfer's other half and a deposit.
constexpr const char *transfersSQL =
    "INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
    "('Checking',0,10001,28,0,0),('Savings',0,10002,28,0,0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "toFrom,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,"
    "linkedExchangedAmount) VALUES "
    "(0,10001,0,20001,20231201,100,2,2147483647,'Employer',NULL,NULL,NULL,NULL,100),"
    "(0,10001,0,20002,20231202,-20,1,2147483647,'Grocer',NULL,NULL,NULL,NULL,-20),"
    "(0,10001,0,20003,20231203,-50,5,2147483647,'Savings',0,20004,0,10002,-50),"
    "(0,10001,0,20005,20231204,-30,16385,2147483647,'Garage',NULL,NULL,NULL,NULL,-30),"
    "(0,10002,0,20004,20231203,50,6,2147483647,'Checking',0,20003,0,10001,50),"
    "(0,10002,0,20006,20231205,10,2,2147483647,'Interest',NULL,NULL,NULL,NULL,10);";

// A question as the scripted runner saw it.
struct Asked
{
    QString statement;
    QString message;
    // Titles in the alert's own button order, so a position in this list is also the index the
    // runner returns for that button.
    QStringList buttons;
};

} // namespace

// Each test sets the scripted answers, selects rows by entry number, triggers the delete command,
// then compares the questions asked with what SQL, the account objects and the outline list show.
// Answers must be in place before the command runs, because the runner is called while the command
// is still in progress. Questions accumulate over a test, so a test that deletes more than once
// clears them in between or expects the running total.
class TLMEntryDeleteTest : public TLMWindowSetUpFixture
{
protected:
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        // Preferences are one shared object, so the previous value is kept here and put back in
        // TearDown. Forcing the confirmation on gives every test the same start; tests about other
        // questions switch it off themselves.
        savedConfirm = TLMPreferences::sharedPreferences()->entryRemoveConfirm();
        TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(true);
        // Stands in for showing errors: it counts the call and empties the controller, so a test
        // can assert how many times the user would have been told of a failure.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            ++errorsShown;
            errors.removeAllErrors();
        });
        TLMAccountsDocumentController::setEntryDeleteAlertRunner([this](QVAlert &alert) -> qint64 {
            Asked asked{alert.statement(), alert.message(), {}};
            // The reconciled warning's first button shows a number while it counts down. Recording
            // its final title instead lets the scripted answer "Continue" match without waiting.
            for (const QVAlertButton *button : alert.buttons())
                asked.buttons << (button->isCountingDown() ? button->postCountdownTitle() : button->text());
            questions.append(asked);
            // The first of the scripted answers that the question offers; else Cancel.
            for (const QString &answer : std::as_const(answers))
                if (asked.buttons.contains(answer))
                    return asked.buttons.indexOf(answer);
            // With no matching answer the question is cancelled, so an empty script means that
            // nothing may be deleted. An unexpected extra question therefore shows up as rows that
            // are still there.
            const QString answer = QStringLiteral("Cancel");
            return asked.buttons.indexOf(answer);
        });
        window = open(transfersSQL);
        ASSERT_NE(window, nullptr);
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        ASSERT_TRUE(checking && savings);
        window->selectAccount(checking, std::monostate());
    }
    void TearDown() override
    {
        // The runner installed in SetUp captures this fixture, so it has to go before the fixture
        // is destroyed; a later call would reach a dead object.
        TLMAccountsDocumentController::setEntryDeleteAlertRunner(nullptr);
        TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(savedConfirm);
        TLMWindowSetUpFixture::TearDown();
    }

    // Looked up through window at each call, so it follows along when a test opens another window.
    // It must not be called while window is null.
    TLMAccountEntryOutlineViewController &entries() { return *window->entryOutlineViewController(); }
    // Keeps the order of the list, so comparing the result checks the sequence of the entries as
    // well as their presence.
    QList<int32_t> numbers(const QList<std::shared_ptr<TLMAccountEntry>> &list) const
    {
        QList<int32_t> result;
        for (const auto &entry : list)
            result << entry->idee().number;
        return result;
    }
    QList<int32_t> selectedNumbers(TLMAccountEntryOutlineViewController &list) const
    {
        QList<int32_t> result;
        for (const TLMAccountEntry *entry : list.selectedEntries())
            result << entry->idee().number;
        return result;
    }
    // Picks rows by entry number; the order of the wanted numbers plays no part. The size check
    // catches a number that is not in the list, which would otherwise leave a smaller deletion
    // than the test means to make. A failed ASSERT here returns from this helper alone: the test
    // itself is marked failed but carries on.
    void select(TLMAccountEntryOutlineViewController &list, const QList<int32_t> &wanted)
    {
        QList<const TLMAccountEntry *> chosen;
        for (const auto &entry : list.entries())
            if (wanted.contains(entry->idee().number))
                chosen << entry.get();
        list.selectEntries(chosen);
        ASSERT_EQ(selectedNumbers(list).size(), wanted.size());
    }
    // Rows come back joined by ";" and columns by "|", as in "Checking|50.0;Savings|0.0". An ORDER
    // BY in the query is what makes a result of several rows comparable.
    QString text(const char *sql) const { return TestQueryRows(document->database(), sql); }
    // Every table of the working database, row by row.
    QStringList databaseContents() const
    {
        // One string per table, its name followed by its rows in rowid order, so two snapshots are
        // equal exactly when the text of all the rows is. Temporary tables are not listed in
        // sqlite_master, which keeps the failed-delete test's own helper table out of the
        // comparison.
        QStringList contents;
        for (const QString &table :
             text("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name").split(u';'))
            contents << table + QLatin1Char(':') +
                            text(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid")
                                     .arg(table)
                                     .toUtf8()
                                     .constData());
        return contents;
    }

    // Borrowed pointers to what the last open() produced. A test that calls open() again has to
    // fetch the window and the account anew before using them.
    CountingWindowController *window = nullptr;
    TLMAccount *checking = nullptr;
    TLMAccount *savings = nullptr;
    QList<Asked> questions;
    // A list of preferences, not a queue: entries are not used up, and each question takes the
    // first one it offers. With {"OK", "No"}, the confirmation (OK, Cancel) gets index 0, and the
    // linked question (Yes, No, Cancel) skips OK and gets index 1.
    QStringList answers;
    int errorsShown = 0;
    bool savedConfirm = true;
};

TEST_F(TLMEntryDeleteTest, OneHalfOfATransferAsksTwiceAndNoLeavesAPlainEntry)
{
    select(entries(), {20003});
    answers = QStringList{"OK", "No"};
    window->deleteEntry_MenuItem();

    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].statement, "Are you sure you want to permanently remove this Entry?");
    EXPECT_EQ(questions[0].message, "You can't undo this action.");
    EXPECT_EQ(questions[0].buttons, QStringList({"OK", "Cancel"}));
    EXPECT_EQ(questions[1].statement,
              "This Transfer Entry is to an Entry in another Account.  Would you like to "
              "remove the linked Entry, too?");
    EXPECT_EQ(questions[1].buttons, QStringList({"Yes", "No", "Cancel"}));

    // The surviving half gets no tombstone, since it still exists and has merely lost its link.
    EXPECT_EQ(text("SELECT number FROM removedentries"), "20003") << "exactly one tombstone";
    EXPECT_EQ(text("SELECT number FROM entries ORDER BY number"), "20001;20002;20004;20005;20006");
    // The half in Savings started with flags 6, where 6 & 4 is 4; after unlinking the bit must be
    // 0 and both creator columns must hold the null creator, which is why %1 stands twice.
    EXPECT_EQ(text("SELECT entryFlags & 4, linkedEntryCreator, linkedAccountCreator FROM entries WHERE "
                   "number=20004"),
              QStringLiteral("0|%1|%1").arg(QVUIIDNullCreator));
    // Checking is recomputed from what is left: 100 - 20 - 30 = 50. Savings keeps its stored 0
    // although its entries add up to 60, because none of its own entries was deleted.
    EXPECT_EQ(text("SELECT name, balance FROM accounts ORDER BY number"), "Checking|50.0;Savings|0.0")
        << "Savings' balance is not recomputed";
    // The loaded object has to agree with the row just read: the link is cleared in memory too,
    // without reloading the document.
    const auto other = savings->entryWithIdee(QVUIIDMake(0, 20004));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->isLinked());
    EXPECT_TRUE(QVUIIDIsNull(other->linkedEntry()));
    // The account and the outline list are checked separately, as a list that was not refreshed
    // could still show the removed entry.
    EXPECT_EQ(numbers(checking->entries()), QList<int32_t>({20001, 20002, 20005}));
    EXPECT_EQ(numbers(entries().entries()), QList<int32_t>({20001, 20002, 20005}));
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMEntryDeleteTest, YesRemovesBothHalvesAndWritesBothBalances)
{
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
    select(entries(), {20003});
    answers = QStringList{"Yes"};
    window->Entry_Delete();

    ASSERT_EQ(questions.size(), 1) << "no confirmation when the preference is off";
    EXPECT_EQ(text("SELECT number FROM removedentries ORDER BY number"), "20003;20004");
    EXPECT_EQ(text("SELECT number FROM entries ORDER BY number"), "20001;20002;20005;20006");
    // Here Savings loses an entry of its own, so its balance is written as well: the transfer's 50
    // goes and the interest of 10 remains.
    EXPECT_EQ(text("SELECT name, balance FROM accounts ORDER BY number"), "Checking|50.0;Savings|10.0");
    EXPECT_EQ(numbers(savings->entries()), QList<int32_t>({20006}));
    EXPECT_DOUBLE_EQ(savings->balance(), 10);
    EXPECT_EQ(errorsShown, 0);
}

// The linked question is about halves that would stay behind. With both halves in the selection
// there is none, so the confirmation is the only question. The script holds just "OK", so a linked
// question would be cancelled and the tombstone check would fail.
TEST_F(TLMEntryDeleteTest, BothHalvesSelectedInAllAccountsAskNoLinkedQuestion)
{
    window->selectAccount(nullptr, std::monostate());
    TLMAccountEntryOutlineViewController &all = *window->allAccountsEntries_OutlineViewController();
    select(all, {20003, 20004});
    answers = QStringList{"OK"};
    QTest::mouseClick(
        window->window()->findChild<QAbstractButton *>(QStringLiteral("allAccounts_DeleteEntry_Button")),
        Qt::LeftButton);

    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].statement, "Are you sure you want to permanently remove these Entries?");
    EXPECT_EQ(text("SELECT number FROM removedentries ORDER BY number"), "20003;20004");
    EXPECT_EQ(text("SELECT name, balance FROM accounts ORDER BY number"), "Checking|50.0;Savings|10.0");
    EXPECT_FALSE(numbers(all.entries()).contains(20003));
    EXPECT_FALSE(numbers(all.entries()).contains(20004));
}

TEST_F(TLMEntryDeleteTest, CancelAtAnyQuestionChangesNothing)
{
    // The transfer and the reconciled debit: the confirmation, the linked question, the warning.
    const QStringList statements{
        "Are you sure you want to permanently remove these Entries?",
        "Some of these Entries are linked to Entries in other Accounts.  Would you like to remove the linked "
        "Entries, too?",
        "The Entry you're about to remove has already been reconciled.  Are you sure you want to continue?"};
    // Taken once, before the loop, so each pass is compared with the original state and a change
    // left by an earlier pass cannot hide.
    const QStringList before = databaseContents();
    for (int cancelAt = 0; cancelAt < 3; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        questions.clear();
        // Answers the questions before number cancelAt and leaves that one to the Cancel fallback.
        // For cancelAt 2 the script is {"OK", "No"}, so the third question, the warning, is
        // cancelled after three were asked.
        answers = QStringList{"OK", "No", "Continue"}.mid(0, cancelAt);
        select(entries(), {20003, 20005});
        window->Entry_Delete();
        ASSERT_EQ(questions.size(), cancelAt + 1);
        EXPECT_EQ(questions.last().statement, statements[cancelAt]);
        EXPECT_EQ(databaseContents(), before);
        EXPECT_EQ(numbers(checking->entries()), QList<int32_t>({20001, 20002, 20003, 20005}));
        EXPECT_EQ(numbers(entries().entries()), QList<int32_t>({20001, 20002, 20003, 20005}));
        // In the last pass the linked question has already been answered "No", yet the link must
        // still stand: unlinking has to wait until every question is answered.
        EXPECT_TRUE(checking->entryWithIdee(QVUIIDMake(0, 20003))->isLinked());
        EXPECT_TRUE(document->canSaveOrSync());
    }
}

TEST_F(TLMEntryDeleteTest, TheReconciledWarningNamesTheAccountsAndCountsDown)
{
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
    QStringList countdown;
    bool pressableEarly = false;
    TLMAccountsDocumentController::setEntryDeleteAlertRunner([&](QVAlert &alert) -> qint64 {
        questions.append({alert.statement(), alert.message(), {}});
        QVAlertButton *go = alert.buttonAtIndex(0);
        // Drives the countdown by hand instead of waiting for it. The title is noted before each
        // step, giving 5, 4, 3, 2, 1, and once more after the fifth step, when it must read
        // "Continue". The button must stay disabled at each of the five notes.
        for (int tick = 0; tick < 5; ++tick) {
            countdown << go->text();
            pressableEarly |= go->isEnabled();
            go->updateCountdown();
        }
        countdown << go->text();
        // Index 0 is Continue; if the countdown did not enable it, the other answer is given and
        // the tombstone check below fails.
        return go->isEnabled() ? 0 : 1;
    });
    select(entries(), {20005});
    window->Entry_Delete();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(
        questions[0].statement,
        "The Entry you're about to remove has already been reconciled.  Are you sure you want to continue?");
    EXPECT_EQ(questions[0].message,
              "If you click the Continue button, the Account \"Checking\" may become unreconciled.");
    EXPECT_EQ(countdown, QStringList({"5", "4", "3", "2", "1", "Continue"}));
    EXPECT_FALSE(pressableEarly);
    EXPECT_EQ(text("SELECT number FROM removedentries"), "20005");

    // Reconciled entries in two accounts are listed by name, in the order met.
    ASSERT_EQ(sqlite3_exec(document->database(),
                           "UPDATE entries SET entryFlags=entryFlags|16384 WHERE number=20004", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // Both halves are now reconciled on their objects. Only the Checking half gets selected, but
    // answering Yes to the linked question brings the other one into the removal, so the warning
    // has to name both accounts.
    savings->entryWithIdee(QVUIIDMake(0, 20004))->setReconciled(true);
    checking->entryWithIdee(QVUIIDMake(0, 20003))->setReconciled(true);
    questions.clear();
    answers = QStringList{"Yes", "Cancel"};
    TLMAccountsDocumentController::setEntryDeleteAlertRunner([this](QVAlert &alert) -> qint64 {
        questions.append({alert.statement(), alert.message(), {}});
        // Answers by position: the first button for the linked question, the second for the
        // warning.
        return questions.size() == 1 ? 0 : 1;
    });
    select(entries(), {20003});
    window->Entry_Delete();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1].statement,
              "Some of the Entries you're about to remove have already been reconciled.  "
              "Are you sure you want to continue?");
    EXPECT_EQ(questions[1].message, "If you click the Continue button, the following Accounts may become "
                                    "unreconciled:\n\n\u2022  Checking\n\u2022  Savings\n");
}

TEST_F(TLMEntryDeleteTest, TheRealQuestionRunsAsASheetOnTheWindow)
{
    // Removing the scripted runner brings back the real alert, which needs a window that is
    // actually on screen.
    TLMAccountsDocumentController::setEntryDeleteAlertRunner(nullptr);
    window->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->window()));
    select(entries(), {20002});
    QString statement;
    bool onTheWindow = false;
    QTimer answering;
    answering.setInterval(10);
    // The key press below does not return until the alert is answered, so the answer has to come
    // from a timer started beforehand. It polls until the alert exists and its first button is
    // visible.
    QObject::connect(&answering, &QTimer::timeout, [&] {
        QVAlert *alert = window->runningEntryDeleteAlert();
        QVAlertButton *ok = alert ? alert->buttonAtIndex(0) : nullptr;
        if (!ok || !ok->isVisible())
            return;
        statement = alert->statement();
        onTheWindow = alert->window() && alert->window()->parentWidget() == window->window();
        // Stopped before the click, so that no further tick can act on an alert that is closing.
        answering.stop();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    answering.start();
    QTest::keyClick(entries().outlineView(), Qt::Key_Delete);
    EXPECT_EQ(statement, "Are you sure you want to permanently remove this Entry?");
    EXPECT_TRUE(onTheWindow);
    EXPECT_EQ(text("SELECT number FROM removedentries"), "20002");
    EXPECT_EQ(numbers(entries().entries()), QList<int32_t>({20001, 20003, 20005}));
}

TEST_F(TLMEntryDeleteTest, TheFirstSelectedRowOrTheLastIsSelectedAfterwards)
{
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
    answers = QStringList{"Yes", "Continue"};
    struct Case
    {
        QList<int32_t> removed;
        // From rows 20001, 20002, 20003, 20005: removing 20002 at row 1 selects 20003, which moves
        // up into row 1. Removing 20005 at row 2 leaves no such row, so the last one, 20003, is
        // selected. Removing the remaining two leaves nothing to select.
        QList<int32_t> selectedAfter;
    };
    // Each case runs on what the one before left.
    for (const Case &row : {Case{{20002}, {20003}}, Case{{20005}, {20003}}, Case{{20001, 20003}, {}}}) {
        questions.clear();
        select(entries(), row.removed);
        window->Entry_Delete();
        EXPECT_EQ(selectedNumbers(entries()), row.selectedAfter) << row.removed.front();
    }
    EXPECT_EQ(entries().outlineView()->numberOfRows(), 0);
    // Four entries were picked over the three cases; 20004 is the fifth, taken along by the "Yes"
    // to the linked question.
    EXPECT_EQ(text("SELECT count(*) FROM removedentries"), "5") << "the transfer's other half as well";
}

TEST_F(TLMEntryDeleteTest, AFailedDeleteLeavesEveryTableAndEveryEntryAsTheyWere)
{
    // Every delete from entries after the first fails.
    ASSERT_EQ(sqlite3_exec(document->database(),
                           "CREATE TEMP TABLE gone (number integer);"
                           "CREATE TEMP TRIGGER countGone AFTER DELETE ON main.entries BEGIN "
                           "INSERT INTO gone VALUES (old.number); END;"
                           "CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.entries "
                           "WHEN (SELECT count(*) FROM gone) >= 1 BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QStringList before = databaseContents();
    // These copies hold shared pointers, so the later comparison asks for the very same entry
    // objects in the same order, not just equal numbers.
    const auto checkingBefore = checking->entries();
    const auto savingsBefore = savings->entries();
    const double balance = checking->balance();
    answers = QStringList{"OK", "Yes"};
    // With the linked half this makes four deletions, so the trigger lets the first through and
    // refuses the second. The reconciled entry is left out, which keeps the questions at two.
    select(entries(), {20001, 20002, 20003});
    window->Entry_Delete();

    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(errorsShown, 1);
    EXPECT_EQ(databaseContents(), before);
    // The helper table is written by a trigger inside the same transaction as the deletes, so an
    // empty table shows that the first delete was undone together with its side effects.
    EXPECT_EQ(text("SELECT count(*) FROM gone"), "0") << "the first delete was rolled back too";
    EXPECT_EQ(checking->entries(), checkingBefore);
    EXPECT_EQ(savings->entries(), savingsBefore);
    EXPECT_DOUBLE_EQ(checking->balance(), balance);
    EXPECT_EQ(numbers(entries().entries()), QList<int32_t>({20001, 20002, 20003, 20005}));
    EXPECT_TRUE(checking->entryWithIdee(QVUIIDMake(0, 20003))->isLinked());
    EXPECT_TRUE(savings->entryWithIdee(QVUIIDMake(0, 20004))->isLinked());
    EXPECT_TRUE(document->canSaveOrSync());
}

// No answers are scripted, so each question is cancelled and the entry stays selected for the next
// route. The running count of questions shows that each route reached the command once.
TEST_F(TLMEntryDeleteTest, TheButtonTheMenuAndTheKeyReachTheCommand)
{
    select(entries(), {20002});
    auto *button = window->window()->findChild<QAbstractButton *>(QStringLiteral("deleteEntry_Button"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(questions.size(), 1) << "the button";
    QTest::keyClick(entries().outlineView(), Qt::Key_Backspace);
    EXPECT_EQ(questions.size(), 2) << "the key";
    // The Entry menu's item goes to the front document's window.
    window->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
    TLMDocumentController &documents = TLMDocumentController::sharedDocumentController();
    // Ownership of the document passes to the controller for the menu part; this plain pointer is
    // what identifies it when it is taken back.
    TLMAccountsDocument *held = document.get();
    documents.addDocument(std::move(document));
    QCoreApplication::processEvents(); // the menus follow the window's state
    QAction *remove =
        ZARNMainMenu::itemWithTag(controller.mainMenu().entryMenu(), ZARNMainMenu::entryRemoveTag);
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->isEnabled());
    remove->trigger();
    // Has to come before the SQL check at the end, because text() reads through document, which is
    // empty while the controller owns it.
    document = documents.removeDocument(held);
    ASSERT_EQ(questions.size(), 3) << questions.size();
    for (const Asked &asked : questions)
        EXPECT_EQ(asked.statement, "Are you sure you want to permanently remove this Entry?");
    EXPECT_EQ(text("SELECT count(*) FROM removedentries"), "0");
}

TEST_F(TLMEntryDeleteTest, ASelectedSplitRowRemovesItsEntry)
{
    TLMPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
    struct Case
    {
        // Rows 2 and 3 are split lines and stand for their parent, 20002. So {1, 3} names one
        // entry twice and must remove it once, while {3, 4} removes 20002 and 20003, and {0, 2}
        // removes 20001 and 20002.
        std::vector<qint64> rows;
        QList<int32_t> left;
    };
    // Rows: Grocer, Landlord, its two lines, Kiosk.
    for (const Case &row : {Case{{2}, {20001, 20003}}, Case{{1, 3}, {20001, 20003}}, Case{{3, 4}, {20001}},
                            Case{{0, 2}, {20003}}}) {
        // Each case starts from a newly opened document, as the previous one has deleted its
        // entries.
        window = open("INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
                      "('Checking',0,10001,28,0,0);"
                      "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
                      "folderCreator,toFrom) VALUES "
                      "(0,10001,0,20001,20231201,-10,1,2147483647,'Grocer'),"
                      "(0,10001,0,20002,20231202,-70,513,2147483647,'Landlord'),"
                      "(0,10001,0,20003,20231203,-5,1,2147483647,'Kiosk');"
                      "INSERT INTO splitlineitems VALUES (0,20002,NULL,NULL,'Landlord','rent',-60,-60),"
                      "(0,20002,NULL,NULL,'Landlord','fees',-10,-10);");
        ASSERT_NE(window, nullptr);
        checking = account(QStringLiteral("Checking"));
        ASSERT_NE(checking, nullptr);
        window->selectAccount(checking, std::monostate());
        ZARNOutlineView &view = *entries().outlineView();
        // The split lines count as rows only once their parent, the second top-level row, is
        // expanded: three entries and two lines make five.
        view.expand(entries().index(1, 0));
        ASSERT_EQ(view.numberOfRows(), 5);
        entries().selectRows(row.rows);
        window->Entry_Delete();
        EXPECT_EQ(numbers(checking->entries()), row.left) << row.rows.front();
        QStringList stored;
        for (int32_t number : row.left)
            stored << QString::number(number);
        EXPECT_EQ(text("SELECT number FROM entries ORDER BY number"), stored.join(u';')) << row.rows.front();
        // Every case removes Landlord, so its two lines must go with it in each of them.
        EXPECT_EQ(text("SELECT count(*) FROM splitlineitems"), "0") << row.rows.front();
    }
}

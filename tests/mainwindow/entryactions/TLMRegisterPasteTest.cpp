// Paste in the register of a real window, through the real clipboard and the Edit menu: copied
// entries become new entries of the shown account, transfers keep or lose their other half, the
// questions come once each and Cancel leaves everything as it was; entries of another document find
// or make their categories and types; a payload that fails its check is refused before anything is
// asked or written; a failed write undoes the database and memory alike.

#include "mainwindow/TLMWindowSetUpFixture.h"

#include "app/ZARNMainMenu.h"
#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMPasteboardTypes.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "platform/QVPropertyList.h"
#include "support/TestDatabase.h"
#include "support/TestTableDump.h"
#include "widgets/windows/QVAlertButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Checking (shown first) with a deposit, a transfer to Savings and a resolved debit, and an empty
// folder Trips; Savings holds the transfer's other half.
constexpr const char *pasteAccountsSQL =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1.0);"
    "UPDATE general SET currency='USD', selectedAccountCreator=0, selectedAccountNumber=10001;"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD'),"
    "('Savings',0,10002,28,'USD');"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,description,"
    "toFrom,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,folderCreator) "
    "VALUES "
    "(0,10001,0,20001,20260101,12.5,2,'Lunch','',0,0,0,0,2147483647),"
    "(0,10001,0,20002,20260102,-30,5,'Move','Savings',0,20003,0,10002,2147483647),"
    "(0,10002,0,20003,20260102,30,6,'Move','Checking',0,20002,0,10001,2147483647),"
    "(0,10001,0,20004,20260103,-5,257,'Fee','',0,0,0,0,2147483647);"
    "INSERT INTO folders (name,creator,number,accountCreator,accountNumber) VALUES "
    "('Trips',0,40001,0,10001);";

// Another document: a debit of type ATM and category Cash:ATM.
constexpr const char *otherSQL =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Wallet',0,10001,28,'USD');"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
    "VALUES (0,10001,'ATM',0,30001,0,0,5);"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Cash',0,40001,5,2147483647,0),('ATM',0,40002,5,0,40001);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,categoryCreator,"
    "categoryNumber,typeCreator,typeNumber,description,toFrom,folderCreator) VALUES "
    "(0,10001,0,20001,20240105,-40,1,0,40002,0,30001,'Cash','',2147483647);";

// Clicks, in each alert that comes up, the button titled with the next answer, and keeps the
// statements asked. An alert without an answer left is cancelled, so that a fault cannot hang.
class PasteAnswers : public QObject
{
public:
    // The tests read `statements` right after paste() returns, so an alert has to be answered
    // while paste() is still running. The timer does that: it looks for an alert every 10 ms
    // whenever events are being handled.
    explicit PasteAnswers(QStringList answers) : pending(std::move(answers))
    {
        connect(&timer, &QTimer::timeout, this, [this] { answer(); });
        timer.start(10);
    }
    QStringList statements;

private:
    // Finds the alert by its button: a visible QVAlertButton whose text equals the wanted answer.
    // If none is up, the tick does nothing and the next one looks again.
    void answer()
    {
        const QString wanted = pending.isEmpty() ? QStringLiteral("Cancel") : pending.first();
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *button = qobject_cast<QVAlertButton *>(widget);
            // A closed alert may still be among the application's widgets, so hidden buttons are
            // passed over; otherwise an old alert's "Cancel" could use up an answer.
            if (!button || !button->isVisible() || button->text() != wanted)
                continue;
            QString statement;
            // The last label that mentions "Account" is taken as the question. If no label does,
            // an empty string is still recorded, so the length of `statements` tells how many
            // alerts were answered.
            for (const QLabel *label : button->window()->findChildren<QLabel *>())
                if (label->text().contains(QLatin1String("Account")))
                    statement = label->text();
            statements.append(statement);
            // The answer is used up before the click, because click() may bring up the next
            // question before it returns, and that alert must then meet the next answer.
            if (!pending.isEmpty())
                pending.removeFirst();
            button->click();
            // One click per tick. The click can destroy widgets that the list from allWidgets()
            // still names, so the loop must not go on.
            return;
        }
    }
    QStringList pending;
    QTimer timer;
};

// Opens a window on the accounts above with Checking selected and the register focused. Tests fill
// the clipboard with copy(), choose the menu item with paste() and then compare the objects in
// memory, through newEntries(), with the rows, through sql() or databaseContents().
class TLMRegisterPasteTest : public TLMWindowSetUpFixture
{
protected:
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        // Takes the place of showing errors: each call is counted and the errors are removed, so a
        // test can expect exactly one report after a failed write and none otherwise.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            ++errorsShown;
            errors.removeAllErrors();
        });
        window = open(pasteAccountsSQL);
        ASSERT_NE(window, nullptr);
        // The monostate selects the account's own register; a folder pointer in its place selects
        // that folder, as the folder test does.
        window->selectAccount(account("Checking"), std::monostate());
        entries = window->entryOutlineViewController();
        view = static_cast<TLMAccountEntryOutlineView *>(entries->outlineView());
        // Activation and focus arrive through events, so both are waited for. The key test sends
        // its keys to this view, and paste() expects the register to have the focus.
        window->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }));
    }

    TLMAccount *account(const char *name) const
    {
        // The pointer is borrowed from the document, so it must not be used after the account
        // leaves it.
        return document->accountWithName(QString::fromUtf8(name)).get();
    }
    TLMAccountEntry *entry(int32_t number) const
    {
        // Searches all accounts, so 20003 in Savings is found as readily as 20001 in Checking. The
        // creator is taken to be 0, as in the seeded rows; an unknown number gives null.
        for (const auto &each : document->accounts())
            if (auto found = each->entryWithIdee(QVUIIDMake(0, number)))
                return found.get();
        return nullptr;
    }
    // The entries as Copy in a register of `source` puts them on the clipboard.
    static void copy(const QList<TLMAccountEntry *> &copied, TLMAccountsDocument &source)
    {
        auto data = std::make_unique<QMimeData>();
        TLMEntryPasteboard::addEntries(copied, source, {QStringLiteral("run"), 0, false}, *data);
        // The clipboard takes ownership of the mime data, hence release(); keeping the unique_ptr
        // would delete it twice.
        QGuiApplication::clipboard()->setMimeData(data.release());
    }
    QAction *editItem(const QString &action)
    {
        // Matches the object name and not the visible title, so the lookup does not depend on the
        // wording of the menu.
        for (QAction *item : controller.mainMenu().edit_Menu()->actions())
            if (item->objectName() == action)
                return item;
        return nullptr;
    }
    // Edit > Paste as the user chooses it: false when the item is off.
    bool paste()
    {
        // An alert that went away gives the keyboard back to the register.
        if (!view->hasFocus()) {
            window->window()->activateWindow();
            view->setFocus();
            EXPECT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }));
        }
        QMenu *edit = controller.mainMenu().edit_Menu();
        // The menu is not really opened here, so its signal is sent by hand. Whatever updates the
        // items on opening then runs before the enabled state is read.
        Q_EMIT edit->aboutToShow();
        QAction *item = editItem(ZARNMainMenu::pasteAction);
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        // True means only that the item was on and was triggered. A cancelled or failed paste also
        // returns true, so the tests must look at the data or at errorsShown for the outcome.
        return true;
    }
    // Returns the first column of the first row as text, so a count is compared with "7" and not
    // 7. A query that does not prepare, finds no row or yields NULL gives a null string.
    QString sql(const char *query)
    {
        sqlite3_stmt *statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(document->database(), query, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }
    // Every table of the working database, row by row.
    QStringList databaseContents()
    {
        // The names are collected and the statement finalized before any table is dumped. Sorting
        // by name keeps two snapshots comparable, and the temporary triggers that some tests add
        // do not appear, since sqlite_master lists the main schema and only tables are asked for.
        QStringList tables;
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(document->database(),
                           "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &statement,
                           nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            tables.append(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        QStringList contents;
        for (const QString &table : tables)
            contents.append(table + QLatin1Char('\n') +
                            TestTableDump(document->database(), table.toUtf8().constData()));
        return contents;
    }
    // The entries of the account that the document did not start with.
    QList<TLMAccountEntry *> newEntries(const char *name) const
    {
        QList<TLMAccountEntry *> found;
        // The seeded entries have creator 0 and numbers 20001 to 20004. Number 20005 counts as
        // new, and so would 20001 with another creator.
        for (const auto &each : account(name)->allEntries())
            if (each->idee().number < 20001 || each->idee().number > 20004 || each->idee().creator != 0)
                found.append(each.get());
        return found;
    }

    // These three are borrowed and set by SetUp.
    CountingWindowController *window = nullptr;
    TLMAccountEntryOutlineViewController *entries = nullptr;
    TLMAccountEntryOutlineView *view = nullptr;
    int errorsShown = 0;
};

TEST_F(TLMRegisterPasteTest, SameDocumentDuplicatesAndGivesATransferANewOtherHalf)
{
    // Entry 20001 is a deposit of 12.5 without a link; 20002 is the -30 transfer whose other half,
    // 20003, lies in Savings. Only the two in Checking are copied, so a new half in Savings must
    // come from the paste itself.
    copy({entry(20001), entry(20002)}, *document);
    ASSERT_TRUE(paste());
    EXPECT_TRUE(document->canSaveOrSync());

    const QList<TLMAccountEntry *> pasted = newEntries("Checking");
    ASSERT_EQ(pasted.size(), 2);
    // The order of the pasted entries is not relied on: the sign tells the 12.5 deposit from the
    // -30 transfer.
    const TLMAccountEntry *deposit = pasted.at(0)->amount() > 0 ? pasted.at(0) : pasted.at(1);
    const TLMAccountEntry *transfer = pasted.at(0)->amount() > 0 ? pasted.at(1) : pasted.at(0);
    EXPECT_EQ(deposit->description(), QStringLiteral("Lunch"));
    EXPECT_FALSE(deposit->isLinked());

    // The copy must not share 20003 with the original transfer: it gets a half of its own, and the
    // two must name each other by entry and by account.
    const QList<TLMAccountEntry *> mirrors = newEntries("Savings");
    ASSERT_EQ(mirrors.size(), 1);
    const TLMAccountEntry *mirror = mirrors.first();
    EXPECT_TRUE(transfer->isLinked());
    EXPECT_TRUE(mirror->isLinked());
    EXPECT_TRUE(QVUIIDEqual(transfer->linkedEntry(), mirror->idee()));
    EXPECT_TRUE(QVUIIDEqual(transfer->linkedAccount(), account("Savings")->idee()));
    EXPECT_TRUE(QVUIIDEqual(mirror->linkedEntry(), transfer->idee()));
    EXPECT_TRUE(QVUIIDEqual(mirror->linkedAccount(), account("Checking")->idee()));
    EXPECT_EQ(mirror->toFrom(), QStringLiteral("Checking"));
    EXPECT_EQ(mirror->amount(), 30);
    // The seeded 30 plus the new half's 30.
    EXPECT_EQ(account("Savings")->balance(), 60);

    // Written: the new rows, linked both ways.
    EXPECT_EQ(sql("SELECT count(*) FROM entries"), QStringLiteral("7"));
    // The row that links to the new transfer is the other half's, so its To/From names Checking.
    // The count of 7 before it is the four seeded rows, the two pasted ones and this one.
    EXPECT_EQ(sql(QStringLiteral("SELECT toFrom FROM entries WHERE linkedEntryNumber=%1")
                      .arg(transfer->idee().number)
                      .toUtf8()
                      .constData()),
              QStringLiteral("Checking"));
    // The register shows and selects what was pasted.
    QList<TLMAccountEntry *> selected = entries->selectedEntries();
    // Both lists are sorted by pointer, because only the set of selected entries matters and not
    // its order.
    std::sort(selected.begin(), selected.end());
    QList<TLMAccountEntry *> expected = pasted;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMRegisterPasteTest, ThePasteKeyInTheRegisterPastesAsTheMenuDoes)
{
    copy({entry(20001)}, *document);
    // The key goes straight to the view, without paste() and so without the menu's aboutToShow
    // signal: pasting must not depend on the menu having been opened.
    QTest::keySequence(view, QKeySequence::Paste);
    const QList<TLMAccountEntry *> pasted = newEntries("Checking");
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_EQ(pasted.first()->description(), QStringLiteral("Lunch"));
    // The four seeded rows plus one; the deposit has no other half to add.
    EXPECT_EQ(sql("SELECT count(*) FROM entries"), QStringLiteral("5"));

    // Nothing to paste: the key leaves the register as it was.
    QGuiApplication::clipboard()->setText(QStringLiteral("not entries"));
    QTest::keySequence(view, QKeySequence::Paste);
    // Still the one entry of the first paste, and no error is reported for a clipboard that holds
    // only text.
    EXPECT_EQ(newEntries("Checking").size(), 1);
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMRegisterPasteTest, AFailedWriteOfTheOtherHalfsAccountUndoesBothAccounts)
{
    // Checking is written first; Savings, which takes the other half, then refuses its row.
    ASSERT_EQ(sqlite3_exec(document->database(),
                           "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON accounts WHEN OLD.number=10002 "
                           "BEGIN SELECT RAISE(ABORT,'no'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Pasting 20002 touches both accounts. The trigger aborts the update of account 10002, which
    // is Savings, so what was already written for Checking has to be rolled back too.
    copy({entry(20002)}, *document);
    const QStringList before = databaseContents();
    // The dates are read before the paste because undoing must also restore the accounts'
    // modification dates in memory, which the table dump cannot show.
    const double checkingModified = account("Checking")->modifiedDate();
    const double savingsModified = account("Savings")->modifiedDate();
    ASSERT_TRUE(paste());
    // paste() is true since the item was triggered; the failure shows only in this single report.
    EXPECT_EQ(errorsShown, 1);
    EXPECT_EQ(databaseContents(), before);
    EXPECT_TRUE(newEntries("Checking").isEmpty());
    EXPECT_TRUE(newEntries("Savings").isEmpty());
    EXPECT_EQ(account("Checking")->modifiedDate(), checkingModified);
    EXPECT_EQ(account("Savings")->modifiedDate(), savingsModified);
    // The balance is computed from memory, so 60 here would mean that the new half was still in
    // the account although its row was undone.
    EXPECT_EQ(account("Savings")->balance(), 30);
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMRegisterPasteTest, AShownFolderTakesTheEntriesAndTheAccountTheOtherHalves)
{
    TLMAccount *checking = account("Checking");
    TLMAccountFolder *trips = checking->folderWithIdee(QVUIIDMake(0, 40001));
    ASSERT_NE(trips, nullptr);
    // From here the folder is what the register shows, so it and not the account's own list is the
    // target of the paste.
    window->selectAccount(checking, trips);
    ASSERT_EQ(checking->folder(), trips);
    copy({entry(20002)}, *document);
    ASSERT_TRUE(paste());

    ASSERT_EQ(trips->entries().size(), 1);
    const TLMAccountEntry *pasted = trips->entries().first().get();
    // The own list still holds 20001, 20002 and 20004. The pasted entry is in the folder alone and
    // must not appear in both.
    EXPECT_EQ(checking->entries().size(), 3) << "the own list is as it was";
    EXPECT_EQ(newEntries("Savings").size(), 1);
    // The row must name the folder as well, or the entry would be back in the account's own
    // register after the next load.
    EXPECT_EQ(sql(QStringLiteral("SELECT folderNumber FROM entries WHERE number=%1")
                      .arg(pasted->idee().number)
                      .toUtf8()
                      .constData()),
              QStringLiteral("40001"));
    // 2147483647 is the folderCreator of the seeded rows, which lie in no folder. The half in
    // Savings must have it too, since Trips belongs to Checking.
    EXPECT_EQ(sql(QStringLiteral("SELECT folderCreator FROM entries WHERE linkedEntryNumber=%1")
                      .arg(pasted->idee().number)
                      .toUtf8()
                      .constData()),
              QStringLiteral("2147483647"))
        << "the other half goes to its account's register";
    // The const_cast only fits the list's element type; nothing is changed through it.
    EXPECT_EQ(entries->selectedEntries(), QList<TLMAccountEntry *>{const_cast<TLMAccountEntry *>(pasted)});
}

TEST_F(TLMRegisterPasteTest, QuestionsComeOnceEachAndCancelChangesNothing)
{
    // The singular text is expected when one entry is copied and the plural when two are, even if
    // just one of them is a transfer, as with 20004 and 20003 in the last case.
    const QString transferQuestion =
        QStringLiteral("This Entry's To/From will be changed because it transfers to or from this Account.");
    const QString transferQuestions = QStringLiteral("The To/From in some of these Entries will be changed "
                                                     "because they transfer to or from this Account.");
    const QString statusQuestion = QStringLiteral(
        "Adding these Entries may change the Resolved balance and Reconciled status of the Account "
        "\"Checking\".");
    // One paste per case: `copied` lists entry numbers, with repeats allowed, `answers` the
    // buttons to click in turn, `asked` the exact questions in order, and `pasted` the number of
    // new entries in Checking. For example, 20004 twice and 20001 answered with "Add & Clear"
    // gives three entries of which none is resolved, while "Add & Preserve" on 20004 twice leaves
    // both resolved.
    struct Case
    {
        const char *name;
        QList<int32_t> copied;
        QStringList answers;
        QStringList asked;
        qsizetype pasted;
        // Of the pasted entries: linked ones, resolved ones.
        qsizetype linked, resolved;
    } cases[] = {
        {"transfer to the target, cancelled", {20003}, {"Cancel"}, {transferQuestion}, 0, 0, 0},
        {"transfer to the target, OK", {20003}, {"OK"}, {transferQuestion}, 1, 0, 0},
        {"two transfers to the target ask once", {20003, 20003}, {"OK"}, {transferQuestions}, 2, 0, 0},
        {"status, cancelled", {20001, 20004}, {"Cancel"}, {statusQuestion}, 0, 0, 0},
        {"status, cleared", {20004, 20004, 20001}, {"Add & Clear"}, {statusQuestion}, 3, 0, 0},
        {"status, preserved", {20004, 20004}, {"Add & Preserve"}, {statusQuestion}, 2, 0, 2},
        {"both, the second cancelled",
         {20004, 20003},
         {"Add & Preserve", "Cancel"},
         {statusQuestion, transferQuestions},
         0,
         0,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = databaseContents();
        QList<TLMAccountEntry *> copied;
        for (int32_t number : c.copied)
            copied.append(entry(number));
        copy(copied, *document);
        // Must exist before paste(), which brings up the alerts, and lives for this case only, so
        // its timer cannot answer questions of the next one.
        const PasteAnswers answers(c.answers);
        ASSERT_TRUE(paste());
        // Comparing whole lists checks the wording, the order and that no question comes twice. In
        // the last case the status question precedes the transfer one, and cancelling the second
        // must also drop what the first allowed.
        EXPECT_EQ(answers.statements, c.asked);
        EXPECT_TRUE(document->canSaveOrSync()) << "the counter ends where it started";

        const QList<TLMAccountEntry *> pasted = newEntries("Checking");
        ASSERT_EQ(pasted.size(), c.pasted);
        // 20003 is pasted into the account it transfers to, so it loses its link and no new half
        // may turn up in Savings.
        EXPECT_TRUE(newEntries("Savings").isEmpty());
        EXPECT_EQ(std::count_if(pasted.begin(), pasted.end(), [](auto *e) { return e->isLinked(); }),
                  c.linked);
        EXPECT_EQ(std::count_if(pasted.begin(), pasted.end(), [](auto *e) { return e->cleared(); }),
                  c.resolved);
        // "Move" is the text of 20003, whose To/From was already Checking in Savings. The other
        // entries have no To/From worth checking.
        for (const TLMAccountEntry *each : pasted)
            if (each->description() == QLatin1String("Move"))
                EXPECT_EQ(each->toFrom(), QStringLiteral("Checking")) << "the to/from stays as copied";
        if (c.pasted == 0) {
            EXPECT_EQ(databaseContents(), before);
            continue;
        }
        // The next case starts from the document as it was.
        for (TLMAccountEntry *each : pasted) {
            // The row is deleted first, while the account still holds the entry; after
            // removeEntry() the raw pointer may no longer be valid. The loop runs over the test's
            // own list, so removing from the account does not disturb it.
            ASSERT_TRUE(each->removeFromSQLite3(document->database()));
            account("Checking")->removeEntry(each);
        }
    }
}

TEST_F(TLMRegisterPasteTest, AnotherDocumentsEntryFindsOrMakesItsTypeAndCategory)
{
    // A second document on its own file. The test's connection is closed before the document opens
    // the path.
    TestDatabase file(TestDatabase::TemplateLayout{}, otherSQL);
    file.close();
    TLMAccountsDocument other;
    other.setWorkingDatabasePath(file.path());
    ASSERT_TRUE(other.loadAccountsData());
    // The numbers overlap on purpose of the check: 10001 is Wallet there and Checking here. With a
    // different identifier the paste has to match types and categories by name and not by number.
    other.setDocumentID(QStringLiteral("another-document-identifier"));
    const auto source = other.accountWithName(QStringLiteral("Wallet"))->entries().first();
    copy({source.get()}, other);

    ASSERT_TRUE(paste());
    const QList<TLMAccountEntry *> pasted = newEntries("Checking");
    ASSERT_EQ(pasted.size(), 1);
    TLMAccount *checking = account("Checking");
    // Looked up among the debit types, as the copied entry is -40 and its type is not a deposit
    // type.
    const auto type = checking->debitEntryTypeForName(QStringLiteral("ATM"));
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(type->isDeposit());
    EXPECT_TRUE(QVUIIDEqual(pasted.first()->type(), type->idee()));
    // The full name joins parent and child with a colon. Neither exists here at first, so Cash has
    // to be made as well as ATM below it, which gives the two rows counted further down.
    const auto category = document->categoryWithFullName(QStringLiteral("Cash:ATM"));
    ASSERT_NE(category, nullptr);
    ASSERT_NE(document->categoryWithFullName(QStringLiteral("Cash")), nullptr);
    EXPECT_TRUE(QVUIIDEqual(pasted.first()->category(), category->idee()));
    EXPECT_FALSE(pasted.first()->isLinked());
    EXPECT_EQ(sql("SELECT count(*) FROM categories WHERE name IN ('Cash','ATM')"), QStringLiteral("2"));
    EXPECT_EQ(sql("SELECT count(*) FROM types WHERE name='ATM' AND isDeposit=0"), QStringLiteral("1"));

    // A second paste finds what the first made.
    ASSERT_TRUE(paste());
    // One more entry, but the counts of categories and types stay at two and one, because the
    // names now match.
    EXPECT_EQ(newEntries("Checking").size(), 2);
    EXPECT_EQ(sql("SELECT count(*) FROM categories WHERE name IN ('Cash','ATM')"), QStringLiteral("2"));
    EXPECT_EQ(sql("SELECT count(*) FROM types WHERE name='ATM'"), QStringLiteral("1"));

    // A failed write leaves every table and the objects in memory as they were, and says so.
    ASSERT_EQ(sqlite3_exec(document->database(),
                           "CREATE TEMP TRIGGER refuse BEFORE INSERT ON categories BEGIN SELECT "
                           "RAISE(ABORT,'no'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto data = std::make_unique<QMimeData>();
    // Copies the entry into a throwaway mime object and reads the payload back, which gives a
    // well-formed dictionary to alter. The list is returned by value, as `copied` ends with the
    // lambda.
    const auto payload = [&] {
        QMimeData copied;
        TLMEntryPasteboard::addEntries({source.get()}, other, {QStringLiteral("run"), 0, false}, copied);
        return TLMEntryPasteboard::entryPayload(copied)->entries;
    }();
    // The first entry makes a type, the second's category cannot be stored.
    QVariantMap teller = payload.first().toMap();
    // toMap() returns a copy, so the renamed type has to be inserted into `teller` again. Its
    // category Cash:ATM already exists, so this entry adds a type but meets no refusal.
    QVariantMap typeValue = teller.value(QStringLiteral("type")).toMap();
    typeValue.insert(QStringLiteral("name"), QStringLiteral("Teller"));
    teller.insert(QStringLiteral("type"), typeValue);
    // Cash exists but Bank and Fees do not, so storing this entry needs an insert into categories,
    // which the trigger aborts after Teller has been made.
    QVariantMap fees = payload.first().toMap();
    fees.insert(QStringLiteral("category"),
                QVariantMap{{QStringLiteral("fullName"), QStringLiteral("Cash:Bank:Fees")}});
    // All formats are written first, and then the entry data alone is replaced, so the altered
    // payload still carries the version and document identifier of a real copy.
    TLMEntryPasteboard::addEntries({source.get()}, other, {QStringLiteral("run"), 0, false}, *data);
    data->setData(TLMPasteboardTypes::entryData(), QVPropertyListBinaryData(QVariantList{teller, fees}));
    QGuiApplication::clipboard()->setMimeData(data.release());

    const QStringList before = databaseContents();
    // The dump covers the tables; these counts cover the lists in memory, where a type or category
    // made before the failure would otherwise stay behind.
    const qsizetype categories = document->allCategories().size();
    const qsizetype types = checking->types().size();
    const qsizetype shown = errorsShown;
    ASSERT_TRUE(paste());
    EXPECT_EQ(errorsShown, shown + 1);
    EXPECT_EQ(databaseContents(), before);
    EXPECT_EQ(document->allCategories().size(), categories);
    // Bank is the parent made on the way to Fees, so it must be gone from memory too and not only
    // the last part of the name.
    EXPECT_EQ(document->categoryWithFullName(QStringLiteral("Cash:Bank")), nullptr);
    EXPECT_EQ(checking->types().size(), types);
    EXPECT_EQ(newEntries("Checking").size(), 2);
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMRegisterPasteTest, APayloadThatFailsItsCheckIsRefusedBeforeAnythingHappens)
{
    // A real copy serves as the pattern: each case below spoils one format of it and keeps the
    // rest, so a refusal can be traced to that one fault.
    QMimeData valid;
    TLMEntryPasteboard::addEntries({entry(20004)}, *document, {QStringLiteral("run"), 0, false}, valid);
    const QVariantMap copied = TLMEntryPasteboard::entryPayload(valid)->entries.first().toMap();
    // Changes one key in a fresh copy of the dictionary, so the faults do not add up from case to
    // case.
    const auto withEntry = [&](const QString &key, const QVariant &value) {
        QVariantMap changed = copied;
        changed.insert(key, value);
        return QVPropertyListBinaryData(QVariantList{changed});
    };
    // `type` is the clipboard format to spoil and `bytes` its new content. Empty bytes mean that
    // the format is left out altogether, as for the missing document identifier.
    struct Case
    {
        const char *name;
        QString type;
        QByteArray bytes;
    } cases[] = {
        {"version 2", TLMPasteboardTypes::versionData(), QVPropertyListBinaryData(qint64(2))},
        {"no document identifier", TLMPasteboardTypes::documentIDData(), {}},
        {"an identifier of 7 bytes", TLMPasteboardTypes::entryData(),
         withEntry(QStringLiteral("idee"), QByteArray(7, 'x'))},
        {"an amount that is NaN", TLMPasteboardTypes::entryData(),
         withEntry(QStringLiteral("amount"), std::numeric_limits<double>::quiet_NaN())},
        {"a dictionary for the array", TLMPasteboardTypes::entryData(), QVPropertyListBinaryData(copied)},
        {"no property list", TLMPasteboardTypes::entryData(), QByteArray("not a list")},
    };
    const QStringList before = databaseContents();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto data = std::make_unique<QMimeData>();
        for (const QString &format : valid.formats())
            if (format != c.type || !c.bytes.isEmpty())
                data->setData(format, format == c.type ? c.bytes : valid.data(format));
        QGuiApplication::clipboard()->setMimeData(data.release());
        // With no answers given, any alert would be cancelled and its text recorded, so the empty
        // list below proves that nothing was asked.
        const PasteAnswers answers({});
        EXPECT_FALSE(paste()) << "Paste is off";
        // Called directly as well, since a disabled menu item alone would not show that the paste
        // itself refuses the payload.
        EXPECT_FALSE(window->pasteEntries());
        EXPECT_TRUE(answers.statements.isEmpty());
        EXPECT_EQ(databaseContents(), before);
        EXPECT_TRUE(newEntries("Checking").isEmpty());
        EXPECT_TRUE(document->canSaveOrSync());
    }
    // A refused payload is not reported as an error, in contrast to a failed write.
    EXPECT_EQ(errorsShown, 0);
}

} // namespace

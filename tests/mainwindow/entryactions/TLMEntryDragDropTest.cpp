// Dragging entries in the real window: payloads made by the register's own drag are dropped, as
// drag events, on rows of the accounts list and on the register; the questions are answered by
// script and the rows read back with SQL. Entries of this run and document move with their
// identifiers, all or nothing; any other payload is pasted. Statement files dropped on the register
// reach the import command of their suffix half a second later.

#include "mainwindow/TLMWindowSetUpFixture.h"

#include "interchange/TLMPasteboardTypes.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "accountslist/TLMAccountsListModel.h"
#include "accountslist/TLMAccountsOutlineView.h"
#include "mainwindow/services/TLMImportCommandServices.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryType.h"
#include "platform/QVPropertyList.h"
#include "support/TestPrompter.h"
#include "support/TestTableDump.h"
#include "widgets/windows/ZARNWindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace {

// Checking (shown) holds a deposit, a transfer with Savings, a resolved ATM debit and a transfer
// with Cash, and an empty folder Trips. Checking's ATM type is a debit type; Savings has only a
// deposit type of that name.
constexpr const char *dragDropAccountsSQL =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1.0);"
    "UPDATE general SET currency='USD', selectedAccountCreator=0, selectedAccountNumber=10001;"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD'),"
    "('Savings',0,10002,28,'USD'),('Cash',0,10003,28,'USD');"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
    "VALUES (0,10001,'ATM',0,30001,0,0,5),(0,10002,'ATM',0,30002,0,1,5);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,description,"
    "toFrom,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,typeCreator,"
    "typeNumber,folderCreator) VALUES "
    "(0,10001,0,20001,20260101,12.5,2,'Lunch','',0,0,0,0,2147483647,0,2147483647),"
    "(0,10001,0,20002,20260102,-30,5,'Move','Savings',0,20003,0,10002,2147483647,0,2147483647),"
    "(0,10002,0,20003,20260102,30,6,'Move','Checking',0,20002,0,10001,2147483647,0,2147483647),"
    "(0,10001,0,20004,20260103,-5,257,'Fee','',0,0,0,0,0,30001,2147483647),"
    "(0,10001,0,20005,20260104,-7,5,'Pocket','Cash',0,20006,0,10003,2147483647,0,2147483647),"
    "(0,10003,0,20006,20260104,7,6,'Pocket','Checking',0,20005,0,10001,2147483647,0,2147483647);"
    "INSERT INTO folders (name,creator,number,accountCreator,accountNumber) VALUES "
    "('Trips',0,40001,0,10001);";

// Each override appends its command's name and the path, as in "OFX /tmp/a.ofx", to a list owned
// by the test. The window takes ownership of the fake itself, so the test reads the calls through
// that list and not from the fake.
struct FakeImportCommands : TLMImportCommandServices
{
    QStringList *calls;
    explicit FakeImportCommands(QStringList *record) : calls(record) {}
    void QIFImport(const QString &path) override { calls->append("QIF " + path); }
    void OFXImport(const QString &path) override { calls->append("OFX " + path); }
    void TextImport(const QString &path) override { calls->append("Text " + path); }
    void QEMImport(const QString &path) override { calls->append("QEM " + path); }
    void QuickenImport(const QString &path) override { calls->append("Quicken " + path); }
};

// What a drag over a view came to: whether it was offered, and whether the drop was taken.
struct DropResult
{
    bool offered = false;
    bool taken = false;
};

// Plays a whole drag synchronously: enter, move, then either leave or drop, each sent straight to
// the view's viewport. Both the enter and the move must be accepted for the drag to count as
// offered, and a drop is sent only then. A caller that sees taken as false therefore cannot tell
// from that alone whether the drag was turned away while hovering or at the drop.
DropResult dragAndDrop(QAbstractItemView *view, const QPoint &at, const QMimeData *data)
{
    const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
    DropResult result;
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    // Each event is set to ignored before it is sent, so an accepted state read afterwards can
    // only have come from its handling.
    enter.ignore();
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    QApplication::sendEvent(view->viewport(), &move);
    result.offered = enter.isAccepted() && move.isAccepted();
    if (!result.offered) {
        // A refused drag ends with a leave, as it would for a user moving away, so that no drag
        // state stays in the view for the next call on it.
        QDragLeaveEvent leave;
        QApplication::sendEvent(view->viewport(), &leave);
        return result;
    }
    QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(view->viewport(), &drop);
    result.taken = drop.isAccepted();
    return result;
}

class TLMEntryDragDropTest : public TLMWindowSetUpFixture
{
protected:
    // Opens the sample document with Checking shown, outside any folder. A test that drags rows of
    // another account or folder must select that first, because payloads are built from the rows
    // the register shows.
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        // Errors are counted and cleared instead of being displayed, so a test can assert both
        // that a failure was reported and that a refusal was silent.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            ++errorsShown;
            errors.removeAllErrors();
        });
        window = open(dragDropAccountsSQL);
        ASSERT_NE(window, nullptr);
        window->selectAccount(account("Checking"), std::monostate());
        entries = window->entryOutlineViewController();
        view = static_cast<TLMAccountEntryOutlineView *>(entries->outlineView());
        list = window->accountsListView();
        ASSERT_NE(list, nullptr);
        // The folder Trips is a child row of Checking. Under a collapsed parent it would have no
        // visible rectangle, and rowOf would return no usable point to drop on.
        list->expand(window->accountsListModel()->indexForItem(account("Checking")));
    }

    // Returns a bare pointer, which gives the caller no ownership; null when the document has no
    // account of that name.
    TLMAccount *account(const char *name) const
    {
        return document->accountWithName(QString::fromUtf8(name)).get();
    }
    // Searches every account, not just the shown one, so an entry is still found after it has
    // moved. Null means that no account in memory lists it, which is how tests check that a mirror
    // is gone. The creator is taken to be 0, as in the inserted rows.
    TLMAccountEntry *entry(int32_t number) const
    {
        for (const auto &each : document->accounts())
            if (auto found = each->entryWithIdee(QVUIIDMake(0, number)))
                return found.get();
        return nullptr;
    }
    // The payload a drag of these entries' rows out of the shown register carries.
    std::unique_ptr<QMimeData> drag(std::initializer_list<int32_t> numbers) const
    {
        QModelIndexList rows;
        for (const int32_t number : numbers)
            rows.append(entries->index(int(entries->indexOfEntryWithIdee(QVUIIDMake(0, number))), 0));
        // The model's mimeData hands over a new object, which the unique_ptr then owns. It may be
        // null, for which the tests check before altering a payload.
        return std::unique_ptr<QMimeData>(entries->mimeData(rows));
    }
    // The centre of an account's or folder's row in the accounts list.
    QPoint rowOf(const TLMAccountsListItem &item) const
    {
        return list->visualRect(window->accountsListModel()->indexForItem(item)).center();
    }
    DropResult dropOnAccount(const char *name, const QMimeData &data)
    {
        return dragAndDrop(list, rowOf(account(name)), &data);
    }
    // Gives the first column of the first row as text. A query that fails, finds no row or yields
    // NULL gives an empty string, so a count of "0" is distinct from a broken query. Finalizing is
    // harmless after a failed prepare, since the statement is then null.
    QString sql(const QString &query) const
    {
        sqlite3_stmt *statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(document->database(), query.toUtf8().constData(), -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }
    // Account, folder, linked account, link flag, resolved flag, type and to/from of a stored entry.
    std::string stored(int32_t number) const
    {
        // A dash stands for a folder or linked account whose creator is not 0. As inserted, 20002
        // has flags 5 and reads "10001 - 10002 4 0 0 Savings". 20004 has flags 257 and reads
        // "10001 - 0 0 256 30001 ", with a trailing space because its to/from is empty. Its linked
        // account shows 0 and not a dash, since that creator is 0. A NULL in a column joined
        // without a CASE would empty the whole string.
        return sql(QStringLiteral(
                       "SELECT accountNumber||' '||(CASE WHEN folderCreator=0 THEN folderNumber ELSE "
                       "'-' END)||' '||(CASE WHEN linkedAccountCreator=0 THEN linkedAccountNumber ELSE '-' "
                       "END)||' '||(entryFlags&4)||' '||(entryFlags&256)"
                       "||' '||typeNumber||' '||toFrom FROM entries WHERE creator=0 AND number=%1")
                       .arg(number))
            .toStdString();
    }
    // Taken before and after an action that must change nothing. The tables cover what a move can
    // touch beside the entries: types made in the target, removal records, accounts and folders. A
    // new table that moves write to belongs in this list.
    QStringList databaseContents() const
    {
        QStringList contents;
        for (const char *table :
             {"entries", "splitlineitems", "types", "accounts", "removedentries", "folders"})
            contents.append(TestTableDump(document->database(), table));
        return contents;
    }
    // Reads the controller's list in its own order, so it shows whether the register followed a
    // change and not merely whether the database did.
    QList<int32_t> shownNumbers() const
    {
        QList<int32_t> numbers;
        for (const auto &each : entries->entries())
            numbers.append(each->idee().number);
        return numbers;
    }

    // These pointers are filled in by SetUp and belong to the open window. A test that opens
    // another window must fetch again those it goes on to use.
    CountingWindowController *window = nullptr;
    TLMAccountEntryOutlineViewController *entries = nullptr;
    TLMAccountEntryOutlineView *view = nullptr;
    TLMAccountsOutlineView *list = nullptr;
    // Answers are button numbers, and their meaning depends on the question: for a transfer into
    // its own target 0 is OK and 1 is Cancel, while for a resolved entry 0 is Cancel, 1 clears and
    // 2 preserves.
    TestPrompter prompter;
    // Goes up once per call of the display handler, however many errors that call carries.
    int errorsShown = 0;
};

// A move within one account changes just the folder. Neither the link of 20002 nor the resolved
// status of 20004 is at stake, which is why no question is expected although both would raise one
// on a move to Savings.
TEST_F(TLMEntryDragDropTest, MovingIntoTheAccountsFolderAsksNothingAndKeepsIdentifiersTypesAndMirrors)
{
    TLMAccountFolder *trips = account("Checking")->folders().constFirst().get();
    const auto data = drag({20002, 20004});
    ASSERT_NE(data, nullptr);
    const DropResult result = dragAndDrop(list, rowOf(trips), data.get());
    EXPECT_TRUE(result.offered);
    EXPECT_TRUE(result.taken);
    EXPECT_TRUE(prompter.asked.isEmpty());
    // Compared with the row as inserted, only the folder column differs: the dash has become
    // 40001. The mirror 20003 still names Checking, as the account did not change.
    EXPECT_EQ(stored(20002), "10001 40001 10002 4 0 0 Savings");
    EXPECT_EQ(stored(20004), "10001 40001 0 0 256 30001 ");
    EXPECT_EQ(stored(20003), "10002 - 10001 4 0 0 Checking");
    EXPECT_EQ(trips->entries().size(), 2);
    // The register shows Checking outside its folders, so the two moved rows leave it at once.
    EXPECT_EQ(shownNumbers(), (QList<int32_t>{20001, 20005}));
    // The rows are kept and updated. A move done as delete and insert would leave removal records
    // here.
    EXPECT_EQ(sql("SELECT count(*) FROM removedentries"), "0");

    // Back out of the folder onto the account: the folder holds the first of them no more.
    window->selectAccount(account("Checking"), trips);
    // The payload has to be made after the folder is selected, since 20004 is now a row of the
    // folder's register and no longer of the account's.
    const auto back = drag({20004});
    EXPECT_FALSE(dragAndDrop(list, rowOf(trips), back.get()).offered); // already there
    EXPECT_TRUE(dropOnAccount("Checking", *back).taken);
    EXPECT_EQ(stored(20004), "10001 - 0 0 256 30001 ");
    EXPECT_EQ(errorsShown, 0);
}

// Savings already holds 20003, the mirror of 20002. Moving 20002 there would make an entry that
// transfers to its own account, so the link must be dissolved and the mirror deleted, after the
// user has agreed.
TEST_F(TLMEntryDragDropTest, ATransferMovedIntoItsOwnTargetAsksAndOnOKLosesItsMirror)
{
    const QStringList before = databaseContents();
    // Cancel comes first because it must leave everything in place for the second pass, which
    // repeats the same drag and goes through with it.
    for (const qint64 answer : {1, 0}) { // Cancel, then OK
        SCOPED_TRACE(answer);
        prompter.asked.clear();
        prompter.answers = {answer};
        const auto data = drag({20002});
        EXPECT_EQ(dropOnAccount("Savings", *data).taken, answer == 0);
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked[0].statement,
                  "This Entry's To/From will be changed because it transfers to or from this Account.");
        EXPECT_TRUE(prompter.asked[0].message.contains("the Account \"Savings\""));
        if (answer == 1)
            EXPECT_EQ(databaseContents(), before);
    }
    // The linked account has turned from 10002 into a dash and the link flag from 4 into 0, but
    // the to/from text "Savings" stays as plain text.
    EXPECT_EQ(stored(20002), "10002 - - 0 0 0 Savings");
    EXPECT_EQ(sql("SELECT count(*) FROM entries WHERE number=20003"), "0");
    EXPECT_EQ(sql("SELECT count(*) FROM removedentries WHERE creator=0 AND number=20003"), "1");
    // The mirror's record is the only one: the moved entry itself does not count as removed.
    EXPECT_EQ(sql("SELECT count(*) FROM removedentries"), "1");
    EXPECT_EQ(entry(20003), nullptr);
    EXPECT_FALSE(entry(20002)->isLinked());
    EXPECT_EQ(entry(20002)->account(), account("Savings"));
    // Savings loses the mirror's 30 and gains the entry's -30, going from 30 to -30. Checking
    // stood at 12.5 - 30 - 5 - 7 = -29.5 and rises to 0.5 once the -30 has left.
    EXPECT_DOUBLE_EQ(account("Savings")->balance(), -30);
    EXPECT_DOUBLE_EQ(account("Checking")->balance(), 12.5 - 5 - 7);
}

// With Cash on the other side and Savings as the target, the link stays valid, so nothing is
// asked. Both halves need writing, though: 20005 changes its account, and 20006 must change its
// linked account from 10001 to 10002 and its to/from from Checking to Savings.
TEST_F(TLMEntryDragDropTest, ATransferMovedToAThirdAccountKeepsItsMirrorWhichNamesTheNewAccount)
{
    // The last row is selected; once it has gone the new last row is.
    entries->selectEntry(entry(20005));
    const auto data = drag({20005});
    EXPECT_TRUE(dropOnAccount("Savings", *data).taken);
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(stored(20005), "10002 - 10003 4 0 0 Cash");
    EXPECT_EQ(stored(20006), "10003 - 10002 4 0 0 Savings");
    // The rows were 20001, 20002, 20004 and 20005. With the selected last one gone, the selection
    // falls to 20004 and does not become empty.
    EXPECT_EQ(entries->selectedEntries(), QList<TLMAccountEntry *>{entry(20004)});
    EXPECT_TRUE(window->accountPreferencesChangedFlag());
}

TEST_F(TLMEntryDragDropTest, EntriesDroppedOnARegisterMoveIntoWhatItShows)
{
    // Made while Checking is shown, because 20001 is no row of the folder's register selected
    // next. The payload outlives that change of selection.
    const auto data = drag({20001});
    TLMAccountFolder *trips = account("Checking")->folders().constFirst().get();
    window->selectAccount(account("Checking"), trips);
    // Trips is empty, so the centre of the viewport is blank space: the drop must work without a
    // row under it.
    const DropResult result = dragAndDrop(view, view->viewport()->rect().center(), data.get());
    EXPECT_TRUE(result.offered);
    EXPECT_TRUE(result.taken);
    EXPECT_EQ(stored(20001), "10001 40001 0 0 0 0 ");
    EXPECT_EQ(shownNumbers(), QList<int32_t>{20001});
}

// Types belong to one account, so 30001 cannot go along to Savings. The ATM type there is a
// deposit type and does not match a debit type of the same name, so a new one has to be made.
TEST_F(TLMEntryDragDropTest, AResolvedEntryAsksAboutItsStatusAndItsDebitTypeIsMadeInTheTarget)
{
    prompter.answers = {1}; // Move & Clear
    const auto data = drag({20004});
    EXPECT_TRUE(dropOnAccount("Savings", *data).taken);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].statement,
              "Moving this Entry may change the Resolved balance and Reconciled status of both the Account "
              "\"Checking\" and the Account \"Savings\".");
    EXPECT_EQ(prompter.asked[0].buttonTitles, (QStringList{"Cancel", "Move & Clear", "Move & Preserve"}));
    EXPECT_EQ(prompter.asked[0].escapeButton, 0);
    EXPECT_EQ(entry(20004)->cleared(), false);
    const QString type = sql("SELECT typeNumber FROM entries WHERE number=20004");
    // Neither the old type nor the deposit type of the same name may be used. Matching by name
    // alone would give 30002 here.
    EXPECT_NE(type, "30001");
    EXPECT_NE(type, "30002");
    EXPECT_EQ(sql("SELECT name||' '||isDeposit||' '||accountNumber FROM types WHERE number=" + type),
              "ATM 0 10002");
    // Savings now has its deposit type and the new debit type, while Checking keeps its own: the
    // type is copied, not moved.
    EXPECT_EQ(sql("SELECT count(*) FROM types WHERE accountNumber=10002"), "2");
    EXPECT_EQ(sql("SELECT count(*) FROM types WHERE accountNumber=10001"), "1");
}

// Each case alters a genuine drag just enough that its entries no longer count as this run's and
// this document's. Pasting makes a new entry in Cash and leaves 20001 in Checking, where a move
// would have taken it away.
TEST_F(TLMEntryDragDropTest, PayloadsOfAnotherRunOrDocumentOrWithoutIdentitiesArePasted)
{
    const struct
    {
        const char *name;
        std::function<void(QMimeData &)> change;
    } cases[] = {
        {"another run",
         [](QMimeData &data) {
             data.setData(TLMPasteboardTypes::sessionIDData(),
                          QVPropertyListBinaryData(QStringLiteral("other")));
         }},
        {"another document",
         [](QMimeData &data) {
             data.setData(TLMPasteboardTypes::documentIDData(),
                          QVPropertyListBinaryData(QStringLiteral("other")));
         }},
        {"no process", [](QMimeData &data) { data.removeFormat(TLMPasteboardTypes::sessionIDData()); }},
        {"no document",
         [](QMimeData &data) {
             data.setData(TLMPasteboardTypes::documentIDData(), QVPropertyListBinaryData(QString()));
         }},
    };
    int pasted = 0;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh payload for each case, as the change is made in place and would otherwise carry
        // over into the next one.
        const auto data = drag({20001});
        ASSERT_NE(data, nullptr);
        each.change(*data);
        EXPECT_TRUE(dropOnAccount("Cash", *data).taken);
        ++pasted;
        EXPECT_EQ(stored(20001), "10001 - 0 0 0 0 ");
        // The document is not reset between cases, so the copies add up: one Lunch in Cash after
        // the first case, four after the last.
        EXPECT_EQ(sql("SELECT count(*) FROM entries WHERE accountNumber=10003 AND description='Lunch'"),
                  QString::number(pasted));
    }
}

TEST_F(TLMEntryDragDropTest, DamagedDragsAreRefusedAndMoveOrPasteNothing)
{
    // Turns the drag into one to be pasted, so that the contents of its entries matter and not
    // just their identifiers.
    const auto otherRun = [](QMimeData &data) {
        data.setData(TLMPasteboardTypes::sessionIDData(), QVPropertyListBinaryData(QStringLiteral("other")));
    };
    // Decodes the entries, takes the amount out of the first and encodes them again, so the data
    // stays a readable property list and the damage lies in the entry alone. The payload must hold
    // at least one entry, since list[0] is written without a check.
    const auto damageEntry = [](QMimeData &data) {
        QVariantList list = QVPropertyListFromData(data.data(TLMPasteboardTypes::entryData())).toList();
        QVariantMap first = list.value(0).toMap();
        first.remove(QStringLiteral("amount"));
        list[0] = first;
        data.setData(TLMPasteboardTypes::entryData(), QVPropertyListBinaryData(list));
    };
    const struct
    {
        const char *name;
        std::function<void(QMimeData &)> change;
    } cases[] = {
        {"own, an identifier of 8 bytes",
         [](QMimeData &data) {
             data.setData(TLMPasteboardTypes::draggedEntryData(),
                          QVPropertyListBinaryData(QVariantList{QByteArray(8, 0)}));
         }},
        {"own, identifiers that are no property list",
         [](QMimeData &data) {
             // These bytes are merely the signature that opens a binary property list, with
             // nothing after it, so a check of the first bytes alone would let them through.
             data.setData(TLMPasteboardTypes::draggedEntryData(), QByteArray("bplist00"));
         }},
        {"own, version 2",
         [](QMimeData &data) {
             data.setData(TLMPasteboardTypes::versionData(), QVPropertyListBinaryData(2));
         }},
        {"own, no entries", [](QMimeData &data) { data.removeFormat(TLMPasteboardTypes::entryData()); }},
        {"another run's, with a damaged entry",
         [&](QMimeData &data) {
             otherRun(data);
             damageEntry(data);
         }},
    };
    const QStringList before = databaseContents();
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const auto data = drag({20001});
        ASSERT_NE(data, nullptr);
        each.change(*data);
        const DropResult result = dropOnAccount("Cash", *data);
        // Only the outcome is fixed: whether the drag is turned away while hovering or at the drop
        // is left open.
        EXPECT_FALSE(result.taken);
        // Called directly, without drag events, so the window's own check is tested even where the
        // list has already refused the drag. The next line does the same for the register.
        EXPECT_FALSE(window->acceptDropInAccount(data.get(), account("Cash"), nullptr));
        EXPECT_FALSE(view->acceptsDrop(data.get(), nullptr));
        EXPECT_EQ(databaseContents(), before);
    }
    // Damaged data is refused silently, unlike a move that fails in the database, which reports an
    // error.
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMEntryDragDropTest, DropsAreRefusedOntoTheHoldingAccountALockedAccountOrTheSameRegister)
{
    const auto data = drag({20001});
    // 20001 already lies in Checking outside any folder, so there would be nothing to move.
    EXPECT_FALSE(dropOnAccount("Checking", *data).offered);
    account("Cash")->setAuthenticated(false);
    EXPECT_FALSE(dropOnAccount("Cash", *data).offered);
    EXPECT_FALSE(window->acceptDropInAccount(data.get(), account("Cash"), nullptr));
    // Here the second argument names the register itself as the source of the drag; the other
    // tests pass null.
    EXPECT_FALSE(view->acceptsDrop(data.get(), view));
    EXPECT_EQ(stored(20001), "10001 - 0 0 0 0 ");

    // All Accounts starts no drag.
    TLMAccountEntryOutlineViewController *all = window->allAccountsEntries_OutlineViewController();
    window->selectAllAccountsWithSubAccount(std::monostate());
    // Needed by the two checks below: without rows, index(0, 0) would be invalid and they would
    // prove nothing about real entries.
    ASSERT_GT(all->rowCount(), 0);
    EXPECT_FALSE(all->flags(all->index(0, 0)).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_EQ(all->mimeData({all->index(0, 0)}), nullptr);
}

// 20004 needs a new debit type in Savings, which the trigger refuses. 20001 has no type and could
// move on its own, but the move is all or nothing, so it must stay behind as well.
TEST_F(TLMEntryDragDropTest, AFailedMoveLeavesEveryTableAndTheEntriesInMemoryAsTheyWere)
{
    ASSERT_EQ(
        sqlite3_exec(document->database(),
                     "CREATE TRIGGER refuseTypes BEFORE INSERT ON types BEGIN SELECT RAISE(ABORT,'no'); END;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    const QStringList before = databaseContents();
    // An answer is needed because 20004 is resolved; without it the test would not reach the
    // refused insert.
    prompter.answers = {2}; // Move & Preserve
    const auto data = drag({20001, 20004});
    EXPECT_FALSE(dropOnAccount("Savings", *data).taken);
    EXPECT_EQ(errorsShown, 1);
    EXPECT_EQ(databaseContents(), before);
    EXPECT_EQ(entry(20004)->account(), account("Checking"));
    EXPECT_EQ(entry(20004)->type(), QVUIIDMake(0, 30001));
    // Still just the deposit type in memory: the type begun for the move must not linger in the
    // account after the database has refused it. Likewise Savings lists only the mirror 20003.
    EXPECT_EQ(account("Savings")->types().size(), 1);
    EXPECT_EQ(account("Savings")->allEntries().size(), 1);
    EXPECT_EQ(shownNumbers(), (QList<int32_t>{20001, 20002, 20004, 20005}));
}

TEST_F(TLMEntryDragDropTest, AMoveFailingAfterItsMirrorWentKeepsTheMirrorListedAndStored)
{
    // The transfer into its own target loses its mirror first; the entry's own row then fails.
    ASSERT_EQ(sqlite3_exec(document->database(),
                           "CREATE TRIGGER refuseMoves BEFORE UPDATE ON entries BEGIN SELECT "
                           "RAISE(ABORT,'no'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Taken after the trigger was made. The trigger blocks updates of entries but not deletions,
    // so the mirror can go before the failure comes.
    const QStringList before = databaseContents();
    prompter.answers = {0};
    const auto data = drag({20002});
    EXPECT_FALSE(dropOnAccount("Savings", *data).taken);
    EXPECT_EQ(errorsShown, 1);
    EXPECT_EQ(databaseContents(), before);
    // Rolling back the database is not enough: the mirror must be listed in its account again and
    // the link must hold in memory too. The assertion guards the dereference that follows.
    ASSERT_NE(entry(20003), nullptr);
    EXPECT_EQ(entry(20003)->account(), account("Savings"));
    EXPECT_EQ(account("Savings")->allEntries().size(), 1);
    EXPECT_TRUE(entry(20002)->isLinked());
    EXPECT_EQ(entry(20002)->account(), account("Checking"));
}

// A move of many entries writes them in runs; a transfer to the target among them still loses its
// link and mirror, and every other entry keeps its stored link columns and flags.
TEST_F(TLMEntryDragDropTest, AMoveOfManyEntriesStoresEachAsMovingItAloneWould)
{
    // The query adds entries 21001 to 21070 with amounts -1 to -70. Their link columns hold a
    // number but the null creator, so they are not linked: i = 3 gives entry 21003 with flags 2
    // and linked entry number 21. Code that tidied such leftovers while writing in bulk would be
    // caught.
    const QByteArray sqlWithMore =
        QByteArray(dragDropAccountsSQL) +
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<70) "
        "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
        "linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,typeCreator,"
        "typeNumber,folderCreator) SELECT 0,10001,0,21000+i,20260105,-i,(CASE WHEN i%3 THEN 1 ELSE 2 END),"
        "2147483647,i*7,2147483647,0,2147483647,0,2147483647 FROM n;";
    window = open(sqlWithMore.constData());
    ASSERT_NE(window, nullptr);
    window->selectAccount(account("Checking"), std::monostate());
    // SetUp's pointers belong to the window opened there, so the controller and the list are
    // fetched anew. The member view is not renewed and must not be used in this test.
    entries = window->entryOutlineViewController();
    list = window->accountsListView();
    // Covers the 71 plain entries. The account number is left out since the move changes it, and
    // the inner ORDER BY gives the joined text a steady order for the comparison.
    const char *kept = "SELECT group_concat(number||':'||linkedEntryCreator||'/'||linkedEntryNumber||'/'||"
                       "linkedAccountCreator||'/'||linkedAccountNumber||'/'||entryFlags, ' ') FROM "
                       "(SELECT * FROM entries WHERE number=20001 OR number>21000 ORDER BY number)";
    const QString keptBefore = sql(QString::fromLatin1(kept));
    // The transfer to Savings, a plain entry and the 70 added ones.
    QModelIndexList rows;
    // Runs through 20001 and 20002, then jumps to 21001 and goes on to 21070, which makes 72 rows.
    for (int32_t number = 20001; number <= 21070; number = number == 20002 ? 21001 : number + 1)
        rows.append(entries->index(int(entries->indexOfEntryWithIdee(QVUIIDMake(0, number))), 0));
    prompter.answers = {0};
    const std::unique_ptr<QMimeData> data(entries->mimeData(rows));
    EXPECT_TRUE(dropOnAccount("Savings", *data).taken);
    EXPECT_EQ(sql(QString::fromLatin1(kept)), keptBefore);
    // All 72 moved entries and no more: the mirror that was in Savings before would make 73 if it
    // had survived.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT count(*) FROM entries WHERE accountNumber=10002 AND folderCreator=%1")
                .arg(QVUIIDNullCreator)),
        QString::number(rows.size()));
    EXPECT_EQ(stored(20002), "10002 - - 0 0 0 Savings");
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM entries WHERE number=20003")), "0");
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(number) FROM removedentries")), "20003");
    // The two entries that were not dragged, 20004 and 20005.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM entries WHERE accountNumber=10001")), "2");
    EXPECT_EQ(errorsShown, 0);
}

class TLMFileDropTest : public TLMEntryDragDropTest
{
protected:
    void SetUp() override
    {
        TLMEntryDragDropTest::SetUp();
        // Replaces the window's import commands, so that no real import runs and each request ends
        // up in calls.
        window->setImportCommands(std::make_unique<FakeImportCommands>(&calls));
    }
    // Builds what a file manager would supply: file URLs and none of the register's own formats.
    // The tests use made-up paths, so it is the name that decides.
    static std::unique_ptr<QMimeData> files(const QStringList &paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }
    DropResult dropOnRegister(const QMimeData &data)
    {
        return dragAndDrop(view, view->viewport()->rect().center(), &data);
    }
    QStringList calls;
};

TEST_F(TLMFileDropTest, AStatementFileReachesItsImportCommandHalfASecondAfterTheDrop)
{
    // Started before the drop, so the time measured cannot come out shorter than the delay itself.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(dropOnRegister(*files({"/tmp/STATEMENT.OFX"})).taken);
    // The drop is accepted at once, but the import must not start inside the drop event.
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }, 3000));
    // The 20 milliseconds allow for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), TLMAccountsDocumentController::fileDropDelayMilliseconds - 20);
    EXPECT_EQ(calls, QStringList{"OFX /tmp/STATEMENT.OFX"});

    // Each suffix, in any case, has its command.
    const struct
    {
        const char *path;
        const char *call;
    } cases[] = {
        {"/tmp/a.Qmtf", "QIF /tmp/a.Qmtf"},
        {"/tmp/a.qif", "QIF /tmp/a.qif"},
        {"/tmp/a.QFX", "OFX /tmp/a.QFX"},
        {"/tmp/b.tsv", "Text /tmp/b.tsv"},
        {"/tmp/b.CSV", "Text /tmp/b.CSV"},
        {"/tmp/b.txt", "Text /tmp/b.txt"},
        {"/tmp/c.quickendata", "QEM /tmp/c.quickendata"},
        {"/tmp/c.QuickenEssentials", "QEM /tmp/c.QuickenEssentials"},
        {"/tmp/d.quicken", "Quicken /tmp/d.quicken"},
        {"/tmp/d.QUICKEN2016", "Quicken /tmp/d.QUICKEN2016"},
    };
    // Calling acceptFileDrop directly runs the command at once, so the delay belongs to the
    // handling of the drop event. The quickendata and QuickenEssentials suffixes also begin with
    // "quicken" but go to QEM, while QUICKEN2016 goes to Quicken, so testing for that beginning
    // alone would misroute them.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.path);
        calls.clear();
        EXPECT_TRUE(window->validateFilenamesPasteboardData(files({each.path}).get()));
        EXPECT_TRUE(window->acceptFileDrop({each.path}));
        EXPECT_EQ(calls, QStringList{each.call});
    }
}

TEST_F(TLMFileDropTest, OtherFileDragsAreRefused)
{
    // Two files are refused even though each could be imported alone.
    EXPECT_FALSE(dropOnRegister(*files({"/tmp/a.ofx", "/tmp/b.ofx"})).offered);
    // The name ends in the letters csv but has no dot, so it has no suffix. Comparing just the end
    // of the name would wrongly accept it.
    EXPECT_FALSE(dropOnRegister(*files({"/tmp/notacsv"})).offered);
    EXPECT_FALSE(dropOnRegister(*files({"/tmp/a.pdf"})).offered);
    EXPECT_FALSE(window->acceptFileDrop({"/tmp/notacsv"}));
    EXPECT_FALSE(window->acceptFileDrop({"/tmp/a.ofx", "/tmp/b.ofx"}));

    // Without import commands no file drop is offered.
    window->setImportCommands(nullptr);
    EXPECT_FALSE(dropOnRegister(*files({"/tmp/a.ofx"})).offered);
    QTest::qWait(TLMAccountsDocumentController::fileDropDelayMilliseconds + 50);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(TLMFileDropTest, NothingHappensWhileASheetIsOpen)
{
    // A sheet at the drop refuses it; a sheet that comes up before the import starts stops it.
    auto *sheet = new ZARNWindow(window->window());
    window->beginSheet(sheet);
    ASSERT_TRUE(window->windowHasAttachedSheet());
    // The same drop is taken a few lines below once the sheet has closed, so the sheet alone
    // accounts for the refusal.
    EXPECT_FALSE(dropOnRegister(*files({"/tmp/a.ofx"})).offered);
    window->endSheet(sheet);
    ASSERT_FALSE(window->windowHasAttachedSheet());
    EXPECT_TRUE(dropOnRegister(*files({"/tmp/a.ofx"})).taken);
    // Opened before control returns to the event loop, so the sheet is sure to be up when the
    // delay runs out. This covers a second check, made when the import is due and not at the drop.
    window->beginSheet(sheet);
    QTest::qWait(TLMAccountsDocumentController::fileDropDelayMilliseconds + 100);
    EXPECT_TRUE(calls.isEmpty());
    window->endSheet(sheet);
}

} // namespace

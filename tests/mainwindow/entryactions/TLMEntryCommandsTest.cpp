// The entry commands that change the selection without a question, in the real window: duplicate
// into the sheet, void, tax-deductible, the Entry menu's Types and Categories, a new schedule from
// an entry and the buttons under the register. Results are read back with SQL; a failed write must
// leave every table and every entry in memory as they were.
#include "mainwindow/TLMWindowSetUpFixture.h"

#include "app/TLMDocumentController.h"
#include "app/ZARNMainMenu.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "mainwindow/services/TLMApplicationShellServices.h"
#include "register/TLMSelectedEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "support/TestTableDump.h"
#include "widgets/outlines/ZARNOutlineView.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QWidget>

#include <sqlite3.h>

namespace {

// Checking: a deposit (Food), a plain debit, a transfer out to Savings, a reconciled debit, a void
// debit, a reconciled and imported check with two split lines, and a transfer out whose other half
// in Savings is reconciled. Savings: the two other halves and a deposit.
constexpr const char *commandEntriesSQL =
    "INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
    "('Checking',0,10001,28,0,0),('Savings',0,10002,28,0,0);"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Food',0,30001,0,2147483647,0),('Rent',0,30002,0,2147483647,0);"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
    "VALUES (0,10001,'Bill',0,40001,0,0,0);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
    "categoryCreator,categoryNumber,typeCreator,typeNumber,notes,folderCreator,toFrom,linkedEntryCreator,"
    "linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount) VALUES "
    "(0,10001,0,20001,20231201,100,-1,2,0,30001,NULL,NULL,'',2147483647,'Employer',NULL,NULL,NULL,NULL,100),"
    "(0,10001,0,20002,20231202,-20,-1,1,NULL,NULL,NULL,NULL,'',2147483647,'Grocer',NULL,NULL,NULL,NULL,-20),"
    "(0,10001,0,20003,20231203,-50,-1,5,NULL,NULL,NULL,NULL,'',2147483647,'Savings',0,20004,0,10002,-50),"
    "(0,10001,0,20005,20231204,-30,-1,16385,NULL,NULL,NULL,NULL,'',2147483647,'Garage',NULL,NULL,NULL,NULL,-"
    "30),"
    "(0,10001,0,20007,20231205,-5,-1,129,NULL,NULL,NULL,NULL,'',2147483647,'Kiosk',NULL,NULL,NULL,NULL,-5),"
    // debit, check, tax-deductible, void, cleared, split, imported, reconciled
    "(0,10001,0,20008,20231206,-70,512,1|16|64|128|256|512|8192|16384,0,30002,0,40001,'rent and fees',"
    "2147483647,'Landlord',NULL,NULL,NULL,NULL,-70),"
    "(0,10001,0,20009,20231207,-15,-1,5,NULL,NULL,NULL,NULL,'',2147483647,'Savings',0,20010,0,10002,-15),"
    "(0,10002,0,20004,20231203,50,-1,6,NULL,NULL,NULL,NULL,'',2147483647,'Checking',0,20003,0,10001,50),"
    "(0,10002,0,20010,20231207,15,-1,16390,NULL,NULL,NULL,NULL,'',2147483647,'Checking',0,20009,0,10001,15),"
    "(0,10002,0,20006,20231205,10,-1,2,NULL,NULL,NULL,NULL,'',2147483647,'Interest',NULL,NULL,NULL,NULL,10);"
    "INSERT INTO splitlineitems VALUES (0,20008,0,30002,'Landlord','rent',-60,-60),"
    "(0,20008,0,30001,'Landlord','fees',-10,-10);";

// A schedule sheet that keeps what it was handed and leaves saving held, as an open sheet does.
struct RecordingScheduleSheets : TLMScheduleSheetServices
{
    // Only records the call. Nothing here completes the sheet or gives saving back, so a test that
    // gets this far must call setCanSaveOrSync(true) itself if it needs saving again.
    void openScheduleSheet(TLMEntrySheetKind kind, TLMScheduleEditState &state, TLMAccountsDocument &,
                           const QString &) override
    {
        kinds.append(kind);
        schedules.append(state.editSchedule);
    }
    QList<TLMEntrySheetKind> kinds;
    // Shared ownership keeps a schedule readable even after the window's edit state lets go of it.
    // An index here matches the same index in kinds.
    QList<std::shared_ptr<TLMAccountSchedule>> schedules;
};

} // namespace

// SetUp opens a window on the ten entries above with Checking chosen. The tests select entries by
// number, run a command on the window or through a menu, and then read the result from the
// database with text and flag, from the entries in memory with memoryFlag, or from the menus with
// titles. Errors are counted rather than displayed, so a test can demand none or exactly one.
class TLMEntryCommandsTest : public TLMWindowSetUpFixture
{
protected:
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        // Stands in for the display of errors: it counts the call and empties the list, so that
        // the errors of one command are not still there at the next.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            ++errorsShown;
            errors.removeAllErrors();
        });
        openWith(commandEntriesSQL);
    }

    // Some tests call this again to replace the document halfway. Both account pointers are then
    // looked up anew, and one is null if the new document has no account of that name; without
    // Checking no account is chosen here.
    void openWith(const char *sql)
    {
        window = open(sql);
        ASSERT_NE(window, nullptr);
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        if (checking)
            window->selectAccount(checking, std::monostate());
    }
    TLMAccountEntryOutlineViewController &entries() { return *window->entryOutlineViewController(); }
    // Picks from the entries the register shows, so the result follows the register's order and
    // not that of the argument. A number that is not shown, such as 20004 while Checking is
    // chosen, makes the size check fail.
    void select(const QList<int32_t> &wanted)
    {
        QList<const TLMAccountEntry *> chosen;
        for (const auto &entry : entries().entries())
            if (wanted.contains(entry->idee().number))
                chosen << entry.get();
        entries().selectEntries(chosen);
        ASSERT_EQ(entries().selectedEntries().size(), wanted.size());
    }
    // Asks Checking first and then Savings, so a number that is not in Checking needs a document
    // with both accounts.
    TLMAccountEntry *entry(int32_t number) const
    {
        for (TLMAccount *holder : {checking, savings})
            if (const auto found = holder->entryWithIdee(QVUIIDMake(0, number)))
                return found.get();
        return nullptr;
    }
    // Rows come back joined by ";" and columns by "|", as in "Checking|30.0;Savings|25.0".
    QString text(const QString &sql) const
    {
        return TestQueryRows(document->database(), sql.toUtf8().constData());
    }
    // The stored flag of each entry, by number: "20001:1;20002:0".
    QString flag(int mask, const QList<int32_t> &numbers) const
    {
        QStringList found;
        // One query per number keeps the result in the order asked for. With mask 0x80, entry
        // 20007 with its flags 129 gives "20007:1".
        for (const int32_t number : numbers)
            found << QStringLiteral("%1:%2").arg(number).arg(
                text(QStringLiteral("SELECT (entryFlags & %1) != 0 FROM entries WHERE number=%2")
                         .arg(mask)
                         .arg(number)));
        return found.join(u';');
    }
    // Has the same form as flag, so one expected string serves for the database and for memory.
    QString memoryFlag(int mask, const QList<int32_t> &numbers) const
    {
        QStringList found;
        for (const int32_t number : numbers)
            found << QStringLiteral("%1:%2").arg(number).arg((entry(number)->entryFlags() & mask) != 0);
        return found.join(u';');
    }
    // Table names come from the main schema. A temporary trigger is listed in SQLite's separate
    // temp schema, so the refusing triggers of the failure test do not show up as a difference.
    QStringList databaseContents() const
    {
        QStringList contents;
        for (const QString &table :
             text("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name").split(u';'))
            contents << table + QLatin1Char(':') +
                            TestTableDump(document->database(), table.toUtf8().constData());
        return contents;
    }
    // The menus belong to the shared shell services and not to a window, so their content depends
    // on the latest selection or document.
    QMenu *typesMenu() const { return TLMApplicationShellServices::shared()->entryMenu_Types_Menu(); }
    QMenu *categoriesMenu() const
    {
        return TLMApplicationShellServices::shared()->entryMenu_Categories_Menu();
    }
    // The items' titles, a checked one marked with a leading "*", separators as "-".
    static QStringList titles(const QMenu *menu)
    {
        QStringList result;
        for (const QAction *item : menu->actions())
            result << (item->isSeparator()
                           ? QStringLiteral("-")
                           : (item->isChecked() ? QStringLiteral("*") : QString()) + item->text());
        return result;
    }
    // Returns the first item with that text, or null. Callers use the result at once, so the title
    // must be in the menu.
    static QAction *item(const QMenu *menu, const QString &title)
    {
        for (QAction *candidate : menu->actions())
            if (candidate->text() == title)
                return candidate;
        return nullptr;
    }

    CountingWindowController *window = nullptr;
    TLMAccount *checking = nullptr;
    TLMAccount *savings = nullptr;
    int errorsShown = 0;
};

TEST_F(TLMEntryCommandsTest, CommandsActOnTheSelectedEntriesOnceEachInRegisterOrder)
{
    // The split check's lines are shown under it.
    ZARNOutlineView &view = *entries().outlineView();
    // Returns the first row that yields the entry, or -1. Rows that yield no entry are passed
    // over.
    const auto rowOf = [&](int32_t number) {
        for (qint64 row = 0; row < view.numberOfRows(); ++row)
            if (const TLMAccountEntry *entry = entries().entryOfIndex(view.itemAtRow(row));
                entry && entry->idee().number == number)
                return row;
        return qint64(-1);
    };
    const qint64 check = rowOf(20008);
    ASSERT_GE(check, 0);
    // The lines open below the check, so its own row number stays valid; the two rows after it are
    // now its split lines.
    view.expand(view.itemAtRow(check));
    ASSERT_EQ(view.levelForRow(check + 2), 1) << "the check's lines are shown";
    struct Case
    {
        const char *what;
        std::vector<qint64> rows;
        QString numbers;
    };
    // rowOf runs here, after the expansion, so the row numbers already allow for the two extra
    // rows.
    const Case cases[] = {
        // A selected line brings in its entry's row.
        {"a line alone", {check + 2}, "20008"},
        {"entries on both sides of a line and its entry, given out of order",
         {rowOf(20009), check + 2, rowOf(20001), check, rowOf(20005)},
         "20001,20005,20008,20009"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        // The second case passes five rows but expects four entries, because the line and the
        // check's row both stand for 20008.
        view.selectRowIndexes(row.rows, false);
        QStringList numbers;
        for (const auto &entry : TLMSelectedEntries(entries()))
            numbers.append(QString::number(entry->idee().number));
        // Filtering the register's entries gives each selected one once and in order, so a
        // repeated or misplaced number in the other list fails the comparison.
        QStringList shown;
        for (const auto &entry : entries().entries())
            if (numbers.contains(QString::number(entry->idee().number)))
                shown.append(QString::number(entry->idee().number));
        EXPECT_EQ(numbers, shown) << "in the register's order";
        // Sorted only after the order has been checked, so the expected text does not depend on
        // how the register sorts. The numbers all have five digits, so sorting them as text is
        // also numeric.
        numbers.sort();
        EXPECT_EQ(numbers.join(u','), row.numbers);
    }
}

// Void is set on the whole selection as long as one entry in it lacks the flag, and cleared only
// when all have it. A reconciled entry blocks the change for itself and, in a transfer, for its
// other half.
TEST_F(TLMEntryCommandsTest, VoidTogglesTheSelectionWithOtherHalvesAndLeavesReconciledOnesAlone)
{
    constexpr int isVoid = 0x80;
    struct Case
    {
        const char *what;
        QList<int32_t> selection;
        QList<int32_t> watched;
        QString after;
    };
    // Each case runs on what the one before left.
    const Case cases[] = {
        {"a mixed selection becomes void", {20002, 20007}, {20002, 20007}, "20002:1;20007:1"},
        {"an all-void selection becomes valid", {20002, 20007}, {20002, 20007}, "20002:0;20007:0"},
        {"a reconciled entry is untouched", {20005}, {20005}, "20005:0"},
        {"so is a transfer whose other half is reconciled", {20009}, {20009, 20010}, "20009:0;20010:0"},
        {"one half voids the other", {20003}, {20003, 20004}, "20003:1;20004:1"},
    };
    // 20007 starts with flags 129 = 128 + 1 and is therefore void, which makes the first selection
    // mixed. 20010 has 16390 = 16384 + 4 + 2, and its reconciled bit is what protects 20009.
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        select(row.selection);
        window->voidEntry_MenuItem();
        // Database and memory are both checked, since a command could update one and miss the
        // other.
        EXPECT_EQ(flag(isVoid, row.watched), row.after);
        EXPECT_EQ(memoryFlag(isVoid, row.watched), row.after);
    }
    // Both accounts' stored balances leave the voided transfer out.
    EXPECT_EQ(text("SELECT name, balance FROM accounts ORDER BY number"), "Checking|30.0;Savings|25.0");
    // Savings keeps 15 + 10 = 25 once its 50 is void. Checking keeps 100 - 20 - 30 - 5 - 15 = 30,
    // as 20003 and 20008 are void and 20007 is valid again after the second case.
    EXPECT_DOUBLE_EQ(savings->balance(), 25);
    // The last case selected 20003 alone; voiding its other half in Savings does not add that half
    // to the selection.
    EXPECT_EQ(entries().selectedEntries().size(), 1) << "the selection stays";
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMEntryCommandsTest, TaxDeductibleIgnoresTheReconciledFlag)
{
    constexpr int tax = 0x40;
    // 20005 is reconciled, which would stop a void but must not stop this flag.
    select({20001, 20005});
    window->markEntryAsTaxDeductible_MenuItem();
    EXPECT_EQ(flag(tax, {20001, 20005}), "20001:1;20005:1");
    // Both entries have the flag by now, so the same toggle clears it on both.
    window->Entry_TaxDeductibleToggle();
    EXPECT_EQ(flag(tax, {20001, 20005}), "20001:0;20005:0");
    // One entry from its check box in the register, reconciled or not.
    window->currentOutlineViewController_TaxDeductible_CheckBox(*entry(20005));
    EXPECT_EQ(flag(tax, {20001, 20005}), "20001:0;20005:1");
    EXPECT_EQ(memoryFlag(tax, {20001, 20005}), "20001:0;20005:1");
    EXPECT_EQ(errorsShown, 0);
}

// A temporary trigger makes SQLite refuse one particular update. RAISE(ABORT) undoes only the
// failing statement, so anything the command wrote before it goes away only if the command rolls
// back its whole change.
TEST_F(TLMEntryCommandsTest, AFailedWriteLeavesEveryTableAndEveryEntryAsTheyWere)
{
    struct Case
    {
        const char *what;
        const char *refusal;
        QList<int32_t> selection;
        std::function<void()> command;
    };
    // The triggers refuse a late step where they can: the second entry, the other half of a
    // transfer, or the account row that holds the balance. The menu items are looked up when the
    // command runs, after the selection has been made, so they come from the menu as it stands
    // then.
    const Case cases[] = {
        {"void with a failing account row",
         "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.accounts BEGIN SELECT RAISE(ABORT, 'no'); END;",
         {20003, 20002},
         [this] { window->Entry_Void(); }},
        {"tax-deductible failing on the second entry",
         "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.entries WHEN new.number=20002 BEGIN "
         "SELECT RAISE(ABORT, 'no'); END;",
         {20001, 20002},
         [this] { window->Entry_TaxDeductibleToggle(); }},
        {"a category failing on the other half",
         "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.entries WHEN new.number=20004 BEGIN "
         "SELECT RAISE(ABORT, 'no'); END;",
         {20002, 20003},
         [this] { window->entryMenu_Categories_Action(item(categoriesMenu(), "Rent")); }},
        {"a type failing on the second entry",
         "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.entries WHEN new.number=20003 BEGIN "
         "SELECT RAISE(ABORT, 'no'); END;",
         {20002, 20003},
         [this] { window->entryMenu_Types_Action(item(typesMenu(), "Bill")); }},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        // TEMP keeps the trigger on this connection and out of the document's own schema.
        ASSERT_EQ(sqlite3_exec(document->database(), row.refusal, nullptr, nullptr, nullptr), SQLITE_OK);
        select(row.selection);
        // Taken after the selection is made, so that anything selecting might store is not
        // mistaken for a trace of the command.
        const QStringList before = databaseContents();
        // Flags, numbers and dates all go into one list of doubles so that a single comparison
        // covers them. The modified date is included because a refused change must not leave an
        // entry looking edited.
        const auto flagsOf = [this] {
            QList<double> state;
            for (const int32_t number : {20002, 20003, 20004})
                state << entry(number)->entryFlags() << entry(number)->category().number
                      << entry(number)->type().number << entry(number)->modifiedDate();
            return state;
        };
        const QList<double> memory = flagsOf();
        const double balances[] = {checking->balance(), savings->balance()};
        // Reset for each case, so the check below asks for exactly one error from this command.
        errorsShown = 0;
        row.command();
        EXPECT_EQ(errorsShown, 1);
        EXPECT_EQ(databaseContents(), before);
        EXPECT_EQ(flagsOf(), memory);
        EXPECT_DOUBLE_EQ(checking->balance(), balances[0]);
        EXPECT_DOUBLE_EQ(savings->balance(), balances[1]);
        // Saving has to be possible again even though the command failed.
        EXPECT_TRUE(document->canSaveOrSync());
        // The trigger has to go before the next case, which creates another under the same name.
        ASSERT_EQ(sqlite3_exec(document->database(), "DROP TRIGGER temp.refuse", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
}

TEST_F(TLMEntryCommandsTest, DuplicateCopiesAllButTheIdentifierAndTheReconciledAndImportedFlags)
{
    select({20008});
    window->duplicateEntry_MenuItem();
    ASSERT_TRUE(window->debitSheet()->isOpen());
    EXPECT_FALSE(document->canSaveOrSync()) << "saving waits for the sheet";
    const TLMAccountEntry &original = *entry(20008);
    // The copy belongs to the window's edit state, so it is read only while the sheet is open and
    // not after the cancel below.
    const TLMAccountEntry *copy = window->entryEditState().editEntry;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(window->entryEditState().editEntryIsNew);
    EXPECT_FALSE(QVUIIDEqual(copy->idee(), original.idee()));
    EXPECT_FALSE(copy->reconciled());
    EXPECT_FALSE(copy->isImported());
    // The two flags are known to be clear from the checks above, so adding them back must give the
    // original. The copy has 1 + 16 + 64 + 128 + 256 + 512 = 977, and with 8192 and 16384 that
    // makes 25553.
    EXPECT_EQ(copy->entryFlags() | TLMAccountEntry::ReconciledFlag | TLMAccountEntry::ImportedFlag,
              original.entryFlags())
        << "cleared, void, tax-deductible, check and split are kept";
    EXPECT_EQ(copy->checkNumber(), 512);
    EXPECT_EQ(copy->splitLineItems().size(), 2);
    EXPECT_TRUE(QVUIIDEqual(copy->category(), original.category()));
    EXPECT_TRUE(QVUIIDEqual(copy->type(), original.type()));
    EXPECT_EQ(copy->notes(), "rent and fees");
    window->DebitSheet_Cancel();
    EXPECT_TRUE(document->canSaveOrSync());
    // The document began with ten entries, so the cancelled copy was not written.
    EXPECT_EQ(text("SELECT count(*) FROM entries"), "10");

    // Two entries: nothing opens and saving is given back.
    select({20001, 20002});
    window->Entry_Duplicate();
    // Neither sheet may open, since 20001 is a deposit and 20002 a debit and either kind could
    // have decided which one to use.
    EXPECT_FALSE(window->debitSheet()->isOpen());
    EXPECT_FALSE(window->depositSheet()->isOpen());
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMEntryCommandsTest, DuplicatingATransferHalfMakesASecondIndependentTransfer)
{
    select({20003});
    window->Entry_Duplicate();
    ASSERT_TRUE(window->debitSheet()->isOpen());
    // The transfer's details travel in this dictionary beside the entry. It must name Savings as
    // the linked account for the OK below to write a second half there.
    ASSERT_TRUE(window->entryEditState().editEntryDictionary.has_value());
    EXPECT_TRUE(window->entryEditState().editEntryDictionary->linked);
    EXPECT_EQ(window->entryEditState().editEntryDictionary->linkedAccount, savings);
    ASSERT_TRUE(window->DebitSheet_OK());

    // Flag 4 marks both halves of a transfer in this data, so the count is the old debit half
    // 20003 plus its copy.
    EXPECT_EQ(
        text("SELECT count(*) FROM entries WHERE amount=-50 AND accountNumber=10001 AND entryFlags & 4"),
        "2");
    EXPECT_EQ(text("SELECT count(*) FROM entries WHERE amount=50 AND accountNumber=10002 AND entryFlags & 4"),
              "2");
    // The new pair points at each other; the old pair is as it was.
    EXPECT_EQ(text("SELECT count(*) FROM entries a JOIN entries b ON a.linkedEntryNumber=b.number AND "
                   "b.linkedEntryNumber=a.number WHERE a.number NOT IN (20003,20004,20009,20010) AND "
                   "a.amount=-50"),
              "1");
    EXPECT_EQ(text("SELECT linkedEntryNumber FROM entries WHERE number IN (20003,20004) ORDER BY number"),
              "20004;20003");
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMEntryCommandsTest, TheTypesSubmenuFollowsTheSelectionsKind)
{
    // With both kinds selected no list of types would fit, so the submenu is left empty, without
    // even "None".
    select({20001, 20002});
    EXPECT_TRUE(typesMenu()->actions().isEmpty()) << "a deposit and a debit";
    select({20002, 20008});
    EXPECT_EQ(titles(typesMenu()), QStringList({"Bill", "-", "*None"})) << "the first entry's type";
    // 20002 had no type and 20008 already had Bill, so this also covers an entry that does not
    // change. That 20008 is reconciled does not matter here.
    window->entryMenu_Types_Action(item(typesMenu(), "Bill"));
    EXPECT_EQ(text("SELECT typeNumber FROM entries WHERE number IN (20002,20008) ORDER BY number"),
              "40001;40001");
    // The menu is read again without a new selection, so the command itself must have refreshed
    // the check marks.
    EXPECT_EQ(titles(typesMenu()), QStringList({"*Bill", "-", "None"}));
    // "None" through the menu, as the user picks it.
    item(typesMenu(), "None")->trigger();
    // "None" is stored as the null creator constant and not as SQL NULL, which an = comparison
    // would not match. 20002 began with NULL, so a count of 2 shows that both rows were written.
    EXPECT_EQ(
        text(QStringLiteral("SELECT count(*) FROM entries WHERE number IN (20002,20008) AND typeCreator=%1")
                 .arg(QVUIIDNullCreator)),
        "2");
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMEntryCommandsTest, TheCategoriesSubmenuChecksEveryCategoryOfTheSelection)
{
    struct Case
    {
        QList<int32_t> selection;
        QStringList titles;
    };
    // An item is checked if at least one selected entry has that category. 20002 has none, so
    // adding it checks "None" beside the other two.
    const Case cases[] = {
        {{20001}, {"*Food", "Rent", "-", "None"}},
        {{20001, 20008}, {"*Food", "*Rent", "-", "None"}},
        {{20001, 20002, 20008}, {"*Food", "*Rent", "-", "*None"}},
    };
    for (const Case &row : cases) {
        select(row.selection);
        // The size of the selection is printed on failure and identifies the case, as the three
        // sizes differ.
        EXPECT_EQ(titles(categoriesMenu()), row.titles) << row.selection.size();
    }
    // One half of a transfer: the other half takes the category too.
    select({20003});
    item(categoriesMenu(), "Rent")->trigger();
    EXPECT_EQ(
        text("SELECT number, categoryNumber FROM entries WHERE number IN (20003,20004) ORDER BY number"),
        "20003|30002;20004|30002");
    // The other half is not in the shown account, so its entry in memory is checked separately
    // from its row.
    EXPECT_TRUE(QVUIIDEqual(entry(20004)->category(), QVUIIDMake(0, 30002)));
    EXPECT_EQ(titles(categoriesMenu()), QStringList({"Food", "*Rent", "-", "None"}));

    // This document has neither Checking nor Savings, so both pointers are null from here on and
    // entry can no longer be used.
    openWith("INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
             "('Cash',0,10001,28,0,0);");
    EXPECT_EQ(titles(categoriesMenu()), QStringList({"None"})) << "a document without categories";
}

TEST_F(TLMEntryCommandsTest, AnEntryBecomesAScheduleForTheScheduleSheet)
{
    // The test keeps its own reference, so the recorded calls stay readable after the window is
    // given other sheets.
    auto sheets = std::make_shared<RecordingScheduleSheets>();
    window->setScheduleSheets(sheets);
    select({20008});
    window->entryToSchedule_MenuItem();
    ASSERT_EQ(sheets->schedules.size(), 1);
    EXPECT_EQ(sheets->kinds, QList<TLMEntrySheetKind>({TLMEntrySheetKind::debit}));
    const TLMAccountSchedule &schedule = *sheets->schedules.front();
    // The entry has all three of these flags, so the schedule has to drop them while the
    // tax-deductible one survives.
    EXPECT_FALSE(schedule.reconciled() || schedule.isVoid() || schedule.isImported());
    EXPECT_TRUE(schedule.isTaxDeductible());
    EXPECT_EQ(schedule.account(), checking);
    EXPECT_EQ(schedule.date(), 20231206);
    EXPECT_EQ(schedule.splitLineItems().size(), 2);
    // The schedule needs an identifier of its own, as it must not pass for the entry it was made
    // from.
    EXPECT_FALSE(QVUIIDEqual(schedule.idee(), entry(20008)->idee()));
    EXPECT_TRUE(entry(20008)->reconciled()) << "the entry is not changed";
    EXPECT_FALSE(document->canSaveOrSync()) << "saving waits for the schedule sheet";
    // The recording sheet never finishes, so saving is given back by hand; otherwise the checks
    // below would see the hold left by this first schedule.
    document->setCanSaveOrSync(true);

    // Two entries: saving is held and given back, nothing opens.
    select({20001, 20002});
    window->Entry_EntryToSchedule();
    // Still the one schedule from the first part, so no sheet was asked for.
    EXPECT_EQ(sheets->schedules.size(), 1);
    EXPECT_TRUE(document->canSaveOrSync());
    // All Accounts: nothing at all.
    window->selectAccount(nullptr, std::monostate());
    window->Entry_EntryToSchedule();
    EXPECT_EQ(sheets->schedules.size(), 1);
    EXPECT_TRUE(document->canSaveOrSync());
    // Without schedule sheets saving is given back at once.
    window->selectAccount(checking, std::monostate());
    window->setScheduleSheets(nullptr);
    select({20001});
    window->Entry_EntryToSchedule();
    EXPECT_TRUE(document->canSaveOrSync());
    // No schedule may stay behind in the edit state when there is no sheet to take it over.
    EXPECT_EQ(window->scheduleEditState().editSchedule, nullptr);
}

TEST_F(TLMEntryCommandsTest, TheTransferButtonGivesWayInADocumentOfOneAccount)
{
    openWith("INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
             "('Checking',0,10001,28,0,0);"
             "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
             "folderCreator) VALUES (0,10001,0,20001,20231201,100,2,2147483647);");
    QWidget *main = window->window();
    // Qt reports a child as visible only when its parents are shown too, so the visibility checks
    // below need the window on screen.
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const auto control = [main](const char *name) { return main->findChild<QWidget *>(QLatin1String(name)); };
    QWidget *debit = control("debitEntry_Button");
    QWidget *transfer = control("transferEntry_Button");
    QWidget *edit = control("editEntry_Button");
    QWidget *remove = control("deleteEntry_Button");
    ASSERT_TRUE(debit && transfer && edit && remove);
    // Showing or hiding a button only posts a layout request. The first round delivers pending
    // events, activate applies the geometry at once, and the second round handles the events that
    // causes.
    const auto settle = [main] {
        QCoreApplication::processEvents();
        for (QLayout *layout : main->findChildren<QLayout *>())
            layout->activate();
        QCoreApplication::processEvents();
    };
    settle();
    EXPECT_TRUE(window->isTransferEntryButtonHidden());
    EXPECT_FALSE(transfer->isVisible());
    // Copied as the reference for the later layouts, since geometry() changes with each pass.
    const QRect oneAccountEdit = edit->geometry(), oneAccountDelete = remove->geometry();
    EXPECT_TRUE(edit->isEnabled() && remove->isEnabled());

    // A second account: Transfer comes back and Edit and Delete move right by its width and gap.
    auto second = std::make_shared<TLMAccount>();
    second->setName(QStringLiteral("Savings"));
    // The account is added in memory only, and choosing Checking again is what makes the window
    // look at the number of accounts.
    document->accounts().append(second);
    window->selectAccount(checking, std::monostate());
    settle();
    EXPECT_FALSE(window->isTransferEntryButtonHidden());
    EXPECT_TRUE(transfer->isVisible());
    // The distance between the two right edges is the Transfer button's width plus the gap before
    // it. If Debit ended at 100 and Transfer at 178, Edit and Delete would have to move by 78.
    const int shift = transfer->geometry().right() - debit->geometry().right();
    EXPECT_EQ(edit->geometry(), oneAccountEdit.translated(shift, 0));
    EXPECT_EQ(remove->geometry(), oneAccountDelete.translated(shift, 0));
    const QRect twoAccountsEdit = edit->geometry();

    // Back to one and to two again: the same two layouts exactly, and no drift on repeated calls.
    document->accounts().removeAll(second);
    window->selectAccount(checking, std::monostate());
    window->selectAccount(checking, std::monostate());
    settle();
    EXPECT_EQ(edit->geometry(), oneAccountEdit);
    // A hidden widget keeps its last geometry, so transfer->x() is still the place it had while
    // two accounts were present.
    EXPECT_EQ(edit->x(), transfer->x()) << "Edit takes the Transfer button's place";
    document->accounts().append(second);
    window->selectAccount(checking, std::monostate());
    settle();
    EXPECT_EQ(edit->geometry(), twoAccountsEdit);
    // The part below starts from one account again, with just the single entry.
    document->accounts().removeAll(second);

    // A filter that hides every entry turns Edit and Delete off.
    const bool kept = TLMPreferences::sharedPreferences()->saveFilterSettings();
    // The saved filter is taken up when the account is chosen, which is why the preference is on
    // around selectAccount. It is shared, so it is put back before the checks, where a failure
    // could otherwise leave it changed.
    TLMPreferences::sharedPreferences()->setSaveFilterSettings(true);
    checking->setEntryFilterType(3);
    checking->setEntryFilterData(QStringLiteral("nothing is called this"));
    window->selectAccount(checking, std::monostate());
    TLMPreferences::sharedPreferences()->setSaveFilterSettings(kept);
    EXPECT_TRUE(entries().entries().isEmpty());
    // The filter only hides the entry; the account still holds it, so the buttons must go by what
    // is shown.
    EXPECT_EQ(checking->entries().size(), 1);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    // Adding an entry does not depend on there being one to act on.
    EXPECT_TRUE(control("depositEntry_Button")->isEnabled());
}

// Triggers the items of the main menu itself instead of calling the window. They find their window
// through the shared document controller, so the document is lent to it for the duration.
TEST_F(TLMEntryCommandsTest, TheEntryMenuItemsReachTheFrontWindow)
{
    auto sheets = std::make_shared<RecordingScheduleSheets>();
    window->setScheduleSheets(sheets);
    select({20002});
    TLMDocumentController &documents = TLMDocumentController::sharedDocumentController();
    // Taken before the move, because this pointer is what gets the document back from the
    // controller.
    TLMAccountsDocument *held = document.get();
    // From here until removeDocument the fixture's document is empty, so helpers that read through
    // it, such as text and flag, have to wait.
    documents.addDocument(std::move(document));
    const ZARNMainMenu &menu = controller.mainMenu();
    ZARNMainMenu::itemWithTag(menu.entryMenu_Mark_Menu(), ZARNMainMenu::entryMarkVoidTag)->trigger();
    ZARNMainMenu::itemWithTag(menu.entryMenu_Mark_Menu(), ZARNMainMenu::entryMarkTaxDeductibleTag)->trigger();
    ZARNMainMenu::itemWithTag(menu.entryMenu(), ZARNMainMenu::entryToScheduleTag)->trigger();
    // This still opens the debit sheet although the schedule command before it has left saving
    // held.
    ZARNMainMenu::itemWithTag(menu.entryMenu(), ZARNMainMenu::entryDuplicateTag)->trigger();
    document = documents.removeDocument(held);
    EXPECT_EQ(flag(0x80 | 0x40, {20002}), "20002:1");
    // The check above is met by either bit, so this one asks for both: 128 + 64 = 192. An item
    // that reached the window twice would have toggled its bit off again.
    EXPECT_EQ(text("SELECT entryFlags & 192 FROM entries WHERE number=20002"), "192") << "each once";
    EXPECT_EQ(sheets->schedules.size(), 1);
    EXPECT_TRUE(window->debitSheet()->isOpen());
    window->DebitSheet_Cancel();
    document->setCanSaveOrSync(true); // the recording schedule sheet held saving
    EXPECT_TRUE(document->canSaveOrSync());
}

// Folders and smart folders in the real window: their sheets (names, the new smart folder's
// condition, the sheet that grows and shrinks with a fake filter editor, OK and Cancel), and their
// removal after the question answered by script, with the rows, tombstones and balances read back
// with SQL, the row chosen afterwards, and a failed removal that must change nothing.
#include "mainwindow/TLMWindowSetUpFixture.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "accountslist/TLMAccountsListModel.h"
#include "accountslist/TLMAccountsOutlineView.h"
#include "mainwindow/services/TLMFilterEditorServices.h"
#include "mainwindow/accountactions/TLMFolderEditSheet.h"
#include "mainwindow/accountactions/TLMSmartFolderEditSheet.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "support/TestTableDump.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"

#include <QLineEdit>
#include <QPushButton>

#include <sqlite3.h>

namespace {

// Checking (10001): a deposit of 100 of its own; the smart folder "Big" (40001); the folder "Old"
// (30001) holding a split debit of 30 and a transfer of 50 out to Savings, and the empty folder
// "Older" (30002). Savings (10002): the transfer's other half. The accounts list under Checking:
// Big, Old, Older; then Savings.
constexpr const char *foldersSQL =
    "INSERT INTO accounts (name,creator,number,version,balance,startingBalance,foldersOrder) VALUES "
    "('Checking',0,10001,28,20,0,'0-30001,0-30002'),('Savings',0,10002,28,50,0,NULL);"
    "INSERT INTO folders (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
    "('Old',0,30001,0,10001,5),('Older',0,30002,0,10001,5);"
    "INSERT INTO filters (name,creator,number,accountCreator,accountNumber,modifiedDate) VALUES "
    "('Big',0,40001,0,10001,5);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,toFrom,"
    "folderCreator,folderNumber,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,"
    "linkedAccountNumber,linkedExchangedAmount) VALUES "
    "(0,10001,0,20001,20240105,100,2,'Employer',2147483647,1,NULL,NULL,NULL,NULL,100),"
    "(0,10001,0,20002,20240106,-30,513,'Grocer',0,30001,NULL,NULL,NULL,NULL,-30),"
    "(0,10001,0,20003,20240107,-50,5,'Savings',0,30001,0,20004,0,10002,-50),"
    "(0,10002,0,20004,20240107,50,6,'Checking',2147483647,2,0,20003,0,10001,50);"
    "INSERT INTO splitlineitems (entryCreator,entryNumber,toFrom,description,amount,exchangedAmount) VALUES "
    "(0,20002,'Grocer','Bread',-10,-10),(0,20002,'Grocer','Milk',-20,-20);";

// dump() takes these one by one, so a failed removal is compared in each of them. The list holds
// the rows a folder's removal changes (entries, split lines, folders, the account's balance) and
// the tables of tombstones. A table that a removal starts to write must be added here, or the
// comparison won't notice a half-done change in it.
const char *const storedTables[] = {"entries",        "splitlineitems", "removedentries", "folders",
                                    "removedfolders", "accounts",       "filters",        "removedfilters"};

// A filter editor whose height the test sets; it announces each new size before it takes it.
class FakeFilterEditor : public TLMFilterEditorView
{
public:
    // Only the position and width of the offered frame are used. The height is fixed at 90,
    // whatever the frame says, so that the sheet test can calculate with a known number. The field
    // is a child of the editor and goes with it, while the filter is kept as a reference and must
    // outlive the editor.
    FakeFilterEditor(const QRect &frame, TLMFilter &filter, QWidget *parent)
        : TLMFilterEditorView(parent), edited(filter), field(new QLineEdit(this))
    {
        setGeometry(QRect(frame.topLeft(), QSize(frame.width(), 90)));
    }
    TLMFilter &filter() const override { return edited; }
    QWidget *initialFirstResponder() const override { return field; }
    // Nothing is resized in this line itself. The sheet test relies on the announcement leading to
    // the new size before the next step, because it takes each difference from editor->height().
    void setHeight(int height) { resizeAnnounced(QSize(width(), height)); }

private:
    TLMFilter &edited;
    QLineEdit *field;
};

} // namespace

// Each test starts with the document of foldersSQL open and Checking selected. Questions and
// errors go to handlers that write into the fields below, so a test sets `answer`, runs a menu
// command and then reads `asked` and `errorsShown`.
class TLMFoldersTest : public TLMWindowSetUpFixture
{
protected:
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        // The count goes up once for each display, however many errors the controller holds at
        // that moment. It is set before the document is opened, so errors shown while opening
        // count as well.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            ++errorsShown;
            errors.removeAllErrors();
        });
        // Stands in for the modal question. `answer` is read when the question comes, so a test
        // can change it between two removals. The result is the position of the button with that
        // text: with the buttons "OK,Cancel", "OK" gives 0 and "Cancel" gives 1. A text that no
        // button has gives -1.
        TLMAccountsDocumentController::setSubAccountRemoveAlertRunner([this](QVAlert &alert) -> qint64 {
            QStringList buttons;
            for (const QVAlertButton *button : alert.buttons())
                buttons << button->text();
            // The three parts are joined with '|' so that one comparison covers the statement, the
            // message and the order of the buttons.
            asked << alert.statement() + QLatin1Char('|') + alert.message() + QLatin1Char('|') +
                         buttons.join(u',');
            askedIconNull = alert.icon().isNull();
            return buttons.indexOf(answer);
        });
        openWith(foldersSQL);
    }
    void TearDown() override
    {
        // The runner holds `this`, and the maker set by the sheet test holds a reference to a
        // local variable of that test. Both are kept in static places that outlast the fixture, so
        // they must be cleared here, or a later test would call into objects that are gone.
        TLMAccountsDocumentController::setSubAccountRemoveAlertRunner(nullptr);
        TLMFilterEditorView::setMaker(nullptr);
        TLMWindowSetUpFixture::TearDown();
    }

    // Can be called again within a test to start over with other rows; window, checking and
    // savings then point into the new document, and pointers a test took earlier must be fetched
    // anew. The SQL has to contain accounts named Checking and Savings. A failed ASSERT leaves
    // just this function: called from SetUp it keeps the test body from running, but called from a
    // test body the test goes on.
    void openWith(const char *sql)
    {
        window = open(sql);
        ASSERT_NE(window, nullptr);
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        ASSERT_TRUE(checking && savings);
        window->selectAccount(checking, std::monostate());
    }
    // Letter case counts, and of two folders with the same name the first is returned. The pointer
    // stays owned by the account's list, so it must not be used after the folder's removal. Smart
    // folders are not searched, which one test uses to tell the two kinds apart.
    TLMAccountFolder *folderNamed(TLMAccount *owner, const QString &name) const
    {
        for (const auto &each : owner->folders())
            if (each->name() == name)
                return each.get();
        return nullptr;
    }
    // Rows come back joined with ';' and the columns of a row with '|', as in "Old;Older" or
    // "1|1|1|...". Real numbers keep their decimal, so a balance of 100 reads "100.0".
    QString text(const char *sql) const { return TestQueryRows(document->database(), sql); }
    // One string for each table, in the order of storedTables, so two dumps can be compared as
    // lists.
    QStringList dump() const
    {
        QStringList tables;
        for (const char *table : storedTables)
            tables << TestTableDump(document->database(), table);
        return tables;
    }
    // The names of the rows (shown after a space) under an account's (or All Accounts') row, in list order.
    QStringList listedUnder(const TLMAccountsListItem &parent) const
    {
        QStringList names;
        TLMAccountsListModel &model = *window->accountsListModel();
        const QModelIndex row = model.indexForItem(parent);
        for (int child = 0; child < model.rowCount(row); ++child)
            names << model.index(child, 0, row).data().toString().trimmed();
        return names;
    }
    // If there isn't exactly one selected row, the result is a text such as "<0 rows>". It matches
    // no real name, and the failed comparison then prints how many rows were selected.
    QString selectedRowName() const
    {
        const QModelIndexList rows = window->accountsListView()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().data().toString().trimmed()
                                : QStringLiteral("<%1 rows>").arg(rows.size());
    }
    // Just the number of each identity is kept, without its creator. That is enough here because
    // all entries in the test data have creator 0.
    QList<int32_t> registerNumbers() const
    {
        QList<int32_t> numbers;
        for (const auto &entry : window->entryOutlineViewController()->entries())
            numbers << entry->idee().number;
        return numbers;
    }
    // A new smart folder through its sheet, with OK.
    QString addSmartFolder()
    {
        // The name has to be read between the menu command and OK, while the sheet is still
        // editing the folder. What is returned is therefore the name the sheet proposed; whether
        // it was stored is for the caller to check. It is empty if no smart folder is being
        // edited.
        window->smartFolder_Add_MenuItem();
        const QString name = window->editSmartFolder() ? window->editSmartFolder()->name() : QString();
        window->smartFolderEditSheet()->smartFolderEditSheet_OK_Button()->click();
        return name;
    }

    CountingWindowController *window = nullptr;
    TLMAccount *checking = nullptr;
    TLMAccount *savings = nullptr;
    QStringList asked;
    // Starts as true, so a check that the icon was there can't pass unless a question has really
    // been asked.
    bool askedIconNull = true;
    // The text of the button to press in the next question; it stays in force until a test changes
    // it.
    QString answer = QStringLiteral("OK");
    int errorsShown = 0;
};

// Needs no window, as the function works from a list of names alone. A free base name is used
// without a number, and numbering starts at 2. The last case has a gap: 1 (the bare name), 2 and 4
// are taken, 2 in capitals, so 3 is chosen and not 5.
TEST(TLMFoldersNames, TheFirstNameThatNoOtherEqualsIgnoringCase)
{
    const struct
    {
        QStringList names;
        const char *expected;
    } cases[] = {
        {{}, "Smart Folder"},
        {{"Folder"}, "Smart Folder"},
        {{"smart folder"}, "Smart Folder 2"},
        {{"Smart Folder", "SMART FOLDER 2", "Smart Folder 4"}, "Smart Folder 3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLMAccountsDocumentController::freeSubAccountName(c.names, QStringLiteral("Smart Folder")),
                  QString::fromUtf8(c.expected))
            << c.names.join(u',').toStdString();
}

TEST_F(TLMFoldersTest, NewSmartFoldersOfAnAccountAreNamedInTurnStoredAndShown)
{
    // Savings has no smart folder in foldersSQL, so the first name comes without a number.
    window->selectAccount(savings, std::monostate());
    EXPECT_EQ(addSmartFolder(), "Smart Folder");
    EXPECT_EQ(addSmartFolder(), "Smart Folder 2");
    EXPECT_EQ(addSmartFolder(), "Smart Folder 3");

    EXPECT_EQ(listedUnder(savings), QStringList({"Smart Folder", "Smart Folder 2", "Smart Folder 3"}));
    EXPECT_EQ(text("SELECT name FROM filters WHERE accountNumber=10002 ORDER BY name"),
              "Smart Folder;Smart Folder 2;Smart Folder 3");
    // Stops the test before last() is called on an empty list, which Qt doesn't allow.
    ASSERT_FALSE(savings->smartFolders().isEmpty());
    EXPECT_EQ(window->currentSubAccount(), TLMAccount::SubAccount(savings->smartFolders().last().get()));
    EXPECT_EQ(selectedRowName(), "Smart Folder 3");
    EXPECT_TRUE(document->canSaveOrSync());

    // A name in other letter case is taken.
    checking->smartFolders().first()->setName(QStringLiteral("smart folder"));
    // Savings already uses the names up to "Smart Folder 3", yet Checking gets "Smart Folder 2".
    // Only the names within the chosen account count, and there "smart folder" is the one in the
    // way.
    window->selectAccount(checking, std::monostate());
    EXPECT_EQ(addSmartFolder(), "Smart Folder 2");
}

TEST_F(TLMFoldersTest, ANewSmartFolderShowsTodaysEntries)
{
    // Taken once and used for the rows as well as for the expected condition, so both sides
    // compare the same number. `arg` puts it in at both places marked %1, which dates 20001 and
    // 20003 today and leaves 20002 in January 2024.
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    const QByteArray rows = QStringLiteral("INSERT INTO accounts (name,creator,number,version) VALUES "
                                           "('Checking',0,10001,28),('Savings',0,10002,28);"
                                           "INSERT INTO entries (accountCreator,accountNumber,creator,number,"
                                           "date,amount,entryFlags,folderCreator) VALUES "
                                           "(0,10001,0,20001,%1,10,2,2147483647),"
                                           "(0,10001,0,20002,20240105,20,2,2147483647),"
                                           "(0,10001,0,20003,%1,-5,1,2147483647);")
                                .arg(today)
                                .toUtf8();
    openWith(rows.constData());
    // All three entries must be listed first. Otherwise the missing 20002 further down would not
    // prove that the new smart folder's condition took it out.
    ASSERT_EQ(registerNumbers().size(), 3);

    addSmartFolder();

    EXPECT_EQ(registerNumbers(), QList<int32_t>({20001, 20003}));
    // Follows the condition to its group and from there to its filter. This document was opened
    // without any filter, so the single row belongs to the smart folder just added, and its data
    // must be today's date number.
    EXPECT_EQ(text("SELECT c.category, c.logic, c.qualifier, c.data FROM filterconditions c JOIN "
                   "filterconditiongroups g ON g.creator=c.conditiongroupCreator AND "
                   "g.number=c.conditiongroupNumber JOIN filters f ON f.creator=g.filterCreator AND "
                   "f.number=g.filterNumber"),
              QStringLiteral("1|1|1|%1").arg(today));
}

TEST_F(TLMFoldersTest, ASmartFolderMadeUnderAllAccountsIsTheDocumentsAndStoredWithoutAnAccount)
{
    // With All Accounts chosen there is no current account, so the new smart folder goes to the
    // document's own list instead of an account's.
    window->selectAllAccountsWithSubAccount(std::monostate());
    EXPECT_EQ(addSmartFolder(), "Smart Folder");

    ASSERT_EQ(document->smartFolders().size(), 1);
    EXPECT_EQ(document->smartFolders().first()->account(), nullptr);
    EXPECT_EQ(text("SELECT accountCreator FROM filters WHERE name='Smart Folder'"),
              QString::number(QVUIIDNullCreator));
    // The row of All Accounts is looked up by the document controller, and the cast selects that
    // kind of list item from the window's more derived type.
    EXPECT_EQ(listedUnder(static_cast<TLMAccountsDocumentController *>(window)),
              QStringList({"Smart Folder"}));
    EXPECT_EQ(window->currentAccount(), nullptr);
    EXPECT_EQ(window->currentSubAccount(), TLMAccount::SubAccount(document->smartFolders().first().get()));
    // Checking still has just "Big" and Savings none, so the new smart folder wasn't added to an
    // account as well.
    EXPECT_TRUE(checking->smartFolders().size() == 1 && savings->smartFolders().isEmpty());

    // The drawer's Remove button takes it away again, and All Accounts is shown.
    window->account_Remove_Button();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(
        asked.first().startsWith("Are you sure you want to permanently remove the selected Smart Folder?"));
    EXPECT_TRUE(document->smartFolders().isEmpty());
    EXPECT_EQ(text("SELECT count(*) FROM filters WHERE name='Smart Folder'"), "0");
    EXPECT_EQ(window->currentAccount(), nullptr);
    // An empty SubAccount together with no current account stands for the All Accounts row itself.
    EXPECT_EQ(window->currentSubAccount(), TLMAccount::SubAccount());
    EXPECT_EQ(selectedRowName(), "All Accounts");
}

TEST_F(TLMFoldersTest, TheSmartFolderSheetGrowsAndShrinksAtItsBottomEdgeWithItsEditor)
{
    // The least editor first: the holder takes its size.
    window->smartFolder_Add_MenuItem();
    TLMSmartFolderEditSheet *sheet = window->smartFolderEditSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->filterView(), nullptr);
    EXPECT_EQ(sheet->smartFolderEditSheet_Filter_View()->size(), sheet->filterView()->size());
    const int plainHolderHeight = sheet->smartFolderEditSheet_Filter_View()->height();
    // The holder's height was read while the sheet was up; the sheet's own geometry is read after
    // closing and serves as the base for the fitted height below.
    sheet->smartFolderEditSheet_Cancel_Button()->click();
    const QRect plain = sheet->geometry();

    FakeFilterEditor *editor = nullptr;
    // Set only now, because the measurements above need the editor that comes without a maker. The
    // same sheet object is opened again afterwards, so `sheet` stays in use and just its editor
    // differs.
    TLMFilterEditorView::setMaker([&editor](const QRect &frame, TLMFilter &filter, QWidget *parent) {
        editor = new FakeFilterEditor(frame, filter, parent);
        return editor;
    });
    window->smartFolder_Add_MenuItem();
    ASSERT_NE(editor, nullptr);
    QWidget *holder = sheet->smartFolderEditSheet_Filter_View();
    const QRect fitted = sheet->geometry();
    // Screen coordinates grow downwards, so an unchanged top with a changed height means that the
    // bottom edge moved. The sheet grows by the difference between the editors and not by the full
    // 90: with a plain holder of 40 it would be 50 taller.
    EXPECT_EQ(fitted.top(), plain.top());
    EXPECT_EQ(fitted.width(), plain.width());
    EXPECT_EQ(fitted.height(), plain.height() + 90 - plainHolderHeight)
        << "the sheet took the editor's height";
    EXPECT_EQ(holder->size(), editor->size());

    // From the starting height of 90 the differences are +60, -90 and +30. They add up to 0, so
    // the last step brings the sheet back to its fitted height.
    const struct
    {
        const char *name;
        int height;
    } steps[] = {{"a condition more", 150}, {"two fewer", 60}, {"back", 90}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const QRect before = sheet->geometry();
        // Must be worked out before setHeight, since the editor's height is the new one
        // afterwards.
        const int delta = step.height - editor->height();
        editor->setHeight(step.height);
        EXPECT_EQ(sheet->geometry().top(), before.top());
        EXPECT_EQ(sheet->geometry().width(), before.width());
        EXPECT_EQ(sheet->geometry().height(), before.height() + delta);
        EXPECT_EQ(holder->size(), QSize(editor->width(), step.height));
    }
    sheet->smartFolderEditSheet_Cancel_Button()->click();
    EXPECT_EQ(sheet->filterView(), nullptr);
    EXPECT_TRUE(document->canSaveOrSync());
    // The one filter left is "Big" from foldersSQL, although the sheet was opened and cancelled
    // twice.
    EXPECT_EQ(text("SELECT count(*) FROM filters"), "1") << "Cancel stores nothing";
}

TEST_F(TLMFoldersTest, TheFolderSheetNeedsANameAndAcceptsAnotherFoldersName)
{
    window->folder_Add_MenuItem();
    TLMFolderEditSheet *sheet = window->folderEditSheet();
    ASSERT_NE(sheet, nullptr);
    QLineEdit *name = sheet->folderEditSheet_Name_Field();
    // The proposed name carries no number because neither "Old" nor "Older" equals "Folder".
    EXPECT_EQ(name->text(), "Folder");
    name->clear();
    sheet->folderEditSheet_OK_Button()->click();
    EXPECT_TRUE(sheet->isVisible()) << "an empty name keeps the sheet open";
    EXPECT_NE(window->editFolder(), nullptr);
    // Saving and syncing stay blocked while the sheet is up, and the refused OK must not release
    // them.
    EXPECT_FALSE(document->canSaveOrSync());
    EXPECT_EQ(text("SELECT count(*) FROM folders"), "2");

    // Free names are only a proposal: typing a name that another folder has is accepted.
    name->setText(QStringLiteral("Old"));
    sheet->folderEditSheet_OK_Button()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(document->canSaveOrSync());
    // Ordering by rowid gives the order of insertion, so the new row is the last one and the two
    // folders named "Old" can be told apart.
    EXPECT_EQ(text("SELECT name FROM folders ORDER BY rowid"), "Old;Older;Old");
    EXPECT_EQ(listedUnder(checking), QStringList({"Big", "Old", "Older", "Old"}));
    ASSERT_EQ(checking->folders().size(), 3);
    EXPECT_EQ(window->currentSubAccount(), TLMAccount::SubAccount(checking->folders().last().get()));

    // Renaming: Cancel keeps the old name; OK stores the new one.
    window->folder_Edit_MenuItem();
    name->setText(QStringLiteral("Renamed"));
    sheet->folderEditSheet_Cancel_Button()->click();
    EXPECT_EQ(checking->folders().last()->name(), "Old");
    window->folder_Edit_MenuItem();
    // The cancelled text "Renamed" was still typed into this same field, so the sheet must fill it
    // from the folder each time it opens.
    EXPECT_EQ(name->text(), "Old");
    name->setText(QStringLiteral("Renamed"));
    sheet->folderEditSheet_OK_Button()->click();
    // Still three rows: OK on an existing folder changes its row and adds none.
    EXPECT_EQ(text("SELECT name FROM folders ORDER BY rowid"), "Old;Older;Renamed");
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMFoldersTest, RemovingAFolderTakesItsEntriesAndUnlinksTheOtherHalf)
{
    TLMAccountFolder *old = folderNamed(checking, QStringLiteral("Old"));
    ASSERT_NE(old, nullptr);
    window->selectAccount(checking, old);
    // Refused first and then accepted on the same folder, which shows that a refusal leaves it fit
    // for removal.
    answer = QStringLiteral("Cancel");
    window->subAccount_Remove_MenuItem();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(),
              "Are you sure you want to permanently remove the selected Folder?|You can't undo "
              "this action.|OK,Cancel");
    EXPECT_FALSE(askedIconNull);
    EXPECT_EQ(window->currentSubAccount(), TLMAccount::SubAccount(old)) << "Cancel keeps the selection";
    EXPECT_EQ(text("SELECT count(*) FROM removedentries"), "0");
    EXPECT_TRUE(document->canSaveOrSync());

    answer = QStringLiteral("OK");
    window->subAccount_Remove_MenuItem();

    // Both entries in the folder get a tombstone. The other half of the transfer, 20004, lies in
    // Savings and is not removed.
    EXPECT_EQ(text("SELECT number FROM removedentries ORDER BY number"), "20002;20003");
    EXPECT_EQ(text("SELECT number FROM removedfolders"), "30001");
    EXPECT_EQ(text("SELECT name FROM folders"), "Older");
    EXPECT_EQ(text("SELECT count(*) FROM splitlineitems"), "0");
    // Checking stood at 100 - 30 - 50 = 20. Without the folder's debit and transfer the deposit of
    // 100 remains.
    EXPECT_EQ(text("SELECT balance FROM accounts WHERE number=10001"), "100.0");
    // Both halves of the transfer carry flag 4 (5 = 4 + 1 and 6 = 4 + 2). With 20003 gone, 20004
    // must lose that flag and its link, or it would point to an entry that no longer exists.
    EXPECT_EQ(text("SELECT entryFlags & 4, linkedEntryCreator FROM entries WHERE number=20004"),
              QStringLiteral("0|%1").arg(QVUIIDNullCreator));
    EXPECT_EQ(listedUnder(checking), QStringList({"Big", "Older"}));
    EXPECT_EQ(selectedRowName(), "Older") << "the row below";
    EXPECT_EQ(errorsShown, 0);
    EXPECT_TRUE(document->canSaveOrSync());
}

// The list reads Big, Old, Older, Savings. Below Big is Old and below Old is Older, but below
// Older is the row of an account, so the choice goes up to Old.
TEST_F(TLMFoldersTest, AfterARemovalTheRowBelowIsChosenUnlessItIsAnAccountsElseTheRowAbove)
{
    const struct
    {
        const char *removed;
        const char *chosen;
    } cases[] = {{"Big", "Old"}, {"Old", "Older"}, {"Older", "Old"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.removed);
        // Each case starts from a fresh document, so that all three rows are there again.
        openWith(foldersSQL);
        const QString name = QString::fromUtf8(c.removed);
        // "Big" is a smart folder, so folderNamed finds nothing and the other branch selects it.
        if (TLMAccountFolder *folder = folderNamed(checking, name))
            window->selectAccount(checking, folder);
        else
            window->selectAccount(checking, checking->smartFolders().first().get());
        window->AccountsList_SelectCurrentItem();
        asked.clear();
        window->subAccount_Remove_MenuItem();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().contains(name == "Big" ? "Smart Folder?" : "Folder?"));
        EXPECT_FALSE(listedUnder(checking).contains(name));
        EXPECT_EQ(selectedRowName(), QString::fromUtf8(c.chosen));
        EXPECT_EQ(window->currentAccount(), checking);
    }
    // The last row under an account, with the next account below: the row above.
    window->selectAccount(checking, checking->folders().first().get());
    // The last case left Big and Old. Removing Old selects Big, since Savings is below; the second
    // call then removes Big, and the row above that is Checking itself.
    window->subAccount_Remove_MenuItem();
    window->subAccount_Remove_MenuItem();
    EXPECT_EQ(selectedRowName(), "Checking");
    EXPECT_EQ(window->currentSubAccount(), TLMAccount::SubAccount());
}

TEST_F(TLMFoldersTest, AFailedFolderRemovalShowsTheErrorsAndKeepsEverything)
{
    TLMAccountFolder *old = folderNamed(checking, QStringLiteral("Old"));
    ASSERT_NE(old, nullptr);
    window->selectAccount(checking, old);
    window->AccountsList_SelectCurrentItem();
    // The folder's entry 20002 has two split lines, so the removal is bound to meet this trigger.
    // ABORT takes back the statement that failed but not the earlier ones of a transaction, so an
    // unchanged dump shows that the removal undid its other changes itself. A temporary trigger
    // belongs to this connection and is not written to the document.
    ASSERT_EQ(sqlite3_exec(document->database(),
                           "CREATE TEMP TRIGGER refuse BEFORE DELETE ON splitlineitems "
                           "BEGIN SELECT RAISE(ABORT,'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QStringList before = dump();
    const QList<int32_t> shown = registerNumbers();

    window->subAccount_Remove_MenuItem();

    EXPECT_EQ(errorsShown, 1);
    EXPECT_EQ(dump(), before);
    // The same object as before, not one of the same name made anew, so pointers held elsewhere to
    // the folder still hold.
    EXPECT_EQ(folderNamed(checking, QStringLiteral("Old")), old);
    EXPECT_EQ(old->entries().size(), 2);
    EXPECT_EQ(listedUnder(checking), QStringList({"Big", "Old", "Older"}));
    EXPECT_EQ(window->currentSubAccount(), TLMAccount::SubAccount(old));
    EXPECT_EQ(registerNumbers(), shown);
    EXPECT_EQ(selectedRowName(), "Old");
    // The balance in memory is checked apart from the dump, which covers just the stored one.
    EXPECT_DOUBLE_EQ(checking->balance(), 20);
    EXPECT_TRUE(document->canSaveOrSync());
}

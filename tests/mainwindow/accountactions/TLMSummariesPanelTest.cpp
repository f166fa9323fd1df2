// The All Accounts summaries in the real window: the list and its buttons and keys, the names of
// copies, the options sheet answered by a scripted stand-in, what reaches the database (read back
// with SQL), a write that fails, and the split view's divider and widening.
#include "mainwindow/TLMWindowSetUpFixture.h"

#include "mainwindow/accountactions/TLMAllAccountsSummaryPane.h"
#include "model/currencies/TLMCurrency.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/summaries/TLMAccountSummary.h"
#include "support/TestPrompter.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/tables/ZARNTableView.h"

#include <QLabel>

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QScrollArea>
#include <QSplitterHandle>

#include <sqlite3.h>

namespace {

// The options sheet as the tests answer it: each run calls the script, which plays the user.
struct ScriptedOptionsSheet : TLMAccountSummaryOptionsServices
{
    // Points to the fixture's sheetScript and is not a copy, so the script that counts is the one
    // set when the sheet runs. With no script the run returns at once and reports neither OK nor
    // Cancel.
    std::function<void(ScriptedOptionsSheet &)> *script = nullptr;
    // This and the delegate must be set before the sheet runs, because ok() and cancel() use them
    // without a check. Neither is owned here.
    TLMAccountSummary *summary = nullptr;
    TLMAccountSummaryOptionsDelegate *delegate = nullptr;
    void setAccountSummary(TLMAccountSummary *edited) override { summary = edited; }
    void setDelegate(TLMAccountSummaryOptionsDelegate *reported) override { delegate = reported; }
    // The script runs within this call. When a test's click() on a button returns, the sheet has
    // been answered and the result can be checked straight away.
    void runModalForWindow(QWidget *) override
    {
        if (script && *script)
            (*script)(*this);
    }
    // What the sheet does on OK: names the summary and reports.
    void ok(const QString &name)
    {
        // The name comes before the report, since the delegate takes the summary as it stands at
        // that moment, with its name deciding its place in the table.
        summary->setName(name);
        delegate->accountSummaryOptionsControllerDidOK(*this);
    }
    void cancel() { delegate->accountSummaryOptionsControllerDidCancel(*this); }
};

} // namespace

class TLMSummariesPanelTest : public TLMWindowSetUpFixture
{
protected:
    // No window is opened here. Each test calls openWithSummaries itself, which lets a test change
    // the sheet factory before the window exists.
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        // Counts displays and not single errors, and empties the controller as if the user had
        // dismissed them.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            ++errorsShown;
            errors.removeAllErrors();
        });
        TLMAccountsDocumentController::setAccountSummaryOptionsControllerFactory([this] {
            auto sheet = std::make_unique<ScriptedOptionsSheet>();
            // The address of the member is handed over, so a script assigned later in the test is
            // seen by sheets made earlier too.
            sheet->script = &sheetScript;
            return sheet;
        });
    }
    void TearDown() override
    {
        // The factory is static and holds `this`, so it must not outlast the fixture.
        TLMAccountsDocumentController::setAccountSummaryOptionsControllerFactory(nullptr);
        TLMWindowSetUpFixture::TearDown();
    }

    // A window whose document holds the named summaries, the first selected, in the summary mode.
    void openWithSummaries(const QStringList &names)
    {
        // With no account the window would ask for a first one.
        window =
            open("INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
                 "('Checking',0,10001,28,0,0);"
                 "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
                 "folderCreator,toFrom) VALUES (0,10001,0,20001,20231201,100,2,2147483647,'Employer');");
        ASSERT_NE(window, nullptr);
        auto &summaries = document->summaries();
        // Drops whatever summaries the document has after opening, so that exactly the given names
        // remain.
        summaries.clear();
        for (const QString &name : names) {
            auto summary = std::make_shared<TLMAccountSummary>();
            summary->setName(name);
            // Each summary needs an identity of its own, by which it is stored and remembered as
            // the selected one.
            summary->setIdee(document->nextIdee());
            summaries.append(summary);
        }
        // Needs at least one name, as constFirst() must not be called on an empty list.
        document->selectSummary(summaries.constFirst().get());
        // Puts the summaries into the database as well, so that storedNames() and the table start
        // out equal.
        ASSERT_TRUE(document->writeSummaries());
        window->window()->activateWindow();
        // The tests send real mouse and key events, so they wait until the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
        window->selectAllAccountsWithSubAccount({});
        window->allAccountsModeControl()->selectSegmentWithTag(11);
        // The segment was chosen in code, so the action is called by hand with the control as its
        // sender, the way a click would end.
        window->allAccountsModeControl(window->allAccountsModeControl());
        pane = window->allAccountsSummaryPane();
        ASSERT_NE(pane, nullptr);
        // Each test gives its names in alphabetical order, the order in which copies, new and
        // renamed summaries are expected later.
        ASSERT_EQ(tableNames(), names);
    }

    // Read from the table's model and not from the document, so that it shows what the user sees.
    // Tests compare it with storedNames() to catch the two drifting apart.
    QStringList tableNames() const
    {
        QStringList names;
        const QAbstractItemModel *model = pane->summariesTable()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }
    // Gives -1 when no row or more than one is selected.
    int selectedRow() const
    {
        const QModelIndexList rows = pane->summariesTable()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.constFirst().row() : -1;
    }
    // This is the document's choice, while selectedRow() is the table's. Checking both shows that
    // they agree.
    QString selectedName() const
    {
        return document->selectedSummary() ? document->selectedSummary()->name() : QString();
    }
    // The user picks a row of the table with the mouse.
    void clickRow(int row)
    {
        ZARNTableView *table = pane->summariesTable();
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        // The event goes to the viewport because visualRect() is in its coordinates and an item
        // view takes its mouse events there.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(selectedRow(), row);
    }
    // Returns the first column only, with the rows joined by ';'. If the SQL can't be prepared,
    // the statement stays null, the loop is skipped and the result is empty; finalizing a null
    // statement does nothing.
    QString text(const char *sql) const
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(document->database(), sql, -1, &statement, nullptr);
        QStringList rows;
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return rows.join(u';');
    }
    QString storedNames() const
    {
        // Summaries of All Accounts are stored with 0 for both parts of the account's identity.
        return text("SELECT name FROM summaries WHERE accountCreator=0 AND accountNumber=0 ORDER BY name");
    }

    CountingWindowController *window = nullptr;
    TLMAllAccountsSummaryPane *pane = nullptr;
    std::function<void(ScriptedOptionsSheet &)> sheetScript;
    int errorsShown = 0;
};

// A name ending in "copy", or in "copy" and a number from 1, in any letter case, is counted on
// instead of getting a second "copy". Counting goes up from the name's own number: "Cash copy 7"
// with 8 taken gives 9, though 1 to 6 are free. "copy 0" and "copy x" don't count as such endings,
// so " copy" is added to them. An empty name becomes "Untitled Summary".
TEST_F(TLMSummariesPanelTest, ACopyTakesTheNextFreeName)
{
    struct Case
    {
        const char *name;
        QStringList taken;
        const char *copy;
    };
    const Case cases[] = {
        {"Monthly", {"Monthly"}, "Monthly copy"},
        {"Monthly", {"Monthly", "Monthly copy"}, "Monthly copy 1"},
        {"Monthly copy", {"Monthly", "Monthly copy"}, "Monthly copy 1"},
        {"Monthly copy 1", {"Monthly", "Monthly copy", "Monthly copy 1"}, "Monthly copy 2"},
        {"Monthly copy 1", {"Monthly copy 1", "MONTHLY COPY 2"}, "Monthly copy 3"},
        {"Untitled Summary", {"Untitled Summary"}, "Untitled Summary copy"},
        {"Untitled Summary", {"Untitled Summary", "Untitled Summary copy"}, "Untitled Summary copy 1"},
        {"", {""}, "Untitled Summary"},
        {"Cash COPY", {"Cash COPY"}, "Cash COPY 1"},
        {"Cash copy 0", {"Cash copy 0"}, "Cash copy 0 copy"},
        {"Cash copy x", {"Cash copy x"}, "Cash copy x copy"},
        {"Cash copy 7", {"Cash copy 7", "Cash copy 8"}, "Cash copy 9"},
    };
    for (const Case &test : cases)
        EXPECT_EQ(
            TLMAccountsDocumentController::duplicateSummaryName(QString::fromUtf8(test.name), test.taken),
            QString::fromUtf8(test.copy))
            << test.name;
}

TEST_F(TLMSummariesPanelTest, DuplicateAddsTheCopyInNameOrderAndKeepsTheOriginalChosen)
{
    openWithSummaries({"Monthly", "Weekly"});
    pane->duplicateButton()->click();
    // Monthly is still the chosen one, so the second click copies it again and finds "Monthly
    // copy" taken.
    pane->duplicateButton()->click();
    EXPECT_EQ(tableNames(), QStringList({"Monthly", "Monthly copy", "Monthly copy 1", "Weekly"}));
    EXPECT_EQ(selectedName(), QStringLiteral("Monthly"));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(storedNames(), QStringLiteral("Monthly;Monthly copy;Monthly copy 1;Weekly"));

    clickRow(2);
    EXPECT_EQ(selectedName(), QStringLiteral("Monthly copy 1"));
    pane->duplicateButton()->click();
    EXPECT_EQ(storedNames(), QStringLiteral("Monthly;Monthly copy;Monthly copy 1;Monthly copy 2;Weekly"));
    // The new "Monthly copy 2" is placed at row 3, just below its original, so the selection stays
    // at row 2.
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMSummariesPanelTest, RemoveSelectsTheRowThatTookItsPlaceOrTheNewLastRowAndNeverTheLastSummary)
{
    openWithSummaries({"A", "B", "C", "D"});
    // Row 1 is B. Once it is gone, C moves up into row 1 and is selected there.
    clickRow(1);
    pane->removeButton()->click();
    EXPECT_EQ(tableNames(), QStringList({"A", "C", "D"}));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(selectedName(), QStringLiteral("C"));

    // Row 2 is now D, the last one. With nothing to move up, the selection falls to the new last
    // row, 1, which is C again. The Delete key takes the same way as the button.
    clickRow(2);
    QTest::keyClick(pane->summariesTable(), Qt::Key_Delete);
    EXPECT_EQ(tableNames(), QStringList({"A", "C"}));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(selectedName(), QStringLiteral("C"));
    EXPECT_EQ(storedNames(), QStringLiteral("A;C"));
    EXPECT_EQ(text("SELECT count(*) FROM removedsummaries"), QStringLiteral("2"));
    // The stored choice must follow the removal, or the document would remember a summary that is
    // gone.
    EXPECT_EQ(text("SELECT selectedSummaryNumber FROM general"),
              QString::number(document->selectedSummary()->idee().number));

    TestPrompter prompter;
    // A and C are left, so C goes without a question. The next click finds only A, which is
    // refused with a message, and A stays both in the table and in the database.
    pane->removeButton()->click();
    ASSERT_EQ(prompter.asked.size(), 0) << "two summaries: one may go";
    pane->removeButton()->click();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].statement, QStringLiteral("Unable to remove the selected Account Summary."));
    EXPECT_EQ(prompter.asked[0].message,
              QStringLiteral("The last Account Summary in a document can't be removed.  To remove it, create "
                             "a new Account Summary first."));
    EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList{"OK"});
    EXPECT_EQ(tableNames(), QStringList{"A"});
    EXPECT_EQ(storedNames(), QStringLiteral("A"));
}

TEST_F(TLMSummariesPanelTest, TheOptionsSheetAddsOrChangesASummaryOnOKAndNothingOnCancel)
{
    openWithSummaries({"Monthly", "Weekly"});
    const QString before = storedNames();
    sheetScript = [](ScriptedOptionsSheet &sheet) { sheet.cancel(); };
    // The new summary must leave no trace after Cancel, neither as a row nor in the database, and
    // saving must be possible again.
    pane->newButton()->click();
    EXPECT_EQ(tableNames(), QStringList({"Monthly", "Weekly"}));
    EXPECT_EQ(storedNames(), before);
    EXPECT_TRUE(document->canSaveOrSync());

    sheetScript = [this](ScriptedOptionsSheet &sheet) {
        EXPECT_FALSE(document->canSaveOrSync()) << "no save while the sheet is up";
        EXPECT_EQ(sheet.summary->name(), QStringLiteral("Untitled Summary"));
        // The new summary already has the entries of all accounts before the sheet is answered.
        EXPECT_EQ(sheet.summary->entries().size(), document->allAccountsEntries().size());
        sheet.ok(QStringLiteral("Quarterly"));
    };
    pane->newButton()->click();
    EXPECT_EQ(tableNames(), QStringList({"Monthly", "Quarterly", "Weekly"}));
    EXPECT_EQ(selectedName(), QStringLiteral("Quarterly"));
    // "Quarterly" sorts between Monthly and Weekly, so it lands in row 1, and the selection goes
    // there with it.
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(storedNames(), QStringLiteral("Monthly;Quarterly;Weekly"));
    EXPECT_TRUE(document->canSaveOrSync());

    // Return edits the chosen summary; a rename moves it into its place.
    sheetScript = [](ScriptedOptionsSheet &sheet) {
        EXPECT_EQ(sheet.summary->name(), QStringLiteral("Quarterly"));
        sheet.ok(QStringLiteral("Annual"));
    };
    QTest::keyClick(pane->summariesTable(), Qt::Key_Return);
    EXPECT_EQ(tableNames(), QStringList({"Annual", "Monthly", "Weekly"}));
    // "Annual" sorts before Monthly, so the summary moves from row 1 to row 0 and the selection
    // moves along. There are still three rows: the old name was replaced.
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(storedNames(), QStringLiteral("Annual;Monthly;Weekly"));

    sheetScript = [](ScriptedOptionsSheet &sheet) { sheet.cancel(); };
    pane->optionsButton()->click();
    EXPECT_EQ(selectedName(), QStringLiteral("Annual"));
    EXPECT_EQ(storedNames(), QStringLiteral("Annual;Monthly;Weekly"));
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMSummariesPanelTest, WithoutTheSheetNewAddsTheDefaultSummaryAndOptionsAndPrintAreOff)
{
    // Has to come before the window is opened, so that the pane is set up with no options sheet to
    // offer.
    TLMAccountsDocumentController::setAccountSummaryOptionsControllerFactory(nullptr);
    openWithSummaries({"Monthly"});
    EXPECT_FALSE(pane->optionsButton()->isEnabled());
    EXPECT_FALSE(pane->printButton()->isEnabled());
    EXPECT_EQ(pane->scrollView()->widget(), nullptr);
    using Pane = TLMAllAccountsSummaryPane;
    // The one entry is a deposit of 100 on a starting balance of 0, which gives a count of 1, a
    // balance and deposits of 100, and debits of 0.
    EXPECT_EQ(pane->quickSummaryField(Pane::entryCountField)->text(), QStringLiteral("1"));
    const auto money = [this](double amount) {
        // Formatted by the document's own currency, so the expected texts hold whatever the
        // currency's style is.
        return document->currency()->formatter()->stringForObjectValue(amount);
    };
    EXPECT_EQ(pane->quickSummaryField(Pane::balanceField)->text(), money(100));
    EXPECT_EQ(pane->quickSummaryField(Pane::depositsTotalField)->text(), money(100));
    EXPECT_EQ(pane->quickSummaryField(Pane::debitsTotalField)->text(), money(0));
    // With no sheet to ask, the summary is added and stored at once under its default name.
    pane->newButton()->click();
    EXPECT_EQ(tableNames(), QStringList({"Monthly", "Untitled Summary"}));
    EXPECT_EQ(selectedName(), QStringLiteral("Untitled Summary"));
    EXPECT_EQ(storedNames(), QStringLiteral("Monthly;Untitled Summary"));
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMSummariesPanelTest, AFailedWriteChangesNothingAndShowsTheErrors)
{
    openWithSummaries({"Monthly", "Weekly"});
    // Inserting and deleting are both refused, so adding and removing a summary can't succeed. The
    // triggers are temporary and belong to this connection alone.
    ASSERT_EQ(sqlite3_exec(document->database(),
                           "CREATE TEMP TRIGGER refuse_summaries BEFORE INSERT ON summaries "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                           "CREATE TEMP TRIGGER refuse_removals BEFORE DELETE ON summaries "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    pane->duplicateButton()->click();
    sheetScript = [](ScriptedOptionsSheet &sheet) { sheet.ok(QStringLiteral("Quarterly")); };
    pane->newButton()->click();
    // Two summaries are left, so the rule about the last one doesn't step in and the removal gets
    // as far as the database.
    pane->removeButton()->click();
    // One display for each of the three failed actions: Duplicate, New with OK, and Remove.
    EXPECT_EQ(errorsShown, 3);
    EXPECT_EQ(tableNames(), QStringList({"Monthly", "Weekly"}));
    EXPECT_EQ(document->summaries().size(), 2);
    EXPECT_EQ(storedNames(), QStringLiteral("Monthly;Weekly"));
    EXPECT_EQ(text("SELECT count(*) FROM removedsummaries"), QStringLiteral("0"));
    // New and Remove would both have moved the selection, so it must be back on the summary chosen
    // before.
    EXPECT_EQ(selectedName(), QStringLiteral("Monthly"));
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMSummariesPanelTest, TheDividerStaysBetweenItsLimitsAndAWiderWindowWidensTheSummaryOnly)
{
    openWithSummaries({"Monthly"});
    QSplitter *split = pane;
    // Handle 1 lies between the list and the summary; handle 0 of a QSplitter is not shown.
    QSplitterHandle *handle = split->handle(1);
    // Drags the divider so that its left edge would come to x, and returns the width the list got.
    // The list starts at 0, so that width is x itself unless a limit holds it back.
    const auto drag = [&](int x) {
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(x - handle->x(), 0));
        // Positions are relative to the handle, which has moved by now. The distance is therefore
        // worked out again, and after a free move to x it is 0.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(x - handle->x(), 0));
        return pane->summariesView()->width();
    };
    // 100 and 400 lie beyond the two limits and end at them; 200 lies between and is taken as it
    // is.
    EXPECT_EQ(drag(100), TLMAllAccountsSummaryPane::minimumListWidth);
    EXPECT_EQ(drag(400), TLMAllAccountsSummaryPane::maximumListWidth);
    EXPECT_EQ(drag(200), 200);

    // The split view 50 wider: the summary takes all of it.
    const int list = pane->summariesView()->width();
    const int summary = pane->scrollViewView()->width();
    pane->resize(pane->width() + 50, pane->height());
    EXPECT_EQ(pane->summariesView()->width(), list);
    EXPECT_EQ(pane->scrollViewView()->width(), summary + 50);
    // However the window's width changes, the list keeps its own.
    window->window()->resize(window->window()->width() + 50, window->window()->height());
    // The new window size reaches the pane through events, so these must be handled before
    // measuring.
    QApplication::processEvents();
    EXPECT_EQ(pane->summariesView()->width(), list);
    // The list, the handle and the summary fill the pane without a gap, so with an unchanged list
    // the summary must have taken up the whole change.
    EXPECT_EQ(pane->summariesView()->width() + pane->handleWidth() + pane->scrollViewView()->width(),
              pane->width());
}

// An account's summary tab in the real window with the real options sheet: the list, its buttons
// and their rules, what reaches the database (read back with SQL), the figures without an
// account, and writes that the database refuses.
#include "mainwindow/TLMWindowSetUpFixture.h"

#include "mainwindow/accountactions/TLMAllAccountsSummaryPane.h"
#include "model/summaries/TLMAccountSummary.h"
#include "reports/TLMAccountSummaryOptionsController.h"
#include "support/TestPrompter.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/tables/ZARNTableView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>

#include <sqlite3.h>

// Drives the account summary tab by clicking its real buttons, then checks each result from
// several sides: the table, the account object and the database. The base fixture supplies the
// document and the window. openWithSummaries must run first in a test, since it fills the window,
// checking and pane pointers that the other helpers use. Reported errors only raise a counter, so
// a test can provoke a refused write and carry on. TearDown takes back the sheet factory that
// SetUp installed.
class TLMAccountSummaryTabTest : public TLMWindowSetUpFixture
{
protected:
    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        // Counts each report and empties the controller at once, so errors from one step are not
        // still there when the next step reports.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            ++errorsShown;
            errors.removeAllErrors();
        });
        // The factory is static and outlives the fixture, which is why TearDown sets it back to
        // null.
        TLMAccountsDocumentController::setAccountSummaryOptionsControllerFactory(
            TLMMakeAccountSummaryOptionsController);
    }
    void TearDown() override
    {
        TLMAccountsDocumentController::setAccountSummaryOptionsControllerFactory(nullptr);
        TLMWindowSetUpFixture::TearDown();
    }

    // A window showing the summary tab of "Checking", which holds the named summaries, the first
    // selected.
    void openWithSummaries(const QStringList &names)
    {
        // The entry belongs to the account through the pair 0 and 10001. It is the single entry
        // that the count figure later shows as "1", and storedNames filters on the same pair. The
        // function returns void because ASSERT macros require that, so results go into members.
        window =
            open("INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
                 "('Checking',0,10001,28,0,25);"
                 "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
                 "folderCreator,toFrom) VALUES (0,10001,0,20001,20231201,100,2,2147483647,'Employer');");
        ASSERT_NE(window, nullptr);
        checking = account(QStringLiteral("Checking"));
        ASSERT_NE(checking, nullptr);
        QList<std::shared_ptr<TLMAccountSummary>> summaries;
        for (const QString &name : names) {
            auto summary = std::make_shared<TLMAccountSummary>();
            summary->setName(name);
            // Each summary takes its own identifier from the document, so the stored rows stay
            // distinct and the account can refer to its selected one.
            summary->setIdee(document->nextIdee());
            summaries.append(summary);
        }
        checking->setSummaries(summaries);
        // With an empty list, value(0) yields a null pointer where at(0) would assert.
        checking->setSelectedSummary(summaries.value(0));
        // The account's stored summaries are cleared before the new list is written, so the
        // database holds exactly the names given. This leaves no tombstones: a later test expects
        // zero rows in removedsummaries straight after opening.
        ASSERT_TRUE(checking->removeSummariesFromSQLite3(document->database()));
        ASSERT_TRUE(checking->writeSummariesToSQLite3(document->database()));
        window->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
        window->selectAccount(checking, std::monostate());
        window->accountModeControl()->selectSegmentWithTag(3);
        // The mode handler is called directly with the control as its sender, so it reads the
        // segment just selected and switches the tab without a simulated click.
        window->accountModeControl(window->accountModeControl());
        pane = window->accountSummaryPane();
        ASSERT_NE(pane, nullptr);
        // The table sorts by name, so callers must pass the names already in sorted order.
        ASSERT_EQ(tableNames(), names);
    }

    QStringList tableNames() const
    {
        QStringList names;
        const QAbstractItemModel *model = pane->summariesTable()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }
    int selectedRow() const
    {
        // No selection and a multiple selection both give -1, so a comparison with a real row also
        // proves that exactly one row is selected.
        const QModelIndexList rows = pane->summariesTable()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.constFirst().row() : -1;
    }
    QString selectedName() const
    {
        // Reads the account's own choice, not the table's highlight. Tests check it next to
        // selectedRow to show that the two agree.
        return checking->selectedSummary() ? checking->selectedSummary()->name() : QString();
    }
    void clickRow(int row)
    {
        ZARNTableView *table = pane->summariesTable();
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the table itself.
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(selectedRow(), row);
    }
    QString text(const char *sql) const
    {
        // Joins the first column of every row with semicolons, so rows Budget and Travel give
        // "Budget;Travel". SQL that fails to compile leaves the statement null: the loop is
        // skipped, finalizing null does nothing, and the result is empty.
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(document->database(), sql, -1, &statement, nullptr);
        QStringList rows;
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return rows.join(u';');
    }
    void exec(const char *sql) const
    {
        ASSERT_EQ(sqlite3_exec(document->database(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    QString storedNames() const
    {
        return text(
            "SELECT name FROM summaries WHERE accountCreator=0 AND accountNumber=10001 ORDER BY name");
    }
    // The options sheet as it shows on the window; null when it is not up.
    static QWidget *shownSheet()
    {
        // Searches all widgets, so it does not matter which parent the sheet has. The visibility
        // test skips a hidden sheet of the same name.
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->objectName() == u"options_Window" && widget->isVisible())
                return widget;
        return nullptr;
    }
    // The user presses New and then OK in the sheet with the name given.
    void addSummary(const QString &name = QString())
    {
        // The click returns while the sheet is still up, which lets the same function go on to
        // fill it in and confirm it.
        pane->newButton()->click();
        QWidget *sheet = shownSheet();
        ASSERT_NE(sheet, nullptr);
        // A null name keeps the default that the sheet offers, whereas an empty but non-null
        // string would be typed in as the name.
        if (!name.isNull())
            sheet->findChild<QLineEdit *>(QStringLiteral("name_Field"))->setText(name);
        sheet->findChild<QAbstractButton *>(QStringLiteral("ok_Button"))->click();
        // The sheet must be gone as soon as OK returns. This also holds when the database refuses
        // the write, as the refusal test uses the same helper.
        EXPECT_EQ(shownSheet(), nullptr);
    }

    CountingWindowController *window = nullptr;
    TLMAccount *checking = nullptr;
    TLMAllAccountsSummaryPane *pane = nullptr;
    // Counts calls of the display handler, not single errors, and runs on through the whole test.
    int errorsShown = 0;
};

TEST_F(TLMAccountSummaryTabTest, NewWithTheDefaultsListsUntitledSummaryChosenAndStored)
{
    openWithSummaries({"Budget"});
    EXPECT_EQ(pane->objectName(), QStringLiteral("accountSummary_SplitView"));
    EXPECT_EQ(pane->optionsButton()->objectName(), QStringLiteral("accountSummary_Change_Button"));
    addSummary();
    EXPECT_EQ(tableNames(), QStringList({"Budget", "Untitled Summary"}));
    EXPECT_EQ(selectedName(), QStringLiteral("Untitled Summary"));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(storedNames(), QStringLiteral("Budget;Untitled Summary"));
    // The join follows the selection stored in the account row. If that pointed to no stored
    // summary, the result would be empty.
    EXPECT_EQ(text("SELECT s.name FROM accounts a JOIN summaries s ON s.creator=a.selectedSummaryCreator AND "
                   "s.number=a.selectedSummaryNumber WHERE a.number=10001"),
              QStringLiteral("Untitled Summary"));
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_EQ(errorsShown, 0);

    // Renamed in the sheet, it moves to its sorted place and stays chosen.
    pane->optionsButton()->click();
    QWidget *sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QLineEdit *>(QStringLiteral("name_Field"))->setText(QStringLiteral("Annual"));
    sheet->findChild<QAbstractButton *>(QStringLiteral("ok_Button"))->click();
    // "Annual" sorts before "Budget", so the chosen summary moves from row 1 to row 0. Two names,
    // not three, show that the rename replaced the old one.
    EXPECT_EQ(tableNames(), QStringList({"Annual", "Budget"}));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(storedNames(), QStringLiteral("Annual;Budget"));
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountSummaryTabTest, DuplicatingBudgetThreeTimesNamesTheCopiesAndKeepsBudgetChosen)
{
    openWithSummaries({"Budget", "Travel"});
    // Each click copies the selected summary. Because Budget stays selected, the names count up
    // from "Budget copy"; had the selection moved to the copy, the second click would have
    // duplicated that instead.
    for (int copy = 0; copy < 3; ++copy)
        pane->duplicateButton()->click();
    const QStringList names = {"Budget", "Budget copy", "Budget copy 1", "Budget copy 2", "Travel"};
    EXPECT_EQ(tableNames(), names);
    EXPECT_EQ(storedNames(), names.join(u';'));
    EXPECT_EQ(selectedName(), QStringLiteral("Budget"));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountSummaryTabTest, RemoveSelectsTheRowThatTookItsPlaceOrTheNewLastAndLeavesATombstone)
{
    openWithSummaries({"A", "B", "C", "D"});
    // Removing B from row 1 moves C up into row 1, which becomes the selection.
    clickRow(1);
    pane->removeButton()->click();
    EXPECT_EQ(tableNames(), QStringList({"A", "C", "D"}));
    EXPECT_EQ(selectedName(), QStringLiteral("C"));
    EXPECT_EQ(selectedRow(), 1);
    // D is now the last row, at 2. Once it is gone there is no row 2, so the selection falls back
    // to C at row 1.
    clickRow(2);
    pane->removeButton()->click();
    EXPECT_EQ(tableNames(), QStringList({"A", "C"}));
    EXPECT_EQ(selectedName(), QStringLiteral("C"));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(storedNames(), QStringLiteral("A;C"));
    EXPECT_EQ(text("SELECT count(*) FROM removedsummaries"), QStringLiteral("2"));
    // Dated now, as seconds since 2001.
    const double now = double(QDateTime::currentSecsSinceEpoch() - 978307200);
    EXPECT_NEAR(text("SELECT max(removedDate) FROM removedsummaries").toDouble(), now, 60);
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMAccountSummaryTabTest, TheLastSummaryIsNeverRemoved)
{
    openWithSummaries({"Budget"});
    TestPrompter prompter;
    // Name and number are taken together, so a summary that was deleted and recreated under the
    // same name would still show as a change.
    const QString before = text("SELECT group_concat(name || number) FROM summaries");
    pane->removeButton()->click();
    // Stops the test here if nothing was asked, because constFirst below needs a non-empty list.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.constFirst().statement,
              QStringLiteral("Unable to remove the selected Account Summary."));
    EXPECT_EQ(
        prompter.asked.constFirst().message,
        QStringLiteral("The last Account Summary in an Account can't be removed.  To remove it, create a new "
                       "Account Summary first."));
    EXPECT_EQ(prompter.asked.constFirst().iconName, QStringLiteral("alert_icon"));
    EXPECT_EQ(tableNames(), QStringList({"Budget"}));
    EXPECT_EQ(text("SELECT group_concat(name || number) FROM summaries"), before);
    EXPECT_EQ(text("SELECT count(*) FROM removedsummaries"), QStringLiteral("0"));
}

TEST_F(TLMAccountSummaryTabTest, WithoutAnAccountTheButtonsAreOffAndTheFiguresEmpty)
{
    openWithSummaries({"Budget"});
    using Pane = TLMAllAccountsSummaryPane;
    // The figures are shown to be filled first; otherwise their emptiness after deselecting would
    // prove nothing.
    EXPECT_EQ(pane->quickSummaryField(Pane::entryCountField)->text(), QStringLiteral("1"));
    EXPECT_FALSE(pane->quickSummaryField(Pane::startingBalanceField)->text().isEmpty());
    window->Account_Deselect();
    for (QAbstractButton *button : {pane->newButton(), pane->duplicateButton(), pane->removeButton(),
                                    pane->printButton(), pane->optionsButton()})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    for (int field = 0; field < Pane::quickSummaryFieldCount; ++field)
        EXPECT_EQ(pane->quickSummaryField(Pane::QuickSummaryField(field))->text(), QString()) << field;
    EXPECT_EQ(pane->summariesTable()->model()->rowCount(), 0);
}

TEST_F(TLMAccountSummaryTabTest, ARefusedWriteChangesNothingAndShowsTheErrorsUntilTheDatabaseTakesIt)
{
    openWithSummaries({"Budget", "Travel"});
    // RAISE(ABORT) makes every insert into summaries fail but undoes only that statement. Anything
    // else the action changed, in the database or in memory, has to be put back by the program.
    exec("CREATE TRIGGER refuseSummaries BEFORE INSERT ON summaries BEGIN SELECT RAISE(ABORT, 'refused'); "
         "END;");
    addSummary(QStringLiteral("Q1"));
    EXPECT_EQ(errorsShown, 1);
    pane->duplicateButton()->click();
    EXPECT_EQ(errorsShown, 2);
    EXPECT_EQ(tableNames(), QStringList({"Budget", "Travel"}));
    EXPECT_EQ(storedNames(), QStringLiteral("Budget;Travel"));
    EXPECT_EQ(selectedName(), QStringLiteral("Budget"));
    EXPECT_TRUE(document->canSaveOrSync());
    exec("DROP TRIGGER refuseSummaries;");
    addSummary(QStringLiteral("Q1"));
    EXPECT_EQ(tableNames(), QStringList({"Budget", "Q1", "Travel"}));
    // A count of one shows that the refused attempt left no second Q1 behind.
    EXPECT_EQ(text("SELECT count(*) FROM summaries WHERE name='Q1'"), QStringLiteral("1"));

    // This time the summaries table accepts changes and only the tombstone is refused. Travel must
    // still be stored afterwards, so deletion and tombstone have to succeed or fail together.
    exec("CREATE TRIGGER refuseTombstones BEFORE INSERT ON removedsummaries BEGIN SELECT RAISE(ABORT, "
         "'refused'); "
         "END;");
    clickRow(2);
    pane->removeButton()->click();
    EXPECT_EQ(errorsShown, 3);
    EXPECT_EQ(tableNames(), QStringList({"Budget", "Q1", "Travel"}));
    EXPECT_EQ(storedNames(), QStringLiteral("Budget;Q1;Travel"));
    EXPECT_EQ(selectedName(), QStringLiteral("Travel"));
    EXPECT_EQ(selectedRow(), 2);
    exec("DROP TRIGGER refuseTombstones;");
    // No new click on the row is needed, since the refused removal left Travel selected.
    pane->removeButton()->click();
    EXPECT_EQ(tableNames(), QStringList({"Budget", "Q1"}));
    EXPECT_EQ(text("SELECT count(*) FROM removedsummaries"), QStringLiteral("1"));
    EXPECT_EQ(errorsShown, 3);
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountSummaryTabTest, TheButtonsServeAllAccountsWhileAllAccountsIsShown)
{
    openWithSummaries({"Budget"});
    const qsizetype before = document->summaries().size();
    window->selectAllAccountsWithSubAccount({});
    // The window's handler is called directly, so what the window currently shows decides whether
    // the new summary goes to the document or to an account.
    window->accountSummary_New_Button(nullptr);
    QWidget *sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QAbstractButton *>(QStringLiteral("ok_Button"))->click();
    EXPECT_EQ(document->summaries().size(), before + 1);
    // The account's own list and its stored rows stay as they were; only the document's list grew.
    EXPECT_EQ(checking->summaries().size(), 1);
    EXPECT_EQ(storedNames(), QStringLiteral("Budget"));
    EXPECT_TRUE(document->canSaveOrSync());
}

TEST_F(TLMAccountSummaryTabTest, AtTheNarrowestListNoButtonOrFigureIsCut)
{
    openWithSummaries({"Budget"});
    window->window()->resize(1100, 700);
    QSplitter *split = pane;
    for (const int list :
         {TLMAllAccountsSummaryPane::minimumListWidth, TLMAllAccountsSummaryPane::maximumListWidth}) {
        split->setSizes({list, split->width() - list});
        // Laying out can post further layout events, so the queue is run twice before anything is
        // measured.
        QApplication::processEvents();
        QApplication::processEvents();
        // If the splitter did not grant the requested width, the measurements below would be for
        // the wrong case, so the test stops.
        ASSERT_EQ(pane->summariesView()->width(), list);
        for (QAbstractButton *button : {pane->newButton(), pane->duplicateButton(), pane->removeButton(),
                                        pane->printButton(), pane->optionsButton()}) {
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            // Strictly greater, as a button exactly as wide as its text would have no room for its
            // frame.
            EXPECT_GT(button->width(), text) << button->text().toStdString() << " at " << list;
            // QRect::right() is left plus width minus one: a button at 10 that is 90 wide ends at
            // 99.
            EXPECT_LE(button->geometry().right(), pane->summariesView()->width()) << list;
        }
        for (int field = 0; field < TLMAllAccountsSummaryPane::quickSummaryFieldCount; ++field) {
            const QLabel *figure =
                pane->quickSummaryField(TLMAllAccountsSummaryPane::QuickSummaryField(field));
            EXPECT_GE(figure->width(), figure->sizeHint().width())
                << figure->text().toStdString() << " at " << list;
            EXPECT_LE(figure->geometry().right(), pane->summariesView()->width()) << list;
        }
    }
}

// The schedule tab and the schedule sheets in the real window: new, changed, duplicated and
// removed schedules read back from the working database with SQL, the table's texts and order,
// the Transfer button, the two questions OK may ask, and a write that fails.
#include "mainwindow/TLMWindowSetUpFixture.h"

#include "entries/TLMCurrencyExchangeHelperServices.h"
#include "entries/TLMSplitTableServices.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "schedules/TLMCustomSchedulePanel.h"
#include "schedules/TLMScheduleSheet.h"
#include "schedules/TLMScheduleSheetWindowServices.h"
#include "support/TestClock.h"
#include "support/TestTableDump.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/tables/ZARNViewBasedTableView.h"
#include "widgets/windows/QVAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sqlite3.h>

#include <functional>

namespace {

// With a single account there is no other side for a transfer, which the Transfer button and payee
// tests depend on.
constexpr const char *oneAccountSQL =
    "INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
    "('Checking',0,10001,28,0,0);";
constexpr const char *twoAccountsSQL =
    "INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
    "('Checking',0,10001,28,0,0),('Savings',0,10002,28,0,0);";

// A stored schedule of Checking: debit (flags 1) or deposit (2), its start, amount, repeat code and
// end rule.
QByteArray scheduleSQL(int32_t number, int flags, int32_t date, double amount, int code, int until = 1,
                       int untilValue = 1)
{
    // QString::arg replaces every place that has the same marker, so %1 fills both the number and
    // the payee, and %3 both the amount and the exchanged amount. For 50001 and -25 the row reads
    // 'Payee 50001' with -25 in both columns. The markers follow the column order, not the
    // parameter order: flags come second in the call but are %4. The closing semicolon lets
    // several results be joined into one script.
    return QStringLiteral(
               "INSERT INTO schedules (accountCreator,accountNumber,creator,number,date,amount,"
               "checkNumber,entryFlags,description,toFrom,notes,linkedExchangedAmount,modifiedDate,"
               "repeatIntervalType,repeatInterval,customIntervalType,customIntervalQualifier,"
               "customIntervalData,repeatUntilType,repeatUntil,alternateDayStyle,userModifiedDate) "
               "VALUES (0,10001,0,%1,%2,%3,-1,%4,'','Payee %1','',%3,5,%5,1,10,1,1,%6,%7,0,5);")
        .arg(number)
        .arg(date)
        .arg(amount)
        .arg(flags)
        .arg(code)
        .arg(until)
        .arg(untilValue)
        .toUtf8();
}

} // namespace

// Fixture for driving the tab and its sheets without any alert on screen. openWith loads a script
// and shows Checking's schedules; a test then opens a sheet through the window's actions, fills in
// its fields and calls OK or Cancel. Each alert goes to a runner that notes its statement in
// questions and returns answer, so a test sets answer before the step that may ask.
class TLMScheduleTabTest : public TLMWindowSetUpFixture
{
protected:
    // Tuesday 10 March 2026, midday in New York.
    TestClock clock{QDateTime(QDate(2026, 3, 10), QTime(17, 0), Qt::UTC)};
    // Null until openWith runs, and replaced together with checking at each further call, so
    // pointers taken from an earlier window must not be used after it.
    CountingWindowController *window = nullptr;
    TLMAccount *checking = nullptr;
    int errorsShown = 0;
    // Statements in the order asked, from both the sheets and the removal. They pile up until a
    // test clears them.
    QStringList questions;
    // What the runner returns for each alert: in these tests 0 goes ahead and 1 cancels or goes
    // back.
    qint64 answer = 0;
    // Makes the runner tick the alert's "don't show" box before it answers. Alerts without that
    // box are not affected.
    bool tickDontShow = false;

    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            ++errorsShown;
            errors.removeAllErrors();
        });
        // Takes the place of running the alert. The box has to be ticked before returning, because
        // the caller reads the alert once it has its answer.
        const auto runner = [this](QVAlert &alert) -> qint64 {
            questions << alert.statement();
            if (tickDontShow)
                if (auto *box = alert.window()->findChild<QAbstractButton *>(
                        QStringLiteral("scheduleMayNotRepeat_DontShow_Button")))
                    box->setChecked(true);
            return answer;
        };
        // Both setters keep a function that captures this fixture, so TearDown has to take them
        // out before the fixture is destroyed.
        TLMScheduleSheet::setAlertRunner(runner);
        TLMAccountsDocumentController::setScheduleDeleteAlertRunner(runner);
        // Whether a question comes depends on these shared preferences. A test that ticks the box
        // or turns confirmation off would otherwise silence the questions in a later test.
        TLMPreferences::sharedPreferences()->setDontShowScheduleMayNotRepeatAsExpected(false);
        TLMPreferences::sharedPreferences()->setScheduleRemoveConfirm(true);
    }
    void TearDown() override
    {
        TLMScheduleSheet::setAlertRunner(nullptr);
        TLMAccountsDocumentController::setScheduleDeleteAlertRunner(nullptr);
        TLMWindowSetUpFixture::TearDown();
    }
    // Tests call this in loops to begin each case with fresh tables. The account is selected
    // before the tab is entered, so the table shows Checking's schedules.
    void openWith(const QByteArray &sql)
    {
        window = open(sql.constData());
        ASSERT_NE(window, nullptr);
        checking = account(QStringLiteral("Checking"));
        ASSERT_NE(checking, nullptr);
        window->selectAccount(checking, std::monostate());
        window->ScheduleTab_Enter();
    }
    // The window keeps one sheet for each kind and uses it again, so a pointer from here stays
    // good across several openings in the same window.
    TLMScheduleSheet *sheet(bool debit) const
    {
        return TLMScheduleSheetOfKind(window->window(),
                                      debit ? TLMEntrySheetKind::debit : TLMEntrySheetKind::deposit);
    }
    TLMScheduleTableServices &table() const { return *window->scheduleTableDataSource(); }
    ZARNTableView *tableView() const
    {
        return window->window()->findChild<ZARNTableView *>(QStringLiteral("schedule_Table"));
    }
    // The row is the one shown after sorting, while the column is the model's number and does not
    // change when a header is dragged elsewhere.
    QString cell(int row, int column) const
    {
        return tableView()->model()->index(row, column).data().toString();
    }
    QString sql(const char *query) const { return TestQueryRows(document->database(), query); }
    void selectRow(int row) { table().selectRow(row); }
    // Opens whichever schedule the current sort puts first. Which of the two sheets comes up
    // depends on whether that schedule is a debit or a deposit.
    void editFirstRow()
    {
        selectRow(0);
        window->Schedule_Edit();
    }
};

TEST_F(TLMScheduleTabTest, ANewDepositScheduleStartsTodayMonthlyForeverAndIsListed)
{
    openWith(oneAccountSQL);
    // Item 0 of the menu opens the deposit sheet; item 1 opens the debit sheet.
    window->schedule_MenuItem(0);
    TLMScheduleSheet *deposit = sheet(false);
    ASSERT_TRUE(deposit && deposit->isOpen());
    EXPECT_EQ(deposit->DatePicker()->dateValue().date(), QDate(2026, 3, 10));
    EXPECT_EQ(deposit->Amount_Field()->text(), QStringLiteral("$ 0.00"));
    EXPECT_TRUE(deposit->RepeatInterval_Preset_Button_()->isChecked());
    EXPECT_EQ(deposit->RepeatInterval_Preset_PopUp_()->currentData().toInt(), TLMAccountSchedule::Monthly);
    EXPECT_EQ(deposit->RepeatInterval_Custom_Field_()->text(), QStringLiteral("1"));
    EXPECT_TRUE(deposit->RepeatUntil_Forever_Button()->isChecked());
    // Tomorrow waits in the disabled end date.
    EXPECT_FALSE(deposit->RepeatUntil_DatePicker()->isEnabled());
    EXPECT_EQ(deposit->RepeatUntil_DatePicker()->dateValue().date(), QDate(2026, 3, 11));
    EXPECT_TRUE(deposit->Mode_Control_()->segmentButton(1)->isEnabled()) << "the Split tab";

    ASSERT_TRUE(deposit->OK());
    EXPECT_FALSE(deposit->isOpen());
    // The untouched defaults as stored: today, nothing, deposit flag 2, repeat code 4 for monthly,
    // every 1, and end rule 1 for forever. The disabled end date of 11 March is not what decides
    // the rule.
    EXPECT_EQ(sql("SELECT date,amount,entryFlags & 3,repeatIntervalType,repeatInterval,repeatUntilType FROM "
                  "schedules"),
              QStringLiteral("20260310|0.0|2|4|1|1"));
    ASSERT_EQ(checking->schedules().size(), 1);
    EXPECT_EQ(tableView()->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("3/10/26"));
    EXPECT_EQ(table().selectedRows(), (QList<qint64>{0}));
}

// The sign lives in the database and not in the field: -25 is shown as $ 25.00, and a typed 30 is
// stored as -30.
TEST_F(TLMScheduleTabTest, TheDebitSheetShowsAndStoresAmountsWithoutSign)
{
    openWith(QByteArray(oneAccountSQL) + scheduleSQL(50001, 1, 20260401, -25, 4));
    editFirstRow();
    TLMScheduleSheet *debit = sheet(true);
    ASSERT_TRUE(debit && debit->isOpen());
    EXPECT_EQ(debit->Amount_Field()->text(), QStringLiteral("$ 25.00"));
    debit->Amount_Field()->setText(QStringLiteral("30"));
    ASSERT_TRUE(debit->OK());
    // The count matters as much as the amount: editing has to replace the stored row, not add a
    // second one.
    EXPECT_EQ(sql("SELECT count(*),amount FROM schedules"), QStringLiteral("1|-30.0"));
    // The copy took the stored schedule's place.
    ASSERT_EQ(checking->schedules().size(), 1);
    EXPECT_EQ(checking->schedules().front()->amount(), -30);
}

TEST_F(TLMScheduleTabTest, EndRulesAndAnUnknownRepeatCodeAreKept)
{
    // The first schedule has repeat code 0, which matches neither the preset nor the custom
    // choice; the second is monthly without an end. One tests that OK leaves alone what the sheet
    // cannot show, the other that a changed rule is stored.
    openWith(QByteArray(oneAccountSQL) + scheduleSQL(50001, 2, 20260401, 10, 0) +
             scheduleSQL(50002, 2, 20260402, 10, 4));
    // Code 0: neither repeat cell, and OK keeps it.
    editFirstRow();
    TLMScheduleSheet *deposit = sheet(false);
    ASSERT_TRUE(deposit->isOpen());
    EXPECT_FALSE(deposit->RepeatInterval_Preset_Button_()->isChecked());
    EXPECT_FALSE(deposit->RepeatInterval_Custom_Button_()->isChecked());
    ASSERT_TRUE(deposit->OK());
    EXPECT_EQ(sql("SELECT repeatIntervalType FROM schedules WHERE number=50001"), QStringLiteral("0"));

    // Forever, then Date: tomorrow is stored unless another date is picked.
    table().selectSchedule(checking->scheduleWithIdee(QVUIIDMake(0, 50002)));
    // The sheet pointer from the first schedule is used again here, as both are deposits.
    window->Schedule_Edit();
    deposit->RepeatUntil_Date_Button()->click();
    EXPECT_TRUE(deposit->RepeatUntil_DatePicker()->isEnabled());
    ASSERT_TRUE(deposit->OK());
    // Rule 3 ends on a date. Tomorrow was already waiting in the picker, so 20260311 is stored
    // though no date was picked.
    EXPECT_EQ(sql("SELECT repeatUntilType,repeatUntil FROM schedules WHERE number=50002"),
              QStringLiteral("3|20260311"));
}

TEST_F(TLMScheduleTabTest, CancelWritesNothingEvenAfterTheRuleChanged)
{
    openWith(QByteArray(oneAccountSQL) + scheduleSQL(50001, 2, 20260401, 10, 4));
    // A cancelled new schedule comes first: the count has to stay at the one row loaded.
    window->schedule_MenuItem(1);
    sheet(true)->Cancel();
    EXPECT_EQ(sql("SELECT count(*) FROM schedules"), QStringLiteral("1"));
    EXPECT_EQ(checking->schedules().size(), 1);

    const QString before = TestTableDump(document->database(), "schedules");
    editFirstRow();
    TLMScheduleSheet *deposit = sheet(false);
    deposit->RepeatInterval_Custom_Button_()->click();
    // The index is set from code, so the handler that a user's choice would reach is called by
    // hand on the next line. Other tests here do the same with pop-ups, segments and fields.
    deposit->RepeatInterval_Custom_PopUp_()->setCurrentIndex(1);
    deposit->RepeatInterval_Custom_PopUp();
    // The weekday comes from the start date: 1 April 2026 is a Wednesday.
    EXPECT_EQ(deposit->ScheduleDescription_Field()->text(), QStringLiteral("Every week on Wednesday"));
    deposit->Cancel();
    EXPECT_EQ(TestTableDump(document->database(), "schedules"), before);
    // The sheet works on a copy, so the account's own schedule must still be monthly, not just the
    // stored row.
    EXPECT_EQ(checking->schedules().front()->repeatIntervalType(), TLMAccountSchedule::Monthly);
}

// The colon separates levels: "Home:Repairs" makes both Home and Repairs, and the schedule is
// given the last level, Repairs.
TEST_F(TLMScheduleTabTest, ANewCategoryNameMakesEveryLevel)
{
    openWith(oneAccountSQL);
    window->Schedule_Debit();
    TLMScheduleSheet *debit = sheet(true);
    debit->Category_Box()->setText(QStringLiteral("Home:Repairs"));
    ASSERT_TRUE(debit->OK());
    EXPECT_EQ(sql("SELECT name FROM categories WHERE name IN ('Home','Repairs') ORDER BY name"),
              QStringLiteral("Home;Repairs"));
    EXPECT_EQ(sql("SELECT c.name FROM schedules s JOIN categories c ON c.creator=s.categoryCreator AND "
                  "c.number=s.categoryNumber"),
              QStringLiteral("Repairs"));
}

TEST_F(TLMScheduleTabTest, TheDateColumnSaysCompleteOrDisabledAndHeadersSortBothWays)
{
    // With today at 10 March, 50001 is still to come on 20 March, and 50003 shows its start of 5
    // March though that has passed. 50002 starts on 1 February under an end date of 31 January, so
    // it has no date left and reads Complete.
    openWith(QByteArray(oneAccountSQL) + scheduleSQL(50001, 2, 20260320, 10, 0) +
             scheduleSQL(50002, 2, 20260201, 20, 0, 3, 20260131) + scheduleSQL(50003, 2, 20260305, 30, 0));
    // Each click flips the direction: the first one sorts descending (the used-up one first), the
    // next ascending.
    QHeaderView *header = tableView()->horizontalHeader();
    const auto amounts = [this] {
        QStringList texts;
        for (int row = 0; row < 3; ++row)
            texts << cell(row, 3);
        return texts.join(u' ');
    };
    const auto dates = [this] { return cell(0, 0) + u' ' + cell(1, 0) + u' ' + cell(2, 0); };
    Q_EMIT header->sectionClicked(0);
    EXPECT_EQ(dates(), QStringLiteral("Complete 3/20/26 3/5/26"));
    Q_EMIT header->sectionClicked(0);
    EXPECT_EQ(dates(), QStringLiteral("3/5/26 3/20/26 Complete"));
    Q_EMIT header->sectionClicked(3);
    const QString byAmount = amounts();
    Q_EMIT header->sectionClicked(3);
    // The test fixes no particular order for amounts, just that a second click on the same header
    // changes it.
    EXPECT_NE(amounts(), byAmount);

    // The account's switch outranks each schedule's own state: the date column shows this text in
    // place of a date or Complete.
    checking->setSchedulesDisabled(true);
    tableView()->viewport()->update();
    EXPECT_EQ(cell(0, 0), QStringLiteral("Schedules disabled in this Account"));
}

// Follows three schedules down to none: a cancelled removal, a confirmed one of two rows, then one
// without a question. Each removed schedule must leave a row in removedschedules.
TEST_F(TLMScheduleTabTest, DeleteAsksThenRemovesEverySelectedScheduleWithATombstone)
{
    openWith(QByteArray(oneAccountSQL) + scheduleSQL(50001, 2, 20260320, 10, 4) +
             scheduleSQL(50002, 2, 20260321, 20, 4) + scheduleSQL(50003, 2, 20260322, 30, 4));
    tableView()->selectAll();
    answer = 1; // Cancel
    window->Schedule_Delete();
    ASSERT_EQ(questions,
              QStringList{QStringLiteral("Are you sure you want to permanently remove these Schedules?")});
    EXPECT_EQ(sql("SELECT count(*) FROM schedules"), QStringLiteral("3"));

    answer = 0;
    tableView()->clearSelection();
    // Built by hand because two rows are wanted at once. Each range runs across columns 0 to 5 so
    // that whole rows are selected.
    QItemSelection rows;
    for (int row : {1, 2})
        rows.select(tableView()->model()->index(row, 0), tableView()->model()->index(row, 5));
    tableView()->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    window->Schedule_Delete();
    EXPECT_EQ(sql("SELECT count(*) FROM schedules"), QStringLiteral("1"));
    // Two tombstones for the two removed; the cancelled attempt before left none.
    EXPECT_EQ(sql("SELECT count(*) FROM removedschedules"), QStringLiteral("2"));
    EXPECT_EQ(checking->schedules().size(), 1);
    // The new last row is selected.
    EXPECT_EQ(table().selectedRows(), (QList<qint64>{0}));

    // Without the confirmation nothing is asked.
    TLMPreferences::sharedPreferences()->setScheduleRemoveConfirm(false);
    questions.clear();
    // Removes the schedule that the last removal left selected, without selecting again. This
    // brings the tombstones to three and leaves no row to select.
    window->Schedule_Delete();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(sql("SELECT count(*) FROM removedschedules"), QStringLiteral("3"));
    EXPECT_TRUE(table().selectedRows().isEmpty());
}

TEST_F(TLMScheduleTabTest, TheTransferButtonShowsOnlyWithAnotherAccount)
{
    struct Case
    {
        const char *name;
        const char *sql;
        bool hidden;
    };
    for (const Case &c :
         {Case{"OneAccount", oneAccountSQL, true}, Case{"TwoAccounts", twoAccountsSQL, false}}) {
        openWith(c.sql);
        // Looked up again in each round, because openWith has put up a new window.
        auto *transfer =
            window->window()->findChild<QAbstractButton *>(QStringLiteral("schedule_Transfer_Button"));
        ASSERT_NE(transfer, nullptr) << c.name;
        // isHidden asks about the button's own setting. isVisible would also be false whenever a
        // parent is not shown, which says nothing about the number of accounts.
        EXPECT_EQ(transfer->isHidden(), c.hidden) << c.name;
        EXPECT_EQ(window->isScheduleTransferButtonHidden(), c.hidden) << c.name;
    }
}

// Every month has a 28th, but an ordinary February has no 29th, so the question starts with the
// 29th. The asking case has to come last, since it ends by setting the preference that stops the
// question.
TEST_F(TLMScheduleTabTest, MonthlyFromTheLastDaysAsksWhetherItMayNotRepeat)
{
    openWith(oneAccountSQL);
    struct Case
    {
        const char *name;
        QDate start;
        bool asks;
    };
    for (const Case &c :
         {Case{"The28th", QDate(2026, 3, 28), false}, Case{"The29th", QDate(2026, 3, 29), true}}) {
        questions.clear();
        answer = 1; // Cancel keeps the sheet open
        window->Schedule_Deposit();
        TLMScheduleSheet *deposit = sheet(false);
        deposit->DatePicker()->setDateValue(QDateTime(c.start, QTime(12, 0)));
        // On the 28th nothing is asked, so the cancelling answer is not used and the schedule is
        // stored.
        const bool stored = deposit->OK();
        EXPECT_EQ(!questions.isEmpty(), c.asks) << c.name;
        EXPECT_EQ(stored, !c.asks) << c.name;
        if (c.asks) {
            EXPECT_EQ(questions.first(), QStringLiteral("This Schedule may not repeat the way you expect."))
                << c.name;
            EXPECT_TRUE(deposit->isOpen()) << c.name;
            // Ticked and cancelled: the preference is kept all the same, and OK no longer asks.
            tickDontShow = true;
            // The answer is still 1, so OK fails again, this time with the box ticked. The
            // preference is kept from an alert that was cancelled, and the next OK stores without
            // asking.
            EXPECT_FALSE(deposit->OK());
            EXPECT_TRUE(TLMPreferences::sharedPreferences()->dontShowScheduleMayNotRepeatAsExpected());
            questions.clear();
            EXPECT_TRUE(deposit->OK());
            EXPECT_TRUE(questions.isEmpty());
        }
    }
}

// The save makes a new category before the schedule's own insert is refused, so the test can tell
// whether a failure takes back the whole save or just its last step.
TEST_F(TLMScheduleTabTest, AFailedWriteKeepsTheSheetOpenAndWritesNothingUntilItSucceeds)
{
    openWith(oneAccountSQL);
    // Refuses every insert into schedules, which makes the save fail at the schedule itself and
    // leaves the other tables writable.
    ASSERT_EQ(sqlite3_exec(
                  document->database(),
                  "CREATE TRIGGER refuse BEFORE INSERT ON schedules BEGIN SELECT RAISE(ABORT,'full'); END;",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    window->Schedule_Debit();
    TLMScheduleSheet *debit = sheet(true);
    debit->Amount_Field()->setText(QStringLiteral("12.50"));
    debit->Category_Box()->setText(QStringLiteral("Gym"));
    EXPECT_FALSE(debit->OK());
    EXPECT_TRUE(debit->isOpen());
    EXPECT_EQ(errorsShown, 1);
    EXPECT_EQ(sql("SELECT count(*) FROM schedules"), QStringLiteral("0"));
    // The category the save made left again.
    EXPECT_EQ(sql("SELECT count(*) FROM categories WHERE name='Gym'"), QStringLiteral("0"));
    EXPECT_TRUE(checking->schedules().isEmpty());
    EXPECT_EQ(tableView()->model()->rowCount(), 0);
    // The text is still as typed, without a currency sign, so the user can simply try again.
    EXPECT_EQ(debit->Amount_Field()->text(), QStringLiteral("12.50"));

    ASSERT_EQ(sqlite3_exec(document->database(), "DROP TRIGGER refuse;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The same open sheet is used for the second try. The category has to be made anew, as the
    // failed save had removed it.
    EXPECT_TRUE(debit->OK());
    EXPECT_EQ(sql("SELECT count(*),amount FROM schedules"), QStringLiteral("1|-12.5"));
    EXPECT_EQ(sql("SELECT count(*) FROM categories WHERE name='Gym'"), QStringLiteral("1"));
    EXPECT_EQ(tableView()->model()->rowCount(), 1);
}

// The sheet works out the rate as exchanged amount over amount: 100 / 110 = 0.909..., compared as
// a double so that any rounding would show. For 0 and 0 there is no quotient, and for an account
// that does not exist there is no transfer.
TEST_F(TLMScheduleTabTest, ATransferKeepsItsUnroundedRateAndOneToAGoneAccountOpensPlain)
{
    struct Case
    {
        const char *name;
        int32_t number;
        double amount, exchanged;
        int32_t otherAccount;
        bool linked;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {"RateOfTwoAmounts", 50001, 110, 100, 10002, true, 100.0 / 110.0},
        {"NoRateForNothing", 50002, 0, 0, 10002, true, std::nullopt},
        {"OtherAccountGone", 50003, 110, 100, 10009, false, std::nullopt},
    };
    QByteArray rows = twoAccountsSQL;
    // Flags 2 | 4 make a deposit that is also a transfer. scheduleSQL writes the amount into the
    // exchanged column as well and sets no other account, so an UPDATE after each insert puts in
    // both.
    for (const Case &c : cases)
        rows += scheduleSQL(c.number, 2 | 4, 20260401, c.amount, 4) +
                QStringLiteral("UPDATE schedules SET linkedAccountCreator=0,linkedAccountNumber=%1,"
                               "linkedExchangedAmount=%2 WHERE number=%3;")
                    .arg(c.otherAccount)
                    .arg(c.exchanged)
                    .arg(c.number)
                    .toUtf8();
    openWith(rows);
    for (const Case &c : cases) {
        // Chosen by identifier, which holds whatever order the table shows.
        table().selectSchedule(checking->scheduleWithIdee(QVUIIDMake(0, c.number)));
        window->Schedule_Edit();
        TLMScheduleSheet *deposit = sheet(false);
        ASSERT_TRUE(deposit->isOpen()) << c.name;
        const QVariantMap dictionary = deposit->editScheduleDictionary().value_or(QVariantMap());
        const QVariant rate = dictionary.value(QStringLiteral("currencyExchangeRate"));
        EXPECT_EQ(rate.isValid(), c.rate.has_value()) << c.name;
        if (c.rate)
            EXPECT_DOUBLE_EQ(rate.toDouble(), *c.rate) << c.name;
        EXPECT_EQ(window->scheduleEditState().editSchedule->isLinked(), c.linked) << c.name;
        // Closes the sheet without storing, so the next case finds all three rows as they were
        // loaded.
        deposit->Cancel();
    }
}

TEST_F(TLMScheduleTabTest, TheCustomIntervalIsStoredAsTypedAndBelowOneAsOne)
{
    openWith(oneAccountSQL);
    // Zero and negative intervals would never move on to a next date; both are raised to 1, while
    // 3 goes through unchanged.
    for (const auto &[typed, stored] : {std::pair{"3", "3"}, {"0", "1"}, {"-2", "1"}}) {
        window->Schedule_Deposit();
        TLMScheduleSheet *deposit = sheet(false);
        deposit->RepeatInterval_Custom_Button_()->click();
        deposit->RepeatInterval_Custom_PopUp_()->setCurrentIndex(1); // weeks
        deposit->RepeatInterval_Custom_PopUp();
        deposit->RepeatInterval_Custom_Field_()->setText(QString::fromLatin1(typed));
        ASSERT_TRUE(deposit->OK()) << typed;
        // Each round adds a schedule, so the highest rowid is the one just stored. Code 21 stands
        // for custom weeks.
        EXPECT_EQ(sql("SELECT repeatIntervalType,repeatInterval FROM schedules ORDER BY rowid DESC LIMIT 1"),
                  QStringLiteral("21|") + QLatin1String(stored))
            << typed;
    }
}

TEST_F(TLMScheduleTabTest, MovingTheStartOfACommittedScheduleIntoThePastAsksFirst)
{
    // The schedule has already produced entry 60001 for 1 March. That committed entry is what
    // makes a move of the start date into the past worth a question.
    openWith(QByteArray(oneAccountSQL) + scheduleSQL(50001, 2, 20260301, 10, 2) +
             "INSERT INTO schedulecommittedentries VALUES (0,50001,0,60001,NULL,NULL,20260301);");
    struct Case
    {
        const char *name;
        QDate start;
        qint64 answer;
        bool asks, stored;
    };
    // The cases build on one another. The first moves the start to 12 March, which is after today
    // and is stored without asking; the second tries 2 February and goes back; the third tries the
    // same date and continues, which leaves 20260202 at the end.
    const Case cases[] = {
        {"TodayOrLaterDoesNotAsk", QDate(2026, 3, 12), 0, false, true},
        {"GoBackKeepsTheSheet", QDate(2026, 2, 2), 1, true, false},
        {"ContinueStores", QDate(2026, 2, 2), 0, true, true},
    };
    for (const Case &c : cases) {
        questions.clear();
        answer = c.answer;
        editFirstRow();
        TLMScheduleSheet *deposit = sheet(false);
        deposit->DatePicker()->setDateValue(QDateTime(c.start, QTime(12, 0)));
        EXPECT_EQ(deposit->OK(), c.stored) << c.name;
        EXPECT_EQ(questions.contains(QStringLiteral(
                      "Are you sure you want to change this Schedule's Start Date to a date in the past?")),
                  c.asks)
            << c.name;
        // A refused OK leaves the sheet open, and it must be closed before the next round edits
        // the schedule again.
        if (!c.stored)
            deposit->Cancel();
    }
    EXPECT_EQ(sql("SELECT date FROM schedules"), QStringLiteral("20260202"));
    // Moving the start date does not touch the record of what was already entered.
    EXPECT_EQ(sql("SELECT count(*) FROM schedulecommittedentries"), QStringLiteral("1"));
}

TEST_F(TLMScheduleTabTest, ADoubleClickOnARowChangesThatSchedule)
{
    openWith(QByteArray(oneAccountSQL) + scheduleSQL(50001, 2, 20260320, 10, 4) +
             scheduleSQL(50002, 1, 20260321, -20, 4));
    // Row 1 is the debit 50002, so the debit sheet has to open: the sheet follows the clicked
    // schedule. The signal is sent without a selection having been made, and the row must end up
    // selected as well.
    Q_EMIT tableView()->doubleClicked(tableView()->model()->index(1, 3));
    TLMScheduleSheet *debit = sheet(true);
    ASSERT_TRUE(debit->isOpen());
    EXPECT_EQ(window->scheduleEditState().editedSchedule, checking->scheduleWithIdee(QVUIIDMake(0, 50002)));
    EXPECT_EQ(table().selectedRows(), (QList<qint64>{1}));
    debit->Cancel();
}

TEST_F(TLMScheduleTabTest, TheTablesColumnsSortAndSelectionComeBackWithTheAccount)
{
    openWith(QByteArray(oneAccountSQL) + scheduleSQL(50001, 2, 20260320, 10, 4) +
             scheduleSQL(50002, 2, 20260321, 30, 4) + scheduleSQL(50003, 2, 20260322, 20, 4));
    QHeaderView *header = tableView()->horizontalHeader();
    Q_EMIT header->sectionClicked(3); // by amount, descending: 30, 20, 10
    header->moveSection(header->visualIndex(3), 0);
    header->resizeSection(2, 222);
    // In descending order the amounts are 30, 20, 10, so row 1 is the schedule of 20, which is
    // 50003. The final check looks for that number, not for the row.
    table().selectRow(1);
    window->storeAccountPreferences(checking);

    // Another list, then the account again.
    header->moveSection(0, 3);
    // The layout is spoiled on purpose after it was stored; otherwise the checks would pass even
    // if nothing were read back.
    header->resizeSection(2, 100);
    window->selectAccount(checking, std::monostate());
    // Column 3 was dragged to the front, so the header's first place must again hold logical
    // column 3.
    EXPECT_EQ(header->logicalIndex(0), 3);
    EXPECT_EQ(header->sectionSize(2), 222);
    EXPECT_EQ(cell(0, 3), QStringLiteral("$ 30.00"));
    ASSERT_EQ(table().selectedSchedules().size(), 1);
    EXPECT_EQ(table().selectedSchedules().front()->idee().number, 50003);
}

// One refused tombstone must undo the whole removal: three schedules in the database, the account
// and the table, and no row in removedschedules.
TEST_F(TLMScheduleTabTest, AFailedRemovalRemovesNoneOfTheSelectedSchedules)
{
    openWith(QByteArray(oneAccountSQL) + scheduleSQL(50001, 2, 20260320, 10, 4) +
             scheduleSQL(50002, 2, 20260321, 20, 4) + scheduleSQL(50003, 2, 20260322, 30, 4));
    TLMPreferences::sharedPreferences()->setScheduleRemoveConfirm(false);
    // The second removal fails after the first has gone through.
    ASSERT_EQ(sqlite3_exec(document->database(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON removedschedules WHEN NEW.number=50001 "
                           "BEGIN SELECT RAISE(ABORT,'full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QString before = TestTableDump(document->database(), "schedules");
    tableView()->selectAll();
    window->Schedule_Delete();
    // The three removals are reported as one failure.
    EXPECT_EQ(errorsShown, 1);
    EXPECT_EQ(TestTableDump(document->database(), "schedules"), before);
    EXPECT_EQ(sql("SELECT count(*) FROM removedschedules"), QStringLiteral("0"));
    EXPECT_EQ(checking->schedules().size(), 3);
    EXPECT_EQ(tableView()->model()->rowCount(), 3);
}

TEST_F(TLMScheduleTabTest, CustomizeStoresTheWeekdaysChosenAndAClickOutsideKeepsTheRule)
{
    openWith(oneAccountSQL);
    // A separate window to click on, which stands for a click anywhere outside the panel. It must
    // be exposed before it can be given mouse events.
    QPushButton outside(QStringLiteral("Outside"));
    outside.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outside));
    // The panel is one shared object used by each sheet, so it is fetched once for both cases.
    TLMCustomWeekScheduleController *panel =
        TLMCustomWeekScheduleController::sharedCustomWeekScheduleController();
    // Finds a weekday's button by number: 1 is Monday, 2 Tuesday and 4 Thursday.
    const auto day = [panel](int index) {
        return panel->view()->findChild<QAbstractButton *>(QStringLiteral("onDaysDaysMatrixCell") +
                                                           QString::number(index));
    };
    // The start date, 10 March 2026, is a Tuesday, so Tuesday is on when the panel opens. The
    // weekdays are stored as bits by button number: Monday and Thursday give 2 + 16 = 18, Tuesday
    // alone 4. In the second case Monday is clicked, but leaving by a click outside drops it and 4
    // is stored.
    struct Case
    {
        const char *name;
        std::function<void()> act;
        const char *description;
        const char *stored;
    } cases[] = {
        {"Monday and Thursday, Tuesday off, Return",
         [&] {
             day(1)->click();
             day(4)->click();
             day(2)->click();
             QTest::keyClick(day(4), Qt::Key_Return);
         },
         "Every 2 weeks on Monday and Thursday", "21|2|18"},
        {"a click outside",
         [&] {
             day(1)->click();
             QTest::mouseClick(&outside, Qt::LeftButton);
         },
         "Every 2 weeks on Tuesday", "21|2|4"},
    };
    for (const Case &c : cases) {
        window->Schedule_Deposit();
        TLMScheduleSheet *deposit = sheet(false);
        deposit->RepeatInterval_Custom_Button_()->click();
        deposit->RepeatInterval_Custom_PopUp_()->setCurrentIndex(1); // weeks
        deposit->RepeatInterval_Custom_PopUp();
        deposit->RepeatInterval_Custom_Field_()->setText(QStringLiteral("2"));
        // The typed interval needs its handler too, so that the description already says "Every 2
        // weeks".
        deposit->RepeatInterval_Custom_Field();
        ASSERT_TRUE(deposit->CustomizeSchedule_Button()->isEnabled()) << c.name;
        bool shown = false;
        // Set before the button is clicked, because the click does not return until the panel
        // closes: the timer fires while the panel is up, notes that it is visible and then works
        // its buttons.
        QTimer::singleShot(30, [&] {
            shown = panel->view()->isVisible();
            c.act();
        });
        deposit->CustomizeSchedule_Button()->click();
        EXPECT_TRUE(shown) << c.name;
        EXPECT_EQ(deposit->ScheduleDescription_Field()->text(), QString::fromUtf8(c.description)) << c.name;
        ASSERT_TRUE(deposit->OK()) << c.name;
        EXPECT_EQ(
            sql("SELECT repeatIntervalType,repeatInterval,customIntervalData FROM schedules ORDER BY rowid "
                "DESC LIMIT 1"),
            QLatin1String(c.stored))
            << c.name;
    }
}

TEST_F(TLMScheduleTabTest, WithOneAccountThePayeeLabelShowsInsteadOfTheTransferPopUp)
{
    openWith(oneAccountSQL);
    // True asks for a transfer. With no other account the sheet falls back to an ordinary payee,
    // and the schedule is stored without transfer bit 4 and without a linked account.
    window->Schedule_Debit(true);
    TLMScheduleSheet *debit = sheet(true);
    ASSERT_TRUE(debit && debit->isOpen());
    EXPECT_TRUE(debit->FromLabel_Button_()->isHidden());
    EXPECT_FALSE(debit->FromLabel_Field()->isHidden());
    EXPECT_TRUE(debit->FromAccount_View()->isHidden());
    EXPECT_FALSE(debit->Payee_Box()->isHidden());
    debit->Amount_Field()->setText(QStringLiteral("5.00"));
    ASSERT_TRUE(debit->OK());
    EXPECT_EQ(sql("SELECT entryFlags & 4,linkedAccountCreator FROM schedules"),
              QStringLiteral("0|2147483647"));
}

// Transfer Out opens the debit sheet on a transfer to the first other account by name; between
// accounts of one currency the exchanged amount stays hidden and the amount is stored as it.
TEST_F(TLMScheduleTabTest, ATransferBetweenAccountsOfOneCurrencyStoresTheAmountAsExchanged)
{
    struct Case
    {
        const char *name;
        bool backToPayee;
        const char *stored; // flags & 4, other account, exchanged amount, to/from
    };
    // Switching back to a payee clears bit 4 and takes the typed name, but the other account and
    // the exchanged amount stay in the row. The flag, not the account number, is therefore what
    // tells a transfer from a plain schedule.
    const Case cases[] = {
        {"transfer", false, "4|10002|-100.0|Savings"},
        {"switched back to a payee", true, "0|10002|-100.0|Rent"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The third account gives the pop-up a real choice: Savings comes before Visa by name, and
        // a count of 2 shows that Checking itself is left out.
        openWith(QByteArray(twoAccountsSQL) + "INSERT INTO accounts (name,creator,number,version,balance,"
                                              "startingBalance) VALUES ('Visa',0,10003,28,0,0);");
        window->Schedule_Debit(true);
        TLMScheduleSheet *debit = sheet(true);
        ASSERT_TRUE(debit && debit->isOpen());
        EXPECT_FALSE(debit->FromLabel_Button_()->isHidden());
        EXPECT_TRUE(debit->FromLabel_Field()->isHidden());
        // In this pop-up 1 means another account and 0 a payee.
        EXPECT_EQ(debit->FromLabel_Button_()->currentData().toInt(), 1);
        EXPECT_FALSE(debit->FromAccount_View()->isHidden());
        EXPECT_TRUE(debit->Payee_Box()->isHidden());
        EXPECT_EQ(debit->FromAccount_Accounts_Button_()->currentText(), QStringLiteral("Savings"));
        EXPECT_EQ(debit->FromAccount_Accounts_Button_()->count(), 2);
        EXPECT_TRUE(debit->FromAccount_Exchanged_Field()->isHidden());
        debit->Amount_Field()->setText(QStringLiteral("100.00"));
        if (c.backToPayee) {
            debit->FromLabel_Button(0);
            EXPECT_FALSE(debit->Payee_Box()->isHidden());
            debit->Payee_Box()->setText(QStringLiteral("Rent"));
        }
        ASSERT_TRUE(debit->OK());
        EXPECT_EQ(
            sql("SELECT entryFlags & 4,linkedAccountNumber,linkedExchangedAmount,toFrom FROM schedules"),
            QLatin1String(c.stored));
    }
}

// Another account in another currency shows the exchanged amount, which is stored as typed, signed
// as the schedule's amount.
TEST_F(TLMScheduleTabTest, ATransferToAnotherCurrencyStoresTheExchangedAmountTyped)
{
    openWith("INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1),('EUR','Euro',2);"
             "UPDATE general SET currency='USD';"
             "INSERT INTO accounts (name,creator,number,version,balance,startingBalance,currency) VALUES "
             "('Checking',0,10001,28,0,0,'USD'),('Savings',0,10002,28,0,0,'USD'),('Travel',0,10003,28,0,0,'"
             "EUR');");
    window->Schedule_Debit(true);
    TLMScheduleSheet *debit = sheet(true);
    ASSERT_TRUE(debit && debit->isOpen());
    EXPECT_TRUE(debit->FromAccount_Exchanged_Field()->isHidden()) << "Savings is in dollars";
    QVPopUpButton *accounts = debit->FromAccount_Accounts_Button_();
    // Travel is the one account in euros. Choosing it is what brings up the exchanged amount, once
    // the handler on the next line has run.
    accounts->setCurrentIndex(accounts->findText(QStringLiteral("Travel")));
    debit->FromAccount_Accounts_Button();
    EXPECT_FALSE(debit->FromAccount_Exchanged_Field()->isHidden());
    debit->Amount_Field()->setText(QStringLiteral("100.00"));
    debit->FromAccount_Exchanged_Field()->setText(QStringLiteral("90.00"));
    ASSERT_TRUE(debit->OK());
    // Both amounts are typed without a sign and stored negative, as the schedule is a debit. The
    // 90 is kept as typed and not worked out from the rates 1 and 2.
    EXPECT_EQ(
        sql("SELECT entryFlags & 4,linkedAccountNumber,amount,linkedExchangedAmount,toFrom FROM schedules"),
        QStringLiteral("4|10003|-100.0|-90.0|Travel"));
}

namespace {

// Three currencies' worth of accounts: Checking and Savings in dollars, Travel in euros.
constexpr const char *currenciesSQL =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1),('EUR','Euro',2);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,balance,startingBalance,currency) VALUES "
    "('Checking',0,10001,28,0,0,'USD'),('Savings',0,10002,28,0,0,'USD'),('Travel',0,10003,28,0,0,'EUR');";

// Types the lines' amounts (and exchanged amounts, when the column shows) into the split table as
// a user would, one new line each.
void typeLines(TLMScheduleSheet *sheet, const QList<std::pair<QString, QString>> &amounts)
{
    QAbstractItemModel *model = sheet->Split_Table()->model();
    for (const auto &[amount, exchanged] : amounts) {
        sheet->Split_AddLineItem();
        // A new line goes to the end, so the last row is the one just added.
        const int row = model->rowCount() - 1;
        ASSERT_TRUE(model->setData(model->index(row, TLMSplitTableModel::amountColumn), amount));
        // An empty second text means that the column is left alone, as it should be between
        // accounts of one currency.
        if (!exchanged.isEmpty())
            ASSERT_TRUE(
                model->setData(model->index(row, TLMSplitTableModel::exchangedAmountColumn), exchanged));
    }
    // Takes the focus out of the table, so that a cell editor still open after the last line ends
    // its editing.
    sheet->setFocus();
}

void showTab(TLMScheduleSheet *sheet, int tag)
{
    sheet->Mode_Control_()->selectSegmentWithTag(tag);
    // The handler may refuse the change and go back to the Split tab, so callers that care check
    // selectedTab afterwards.
    sheet->Mode_Control();
}

} // namespace

// The lines' total shows in the total field and becomes the amount, which cannot be typed while
// the schedule is split; Clear Split gives the amount back. Both sheets store their lines signed as
// the schedule.
TEST_F(TLMScheduleTabTest, SplitLinesMakeTheAmountAndAreStoredSignedAsTheSchedule)
{
    struct Case
    {
        const char *name;
        bool debit;
        const char *stored; // amount, lines, their total
    };
    // Four lines of 10.00 make 40. For a debit the amount and the lines are both stored negative,
    // so their totals agree in either case.
    const Case cases[] = {
        {"deposit", false, "40.0|4|40.0"},
        {"debit", true, "-40.0|4|-40.0"},
    };
    // The badge check further down needs this preference on, since it expects the debit or deposit
    // colour.
    TLMPreferences::sharedPreferences()->setUseColorsForAccountBalancesAndTotals(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openWith(oneAccountSQL);
        if (c.debit)
            window->Schedule_Debit(true);
        else
            window->Schedule_Deposit(true);
        TLMScheduleSheet *split = sheet(c.debit);
        ASSERT_TRUE(split && split->isOpen());
        showTab(split, TLMScheduleSheet::splitTab);
        ASSERT_EQ(split->selectedTab(), int(TLMScheduleSheet::splitTab));
        typeLines(split, {{"10.00", ""}, {"10.00", ""}, {"10.00", ""}, {"10.00", ""}});
        EXPECT_TRUE(split->Split_Total_Field()->text().contains(QStringLiteral("40.00")))
            << split->Split_Total_Field()->text().toStdString();
        EXPECT_TRUE(split->Amount_Field()->text().contains(QStringLiteral("40.00")));
        EXPECT_FALSE(split->Amount_Field()->isEnabled());
        EXPECT_TRUE(split->ClearSplit_Button()->isEnabled());
        // The badge behind the total takes the colour of what the lines do to the balance.
        const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        // The expected colour is the preference's own at 95 percent opacity.
        QColor tint = ZARNNSColorAdditions::colorWithRGBAColor(c.debit ? preferences.debitsColor()
                                                                       : preferences.depositsColor());
        tint.setAlphaF(0.95f);
        EXPECT_EQ(split->Split_Total_Scoop()->property("tint").value<QColor>(), tint);

        split->ClearSplit();
        EXPECT_TRUE(split->Amount_Field()->text().contains(QStringLiteral("0.00")));
        EXPECT_TRUE(split->Amount_Field()->isEnabled());
        EXPECT_FALSE(split->ClearSplit_Button()->isEnabled());
        EXPECT_FALSE(split->Split_RemoveLineItem_Button()->isEnabled());

        // Clear Split removed the first four lines, so they are typed again to give OK something
        // to store.
        typeLines(split, {{"10.00", ""}, {"10.00", ""}, {"10.00", ""}, {"10.00", ""}});
        ASSERT_TRUE(split->OK());
        // The join counts just the lines that carry this schedule's identifier, so a line stored
        // under a wrong owner would lower the count of 4.
        EXPECT_EQ(sql("SELECT s.amount,count(l.amount),sum(l.amount) FROM schedules s JOIN "
                      "schedulesplitlineitems l ON l.entryCreator=s.creator AND l.entryNumber=s.number"),
                  QLatin1String(c.stored));

        // The stored lines come back when the schedule is changed.
        editFirstRow();
        ASSERT_TRUE(split->isOpen());
        EXPECT_EQ(split->splitLines().size(), 4);
        EXPECT_FALSE(split->Amount_Field()->isEnabled());
        split->Cancel();
    }
}

// The Split tab, and so OK, cannot be left while the lines total below zero (a debit's above),
// nor, between two currencies, while a line's amount and exchanged amount have opposite signs.
TEST_F(TLMScheduleTabTest, TheSplitTabRefusesTotalsBelowZeroAndMismatchedSigns)
{
    struct Case
    {
        const char *name;
        bool toTravel;
        QList<std::pair<QString, QString>> lines;
        const char *alert; // empty: the tab is left
    };
    // The pairs are amount and exchanged amount. 10.00 and -10.01 total -0.01 and are refused,
    // while -0.001 is below a cent and passes. In the zero-amount case the totals are 10 and 2, so
    // neither rule applies; 0.00 with -7.00 alone passes the sign rule but fails on an exchanged
    // total of -7.
    const Case cases[] = {
        {"a cent below zero",
         false,
         {{"10.00", ""}, {"-10.01", ""}},
         "Unable to proceed because the Split Total is less than zero."},
        {"a tenth of a cent below zero", false, {{"-0.001", ""}}, ""},
        {"nothing at all", false, {}, ""},
        {"opposite signs",
         true,
         {{"10.00", "-7.00"}, {"5.00", "9.00"}},
         "One or more Split line items contains an Amount that is not of the same sign as its Exchanged "
         "Amount."},
        {"a zero amount never has the wrong sign", true, {{"0.00", "-7.00"}, {"10.00", "9.00"}}, ""},
        {"exchanged total below zero",
         true,
         {{"0.00", "-7.00"}},
         "Unable to proceed because the Exchanged Total is less than zero."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        openWith(currenciesSQL);
        window->Schedule_Deposit(true);
        TLMScheduleSheet *deposit = sheet(false);
        ASSERT_TRUE(deposit && deposit->isOpen());
        // Both cases about signs and exchanged totals need a second currency, so they turn the
        // deposit into a transfer with the euro account first.
        if (c.toTravel) {
            deposit->FromLabel_Button(1);
            QVPopUpButton *accounts = deposit->FromAccount_Accounts_Button_();
            accounts->setCurrentIndex(accounts->findText(QStringLiteral("Travel")));
            deposit->FromAccount_Accounts_Button();
        }
        showTab(deposit, TLMScheduleSheet::splitTab);
        typeLines(deposit, c.lines);
        // Trying to leave for the Notes tab is what sets off the check.
        showTab(deposit, TLMScheduleSheet::notesTab);
        const bool refused = *c.alert != 0;
        EXPECT_EQ(deposit->selectedTab(),
                  int(refused ? TLMScheduleSheet::splitTab : TLMScheduleSheet::notesTab));
        EXPECT_EQ(questions, refused ? QStringList{QString::fromUtf8(c.alert)} : QStringList());
        if (!refused) {
            deposit->Cancel();
            continue;
        }
        // Cleared so that the next comparison shows the alert raised by OK itself, once, with the
        // same words.
        questions.clear();
        EXPECT_FALSE(deposit->OK());
        EXPECT_EQ(questions, QStringList{QString::fromUtf8(c.alert)});
        EXPECT_EQ(sql("SELECT count(*) FROM schedules"), QStringLiteral("0"));
        deposit->Cancel();
    }
}

// A new line's empty category comes from another line with the same payee, else from the main
// category when the main payee matches, else from what the account last gave that payee.
TEST_F(TLMScheduleTabTest, ASplitLinesPayeeFillsItsEmptyCategory)
{
    TLMPreferences::sharedPreferences()->setAutofillCategories(true);
    // The account's one past entry pairs Grocer with category 30001, Food; this is the history
    // that the third case falls back on.
    openWith(QByteArray(oneAccountSQL) +
             "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
             "('Food',0,30001,0,2147483647,0);"
             "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
             "description,toFrom,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,"
             "linkedAccountNumber,typeCreator,typeNumber,folderCreator,categoryCreator,categoryNumber) "
             "VALUES (0,10001,0,20001,20260101,-4,1,'','Grocer',2147483647,0,2147483647,0,2147483647,0,"
             "2147483647,0,30001);");
    struct Case
    {
        const char *name;
        const char *payee;
        const char *category; // what the new line gets
    };
    // The first line is Baker with Bread, and the sheet's own payee is Landlord with Housing. Two
    // of the payees differ in case from what they should match, so the comparison must ignore it.
    const Case cases[] = {
        {"another line, ignoring case", "BAKER", "Bread"},
        {"the main payee", "landlord", "Housing"},
        {"the account's history", "Grocer", "Food"},
        {"nobody known", "Stranger", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->Schedule_Deposit(true);
        TLMScheduleSheet *deposit = sheet(false);
        ASSERT_TRUE(deposit && deposit->isOpen());
        deposit->Payee_Box()->setText(QStringLiteral("Landlord"));
        deposit->Category_Box()->setText(QStringLiteral("Housing"));
        showTab(deposit, TLMScheduleSheet::splitTab);
        QAbstractItemModel *model = deposit->Split_Table()->model();
        deposit->Split_AddLineItem();
        ASSERT_TRUE(
            model->setData(model->index(0, TLMSplitTableModel::toFromColumn), QStringLiteral("Baker")));
        ASSERT_TRUE(
            model->setData(model->index(0, TLMSplitTableModel::categoryColumn), QStringLiteral("Bread")));
        deposit->Split_AddLineItem();
        ASSERT_TRUE(
            model->setData(model->index(1, TLMSplitTableModel::toFromColumn), QString::fromUtf8(c.payee)));
        // The model was written from code, so the payee cell's handler is called by hand to run
        // the fill.
        deposit->Split_ToFrom_Field(QString::fromUtf8(c.payee));
        EXPECT_EQ(deposit->splitLines().value(1).value(QStringLiteral("category")).toString(),
                  QString::fromUtf8(c.category));
        // Nothing is stored, so no case adds to the history that the others look up.
        deposit->Cancel();
    }
}

namespace {

// An exchange helper that answers as told and remembers what it was given.
struct ScriptedExchangeHelper : TLMCurrencyExchangeHelperInterface
{
    // Returned by runAtPoint in place of showing the helper: 1 for OK, 0 for Cancel.
    int answer = 1;
    // The last amounts handed over, a single one from the main field or one for each split line.
    QList<double> given;
    double givenRate = 0;
    void setAmountLabelString(const QString &) override {}
    void setExchangedAmountLabelString(const QString &) override {}
    void setRateMode(int) override {}
    void setRate(double value) override { givenRate = value; }
    void setAmounts(const QList<double> &values) override { given = values; }
    void setSourceCurrencyCode(const QString &) override {}
    void setTargetCurrencyCode(const QString &) override {}
    void setSourceCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &) override {}
    void setTargetCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &) override {}
    int runAtPoint(const QPoint &) override { return answer; }
    // Not what the rate would give, as 30 times 0.8 is 24. Finding 15.00 in the field shows that
    // the sheet takes the helper's result and does not work out its own.
    double exchangedAmount() const override { return 15; }
    // One value for each of the three lines the test types, in the same order.
    QList<double> exchangedAmounts() const override { return {3.34, 3.33, 3.33}; }
    double rate() const override { return 0.8; }
    int rateMode() const override { return 1; }
};

} // namespace

// Between two currencies the helper converts the amount, or every line's amount; Cancel changes
// neither the amounts nor the rate, and the rate used is offered again.
TEST_F(TLMScheduleTabTest, TheExchangeHelperConvertsTheAmountAndTheSplitLines)
{
    ScriptedExchangeHelper helper;
    // The shared helper is a pointer to a local variable, so it must be reset before this test
    // returns.
    TLMSetSharedCurrencyExchangeHelper(&helper);
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer ? "OK" : "cancelled");
        helper.answer = answer;
        openWith(currenciesSQL);
        window->Schedule_Deposit(true);
        TLMScheduleSheet *deposit = sheet(false);
        ASSERT_TRUE(deposit && deposit->isOpen());
        deposit->FromLabel_Button(1);
        QVPopUpButton *accounts = deposit->FromAccount_Accounts_Button_();
        accounts->setCurrentIndex(accounts->findText(QStringLiteral("Travel")));
        deposit->FromAccount_Accounts_Button();
        ASSERT_FALSE(deposit->FromAccount_ExchangeHelper_Button_()->isHidden());

        deposit->Amount_Field()->setText(QStringLiteral("30.00"));
        // A known value to start from: after Cancel the field must not have turned into 15.00.
        deposit->FromAccount_Exchanged_Field()->setText(QStringLiteral("1.00"));
        deposit->FromAccount_ExchangeHelper_Button();
        EXPECT_EQ(helper.given, QList<double>{30});
        EXPECT_EQ(deposit->FromAccount_Exchanged_Field()->text().contains(QStringLiteral("15.00")),
                  answer == 1);

        showTab(deposit, TLMScheduleSheet::splitTab);
        EXPECT_GE(deposit->Split_Table()->columnWithIdentifier(QStringLiteral("exchangedAmount")), 0);
        typeLines(deposit, {{"3.00", "1.00"}, {"3.00", "1.00"}, {"4.00", "1.00"}});
        ASSERT_TRUE(deposit->Split_ExchangeHelper_Button_()->isEnabled());
        deposit->Split_ExchangeHelper_Button();
        // The helper gets the lines' amounts in table order, which is what lets its answers be put
        // back line by line.
        EXPECT_EQ(helper.given, (QList<double>{3, 3, 4}));
        QList<double> exchanged;
        for (const QVariantMap &line : deposit->splitLines())
            exchanged << line.value(QStringLiteral("exchangedAmount")).toDouble();
        // After OK the lines hold the helper's three values; after Cancel they keep the 1.00 typed
        // into each.
        EXPECT_EQ(exchanged, answer ? (QList<double>{3.34, 3.33, 3.33}) : (QList<double>{1, 1, 1}));
        // The rate used is offered again; a cancelled one leaves the currencies' own.
        deposit->Split_ExchangeHelper_Button();
        // The second run shows which rate is offered: the 0.8 accepted before, or, after a cancel,
        // the currencies' own 1 / 2 = 0.5.
        EXPECT_DOUBLE_EQ(helper.givenRate, answer ? 0.8 : 0.5) << "dollars at 1 over euros at 2";
        deposit->Cancel();
    }
    TLMSetSharedCurrencyExchangeHelper(nullptr);
}

// Removing the one selected line keeps a line selected in its place, or the new last one; a plain
// click on the selected line edits the clicked cell, a click with a modifier does not.
TEST_F(TLMScheduleTabTest, SplitLinesKeepASelectionAsTheyGoAndAClickOnTheSelectedOneEdits)
{
    openWith(oneAccountSQL);
    window->Schedule_Deposit(true);
    TLMScheduleSheet *deposit = sheet(false);
    ASSERT_TRUE(deposit && deposit->isOpen());
    showTab(deposit, TLMScheduleSheet::splitTab);
    typeLines(deposit, {{"1.00", ""}, {"2.00", ""}, {"3.00", ""}, {"4.00", ""}});
    ZARNViewBasedTableView *table = deposit->Split_Table();
    const auto selectedRows = [table] {
        QList<int> rows;
        for (const QModelIndex &index : table->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    };
    QApplication::processEvents(); // the end of the last cell's editing settles its selection first
    table->selectRowAlone(1);
    deposit->Split_RemoveLineItem();
    EXPECT_EQ(selectedRows(), QList<int>{1}) << "the line now in its place";
    // Row 2 is now the 4.00 and the last line. With nothing to move up into its place, the
    // selection falls back to row 1.
    table->selectRowAlone(2);
    deposit->Split_RemoveLineItem();
    EXPECT_EQ(selectedRows(), QList<int>{1}) << "the new last line";
    EXPECT_EQ(deposit->splitLines().size(), 2);
    EXPECT_TRUE(deposit->Amount_Field()->text().contains(QStringLiteral("4.00"))) << "1.00 and 3.00 left";

    const QModelIndex amount = table->model()->index(1, TLMSplitTableModel::amountColumn);
    // A cell counts as being edited when the focus is in a widget inside the table. The table
    // itself is ruled out, because it can hold the focus with no editor open.
    const auto editing = [deposit, table] {
        QWidget *focused = deposit->focusWidget();
        return focused && focused != table && table->isAncestorOf(focused);
    };
    // Begins with the focus outside the table, so that the first two checks are not misled by an
    // earlier editor.
    deposit->setFocus();
    deposit->Split_Table_Field(amount, Qt::ControlModifier);
    EXPECT_FALSE(editing()) << "a Control-click";
    // Row 1 is the selected line, so this click on row 0 would select and not edit.
    deposit->Split_Table_Field(table->model()->index(0, TLMSplitTableModel::amountColumn), Qt::NoModifier);
    EXPECT_FALSE(editing()) << "a click on a line that is not selected";
    deposit->Split_Table_Field(amount, Qt::NoModifier);
    EXPECT_TRUE(editing()) << "a plain click on the selected line";
    deposit->Cancel();
}

// The payee box fills an empty category with the one the account last gave that payee when its
// editing ends, but not by Return (which presses OK), not over a typed category and not when the
// preference is off.
TEST_F(TLMScheduleTabTest, ThePayeeFillsAnEmptyCategoryWhenItsEditingEnds)
{
    openWith(QByteArray(oneAccountSQL) +
             "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
             "('Food',0,30001,0,2147483647,0);"
             "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
             "description,toFrom,linkedEntryCreator,linkedEntryNumber,linkedAccountCreator,"
             "linkedAccountNumber,typeCreator,typeNumber,folderCreator,categoryCreator,categoryNumber) "
             "VALUES (0,10001,0,20001,20260101,-4,1,'','Grocer',2147483647,0,2147483647,0,2147483647,0,"
             "2147483647,0,30001);");
    struct Case
    {
        const char *name;
        bool autofill;
        const char *typedCategory;
        bool byReturn;
        const char *category;
    };
    // Food comes from the stored Grocer entry, which the lower-case "grocer" must still find. Each
    // of the other cases changes one condition that stops the fill.
    const Case cases[] = {
        {"editing ended", true, "", false, "Food"},
        {"ended by Return", true, "", true, ""},
        {"a category typed", true, "Rent", false, "Rent"},
        {"the preference off", false, "", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLMPreferences::sharedPreferences()->setAutofillCategories(c.autofill);
        window->Schedule_Debit(true);
        TLMScheduleSheet *debit = sheet(true);
        ASSERT_TRUE(debit && debit->isOpen());
        // Set before the payee, because the fill looks at whether the category is empty at the
        // moment the payee's editing ends.
        debit->Category_Box()->setText(QString::fromUtf8(c.typedCategory));
        debit->Payee_Box()->setText(QStringLiteral("grocer"));
        if (c.byReturn)
            QTest::keyClick(debit->Payee_Box(), Qt::Key_Return);
        else
            Q_EMIT debit->Payee_Box()->editingFinished();
        EXPECT_EQ(debit->Category_Box()->text(), QString::fromUtf8(c.category));
        debit->Cancel();
    }
}

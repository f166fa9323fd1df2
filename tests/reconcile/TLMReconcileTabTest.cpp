// The reconcile tab driven through its controls: resolving entries, the statement balance and the
// difference, the three commands with their questions, and what a failed write leaves behind.
#include "ReconcileTabFixture.h"

namespace {

// The tests mask an entry's stored flags with these two before comparing, so other bits in the
// same number cannot disturb a result. The marks are separate bits, and a reconciled entry carries
// both.
constexpr qlonglong cleared = TLMAccountEntry::ClearedFlag;
constexpr qlonglong reconciled = TLMAccountEntry::ReconciledFlag;

// A trigger that refuses every update of a table, as a full or damaged disk would.
const char *const refuseEntries =
    "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON entries BEGIN SELECT RAISE(ABORT,'refused'); END;";
// Both triggers bear the name "refuse", so the one in force must be dropped before another can be
// created. A TEMP trigger belongs to the connection that made it, and RAISE(ABORT) undoes just the
// failing statement, which leaves an open transaction for its owner to roll back.
const char *const refuseAccounts =
    "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON accounts BEGIN SELECT RAISE(ABORT,'refused'); END;";
// Serves both triggers because they share a name; dropping it lets the same step be tried again in
// the same test.
const char *const allowAgain = "DROP TRIGGER refuse;";

} // namespace

using TLMReconcileTab = ReconcileTabFixture;

TEST_F(TLMReconcileTab, ResolvingAndTheStatementBalanceDecideWhetherTheAccountCanBeReconciled)
{
    EXPECT_FALSE(button("reconcile_ReconcileAccount_Button")->isEnabled()) << "nothing resolved yet";
    EXPECT_FALSE(button("reconcile_ResetUnreconciled_Button")->isEnabled());
    // The account holds 100, -30, -20 and 15, numbered 20001 to 20004 in that order, 65 in all.
    // Resolving the first two gives 70 resolved and leaves -20 + 15 = -5 unresolved, the figures
    // expected below.
    selectAmounts({100, -30});
    ASSERT_TRUE(button("reconcile_Reconcile_Button")->isEnabled());
    QTest::mouseClick(button("reconcile_Reconcile_Button"), Qt::LeftButton);

    EXPECT_EQ(text("reconcile_Account_AccountBalance_Field"), money(65.00));
    EXPECT_EQ(text("reconcile_Account_ResolvedBalance_Field"), money(70.00));
    EXPECT_EQ(text("reconcile_Account_UnresolvedBalance_Field"), money(-5.00));
    // The statement side repeats the resolved total of 70, not the whole balance of 65, because
    // the statement is measured against what has been resolved.
    EXPECT_EQ(text("reconcile_Statement_AccountBalance_Field"), money(70.00));
    EXPECT_EQ(flagsOf(20001) & cleared, cleared) << "written at once";
    EXPECT_EQ(flagsOf(20002) & cleared, cleared);
    EXPECT_EQ(flagsOf(20003) & cleared, 0);
    EXPECT_TRUE(button("reconcile_ResetUnreconciled_Button")->isEnabled());
    EXPECT_FALSE(button("reconcile_ReconcileAccount_Button")->isEnabled()) << "the statement says 0.00";

    // The difference is the typed balance rounded to cents, less the resolved 70: 70.01 leaves
    // 0.01, 100.004 becomes 100.00 and leaves 30.00, and 70.004 becomes 70.00 and leaves nothing.
    // The button and the menu item must agree on whether that difference is zero.
    const struct
    {
        const char *typed;
        double difference;
        bool reconcilable;
    } rows[] = {
        {"70", 0.00, true}, {"70.01", 0.01, false}, {"100.004", 30.00, false}, {"70.004", 0.00, true}};
    for (const auto &row : rows) {
        typeStatementBalance(QString::fromLatin1(row.typed));
        EXPECT_EQ(text("reconcile_Statement_UnreconciledBalance_Field"), money(row.difference)) << row.typed;
        EXPECT_EQ(button("reconcile_ReconcileAccount_Button")->isEnabled(), row.reconcilable) << row.typed;
        EXPECT_EQ(accountMenuItemEnabled(30), row.reconcilable) << row.typed;
    }
    // Reads what the table's last row left behind, 70.004 kept as 70, so a row added at the end
    // changes the figures expected from here on.
    EXPECT_EQ(value("SELECT statementBalance FROM accounts WHERE number=10001").toDouble(), 70.0)
        << "stored rounded to cents";
    EXPECT_EQ(statementField()->text(), money(70.00)) << "shown through the formatter once editing ends";
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(',').toStdString();
}

TEST_F(TLMReconcileTab, TheStatementBalanceIsTakenHalfASecondAfterTypingWithoutEndingTheEditing)
{
    QLineEdit *field = statementField();
    field->setFocus();
    // With the old text selected, the typed keys replace it instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("-12.5"));
    // Neither Return nor a change of focus ends the editing, so the value has to arrive through
    // the delay alone. The wait ends as soon as it does; the three seconds are just room for a
    // slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return checking->statementBalance() == -12.5; }, 3000));
    EXPECT_EQ(value("SELECT statementBalance FROM accounts WHERE number=10001").toDouble(), -12.5);
    // No entry is resolved here, so the difference is the statement balance itself: -12.50 - 0.
    EXPECT_EQ(text("reconcile_Statement_UnreconciledBalance_Field"), money(-12.50));
    EXPECT_EQ(field->text(), "-12.5") << "the text being typed stays as typed";
}

TEST_F(TLMReconcileTab, ReconcilingMarksTheResolvedEntriesAndRecordsTheStatement)
{
    // Leaves 100 and -30 resolved and reconciled against a statement of 70, as the checks below
    // confirm, while -20 and 15 keep neither mark.
    resolveAndReconcile();

    EXPECT_EQ(flagsOf(20001) & (cleared | reconciled), cleared | reconciled);
    EXPECT_EQ(flagsOf(20002) & (cleared | reconciled), cleared | reconciled);
    EXPECT_EQ(flagsOf(20003) & (cleared | reconciled), 0);
    EXPECT_EQ(flagsOf(20004) & (cleared | reconciled), 0);
    EXPECT_EQ(value("SELECT reconciledDate FROM accounts WHERE number=10001").toLongLong(), today);
    EXPECT_EQ(value("SELECT reconciledBalance FROM accounts WHERE number=10001").toDouble(), 70.0);
    EXPECT_EQ(text("reconcile_LastReconciled_Field"), "Reconciled 12/10/26 for " + money(70.00));
    EXPECT_FALSE(named<QLabel>("reconcile_LastReconciled_StatusIcon")->pixmap().isNull()) << "succeeded";
    EXPECT_TRUE(named<QLabel>("reconcile_LastReconciled_StatusIcon")->toolTip().isEmpty());
    EXPECT_FALSE(button("reconcile_ReconcileAccount_Button")->isEnabled()) << "nothing left to reconcile";
    EXPECT_TRUE(accountMenuItemEnabled(32)) << "Reset Reconciled Entries...";

    // A reconciled entry keeps its resolved mark: the toggle leaves it, and the button says so.
    selectAmounts({100});
    EXPECT_FALSE(button("reconcile_Reconcile_Button")->isEnabled());
    // Called directly because the button is disabled: a click would not reach the toggle, and this
    // shows that the toggle itself leaves a reconciled entry alone.
    window->Entry_ReconcileToggle();
    EXPECT_EQ(flagsOf(20001) & (cleared | reconciled), cleared | reconciled);
}

TEST_F(TLMReconcileTab, CancellingAQuestionChangesNothing)
{
    selectAmounts({100, -30});
    QTest::mouseClick(button("reconcile_Reconcile_Button"), Qt::LeftButton);
    typeStatementBalance(QStringLiteral("70"));
    // Taken after the balance has been typed, so that whatever typing does to the account's time
    // is already in it and just the cancelled question could still move it.
    const double modified = checking->modifiedDate();
    // The first callable raises the question and the second is handed the alert and answers it.
    // Both the objects in memory and the stored rows are then checked, since either could change
    // without the other.
    withQuestion([&] { QTest::mouseClick(button("reconcile_ReconcileAccount_Button"), Qt::LeftButton); },
                 pressCancel);

    EXPECT_FALSE(entryOf(100)->reconciled());
    EXPECT_EQ(checking->reconciledDate(), 0);
    EXPECT_EQ(checking->modifiedDate(), modified);
    EXPECT_EQ(flagsOf(20001) & reconciled, 0);
    EXPECT_EQ(value("SELECT reconciledDate FROM accounts WHERE number=10001").toLongLong(), 0);
    EXPECT_TRUE(text("reconcile_LastReconciled_Field").isEmpty());
}

TEST_F(TLMReconcileTab, OneToggleResolvesAMixedSelection)
{
    // Resolving -20 alone first makes the next selection a mixed one, with -20 resolved and 15
    // not. A toggle that flipped entries one by one would unresolve -20 there.
    selectAmounts({-20});
    window->Entry_ReconcileToggle();
    ASSERT_TRUE(entryOf(-20)->cleared());
    selectAmounts({-20, 15});
    window->reconcileEntry_MenuItem();
    EXPECT_TRUE(entryOf(-20)->cleared()) << "any unresolved entry resolves the whole selection";
    EXPECT_TRUE(entryOf(15)->cleared());
    EXPECT_EQ(flagsOf(20003) & cleared, cleared);
    EXPECT_EQ(flagsOf(20004) & cleared, cleared);
    // Runs on the same selection, which is now resolved throughout, so this time the marks come
    // off both entries.
    window->reconcileEntry_MenuItem();
    EXPECT_FALSE(entryOf(-20)->cleared()) << "all resolved: the toggle unresolves them";
    EXPECT_EQ(flagsOf(20004) & cleared, 0);
}

TEST_F(TLMReconcileTab, ResettingReconciledEntriesKeepsTheirResolvedMarks)
{
    resolveAndReconcile();
    // Takes back the reconciled bit and the account's record of the statement, but not the
    // resolved bit. As the statement balance of 70 still equals the resolved total, the account
    // can be reconciled again at once.
    withQuestion([&] { window->reconcile_ResetReconciled_MenuItem(); }, pressOK);

    EXPECT_EQ(flagsOf(20001) & (cleared | reconciled), cleared);
    EXPECT_EQ(flagsOf(20002) & (cleared | reconciled), cleared);
    EXPECT_EQ(value("SELECT reconciledDate FROM accounts WHERE number=10001").toLongLong(), 0);
    EXPECT_EQ(value("SELECT reconciledBalance FROM accounts WHERE number=10001").toDouble(), 0.0);
    EXPECT_TRUE(text("reconcile_LastReconciled_Field").isEmpty());
    EXPECT_TRUE(button("reconcile_ReconcileAccount_Button")->isEnabled()) << "the same statement again";
}

TEST_F(TLMReconcileTab, ResettingUnreconciledEntriesCountsDownAndUnresolvesThem)
{
    // Reconciles 100 against a statement of 100, then resolves -20 without reconciling it. The
    // reset that follows therefore meets both kinds of resolved entry and must take the mark from
    // -20 alone.
    selectAmounts({100});
    QTest::mouseClick(button("reconcile_Reconcile_Button"), Qt::LeftButton);
    typeStatementBalance(QStringLiteral("100"));
    withQuestion([&] { QTest::mouseClick(button("reconcile_ReconcileAccount_Button"), Qt::LeftButton); },
                 pressOK);
    selectAmounts({-20});
    ASSERT_TRUE(button("reconcile_Reconcile_Button")->isEnabled());
    QTest::mouseClick(button("reconcile_Reconcile_Button"), Qt::LeftButton);
    ASSERT_TRUE(entryOf(-20)->cleared());
    ASSERT_TRUE(button("reconcile_ResetUnreconciled_Button")->isEnabled());
    bool countingDown = false;
    withQuestion([&] { QTest::mouseClick(button("reconcile_ResetUnreconciled_Button"), Qt::LeftButton); },
                 [&](QVAlert *alert) {
                     // OK is the alert's first button. Its state is noted before the loop runs the
                     // countdown out, because afterwards nothing would show that the button had
                     // been held back.
                     QVAlertButton *ok = alert->buttonAtIndex(0);
                     countingDown = ok->isCountingDown() && !ok->isEnabled();
                     // The countdown's end, without its five seconds.
                     while (ok->isCountingDown())
                         ok->updateCountdown();
                     pressOK(alert);
                 });
    EXPECT_TRUE(countingDown) << "OK waits before it can be pressed";
    EXPECT_EQ(flagsOf(20003) & cleared, 0);
    EXPECT_EQ(flagsOf(20001) & (cleared | reconciled), cleared | reconciled) << "reconciled entries stay";
    EXPECT_FALSE(button("reconcile_ResetUnreconciled_Button")->isEnabled());
}

TEST_F(TLMReconcileTab, DeletingAReconciledEntryTurnsTheStatusToFailed)
{
    resolveAndReconcile();
    // With -30 gone the reconciled entries add up to 100, while the account still records 70 as
    // its reconciled balance. The pane is then told to redraw, and the mismatch appears as the
    // tooltip of both icon and text.
    checking->removeEntry(entryOf(-30));
    window->reconcilePane()->Reconcile_SyncInterface();
    EXPECT_EQ(named<QLabel>("reconcile_LastReconciled_StatusIcon")->toolTip(),
              "The total of all reconciled Entries doesn't match the last reconciled balance.");
    EXPECT_EQ(named<QLabel>("reconcile_LastReconciled_Field")->toolTip(),
              "The total of all reconciled Entries doesn't match the last reconciled balance.");
}

// Every write refused: nothing looks changed that the database does not hold, the user hears why,
// and the same step succeeds once the database takes writes again.
TEST_F(TLMReconcileTab, AFailedReconcileLeavesEverythingAsItWas)
{
    selectAmounts({100, -30});
    QTest::mouseClick(button("reconcile_Reconcile_Button"), Qt::LeftButton);
    typeStatementBalance(QStringLiteral("70"));
    // Set after the resolving and the statement balance have been stored, so that reconciling is
    // the first step to be refused.
    ASSERT_TRUE(execute(refuseEntries));
    const double modified = entryOf(100)->modifiedDate();
    withQuestion([&] { QTest::mouseClick(button("reconcile_ReconcileAccount_Button"), Qt::LeftButton); },
                 pressOK);
    EXPECT_FALSE(shownErrors.isEmpty()) << "the errors are shown";
    EXPECT_FALSE(entryOf(100)->reconciled());
    EXPECT_EQ(entryOf(100)->modifiedDate(), modified);
    EXPECT_EQ(checking->reconciledDate(), 0);
    EXPECT_EQ(flagsOf(20001) & reconciled, 0);
    // Updates of accounts are not refused here, so a date still at 0 shows that the account's
    // record does not get through when the entries' marks fail.
    EXPECT_EQ(value("SELECT reconciledDate FROM accounts WHERE number=10001").toLongLong(), 0);
    EXPECT_TRUE(text("reconcile_LastReconciled_Field").isEmpty()) << "the status text is unchanged";
    EXPECT_TRUE(button("reconcile_ReconcileAccount_Button")->isEnabled());

    ASSERT_TRUE(execute(allowAgain));
    shownErrors.clear();
    // The same click again, with nothing resolved or typed anew: the failed attempt must have left
    // the tab ready for it.
    withQuestion([&] { QTest::mouseClick(button("reconcile_ReconcileAccount_Button"), Qt::LeftButton); },
                 pressOK);
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(',').toStdString();
    EXPECT_EQ(flagsOf(20001) & reconciled, reconciled);
    EXPECT_EQ(value("SELECT reconciledDate FROM accounts WHERE number=10001").toLongLong(), today);
}

TEST_F(TLMReconcileTab, AFailedStatementBalanceShowsTheStoredValueAgain)
{
    // Stores 40 while writes still work, so the value to fall back on differs both from the
    // refused 55 and from an account that has no statement balance yet.
    typeStatementBalance(QStringLiteral("40"));
    ASSERT_TRUE(execute(refuseAccounts));
    typeStatementBalance(QStringLiteral("55"));
    EXPECT_FALSE(shownErrors.isEmpty());
    EXPECT_EQ(checking->statementBalance(), 40.0);
    EXPECT_EQ(statementField()->text(), money(40.00));
    // With nothing resolved the difference equals the restored balance, 40 - 0, and shows that
    // this field is redrawn too.
    EXPECT_EQ(text("reconcile_Statement_UnreconciledBalance_Field"), money(40.00));

    ASSERT_TRUE(execute(allowAgain));
    shownErrors.clear();
    typeStatementBalance(QStringLiteral("55"));
    EXPECT_TRUE(shownErrors.isEmpty());
    EXPECT_EQ(value("SELECT statementBalance FROM accounts WHERE number=10001").toDouble(), 55.0);
}

TEST_F(TLMReconcileTab, AFailedToggleGivesEveryEntryItsMarkAndTimeBack)
{
    // 100 is resolved beforehand, so the failing toggle works on a mixed selection. Undoing it by
    // clearing every mark would wrongly take the one 100 already had.
    selectAmounts({100});
    window->Entry_ReconcileToggle();
    selectAmounts({100, -30, -20});
    const double modified = entryOf(-30)->modifiedDate();
    ASSERT_TRUE(execute(refuseEntries));
    QTest::mouseClick(button("reconcile_Reconcile_Button"), Qt::LeftButton);
    EXPECT_FALSE(shownErrors.isEmpty());
    EXPECT_TRUE(entryOf(100)->cleared());
    EXPECT_FALSE(entryOf(-30)->cleared());
    EXPECT_FALSE(entryOf(-20)->cleared());
    EXPECT_EQ(entryOf(-30)->modifiedDate(), modified);
    EXPECT_EQ(text("reconcile_Account_ResolvedBalance_Field"), money(100.00)) << "the balances are redrawn";

    ASSERT_TRUE(execute(allowAgain));
    shownErrors.clear();
    QTest::mouseClick(button("reconcile_Reconcile_Button"), Qt::LeftButton);
    EXPECT_TRUE(shownErrors.isEmpty());
    EXPECT_EQ(flagsOf(20002) & cleared, cleared);
    EXPECT_EQ(flagsOf(20003) & cleared, cleared);
    // The repeated toggle resolves the remaining two: 100 - 30 - 20 = 50.
    EXPECT_EQ(text("reconcile_Account_ResolvedBalance_Field"), money(50.00));
}

TEST_F(TLMReconcileTab, TheListsResolvedBoxResolvesOneEntryAndTheButtonsFollow)
{
    auto *outline = named<TLMAccountEntryOutlineView>("reconcileList_Outline");
    // Clicks the box as a user would, through the outline's viewport. The row is looked up anew
    // for each click, and the cell is scrolled into view first, because a rectangle outside the
    // viewport could not be hit.
    const auto clickResolvedBox = [&](double amount) {
        const qint64 position = list()->indexOfEntryWithIdee(entryOf(amount)->idee());
        const QModelIndex cell =
            list()->index(int(position), list()->columnWithIdentifier(QStringLiteral("cleared")));
        outline->scrollTo(cell);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(cell).center());
    };
    // The statement is set to 100 beforehand, so that the box alone decides: ticking 100 brings
    // the difference to 0, unticking it brings it back to 100 and disables both buttons.
    typeStatementBalance(QStringLiteral("100"));
    clickResolvedBox(100);
    EXPECT_TRUE(entryOf(100)->cleared());
    EXPECT_EQ(flagsOf(20001) & cleared, cleared);
    EXPECT_EQ(text("reconcile_Statement_UnreconciledBalance_Field"), money(0));
    EXPECT_TRUE(button("reconcile_ReconcileAccount_Button")->isEnabled());
    EXPECT_TRUE(button("reconcile_ResetUnreconciled_Button")->isEnabled());
    clickResolvedBox(100);
    EXPECT_FALSE(entryOf(100)->cleared());
    EXPECT_FALSE(button("reconcile_ReconcileAccount_Button")->isEnabled());
    EXPECT_FALSE(button("reconcile_ResetUnreconciled_Button")->isEnabled());
}

TEST_F(TLMReconcileTab, AFigureTooWideForItsFieldIsDrawnSmallerRatherThanCut)
{
    auto *field = named<QLabel>("reconcile_Statement_UnreconciledBalance_Field");
    ASSERT_NE(field, nullptr);
    const qreal fullSize = field->font().pointSizeF();
    // No entry is resolved, so the difference shows this whole figure. A double near 10^12 still
    // tells steps of about 0.0001 apart, so the cents survive.
    typeStatementBalance(QStringLiteral("987654321098.76"));
    ASSERT_EQ(text("reconcile_Statement_UnreconciledBalance_Field"), money(987654321098.76));
    EXPECT_LT(field->font().pointSizeF(), fullSize);
    EXPECT_LE(QFontMetricsF(field->font()).horizontalAdvance(field->text()), field->parentWidget()->width());
    // The size has to be worked out from the full one each time; shrinking from the current size
    // would leave the field small for good.
    typeStatementBalance(QStringLiteral("1"));
    EXPECT_EQ(field->font().pointSizeF(), fullSize) << "a short figure grows back";
}

// The statement-info popover of the reconcile tab: what the coming statement should show of the
// resolved entries not yet reconciled, kept up to date while it is open, and its title, which takes
// the keyboard but cannot be pressed.
#include "ReconcileTabFixture.h"

#include "reconcile/TLMReconcileStatementInfoPopover.h"

#include <QSignalSpy>

using TLMReconcileStatementInfo = ReconcileTabFixture;

namespace {

QString fieldText(QWidget *popover, const char *name)
{
    const QLabel *field = popover->findChild<QLabel *>(QLatin1String(name));
    return field ? field->text() : QStringLiteral("(none)");
}

} // namespace

TEST_F(TLMReconcileStatementInfo, ShowsTheResolvedUnreconciledEntriesAndFollowsTheirChanges)
{
    selectAmounts({100, -30});
    QTest::mouseClick(button("reconcile_Reconcile_Button"), Qt::LeftButton);
    QTest::mouseClick(button("reconcile_Statement_Info_Button"), Qt::LeftButton);
    QWidget *popover = window->reconcilePane()->statementInfoPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->isVisible());
    EXPECT_EQ(fieldText(popover, "reconcile_Statement_Info_DepositsTotal_Field"), money(100));
    EXPECT_TRUE(fieldText(popover, "reconcile_Statement_Info_DebitsTotal_Field").contains("30.00"));
    EXPECT_EQ(fieldText(popover, "reconcile_Statement_Info_Total_Field"), money(70));
    EXPECT_EQ(fieldText(popover, "reconcile_Statement_Info_DepositsCount_Field"), "1");
    EXPECT_EQ(fieldText(popover, "reconcile_Statement_Info_DebitsCount_Field"), "1");
    EXPECT_EQ(fieldText(popover, "reconcile_Statement_Info_EntriesCount_Field"), "2");

    // Laid out around its values: the title centred, every value as wide, 20 points of margin.
    auto *title = popover->findChild<QPushButton *>(QStringLiteral("reconcile_Statement_Info_Title_Control"));
    ASSERT_NE(title, nullptr);
    EXPECT_LE(std::abs(title->x() * 2 + title->width() - popover->width()), 1);
    QRect used;
    for (const QWidget *child : popover->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        used |= child->geometry();
    EXPECT_EQ(popover->width(), used.right() + 1 + TLMReconcileStatementInfoPopover::margin);
    const auto *deposits =
        popover->findChild<QLabel *>(QStringLiteral("reconcile_Statement_Info_DepositsTotal_Field"));
    const auto *entries =
        popover->findChild<QLabel *>(QStringLiteral("reconcile_Statement_Info_EntriesCount_Field"));
    EXPECT_EQ(deposits->width(), entries->width());

    // The title takes the keyboard, but neither the mouse nor a key presses it.
    EXPECT_TRUE(title->hasFocus());
    QSignalSpy pressed(title, &QAbstractButton::clicked);
    QTest::mouseClick(title, Qt::LeftButton);
    QTest::keyClick(title, Qt::Key_Space);
    EXPECT_EQ(pressed.count(), 0);

    // Another entry resolved while it is open.
    QApplication::setActiveWindow(window->window());
    selectAmounts({-20});
    window->Entry_ReconcileToggle();
    EXPECT_EQ(fieldText(popover, "reconcile_Statement_Info_DebitsCount_Field"), "2");
    EXPECT_EQ(fieldText(popover, "reconcile_Statement_Info_Total_Field"), money(50));

    popover->close();
    EXPECT_FALSE(popover->isVisible());
}

TEST_F(TLMReconcileStatementInfo, DraggedAwayItBecomesAWindowOfItsOwnThatStaysUpToDate)
{
    QTest::mouseClick(button("reconcile_Statement_Info_Button"), Qt::LeftButton);
    auto *popover =
        qobject_cast<TLMReconcileStatementInfoPopover *>(window->reconcilePane()->statementInfoPopover());
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(window->window()->popover(), popover);
    QTest::mousePress(popover, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(popover, QPoint(60, 60));
    EXPECT_TRUE(popover->isDetached());
    EXPECT_EQ(window->window()->popover(), nullptr) << "the window forgets it as its popover";
    EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Tool));
    QTest::mouseRelease(popover, Qt::LeftButton, {}, QPoint(60, 60));

    QApplication::setActiveWindow(window->window());
    selectAmounts({15});
    window->Entry_ReconcileToggle();
    EXPECT_EQ(fieldText(popover, "reconcile_Statement_Info_DepositsCount_Field"), "1");
    EXPECT_EQ(fieldText(popover, "reconcile_Statement_Info_Total_Field"), money(15));
}

// The custom-repeat pop-ups alone: the rule that keeps one member in every set, the two forms of
// the month and year panels, and their runs (Return, a click elsewhere).

#include "schedules/TLMCustomSchedulePanel.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Finds a cell by object name, the matrix name followed by "Cell" and the index:
// "onDaysDaysMatrix" with 2 looks up "onDaysDaysMatrixCell2". The result is null when the panel
// has no such cell, so check it before use when the index is new.
QAbstractButton *cellOf(TLMCustomSchedulePanel &panel, const char *matrix, int index)
{
    return panel.view()->findChild<QAbstractButton *>(QLatin1String(matrix) + QStringLiteral("Cell") +
                                                      QString::number(index));
}

QWidget *control(TLMCustomSchedulePanel &panel, const char *name)
{
    return panel.view()->findChild<QWidget *>(QLatin1String(name));
}

// Each case sets a bit mask, clicks cells in turn and reads the mask back. Clicking toggles one
// bit, except that the last bit left cannot be cleared. With 0x4 and clicks 1, 4, 2 the mask goes
// 0x6, 0x16, 0x12.
TEST(TLMCustomSchedulePanel, ClickedCellsToggleTheirBitsButTheOnlyMemberStays)
{
    struct Case
    {
        const char *name;
        // A factory, since every case needs a fresh panel and the controller class differs between
        // them. The loop takes ownership of the pointer.
        std::function<TLMCustomSchedulePanel *()> make;
        const char *matrix;
        std::function<int32_t(TLMCustomSchedulePanel &)> field;
        std::function<void(TLMCustomSchedulePanel &, int32_t)> set;
        int32_t start;
        // Cell indexes, not bit numbers. They mostly agree, but in the quarter's qualifier matrix
        // cell 13 sets bit 15, which gives 0x8001 and, after cell 0 is turned off, 0x8000.
        QList<int> clicks;
        int32_t expected;
        // State of the cell clicked last. It is true only where the click was refused because no
        // other member was left.
        bool lastChecked;
    } cases[] = {
        {"unchecking the only weekday keeps it",
         [] { return new TLMCustomWeekScheduleController; },
         "onDaysDaysMatrix",
         &TLMCustomSchedulePanel::onDays,
         &TLMCustomSchedulePanel::setOnDays,
         0x4,
         {2},
         0x4,
         true},
        {"Tuesday off after Monday and Thursday on",
         [] { return new TLMCustomWeekScheduleController; },
         "onDaysDaysMatrix",
         &TLMCustomSchedulePanel::onDays,
         &TLMCustomSchedulePanel::setOnDays,
         0x4,
         {1, 4, 2},
         0x12,
         false},
        {"days of the month are numbered by bit",
         [] { return new TLMCustomMonthScheduleController; },
         "eachDaysMatrix",
         &TLMCustomSchedulePanel::eachDay,
         &TLMCustomSchedulePanel::setEachDay,
         0x1,
         {14, 30, 0},
         (1 << 14) | (1 << 30),
         false},
        {"the last of a quarter",
         [] { return new TLMCustomQuarterScheduleController; },
         "onDaysQualifiersMatrix",
         &TLMCustomSchedulePanel::onDaysQualifier,
         &TLMCustomSchedulePanel::setOnDaysQualifier,
         0x1,
         {13, 0},
         0x8000,
         false},
        {"months of a year",
         [] { return new TLMCustomYearScheduleController; },
         "inMonthsMatrix",
         &TLMCustomSchedulePanel::inMonths,
         &TLMCustomSchedulePanel::setInMonths,
         0x1,
         {2, 5, 0},
         0x24,
         false},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TLMCustomSchedulePanel> panel(c.make());
        c.set(*panel, c.start);
        // The form has to be chosen before the clicks: the matrices of the other form are
        // disabled, and click() on a disabled button does nothing. Wrapping one side in
        // std::string compares the text instead of two pointers.
        panel->setIntervalType(c.matrix == std::string("eachDaysMatrix")
                                   ? TLMCustomSchedulePanel::eachDayType
                                   : TLMCustomSchedulePanel::onDaysType);
        // The mask was set through the field, not the cells, so the cells must be brought in line
        // before a click can toggle from the right state.
        panel->syncInterface();
        for (const int index : c.clicks) {
            QAbstractButton *cell = cellOf(*panel, c.matrix, index);
            ASSERT_NE(cell, nullptr) << c.name << " cell " << index;
            cell->click();
        }
        EXPECT_EQ(c.field(*panel), c.expected) << c.name;
        EXPECT_EQ(cellOf(*panel, c.matrix, c.clicks.last())->isChecked(), c.lastChecked) << c.name;
    }
}

// One panel serves both cases, so the second also proves that switching forms turns the first
// form's matrices off again.
TEST(TLMCustomSchedulePanel, TheFormChosenEnablesItsMatricesAndTheMonthsStayEnabled)
{
    TLMCustomYearScheduleController year;
    const struct
    {
        const char *name;
        const char *radio;
        bool each;
    } cases[] = {{"on the", "onDaysButton", false}, {"each", "eachDayButton", true}};
    for (const auto &c : cases) {
        qobject_cast<QAbstractButton *>(control(year, c.radio))->click();
        // The two forms are stored as plain numbers, 10 for "each" and 0 for "on the".
        EXPECT_EQ(year.intervalType(), c.each ? 10 : 0) << c.name;
        EXPECT_EQ(control(year, "eachDaysMatrix")->isEnabled(), c.each) << c.name;
        EXPECT_EQ(control(year, "onDaysQualifiersMatrix")->isEnabled(), !c.each) << c.name;
        EXPECT_EQ(control(year, "onDaysDaysMatrix")->isEnabled(), !c.each) << c.name;
        EXPECT_TRUE(control(year, "inMonthsMatrix")->isEnabled()) << c.name;
    }
}

TEST(TLMCustomSchedulePanel, ReturnAnswersOneAndAClickElsewhereZeroWithTheValuesLeftAlone)
{
    QPushButton other(QStringLiteral("Other"));
    other.show();
    // The window must really be on screen, or the click sent to it later would prove nothing about
    // clicks outside the pop-up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    struct Case
    {
        const char *name;
        std::function<void(TLMCustomSchedulePanel &)> act;
        int answer;
    } cases[] = {
        {"Return", [](TLMCustomSchedulePanel &p) { QTest::keyClick(p.view(), Qt::Key_Return); }, 1},
        {"Cancel",
         [](TLMCustomSchedulePanel &p) { qobject_cast<QPushButton *>(control(p, "cancelButton"))->click(); },
         0},
        {"a click in another window",
         [&other](TLMCustomSchedulePanel &) { QTest::mouseClick(&other, Qt::LeftButton); }, 0},
    };
    for (const Case &c : cases) {
        TLMCustomWeekScheduleController week;
        week.setOnDays(0x8);
        // Queued before the run because runAtPoint() returns only once the pop-up is answered; the
        // action fires from the event loop inside it. The captured references stay valid, as the
        // run ends within this iteration.
        QTimer::singleShot(30, [&] { c.act(week); });
        EXPECT_EQ(week.runAtPoint(QPoint(40, 40)), c.answer) << c.name;
        // 0x8 is bit 3, hence cell 3 below. However the run ends, neither the field nor the cell
        // may change.
        EXPECT_EQ(week.onDays(), 0x8) << c.name;
        EXPECT_TRUE(cellOf(week, "onDaysDaysMatrix", 3)->isChecked()) << c.name;
        EXPECT_FALSE(week.view()->isVisible()) << c.name;
    }
    // The click that dismisses the pop-up is used up by it and does not also press the button
    // underneath.
    EXPECT_EQ(clicks, 0);
}

} // namespace

// The calendar pop-up of the date picker: it follows the arrow keys a day or a week at a time, puts
// the opening date back on Escape, keeps the date when a click lands outside it or the program turns
// inactive, and opens where there is room.

#include "widgets/dates/ZARNDatePickerButton.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "widgets/dates/ZARNTextDatePicker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The three zeros are hour, minute and second. Dates set and dates expected both come from here,
// so the tests can compare whole QDateTime values.
QDateTime buttonDay(int year, int month, int dayOfMonth)
{
    return QVNSDateAdditions::dateWithYear(year, month, dayOfMonth, 0, 0, 0);
}

// A shown window with a picker, its calendar button and the focus in the field, starting at 10
// January 2024. The picker is a child of the window and is destroyed with it. Tests do their work
// on the open calendar through whileOpen.
struct CalendarWindow
{
    // Declared first because the picker's initialiser takes its address, and members are
    // initialised in the order of their declaration.
    QWidget window;
    ZARNTextDatePicker *picker = new ZARNTextDatePicker(&window);
    ZARNDatePickerButton *button = nullptr;

    CalendarWindow()
    {
        picker->move(20, 20);
        picker->setShowsDatePickerButton(true);
        // Looked up by object name only after the picker has been told to show the button; until
        // then the member is null.
        button = picker->findChild<ZARNDatePickerButton *>(QStringLiteral("datePickerButton"));
        picker->setDateValue(buttonDay(2024, 1, 10));
        window.setGeometry(100, 100, 300, 120);
        window.show();
        // The window is made active before the field asks for the focus, and processEvents then
        // delivers what showing and activating queued, so a test starts with nothing waiting.
        QApplication::setActiveWindow(&window);
        picker->datePicker()->setFocus();
        QApplication::processEvents();
    }

    // The table inside QCalendarWidget is the widget that shows the days, so the tests send their
    // keys to it and not to the calendar around it.
    QWidget *calendarView() const
    {
        return button->datePickerWindow()->calendar()->findChild<QTableView *>();
    }

    // Runs `steps` once the event loop turns, from a timer that goes with the window.
    void soon(const std::function<void()> &steps)
    {
        auto *timer = new QTimer(&window);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &window, steps);
        timer->start(0);
        // Kept so that whileOpen can tell whether the steps ever ran.
        pending = timer;
    }

    // Opens the calendar with `open` and runs `steps` inside its loop; `open` returns once the
    // calendar has closed. A calendar left open is closed, so that no test hangs.
    void whileOpen(const std::function<void()> &steps, const std::function<void()> &open = {})
    {
        // The steps are queued before the calendar opens, because opening does not return until it
        // has closed; the zero timer then fires inside the calendar's own loop.
        soon([this, steps] {
            steps();
            if (button->isDatePickerWindowVisible()) {
                ADD_FAILURE() << "the calendar stayed open";
                button->okButton();
            }
        });
        if (open)
            open();
        else
            QTest::mouseClick(button, Qt::LeftButton);
        // A single-shot timer is inactive once it has fired, so one still active means that `open`
        // returned without running an event loop. It is stopped because processEvents below would
        // otherwise run the steps with no calendar open.
        if (pending && pending->isActive()) {
            ADD_FAILURE() << "the calendar did not open";
            pending->stop();
        }
        QApplication::processEvents();
    }

    // Becomes null if the timer is destroyed, which is why whileOpen tests the pointer before
    // asking whether it is active.
    QPointer<QTimer> pending;
};

} // namespace

TEST(ZARNDatePickerButton, ArrowKeysMoveADayOrAWeekAndTheFieldFollows)
{
    CalendarWindow window;
    // Made after the fixture has set its date, so only what happens from here on is counted.
    QSignalSpy actions(window.picker, &ZARNTextDatePicker::action);
    QList<QDateTime> seen;
    window.whileOpen([&] {
        EXPECT_TRUE(window.button->isDatePickerWindowVisible());
        // Right and Left move one day, Down and Up seven: from the 10th to 11, 18, 17, 10 and 3.
        // The second Up makes the last date differ from the opening one, so Return keeping the
        // date can be told from a return to the start.
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Up}) {
            QTest::keyClick(window.calendarView(), key);
            // Read while the calendar is still open, which shows that the field follows each press
            // and does not wait for the closing.
            seen.append(window.picker->dateValue());
        }
        QTest::keyClick(window.calendarView(), Qt::Key_Return);
    });
    EXPECT_EQ(seen, (QList<QDateTime>{buttonDay(2024, 1, 11), buttonDay(2024, 1, 18), buttonDay(2024, 1, 17),
                                      buttonDay(2024, 1, 10), buttonDay(2024, 1, 3)}));
    EXPECT_FALSE(window.button->isDatePickerWindowVisible());
    EXPECT_EQ(window.picker->dateValue(), buttonDay(2024, 1, 3)) << "Return keeps the date";
    // Five presses moved the date and five actions went out, so Return added none.
    EXPECT_EQ(actions.count(), 5) << "one action per press";
    EXPECT_TRUE(window.picker->datePicker()->hasFocus()) << "the focus goes back to the field";
}

TEST(ZARNDatePickerButton, ADoubleClickOnADayClosesTheCalendarAndOneOnTheMonthHeaderDoesNot)
{
    CalendarWindow window;
    bool openAfterHeader = false;
    window.whileOpen([&] {
        QCalendarWidget *calendar = window.button->datePicker();
        auto *next = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_nextmonth"));
        // An ASSERT inside the lambda leaves only the lambda; whileOpen then finds the calendar
        // open, reports it and closes it.
        ASSERT_NE(next, nullptr);
        QTest::mouseDClick(next, Qt::LeftButton);
        openAfterHeader = window.button->isDatePickerWindowVisible();
        // The 20th of the month shown: the cell showing "20" below the first row.
        auto *view = calendar->findChild<QTableView *>();
        QModelIndex twentieth;
        // Row 0 holds the names of the weekdays. The 20th is a good target because it appears
        // once: the grid's days from the neighbouring months are the last ones of the month before
        // and the first ones of the month after.
        for (int row = 1; row < view->model()->rowCount() && !twentieth.isValid(); ++row)
            for (int column = 0; column < view->model()->columnCount(); ++column)
                if (view->model()->index(row, column).data().toString() == QStringLiteral("20"))
                    twentieth = view->model()->index(row, column);
        ASSERT_TRUE(twentieth.isValid());
        const QPoint cell = view->visualRect(twentieth).center();
        // A scroll area takes its mouse events on the viewport, and visualRect() answers in the
        // viewport's coordinates, so the position needs no mapping.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    });
    EXPECT_TRUE(openAfterHeader);
    EXPECT_FALSE(window.button->isDatePickerWindowVisible());
    // Only the day is compared, since the double click on the header may have changed the month
    // shown.
    EXPECT_EQ(window.picker->dateValue().date().day(), 20);
}

TEST(ZARNDatePickerButton, EscapePutsBackTheOpeningDate)
{
    CalendarWindow window;
    window.whileOpen([&] {
        QTest::keyClick(window.calendarView(), Qt::Key_Right);
        QTest::keyClick(window.calendarView(), Qt::Key_Down);
        // Confirms that the date really moved, 10 to 11 to 18, before Escape has anything to put
        // back.
        EXPECT_EQ(window.picker->dateValue(), buttonDay(2024, 1, 18));
        QTest::keyClick(window.calendarView(), Qt::Key_Escape);
    });
    EXPECT_FALSE(window.button->isDatePickerWindowVisible());
    EXPECT_EQ(window.picker->dateValue(), buttonDay(2024, 1, 10));
    EXPECT_EQ(window.picker->datePicker()->text(), QStringLiteral("1/10/2024"));
}

TEST(ZARNDatePickerButton, AClickInAnotherWindowClosesTheCalendarKeepingTheDateAndActsOnNothing)
{
    CalendarWindow window;
    // A top-level window of its own, placed clear of the first one, which covers x from 100 to
    // 399.
    QWidget other;
    auto *target = new QPushButton(QStringLiteral("Other"), &other);
    target->setGeometry(0, 0, 100, 30);
    other.setGeometry(500, 400, 200, 100);
    other.show();
    QSignalSpy clicks(target, &QPushButton::clicked);
    window.whileOpen([&] {
        // The date is moved first, so that keeping it (the 11th) differs from putting back the
        // opening date (the 10th).
        QTest::keyClick(window.calendarView(), Qt::Key_Right);
        // Through the window system, as a real click comes, so that the open pop-up sees it first.
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, target->geometry().center());
    });
    EXPECT_FALSE(window.button->isDatePickerWindowVisible());
    EXPECT_EQ(window.picker->dateValue(), buttonDay(2024, 1, 11));
    // The click only closed the calendar; the button beneath it never saw a full click.
    EXPECT_EQ(clicks.count(), 0);
}

TEST(ZARNDatePickerButton, TheProgramTurningInactiveClosesTheCalendarKeepingTheDate)
{
    CalendarWindow window;
    window.whileOpen([&] {
        QTest::keyClick(window.calendarView(), Qt::Key_Left);
        // Leaves the application without an active window, as happens when the user turns to
        // another program.
        QApplication::setActiveWindow(nullptr);
    });
    EXPECT_FALSE(window.button->isDatePickerWindowVisible());
    EXPECT_EQ(window.picker->dateValue(), buttonDay(2024, 1, 9));
}

TEST(ZARNDatePickerButton, CTypedInTheFieldOpensTheCalendarBelowTheControl)
{
    CalendarWindow window;
    QRect opened;
    window.whileOpen(
        [&] {
            // The geometry is taken while the calendar is up, and okButton() then closes it so
            // that `open` can return.
            opened = window.button->datePickerWindow()->geometry();
            window.button->okButton();
        },
        [&] { QTest::keyClick(window.picker->datePicker(), 'c'); });
    // A control's rows run from 0 to height - 1, so the point (0, height) is the first one below
    // it, at its left edge.
    EXPECT_EQ(opened.topLeft(), window.picker->mapToGlobal(QPoint(0, window.picker->height())));
    EXPECT_EQ(opened.size(), window.button->datePickerWindowSize());
}

TEST(ZARNDatePickerButton, ThePopUpOpensAboveOrToTheLeftWhenThereIsNoRoom)
{
    // The placement is computed from the rectangles passed in, so these cases do not depend on the
    // display the tests run on.
    const QRect screen(0, 0, 1000, 800);
    const QSize size(250, 200);
    // In the second case the button ends at 580 + 23 = 603, which leaves 197 of the 200 points
    // needed, so the top goes to 580 - 200 = 380. In the third, 1000 - 800 = 200 is less than the
    // width of 250, so the left edge goes to 800 - 250 = 550. The fourth lacks room both ways and
    // moves both ways, to (550, 500).
    struct Case
    {
        QRect button;
        QPoint expected;
    } const cases[] = {
        {{100, 100, 35, 23}, {100, 123}}, // below, left edges together
        {{100, 580, 35, 23}, {100, 380}}, // 197 points below: above the button
        {{800, 100, 35, 23}, {550, 123}}, // 200 points to the right: ending at the button's left edge
        {{800, 700, 35, 23}, {550, 500}},
    };
    // bottomLeft() is the last row inside the button, 122 for the first case; the added 1 proposes
    // the row just below it, 123.
    for (const Case &c : cases)
        EXPECT_EQ(ZARNDatePickerButton::datePickerWindowFrame(c.button.bottomLeft() + QPoint(0, 1), size,
                                                              c.button, screen),
                  QRect(c.expected, size))
            << c.button.x() << "," << c.button.y();
    // The proposed x of -20 is off the screen, so the frame starts where the button ends, 100 + 35
    // = 135.
    EXPECT_EQ(
        ZARNDatePickerButton::datePickerWindowFrame({-20, 123}, size, {100, 100, 35, 23}, screen).topLeft(),
        QPoint(135, 123))
        << "asked to open left of the screen: right of the button";
}

TEST(ZARNDatePickerButton, TabRunsFromTheFieldThroughTheButtonToTheNextKeyView)
{
    CalendarWindow window;
    auto *next = new QPushButton(QStringLiteral("Next"), &window.window);
    next->move(20, 80);
    next->show();
    window.picker->setNextKeyView(next);
    // The last of the three sections, because Tab in an earlier one would only move on to the next
    // section.
    window.picker->datePicker()->setCurrentSectionIndex(2);
    QTest::keyClick(window.picker->datePicker(), Qt::Key_Tab);
    EXPECT_TRUE(window.button->hasFocus());
    QTest::keyClick(window.button, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
}

TEST(ZARNDatePickerButton, ThePicturesAreTheBaseWithTheCalendarOverIt)
{
    for (const int controlSize : {0, 2}) {
        ZARNDatePickerButton button;
        button.setControlSize(controlSize);
        const QImage idle = ZARNDatePickerButton::compositeImage(controlSize, false);
        const QImage pressed = ZARNDatePickerButton::compositeImage(controlSize, true);
        // Stops the test here if there is no picture, as the sizes and pixels below need one.
        ASSERT_FALSE(idle.isNull());
        // The image may hold more than one pixel per point, so its size is brought back to points
        // before it is compared with the widget's.
        EXPECT_EQ(button.size(), idle.deviceIndependentSize().toSize());
        EXPECT_EQ(button.size(), controlSize == 0 ? QSize(35, 23) : QSize(29, 19));
        EXPECT_NE(idle, pressed);
        // Counted in the image's own pixels, as pixel() expects, and not in points.
        const QPoint centre(idle.width() / 2, idle.height() / 2);
        EXPECT_EQ(idle.pixel(centre), pressed.pixel(centre)) << "the glyph is the same on both bases";
    }
}

TEST(ZARNDatePickerButton, ASmallControlTakesTheMiniPicturesAndTheSmallerFont)
{
    CalendarWindow window;
    // Read before the size changes, so the expected font is two points below whatever the
    // platform's default is.
    const qreal regular = window.picker->datePicker()->font().pointSizeF();
    window.picker->setControlSize(1);
    EXPECT_EQ(window.button->size(), QSize(29, 19));
    EXPECT_EQ(window.picker->datePicker()->font().pointSizeF(), regular - 2);
    // The button starts where the field ends, without a gap, and the control is as wide as both
    // together and as tall as the taller one.
    EXPECT_EQ(window.button->x(), window.picker->datePicker()->width());
    EXPECT_EQ(window.picker->size(), QSize(window.picker->datePicker()->width() + 29,
                                           std::max(window.picker->datePicker()->height(), 19)));
}

// The date range panel: how it ends, where it shows, and which dates it answers.

#include "widgets/dates/QVDateRangePanel.h"
#include "widgets/buttons/ZARNButton.h"
#include "widgets/dates/ZARNDatePicker.h"
#include "widgets/dates/ZARNTextDatePicker.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Midnight in local time, because a QDateTime built from a date and a time alone is local. The
// tests that pass such days to the panel compare only the date part of its answer.
QDateTime rangeDay(int year, int month, int dayOfMonth)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0));
}

// Runs the panel, doing `whileShown` once it is up; answers what `run` answered.
bool runWith(QVDateRangePanel &panel, const std::function<void()> &whileShown)
{
    // Both timers are set before run(), which returns only when the panel has ended. The panel is
    // their context object, so a timer still waiting when the panel is destroyed never fires, and
    // a five-second timer left over from one case cannot reach the next.
    QTimer::singleShot(50, &panel, whileShown);
    // Whatever happens, the run must not outlive the test.
    QTimer::singleShot(5000, &panel, [&panel] { panel.okButton(); });
    return panel.run();
}

} // namespace

TEST(QVDateRangePanel, EndsOnlyByOkOrReturnCentredOnTheScreen)
{
    struct Case
    {
        const char *how;
        std::function<void(QVDateRangePanel &)> end;
    };
    // The OK case finds the button by its object name. The Return case sends the key to whichever
    // widget holds the focus, so the panel must answer Return from there.
    const Case cases[] = {
        {"OK",
         [](QVDateRangePanel &p) {
             QTest::mouseClick(p.findChild<ZARNButton *>("okButton"), Qt::LeftButton);
         }},
        {"Return", [](QVDateRangePanel &p) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
    };
    for (const Case &c : cases) {
        QVDateRangePanel panel(QPoint(3, 5), rangeDay(2024, 3, 1), rangeDay(2024, 3, 31));
        QRect shownFrame;
        bool survivedEscapeAndClose = false;
        const bool answer = runWith(panel, [&] {
            shownFrame = panel.frameGeometry();
            // Both refused ways out are tried first, and the visibility is read before c.end,
            // which is expected to hide the panel.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            panel.close();
            survivedEscapeAndClose = panel.isVisible();
            c.end(panel);
        });
        EXPECT_TRUE(answer) << c.how;
        EXPECT_TRUE(survivedEscapeAndClose) << c.how << ": no other way out";
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(shownFrame.center(), QGuiApplication::primaryScreen()->availableGeometry().center())
            << "centred whatever origin was given";
        EXPECT_EQ(panel.fromDate().date(), QDate(2024, 3, 1));
        EXPECT_EQ(panel.toDate().date(), QDate(2024, 3, 31));
    }
}

TEST(QVDateRangePanel, DatesComeBackAsTheFieldsHoldThem)
{
    {
        // Taken before the panel is made, so a "now" read inside it cannot be earlier.
        const QDateTime before = QDateTime::currentDateTime();
        QVDateRangePanel panel{QPoint(), QDateTime(), QDateTime()};
        EXPECT_GE(panel.fromDate(), before) << "nothing given becomes now";
        EXPECT_GE(panel.toDate(), before);
        // A real day far in the past comes first: if the null date after it were ignored, toDate()
        // would still be in 2020 and the check would fail.
        panel.setToDate(rangeDay(2020, 1, 1));
        panel.setToDate(QDateTime());
        EXPECT_GE(panel.toDate(), before);
    }
    {
        // A From after To comes back unchanged.
        QVDateRangePanel panel(QPoint(), rangeDay(2025, 6, 30), rangeDay(2025, 6, 1));
        EXPECT_TRUE(runWith(panel, [&] { panel.okButtonControl()->click(); }));
        EXPECT_EQ(panel.fromDate().date(), QDate(2025, 6, 30));
        EXPECT_EQ(panel.toDate().date(), QDate(2025, 6, 1));
    }
    {
        // A year typed into the To field and never committed still counts: OK ends editing.
        QVDateRangePanel panel(QPoint(), rangeDay(2025, 6, 1), rangeDay(2025, 6, 30));
        const bool answer = runWith(panel, [&] {
            ZARNDatePicker *field = panel.toObject()->datePicker();
            field->setFocus();
            // The digits go to the current section, so 30 June 2025 becomes 30 June 2026. The
            // button is then pressed with click(), which does not move the focus, so the edit is
            // not ended by the field losing it.
            field->setCurrentSection(QDateTimeEdit::YearSection);
            QTest::keyClicks(field, QStringLiteral("2026"));
            panel.okButtonControl()->click();
        });
        EXPECT_TRUE(answer);
        EXPECT_EQ(panel.toDate().date(), QDate(2026, 6, 30));
        EXPECT_EQ(panel.fromDate().date(), QDate(2025, 6, 1));
    }
}

TEST(QVDateRangePanel, LaidOutWithItsGapsAndKeptCentredWhenResized)
{
    QVDateRangePanel panel(QPoint(), rangeDay(2024, 1, 1), rangeDay(2024, 1, 31));
    // The geometry is read before show(), so the layout has to be complete once the constructor
    // returns.
    const QRect from = panel.fromObject()->geometry();
    const QRect to = panel.toObject()->geometry();
    const QRect ok = panel.okButtonControl()->geometry();
    EXPECT_EQ(from.top(), 10);
    EXPECT_EQ(to.top(), 10);
    // QRect::right() is the last column inside the rectangle, hence the 1 taken off: in a panel
    // 300 wide, a field whose right() is 287 leaves 300 - 1 - 287 = 12 columns free.
    EXPECT_EQ(panel.width() - 1 - to.right(), 12) << "the To field ends 12 points before the edge";
    EXPECT_EQ(panel.height() - 1 - ok.bottom(), 10);
    EXPECT_EQ(panel.width() - 1 - ok.right(), 7);
    EXPECT_EQ(panel.height(), 10 + from.height() + 12 + ok.height() + 10);
    // One empty column lies between label and field: a label ending at column 50 puts the field at
    // 52.
    EXPECT_EQ(panel.findChild<QWidget *>("fromLabel")->geometry().right() + 2, from.left());

    panel.show();
    if (const QByteArray folder = qgetenv("TALLOMIR_TEST_PICTURES"); !folder.isEmpty())
        panel.grab().save(QString::fromLocal8Bit(folder) + "/daterangepanel.png");
    // Moved off the screen's centre first, so that keeping the panel's own centre can be told from
    // centring it on the screen again.
    panel.move(100, 100);
    const QPoint centre = panel.frameGeometry().center();
    panel.resizeAboutCentre(panel.size() + QSize(40, 20));
    // QRect::center() rounds to whole points, so a difference of one is allowed.
    EXPECT_LE((panel.frameGeometry().center() - centre).manhattanLength(), 1);
    const QRect hidden(0, 0, 50, 50);
    panel.hide();
    EXPECT_EQ(panel.windowShouldChangeFrame(hidden), hidden) << "a hidden panel takes the proposal";
}

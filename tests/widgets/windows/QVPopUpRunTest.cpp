// The pop-up run of small frameless helpers: where it hangs from its point on the screen, what ends
// it, and that a click meant to end it reaches no other window.

#include "widgets/windows/QVPopUpRun.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(QVPopUpRun, HangsBelowThePointAndMovesOnlyUpOrLeftToStayOnTheScreen)
{
    // The area spans x from 0 up to 800 and y from 20 up to 580. A 200 by 100 pop-up can therefore
    // start no further than x 600 and y 480, so the point (750, 570) gives the origin (600, 480),
    // while (600, 480) itself still fits exactly.
    const QRect available(0, 20, 800, 560);
    const QSize size(200, 100);
    struct Case
    {
        const char *name;
        QPoint point;
        QPoint origin;
    } cases[] = {
        {"room everywhere", {100, 100}, {100, 100}},
        {"near the bottom-right corner", {750, 570}, {600, 480}},
        {"near the bottom only", {100, 579}, {100, 480}},
        {"near the right only", {700, 100}, {600, 100}},
        {"at the top-left corner, left alone", {0, 20}, {0, 20}},
        {"exactly filling to the bottom-right", {600, 480}, {600, 480}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVPopUpRun::originForPoint(c.point, size, available), c.origin) << c.name;
}

struct PopUp
{
    QWidget view;
    QLineEdit *field = new QLineEdit(&view);
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &view);
    QVPopUpRun *run = nullptr;
    PopUp()
    {
        view.resize(200, 100);
        ok->move(100, 60);
        run = new QVPopUpRun(&view, ok);
        // Stopping with 1 is what makes runAtPoint() return 1, so that result proves the button
        // was clicked. The lambda keeps a pointer to this struct, which therefore must not be
        // copied or moved.
        QObject::connect(ok, &QPushButton::clicked, run, [this] { run->stop(1); });
    }
};

TEST(QVPopUpRun, AClickInAnotherWindowEndsWithZeroAndNeverReachesIt)
{
    QPushButton other(QStringLiteral("Other"));
    other.resize(120, 40);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    PopUp popUp;
    // runAtPoint() does not return until the run ends, so the click has to be scheduled
    // beforehand. The timer fires while the run is waiting.
    QTimer::singleShot(30, [&] { QTest::mouseClick(&other, Qt::LeftButton); });
    EXPECT_EQ(popUp.run->runAtPoint(QPoint(300, 300)), 0);
    // The click was sent straight to the other button, so a count of zero means the run swallowed
    // it instead of ending and letting it through.
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(popUp.view.isVisible());
}

TEST(QVPopUpRun, ReturnAndClicksInsideThePopUpAnswerThroughItsButton)
{
    struct Case
    {
        const char *name;
        std::function<void(PopUp &)> act;
    } cases[] = {
        {"Return in its field", [](PopUp &p) { QTest::keyClick(p.field, Qt::Key_Return); }},
        {"a click on its button", [](PopUp &p) { QTest::mouseClick(p.ok, Qt::LeftButton); }},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh pop-up, and the timer's lambda may refer to it and to the case
        // because both outlive the blocking call below.
        PopUp popUp;
        QTimer::singleShot(30, [&] { c.act(popUp); });
        EXPECT_EQ(popUp.run->runAtPoint(QPoint(300, 300)), 1) << c.name;
        // The view keeps its position after the run, so it can be read here. The point leaves room
        // for the whole view, so the origin is the point itself.
        EXPECT_EQ(popUp.view.pos(), QPoint(300, 300)) << c.name;
    }
}

TEST(QVPopUpRun, APointOnNoScreenAnswersZeroAndShowsNothing)
{
    PopUp popUp;
    // A null rectangle united with another gives the other, so the loop ends with the bounds of
    // all screens. A point 500 beyond their bottom-right corner lies on none of them.
    QRect everywhere;
    for (const QScreen *screen : QGuiApplication::screens())
        everywhere |= screen->geometry();
    // No timer is set to end this run: it has to return at once, and would hang the test if it
    // started waiting.
    EXPECT_EQ(popUp.run->runAtPoint(everywhere.bottomRight() + QPoint(500, 500)), 0);
    EXPECT_FALSE(popUp.view.isVisible());
}

} // namespace

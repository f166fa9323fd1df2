// Type-to-select of the pop-up: the prefix, its delay, its reset after a pause, Tab, pull-down
// mode, and the user default that switches it off while the program runs.

#include "widgets/buttons/QVPopUpButton.h"

#include "foundation/dates/QVClock.h"
#include "platform/QVUserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Cash, Checking and Credit in a shown, active window, Credit selected; the clock stands still
// unless the test moves it.
struct TypeSelectFixture
{
    // The override set in the constructor reads this member at each call, so a test moves the
    // clock just by assigning to it. The selection delay itself runs in real time: it ends while
    // this value stands still.
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    QWidget window;
    QVPopUpButton *button = new QVPopUpButton(&window);
    QLineEdit *next = new QLineEdit(&window);
    // Members are initialised in the order they are declared, so the spy has to come after the
    // button it watches.
    QSignalSpy activated{button, &QComboBox::activated};

    TypeSelectFixture()
    {
        // The lambda holds the fixture's address, so a fixture must stay where it was built and
        // must not be copied.
        QVSetCurrentDateOverride([this] { return now; });
        button->addItems({QStringLiteral("Cash"), QStringLiteral("Checking"), QStringLiteral("Credit")});
        button->setCurrentIndex(2);
        // Whatever the setup itself recorded is dropped here, so the counts in the tests begin at
        // zero.
        activated.clear();
        window.show();
        QApplication::setActiveWindow(&window);
        button->setFocus();
    }
    // The override outlives the fixture unless it is removed, and would then read a destroyed
    // clock.
    ~TypeSelectFixture() { QVSetCurrentDateOverride(nullptr); }
    void type(const char *letters)
    {
        for (const char *letter = letters; *letter; ++letter)
            QTest::keyClick(button, *letter);
    }
};

} // namespace

TEST(QVPopUpButton, TypedPrefixSelectsAfterTheDelay)
{
    // An assertion, because with the feature off the timings below would mean nothing.
    ASSERT_TRUE(QVPopUpButton::useCustomTypeSelectionDelay()) << "on unless the user default says otherwise";
    TypeSelectFixture f;
    QElapsedTimer sinceSecondKey;
    f.type("c");
    f.type("h");
    // Started after "h", so the lower bound of 240 ms further down is measured from the last key
    // and not from the first.
    sinceSecondKey.start();
    EXPECT_EQ(f.button->currentIndex(), 2) << "nothing before the delay";
    ASSERT_TRUE(f.activated.wait(2000));
    EXPECT_GE(sinceSecondKey.elapsed(), 240);
    EXPECT_EQ(f.button->currentText(), QStringLiteral("Checking"));
    // This wait takes real time while the fixture's clock stands still, so the "r" below still
    // counts as typed without a pause.
    EXPECT_FALSE(f.activated.wait(300));
    EXPECT_EQ(f.activated.size(), 1) << "its action once";

    f.type("r"); // within the second: the prefix goes on ("chr"), matching nothing
    EXPECT_FALSE(f.activated.wait(400));
    // 1500 ms is past the one-second limit. The next "c" is therefore a prefix of its own, and the
    // first item that begins with it is Cash, at index 0.
    f.now = f.now.addMSecs(1500);
    f.type("c");
    ASSERT_TRUE(f.activated.wait(2000));
    EXPECT_EQ(f.button->currentText(), QStringLiteral("Cash")) << "a pause over a second starts anew";
    f.now = f.now.addMSecs(1500);
    f.type("r");
    EXPECT_FALSE(f.activated.wait(400)) << "no item begins with r";
    EXPECT_EQ(f.button->currentText(), QStringLiteral("Cash"));
}

TEST(QVPopUpButton, TabSelectsAtOnceAndPullDownSkipsTheTitle)
{
    TypeSelectFixture f;
    f.type("ch");
    QTest::keyClick(f.button, Qt::Key_Tab);
    EXPECT_EQ(f.activated.size(), 1) << "Tab while a prefix waits selects at once";
    EXPECT_EQ(f.button->currentText(), QStringLiteral("Checking"));
    EXPECT_TRUE(f.next->hasFocus());
    // Tab has already made the selection, so the delay that was running must not bring a second
    // signal.
    EXPECT_FALSE(f.activated.wait(400));

    f.button->setFocus();
    // The clock is moved so that this "c" begins a new prefix, whatever is left of the "ch" typed
    // before.
    f.now = f.now.addMSecs(1500);
    f.type("c");
    QTest::keyClick(f.button, Qt::Key_Escape);
    EXPECT_FALSE(f.activated.wait(400)) << "Escape drops the prefix";

    TypeSelectFixture pullDown;
    // The title now begins with "c" as well. A search that started at item 0 would stop at
    // "Choose", so getting "Checking" from item 1 shows that the title was passed over.
    pullDown.button->setItemText(0, QStringLiteral("Choose"));
    pullDown.button->setPullsDown(true);
    pullDown.type("c");
    ASSERT_TRUE(pullDown.activated.wait(2000));
    EXPECT_EQ(pullDown.button->currentText(), QStringLiteral("Checking")) << "the title is never chosen";
}

TEST(QVPopUpButton, TheUserDefaultSwitchesItOffWhileRunning)
{
    QVUserDefaults::setBool(QVPopUpButton::useCustomTypeSelectionDelayKey, false);
    EXPECT_FALSE(QVPopUpButton::useCustomTypeSelectionDelay());
    {
        TypeSelectFixture f;
        // An ordinary combo box with the same items and selection serves as the measure, so the
        // expected index after each key need not be written down here.
        QComboBox plain;
        plain.addItems({QStringLiteral("Cash"), QStringLiteral("Checking"), QStringLiteral("Credit")});
        plain.setCurrentIndex(2);
        QSignalSpy plainActivated(&plain, &QComboBox::activated);
        for (const char *letter : {"c", "h"}) {
            f.type(letter);
            QTest::keyClick(&plain, *letter);
            EXPECT_EQ(f.button->currentIndex(), plain.currentIndex()) << "as a plain combo box, at once";
            EXPECT_EQ(f.activated.size(), plainActivated.size());
        }
        EXPECT_TRUE(f.button->typeSelection().isNull());
    }
    QVUserDefaults::removeObject(QVPopUpButton::useCustomTypeSelectionDelayKey);
    EXPECT_FALSE(QVPopUpButton::useCustomTypeSelectionDelay()) << "a removed default reads as off";
    // Left switched on, because the first test of this file asserts that state and may run later
    // in the same process.
    QVUserDefaults::setBool(QVPopUpButton::useCustomTypeSelectionDelayKey, true);
    EXPECT_TRUE(QVPopUpButton::useCustomTypeSelectionDelay());
}

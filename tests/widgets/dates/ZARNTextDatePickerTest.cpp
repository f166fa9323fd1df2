// The text date picker driven by keys: today's year, month or day from the key equivalents, stepping
// that carries across the ends of a section, digits that make one number, Tab between sections, the
// user's date order, and how often the control's action is sent.

#include "widgets/dates/ZARNTextDatePicker.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "platform/QVNotificationCenter.h"
#include "support/TestClock.h"
#include "support/TestLogCapture.h"
#include "widgets/dates/ZARNDatePickerButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <unicode/locid.h>

// Dates in failure messages as text, not bytes.
inline void PrintTo(const QDateTime &date, std::ostream *out)
{
    *out << qPrintable(date.toString(Qt::ISODate));
}

namespace {

// Midnight of the day. Expected dates are built the same way, so comparing whole values also
// catches a time of day that has slipped into the picker's date.
QDateTime textDay(int year, int month, int dayOfMonth)
{
    return QVNSDateAdditions::dateWithYear(year, month, dayOfMonth, 0, 0, 0);
}

// A window whose own key handler records the keys that nothing inside it took.
class KeyWindow : public QWidget
{
public:
    QList<int> passedKeys;

protected:
    // Qt offers a key press that a child ignores to its parent, so a key arrives here only when
    // the field and the picker have both let it go. Keys without text, such as Shift pressed by
    // itself, are left out, so that a test can compare the list with the letters alone.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!event->text().isEmpty())
            passedKeys.append(event->key());
    }
};

// The picker sits between two line edits. Qt's default Tab order follows the order in which the
// children are created, so leaving the field forwards reaches `after` and leaving it backwards
// reaches `before`.
struct PickerWindow
{
    KeyWindow window;
    QLineEdit *before = new QLineEdit(&window);
    ZARNTextDatePicker *picker = new ZARNTextDatePicker(&window);
    QLineEdit *after = new QLineEdit(&window);
    // Declared after `picker`, because its initialiser reads from it.
    ZARNDatePicker *field = picker->datePicker();

    PickerWindow()
    {
        before->setGeometry(0, 0, 100, 24);
        picker->move(0, 40);
        after->setGeometry(0, 90, 100, 24);
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        // The focus-in of the window's activation comes first, so that it does not move the section.
        QApplication::processEvents();
    }
};

// Switches ICU's default locale, as the user changing region does, and tells the program.
class UserLocale
{
public:
    // The old default is copied before the body replaces it. The change holds for the whole
    // process, so an object of this class must end before another test relies on the default.
    explicit UserLocale(const char *name) : saved(icu::Locale::getDefault()) { set(icu::Locale(name)); }
    // Restoring goes through set() as well, so the program is told a second time; the test of the
    // user's date order counts on that.
    ~UserLocale() { set(saved); }

private:
    static void set(const icu::Locale &locale)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(locale, status);
        // Setting ICU's default raises no Qt event by itself, so one is made here. sendEvent
        // delivers it before it returns, so the pickers can already be checked on the next line of
        // a test.
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
    }
    icu::Locale saved;
};

} // namespace

TEST(ZARNTextDatePicker, KeyEquivalentsMoveTheDateToTodaysYearMonthOrDay)
{
    // Each key takes one part from today and leaves the others, cutting the day to the length of
    // the resulting month. 29 February 2024 with the year 2025 becomes 28 February 2025, 31 May
    // 2023 with today's February becomes 28 February 2023, and today's day 31 put into February
    // 2023 becomes 28.
    struct Case
    {
        QDateTime shown;
        QDateTime today;
        char key;
        QDateTime expected;
    } const cases[] = {
        {textDay(2024, 2, 29), textDay(2025, 6, 10), 'y', textDay(2025, 2, 28)},
        {textDay(2024, 2, 29), textDay(2028, 3, 1), 'y', textDay(2028, 2, 29)},
        {textDay(2023, 5, 31), textDay(2024, 2, 14), 'm', textDay(2023, 2, 28)},
        {textDay(2024, 5, 31), textDay(2024, 2, 14), 'm', textDay(2024, 2, 29)},
        {textDay(2023, 2, 10), textDay(2024, 1, 31), 'd', textDay(2023, 2, 28)},
        {textDay(2023, 2, 10), textDay(2024, 1, 31), 'D',
         textDay(2023, 2, 10)}, // a Shift-D is no default entry
    };
    for (const Case &c : cases) {
        PickerWindow window;
        // Three in the afternoon, while the expected dates are at midnight: today's time of day
        // must not reach the picker.
        const TestClock clock(c.today.addSecs(3600 * 15));
        window.picker->setDateValue(c.shown);
        // An upper-case letter is sent with Shift held, as a keyboard would send it.
        QTest::keyClick(window.field, c.key, QChar(c.key).isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(window.picker->dateValue(), c.expected)
            << c.key << " on " << qPrintable(c.shown.toString());
    }
}

TEST(ZARNTextDatePicker, AShiftedKeyMatchesNoEntryAndGoesOn)
{
    PickerWindow window;
    window.picker->setDateValue(textDay(2024, 2, 29));
    // Today lies in another year than the date shown, so if Shift-Y were taken for 'y' the date
    // would visibly change.
    const TestClock clock(textDay(2025, 6, 10));
    QTest::keyClick(window.field, Qt::Key_Y, Qt::ShiftModifier);
    EXPECT_EQ(window.picker->dateValue(), textDay(2024, 2, 29));
    // The key was not merely without effect: the field let it go and it reached the window.
    EXPECT_EQ(window.window.passedKeys, QList<int>{Qt::Key_Y});

    // Adds an entry for L that asks for Shift. The list of passed keys stays as it was afterwards,
    // because a key that matches an entry is used up.
    window.picker->setValue(textDay(2020, 1, 1), QStringLiteral("L"), Qt::ShiftModifier);
    QTest::keyClick(window.field, Qt::Key_L, Qt::ShiftModifier);
    EXPECT_EQ(window.picker->dateValue(), textDay(2020, 1, 1)) << "an entry of the caller's, with its mask";
    EXPECT_EQ(window.window.passedKeys, QList<int>{Qt::Key_Y});
}

TEST(ZARNTextDatePicker, TheActionGoesOutOnceFromTheFieldAndOnceFromTheCalendar)
{
    PickerWindow window;
    const TestClock clock(textDay(2025, 6, 10));
    // The date is set before the spy is made, so the counts below start with the first key.
    window.picker->setDateValue(textDay(2024, 2, 29));
    QSignalSpy actions(window.picker, &ZARNTextDatePicker::action);

    QTest::keyClick(window.field, 'y');
    EXPECT_EQ(actions.count(), 1) << "no calendar button";
    window.picker->setShowsDatePickerButton(true);
    actions.clear();
    QTest::keyClick(window.field, 'm');
    EXPECT_EQ(actions.count(), 2) << "the field and the calendar";
    // The 'y' made it 28 February 2025 and the 'm' took June from today, which gives 28 June 2025;
    // the calendar button must hold the same day as the field.
    EXPECT_EQ(window.picker->datePickerButton()->dateValue(), QDate(2025, 6, 28));

    actions.clear();
    // This key replaces the whole date, and even with the calendar button showing it sends one
    // action where 'm' sent two.
    QTest::keyClick(window.field, 't');
    EXPECT_EQ(actions.count(), 1) << "today from the field";
    EXPECT_EQ(window.picker->dateValue(), textDay(2025, 6, 10));

    actions.clear();
    // The spy was cleared before this line, so the zero at the end covers setDateValue as well as
    // both direct calls.
    window.picker->setDateValue(textDay(2024, 2, 29));
    // Here performKeyEquivalent is called directly and not through the field. It changes the date
    // and answers true for a key it has an entry for, answers false for one it has not, and sends
    // no action either way.
    QKeyEvent y(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    EXPECT_TRUE(window.picker->performKeyEquivalent(y));
    EXPECT_EQ(window.picker->dateValue(), textDay(2025, 2, 28));
    QKeyEvent q(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_FALSE(window.picker->performKeyEquivalent(q));
    EXPECT_EQ(actions.count(), 0);
}

TEST(ZARNTextDatePicker, SteppingCarriesAcrossTheEndsOfASection)
{
    // '+' and '=' step up and '-' steps down. A day step past the end of a month carries into the
    // month and the year, so 31 December 2023 becomes 1 January 2024. A month or year step keeps
    // the day where it can and cuts it otherwise: 31 January 2024 goes to 29 February, and 29
    // February 2024 to 28 February 2025.
    struct Case
    {
        QDateTime shown;
        QDateTimeEdit::Section section;
        char key;
        QDateTime expected;
    } const cases[] = {
        {textDay(2023, 12, 31), QDateTimeEdit::DaySection, '+', textDay(2024, 1, 1)},
        {textDay(2024, 1, 15), QDateTimeEdit::MonthSection, '-', textDay(2023, 12, 15)},
        {textDay(2023, 12, 15), QDateTimeEdit::MonthSection, '=', textDay(2024, 1, 15)},
        {textDay(2024, 3, 1), QDateTimeEdit::DaySection, '-', textDay(2024, 2, 29)},
        {textDay(2024, 1, 31), QDateTimeEdit::DaySection, '+', textDay(2024, 2, 1)},
        {textDay(2024, 1, 31), QDateTimeEdit::MonthSection, '+', textDay(2024, 2, 29)},
        {textDay(2024, 2, 29), QDateTimeEdit::YearSection, '+', textDay(2025, 2, 28)},
        {textDay(2024, 6, 15), QDateTimeEdit::YearSection, '-', textDay(2023, 6, 15)},
        {textDay(2024, 6, 15), QDateTimeEdit::DaySection, '+', textDay(2024, 6, 16)},
    };
    for (const Case &c : cases) {
        PickerWindow window;
        window.picker->setDateValue(c.shown);
        // Set after the date, so that the step is sure to start in the section the case names.
        window.field->setCurrentSection(c.section);
        QTest::keyClick(window.field, c.key);
        EXPECT_EQ(window.picker->dateValue(), c.expected)
            << c.key << " on " << qPrintable(c.shown.toString());
        // The carry changes other sections, but the current one stays, so a user can go on
        // stepping.
        EXPECT_EQ(window.field->currentSection(), c.section);
    }
    PickerWindow window;
    window.picker->setDateValue(textDay(2023, 12, 31));
    window.field->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(window.field, Qt::Key_Up);
    EXPECT_EQ(window.picker->dateValue(), textDay(2024, 1, 1)) << "the arrow keys step the same way";
}

TEST(ZARNTextDatePicker, TabLeavesOnlyFromTheLastSectionAndBacktabOnlyFromTheFirst)
{
    PickerWindow window;
    window.picker->setDateValue(textDay(2024, 1, 5));
    // The sections are chosen by position and not by name, so the test does not depend on whether
    // the month or the day comes first.
    window.field->setCurrentSectionIndex(0);
    QTest::keyClick(window.field, Qt::Key_Tab);
    EXPECT_TRUE(window.field->hasFocus());
    EXPECT_EQ(window.field->currentSectionIndex(), 1);
    QTest::keyClick(window.field, Qt::Key_Tab);
    EXPECT_EQ(window.field->currentSectionIndex(), 2);
    QTest::keyClick(window.field, Qt::Key_Tab);
    EXPECT_TRUE(window.after->hasFocus());

    window.field->setFocus();
    // Chosen after setFocus(), since gaining the focus can itself move the current section.
    window.field->setCurrentSectionIndex(1);
    QTest::keyClick(window.field, Qt::Key_Backtab);
    EXPECT_TRUE(window.field->hasFocus());
    EXPECT_EQ(window.field->currentSectionIndex(), 0);
    QTest::keyClick(window.field, Qt::Key_Backtab);
    EXPECT_TRUE(window.before->hasFocus());
}

TEST(ZARNTextDatePicker, DigitsMakeOneNumberUntilFiveSecondsPassOrTheSectionIsFull)
{
    PickerWindow window;
    QDateTime now = textDay(2024, 6, 1).addSecs(36000);
    // The override reads `now` through a reference, so adding seconds to the variable moves the
    // program's clock without waiting. It has to be taken away at the end of the test, before
    // `now` goes out of scope.
    QVSetCurrentDateOverride([&now] { return now; });
    window.picker->setDateValue(textDay(2024, 1, 5));

    window.field->setCurrentSection(QDateTimeEdit::MonthSection);
    // The first 1 gives January. Another 1 four seconds later joins it to make 11, November. The 2
    // comes six seconds after that and starts afresh, giving February and not a third digit.
    QTest::keyClick(window.field, '1');
    now = now.addSecs(4);
    QTest::keyClick(window.field, '1');
    EXPECT_EQ(window.picker->dateValue(), textDay(2024, 11, 5)) << "two digits within five seconds";
    now = now.addSecs(6);
    QTest::keyClick(window.field, '2');
    EXPECT_EQ(window.picker->dateValue(), textDay(2024, 2, 5)) << "after five seconds a new number";

    window.field->setCurrentSection(QDateTimeEdit::DaySection);
    now = now.addSecs(6);
    QTest::keyClick(window.field, '4');
    EXPECT_EQ(window.picker->dateValue(), textDay(2024, 2, 4));

    window.field->setCurrentSection(QDateTimeEdit::YearSection);
    // The clock stands still here, so the four digits join to make 2019; the month and the day
    // typed before them stay.
    for (const char digit : {'2', '0', '1', '9'})
        QTest::keyClick(window.field, digit);
    EXPECT_EQ(window.picker->dateValue(), textDay(2019, 2, 4));
    QVSetCurrentDateOverride(nullptr);
}

// Digits that name no month, or a day the month does not have, are refused with why: the section
// keeps the value it had before them, and the date never rolls into another day.
TEST(ZARNTextDatePicker, TypedDaysThatDoNotExistAreRefusedNotRolled)
{
    struct Case
    {
        const char *locale;
        const char *typed; // "/" moves to the next section
        QDateTime expected;
        const char *why;
    };
    // The fields are typed from left to right, so a month or day is judged against the year still
    // shown, 2024, which is why the reasons name that year. In "31/02/2026" under en_US, 31 is
    // refused as a month and January stays, 02 becomes the day, and the year follows: 2 January
    // 2026. Under en_GB the same keys set day 31 first, and it is the month 02 that is refused.
    const Case cases[] = {
        {"en_US", "31/02/2026", textDay(2026, 1, 2), "31 is not a month."},
        {"en_US", "02/31/2026", textDay(2026, 2, 5), "February 2024 has no day 31."},
        {"en_US", "13/5/2026", textDay(2026, 1, 5), "13 is not a month."},
        {"en_US", "1/45/2026", textDay(2026, 1, 5), "January 2024 has no day 45."},
        {"en_US", "111/5/2026", textDay(2026, 1, 5), "111 is not a month."},
        {"en_GB", "31/02/2026", textDay(2026, 1, 31), "February 2024 has no day 31."},
        {"en_US", "2/29/2027", textDay(2027, 2, 29), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        // Made before the window, so the picker starts out in this locale's order. Locals are
        // destroyed in reverse order, so the window is gone before the old locale comes back.
        UserLocale locale(c.locale);
        PickerWindow window;
        window.picker->setDateValue(textDay(2024, 1, 5));
        window.field->setCurrentSectionIndex(0);
        QSignalSpy refusals(window.field, &ZARNDatePicker::refusedTyping);
        for (const char key : std::string(c.typed))
            QTest::keyClick(window.field, key);
        // A case without a reason text is checked inside this branch, and the `continue` keeps it
        // from the comparison with its expected date further down.
        if (*c.why == 0) {
            // The leap day of 2024 stands until the year is whole; 2027 has none.
            EXPECT_EQ(window.picker->dateValue(), textDay(2024, 2, 29));
            // Day 29 was accepted while 2024 was showing, so the one refusal comes from the year.
            EXPECT_EQ(refusals.size(), 1);
            EXPECT_EQ(window.field->lastRefusalText(), QStringLiteral("February 2027 has no day 29."));
            continue;
        }
        EXPECT_EQ(refusals.size(), 1);
        EXPECT_EQ(window.field->lastRefusalText(), QString::fromUtf8(c.why));
        EXPECT_EQ(window.picker->dateValue(), c.expected);
    }
}

TEST(ZARNTextDatePicker, TheFieldFollowsTheUsersShortDateOrder)
{
    PickerWindow window;
    window.picker->setDateValue(textDay(2024, 1, 5));
    EXPECT_EQ(window.field->text(), QStringLiteral("1/5/2024"));

    int posted = 0;
    QString identifier;
    // The handler writes to `posted` and `identifier`, both locals of this test, so the observer
    // has to be removed before the test returns.
    const auto token = QVNotificationCenter::defaultCenter().addObserver(
        ZARNTextDatePicker::dateFormatLocaleDidChangeNotification, ZARNTextDatePicker::notificationObject(),
        [&](const QVNotification &note) {
            ++posted;
            identifier = note.userInfo.value(QStringLiteral("localeIdentifier")).toString();
        });
    {
        // The capture starts before the locale changes, because the lines looked for below are
        // logged during the change.
        TestLogCapture log;
        UserLocale german("de_DE");
        EXPECT_EQ(window.field->text(), QStringLiteral("05.01.2024"));
        EXPECT_EQ(window.picker->dateValue(), textDay(2024, 1, 5));
        EXPECT_EQ(posted, 1);
        EXPECT_EQ(identifier, QStringLiteral("de_DE"));
        EXPECT_TRUE(log.contains(QStringLiteral("dateFormatLocaleIdentifier is now de_DE")));
        EXPECT_TRUE(log.contains(QStringLiteral("Current locale:  de_DE (dd.MM.yy 01.04.23)")));

        ZARNTextDatePicker::refreshDateFormatLocaleIfNeeded();
        EXPECT_EQ(posted, 1) << "the same format and locale post nothing";
        // A picker made after the change missed the notification and must still start with the
        // current format.
        ZARNTextDatePicker later;
        later.setDateValue(textDay(2024, 1, 5));
        EXPECT_EQ(later.datePicker()->text(), QStringLiteral("05.01.2024"));
    }
    // Leaving the block destroyed `german`, which restored the locale and sent the change again,
    // hence the second notification.
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(window.field->text(), QStringLiteral("1/5/2024"));

    // A change made while the program was in the background shows when it becomes active again.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale saved = icu::Locale::getDefault();
    // UserLocale is not used here because it would send the change event. With ICU's default
    // switched silently while no window is active, only the activation that follows can bring the
    // new order to the field.
    QApplication::setActiveWindow(nullptr);
    icu::Locale::setDefault(icu::Locale("de_CH"), status);
    QApplication::setActiveWindow(&window.window);
    EXPECT_EQ(window.field->text(), QStringLiteral("05.01.2024"));
    icu::Locale::setDefault(saved, status);
    // The default was put back without an event, so the refresh is asked for directly.
    ZARNTextDatePicker::refreshDateFormatLocaleIfNeeded();
    EXPECT_EQ(window.field->text(), QStringLiteral("1/5/2024"));
    QVNotificationCenter::defaultCenter().removeObserver(token);
}

TEST(ZARNTextDatePicker, DisplayFormatsKeepOrderSeparatorAndZerosWithAFourDigitYear)
{
    // Each pair is a locale's short pattern and the display format expected for it. Whether the
    // year is written y or yy it becomes yyyy, while the separators, the spaces and the one or two
    // letters of day and month stay as they are.
    const std::pair<const char *, const char *> cases[] = {
        {"M/d/yy", "M/d/yyyy"},    {"dd.MM.yy", "dd.MM.yyyy"}, {"y-MM-dd", "yyyy-MM-dd"},
        {"d. M. y", "d. M. yyyy"}, {"dd/MM/y", "dd/MM/yyyy"},
    };
    for (const auto &[pattern, format] : cases)
        EXPECT_EQ(ZARNTextDatePicker::displayFormatForPattern(QString::fromLatin1(pattern)),
                  QString::fromLatin1(format))
            << pattern;
}

TEST(ZARNTextDatePicker, AClickEnablesTheControlOnlyWhenItAsksForIt)
{
    PickerWindow window;
    QSignalSpy enabled(window.picker, &ZARNTextDatePicker::didEnableOnMouseDown);
    // Disabling the picker disables the field inside it too, as Qt does for all child widgets, so
    // the click lands on a disabled field.
    window.picker->setEnabled(false);
    QTest::mouseClick(window.field, Qt::LeftButton);
    EXPECT_FALSE(window.picker->isEnabled());
    window.picker->setEnablesOnMouseDown(true);
    QTest::mouseClick(window.field, Qt::LeftButton);
    EXPECT_TRUE(window.picker->isEnabled());
    EXPECT_TRUE(window.field->hasFocus());
    // Two clicks and one signal: the click that left the control disabled announced nothing.
    EXPECT_EQ(enabled.count(), 1);
}

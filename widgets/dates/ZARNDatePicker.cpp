/*
 * Edits a calendar date in Qt's sectioned field while the time of day waits in timeOfDay;
 * dateValue joins the two. keyPressEvent sorts the keys: digits go to typeDigit, plus and minus to
 * stepBy, letters and shortcuts are left to the parent widget. Typing and stepping write through
 * setDateValue, which keeps Qt's change signal from becoming an action, and then emit action
 * themselves. Each digit of a run is reckoned from runStartDate, the date the run began with, so
 * refuseTyping can put that date back.
 */
#include "widgets/dates/ZARNDatePicker.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVSafeBeep.h"
#include "platform/QVDateFormatter.h"
#include "platform/QVSystemTimeZone.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

ZARNDatePicker::ZARNDatePicker(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(false);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setKeyboardTracking(true);
    // Changes made by the user and by Qt's own editing reach the action; the picker's own settings
    // of the date do not.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!settingDate)
            Q_EMIT action();
    });
}

// Builds the wrapped date first, then reads from the sign and size of the change whether it
// wrapped. Day up on 31 January gives 1 January, 30 days back and so under the limit: one day is
// added to the original instead, giving 1 February. Month up on 10 December gives 10 January, 334
// days back, so one month is added.
QDateTime ZARNDatePicker::steppedDate(const QDateTime &date, QDateTimeEdit::Section section, int direction)
{
    using namespace QVNSDateAdditions;
    const int year = yearOfCommonEra(date), month = monthOfYear(date), day = dayOfMonth(date);
    const QTime time = date.time();
    auto make = [&](int y, int m, int d) {
        // The day is cut to the target month's length: month up from 31 January gives 28 or 29
        // February, and year up from 29 February 2024 gives 28 February 2025.
        return dateWithYear(y, m, std::min(d, QVDaysInMonth(m, y)), time.hour(), time.minute(),
                            time.second());
    };
    QDateTime wrapped;
    switch (section) {
    case QDateTimeEdit::DaySection: {
        const int days = QVDaysInMonth(month, year);
        // Adding days keeps the remainder from going negative: day down on 1 March gives (0 - 1 +
        // 31) % 31 + 1 = 31.
        wrapped = make(year, month, (day - 1 + direction + days) % days + 1);
        break;
    }
    case QDateTimeEdit::MonthSection:
        wrapped = make(year, (month - 1 + direction + 12) % 12 + 1, day);
        break;
    case QDateTimeEdit::YearSection:
        wrapped = make(year + direction, month, day);
        break;
    default:
        return date;
    }
    const qint64 change = date.secsTo(wrapped);
    if (direction > 0) {
        if (change < 0 && change > -carryLimitSeconds)
            return dateByAddingYears(date, {.days = 1});
        if (change < -carryLimitSeconds)
            return dateByAddingYears(date, {.months = 1});
    } else {
        if (change > 0 && change < carryLimitSeconds)
            return dateByAddingYears(date, {.days = -1});
        if (change > carryLimitSeconds)
            return dateByAddingYears(date, {.months = -1});
    }
    return wrapped;
}

void ZARNDatePicker::setDateValue(const QDateTime &date)
{
    const QDateTime local = date.toTimeZone(QVSystemTimeZone());
    // Stored before setDate, which signals at once, so a listener that calls dateValue gets the
    // new time with the new date.
    timeOfDay = local.time();
    settingDate = true;
    setDate(local.date());
    settingDate = false;
}

QDateTime ZARNDatePicker::dateValue() const
{
    const QDate shown = date();
    return QVNSDateAdditions::dateWithYear(shown.year(), shown.month(), shown.day(), timeOfDay.hour(),
                                           timeOfDay.minute(), timeOfDay.second());
}

void ZARNDatePicker::resetFocus()
{
    lineEdit()->deselect();
    lineEdit()->setCursorPosition(0);
}

QAbstractSpinBox::StepEnabled ZARNDatePicker::stepEnabled() const
{
    // The ends of a section carry into the next one, so a date section can always step both ways.
    switch (currentSection()) {
    case DaySection:
    case MonthSection:
    case YearSection:
        return StepUpEnabled | StepDownEnabled;
    default:
        return QDateEdit::stepEnabled();
    }
}

void ZARNDatePicker::stepBy(int steps)
{
    const QDateTimeEdit::Section section = currentSection();
    const QDateTime shown = dateValue();
    QDateTime stepped = shown;
    // Steps one at a time so that each can carry: three days up from 30 January reach 2 February.
    // However many steps, action goes out once.
    for (int step = 0; step < std::abs(steps); ++step)
        stepped = steppedDate(stepped, section, steps > 0 ? 1 : -1);
    if (stepped == shown)
        return;
    setDateValue(stepped);
    setCurrentSection(section);
    Q_EMIT action();
}

bool ZARNDatePicker::isSeparatorCharacter(QChar character) const
{
    return !character.isLetterOrNumber() && displayFormat().contains(character);
}

void ZARNDatePicker::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const QChar first = text.isEmpty() ? QChar() : text.front();
    const bool digit =
        first.isDigit() && first.digitValue() >= 0 && !(event->modifiers() & Qt::ControlModifier);
    // Another key ends the run, even a bare Shift or an arrow, so the next digit starts a new
    // number.
    if (!digit)
        lastDigitTime = 0;
    if (digit) {
        if (typeDigit(first.digitValue()))
            return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore(); // for the window: the default and cancel buttons
        return;
    default:
        break;
    }
    if (first == u'+' || first == u'=') {
        stepBy(1);
        return;
    }
    // Tested ahead of the separators below, so in a format such as yyyy-MM-dd a typed minus steps
    // down and does not count as a separator.
    if (first == u'-') {
        stepBy(-1);
        return;
    }
    if ((first == u't' || first == u'*') &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        setDateValue(QVNSDateAdditions::dateWithDateNumber(QVNSDateAdditions::dateNumber(QVCurrentDate())));
        sendAction();
        return;
    }
    // Keys the field has no use for (letters, shortcuts) go on to the control around it.
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    if (shortcut || (first.isPrint() && !first.isDigit() && !isSeparatorCharacter(first))) {
        event->ignore();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

// Returns true when the key is used up, refusals included; false, for a section that is no day,
// month or year, lets keyPressEvent carry on.
bool ZARNDatePicker::typeDigit(int digit)
{
    using namespace QVNSDateAdditions;
    const QDateTimeEdit::Section section = currentSection();
    if (section != DaySection && section != MonthSection && section != YearSection)
        return false;
    const double now = QVTimeIntervalSinceReferenceDate();
    const bool continues = section == digitSection && !digits.isEmpty() && lastDigitTime > 0 &&
                           now - lastDigitTime < userEditExpiredDelay;
    lastDigitTime = now;
    // Fixed for the whole run: on 15 January, typing 1 and then 2 gives 1 January and then 12
    // January, both worked out from the 15th.
    if (!continues)
        runStartDate = dateValue();
    digits = (continues ? digits : QString()) + QString::number(digit);
    digitSection = section;
    const int value = digits.toInt();

    // The run's number replaces the section's value the run began with.
    const QDateTime &start = runStartDate;
    int year = yearOfCommonEra(start), month = monthOfYear(start), day = dayOfMonth(start);
    // A run that can take no more digits is whole; a digit past that, or a whole run that names no
    // day, month or year, is refused rather than begun again or cut to the month's length.
    bool whole = false;
    if (section == DaySection) {
        // One digit is whole when no second could fit: in a 31-day month 4 is (40 > 31) and 3 is
        // not, but in February 3 is too. A lone 0 waits, since 05 may follow; 00 is refused.
        whole = digits.size() >= 2 || value * 10 > QVDaysInMonth(month, year);
        if (digits.size() > 2 || (whole && value < 1) || value > QVDaysInMonth(month, year))
            return refuseTyping(
                tr("%1 %2 has no day %3.").arg(monthName(month), QString::number(year), digits));
        if (value > 0)
            day = value;
    } else if (section == MonthSection) {
        whole = digits.size() >= 2 || value * 10 > 12;
        if (digits.size() > 2 || (whole && value < 1) || value > 12)
            return refuseTyping(tr("%1 is not a month.").arg(digits));
        if (value > 0)
            month = value;
    } else {
        whole = digits.size() >= 4;
        // From 1999, typing 2028 shows 2002, 2020, 1999 again at 202, then 2028.
        if (digits.size() > 4)
            return refuseTyping(tr("%1 is not a year.").arg(digits));
        // One or two digits name a year of this century until more follow; three wait for the fourth.
        if (digits.size() <= 2)
            year = 2000 + value;
        else if (digits.size() == 4)
            year = value;
    }
    // Only month and year typing get here, as a day was checked above. On 31 January a typed 2 is
    // a whole month, and February has no 31st, so it is refused.
    if (day > QVDaysInMonth(month, year)) {
        // Only a whole number may be refused: "2" on the way to 2028 is no year of its own.
        if (whole)
            return refuseTyping(tr("%1 %2 has no day %3.")
                                    .arg(monthName(month), QString::number(year), QString::number(day)));
        setCurrentSection(section);
        return true;
    }
    const QDateTime typed =
        dateWithYear(year, month, day, start.time().hour(), start.time().minute(), start.time().second());
    const QDateTime date = dateValue();
    const bool inRange = typed.isValid() && typed.date() >= minimumDate() && typed.date() <= maximumDate();
    if (typed != date && inRange) {
        setDateValue(typed);
        Q_EMIT action();
    }
    setCurrentSection(section);
    return true;
}

// Drops the run and puts back its first date. From 15 February, a 3 shows 3 February; a 0 after it
// makes 30, so the 15th returns, with an action because listeners had already heard of the 3rd.
bool ZARNDatePicker::refuseTyping(const QString &why)
{
    const QDateTimeEdit::Section section = currentSection();
    digits.clear();
    lastDigitTime = 0;
    if (runStartDate.isValid() && dateValue() != runStartDate) {
        setDateValue(runStartDate);
        Q_EMIT action();
    }
    setCurrentSection(section);
    lastRefusal = why;
    QVSafeBeep();
    QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this);
    Q_EMIT refusedTyping(why);
    return true;
}

QString ZARNDatePicker::monthName(int month)
{
    const QStringList names =
        QVDateFormatter(QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle).monthSymbols();
    return names.value(month - 1, QString::number(month));
}

bool ZARNDatePicker::focusNextPrevChild(bool next)
{
    // Tab moves between the sections and leaves the field only from the last one; Backtab only from
    // the first.
    const int index = currentSectionIndex();
    if (hasFocus() && next && index >= 0 && index < sectionCount() - 1) {
        setCurrentSectionIndex(index + 1);
        return true;
    }
    if (hasFocus() && !next && index > 0) {
        setCurrentSectionIndex(index - 1);
        return true;
    }
    // Goes past QDateEdit to QWidget, since Qt's date edit has its own handling of Tab between
    // sections.
    return QWidget::focusNextPrevChild(next);
}

void ZARNDatePicker::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    Q_EMIT becameFirstResponder();
}

// The text date field of the kit's date picker: day, month and year in the user's order, stepped
// with the arrow keys, "+" and "-" carrying into the next or previous month or year at the ends of a
// section, digits typed into a section making one number, and Tab and Backtab that leave the field
// only from its last or first section. Typed digits that name no day, month or year, or a day its
// month does not have ("31" as a month, "31" in February), are refused with a beep and a tip that
// says why; the section keeps the value it had before them.
#pragma once

#include <QDateEdit>
#include <QDateTime>

class ZARNDatePicker : public QDateEdit
{
    Q_OBJECT
public:
    // Digits typed into a section make one number until this long passes without a digit.
    static constexpr double userEditExpiredDelay = 5.0;
    // A step that moves the date back (forward) by less than this stays in the section's own field;
    // the date then carries into the next day or month instead.
    static constexpr qint64 carryLimitSeconds = 5'184'000; // 60 days

    explicit ZARNDatePicker(QWidget *parent = nullptr);

    // The date one step up (`direction` 1) or down (-1) in `section`: the section wraps within its
    // own field (the day after the month's last is the 1st of the same month, the month after
    // December is January of the same year), and a wrap carries into the next or previous day or
    // month instead.
    static QDateTime steppedDate(const QDateTime &date, QDateTimeEdit::Section section, int direction);

    // Sets the date without sending the action. The field edits the calendar date; the time of day
    // is kept beside it, in the system time zone.
    void setDateValue(const QDateTime &date);
    QDateTime dateValue() const;
    // Emits `action` as a user's change does.
    void sendAction() { Q_EMIT action(); }

    // Seconds since 1 January 2001 of the last key press that typed a digit; 0 after any other key.
    double lastNumberKeypressTime() const { return lastDigitTime; }
    void setLastNumberKeypressTime(double time) { lastDigitTime = time; }

    // Leaves no section selected.
    void resetFocus();

    // Why the last refused digits were refused; empty before any.
    QString lastRefusalText() const { return lastRefusal; }

    void stepBy(int steps) override;

Q_SIGNALS:
    // The user changed the date (typing, stepping, "t"), or sendAction was called.
    void action();
    void becameFirstResponder();
    // Typed digits were refused, with why.
    void refusedTyping(const QString &why);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    StepEnabled stepEnabled() const override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool typeDigit(int digit);
    bool refuseTyping(const QString &why);
    static QString monthName(int month);
    bool isSeparatorCharacter(QChar character) const;

    QTime timeOfDay{0, 0};
    double lastDigitTime = 0;
    QString digits;
    QDateTimeEdit::Section digitSection = NoSection;
    QDateTime runStartDate; // the date before the run of digits began
    QString lastRefusal;
    bool settingDate = false;
};

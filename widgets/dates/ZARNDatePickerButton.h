// The small calendar button to the right of a text date field. Clicking it (or "c" in the field)
// opens a calendar pop-up below it; every change in the calendar reaches the field at once through
// the button's action. OK, Return, a double click on a day, a click outside and the program turning
// inactive keep the date; Escape puts back the date the calendar opened with.
#pragma once

#include "widgets/buttons/ZARNButton.h"

#include <QDate>
#include <QFrame>
#include <QPointer>

class QCalendarWidget;
class QEventLoop;
class QPushButton;
class ZARNDatePickerButton;

// The pop-up: a calendar with an OK button below it on the right.
class ZARNDatePickerWindow : public QFrame
{
    Q_OBJECT
public:
    explicit ZARNDatePickerWindow(ZARNDatePickerButton *button);
    QCalendarWidget *calendar() const { return calendarWidget; }
    QPushButton *okButton() const { return ok; }
    // The pop-up's size: the calendar's and the OK button's heights with 4 points between.
    QSize contentSize() const;

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ZARNDatePickerButton *owner;
    QCalendarWidget *calendarWidget;
    QPushButton *ok;
};

class ZARNDatePickerButton : public ZARNButton
{
    Q_OBJECT
public:
    explicit ZARNDatePickerButton(QWidget *parent = nullptr);
    ~ZARNDatePickerButton() override;

    QDate dateValue() const;
    // Sets the calendar's date without sending the action.
    void setDateValue(const QDate &date);
    void sendAction() { Q_EMIT action(); }

    // 0 regular, 1 small, 2 mini, 3 large: the pictures and the button's size.
    void setControlSize(int controlSize);
    int controlSize() const { return sizeOfControl; }
    // The button's picture: the base with the calendar glyph over it, pressed or not.
    static QImage compositeImage(int controlSize, bool pressed);

    QCalendarWidget *datePicker() const;
    ZARNDatePickerWindow *datePickerWindow() const { return popUp; }
    bool isDatePickerWindowVisible() const;
    QSize datePickerWindowSize() const;

    // Where the pop-up of `size` goes when asked to open with its top left at `location`: below,
    // unless there is less room under it than its height, then above the button; and ending at the
    // button's left edge when there is less room right of it than its width. Screen coordinates.
    static QRect datePickerWindowFrame(const QPoint &location, const QSize &size, const QRect &buttonFrame,
                                       const QRect &visibleFrame);

    // Opens below the button and runs until the pop-up closes.
    void openDatePicker();
    void openDatePickerAtLocation(const QPoint &location);
    void closeDatePicker();

    void addDay() { moveDate(1); }
    void subtractDay() { moveDate(-1); }
    void addWeek() { moveDate(7); }
    void subtractWeek() { moveDate(-7); }
    void okButton();
    void cancelButton();

Q_SIGNALS:
    // The calendar's action: the user changed the date in it.
    void action();
    void willOpenDatePicker(ZARNDatePickerButton *button);
    void willCloseDatePicker(ZARNDatePickerButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void moveDate(int days);
    void trackDatePicker();

    ZARNDatePickerWindow *popUp = nullptr;
    QPointer<QWidget> savedWindowFirstResponder;
    QDate savedDate;
    QPointer<QEventLoop> tracking;
    bool settingDate = false;
    int sizeOfControl = 0;
};

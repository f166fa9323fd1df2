// The kit's date entry control: a text date field in the user's short date order and, when shown, a
// calendar button to its right. Single keys act on it: "t" and "*" give today, "c" opens the
// calendar, and a table of key equivalents that callers extend ("Y", "M" and "D" by default move the
// shown date to today's year, month or day).
#pragma once

#include "widgets/dates/ZARNDatePicker.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class ZARNDatePickerButton;

// One entry of the key-equivalent table: a fixed date, or a function of the shown date.
struct ZARNDatePickerKeyEquivalent
{
    QString keyEquivalent;              // compared ignoring case
    Qt::KeyboardModifiers modifierMask; // must equal the typed modifiers exactly
    std::optional<QDateTime> value;
    std::function<QDateTime(const QDateTime &shown)> selector;
};

class ZARNTextDatePicker : public QWidget
{
    Q_OBJECT
public:
    // The notification posted when the short date format or the user's locale changed.
    static const QString dateFormatLocaleDidChangeNotification;
    // The object the notification is posted with.
    static const void *notificationObject();

    explicit ZARNTextDatePicker(QWidget *parent = nullptr);
    ~ZARNTextDatePicker() override;

    // The class-wide format every field shows: the locale's short date pattern with a four-digit
    // year, renewed when the program becomes active and when the locale changes.
    static QString dateFormatLocaleIdentifier();
    static QString displayFormat();
    // The field's format for an ICU short date pattern: its order, separator and leading zeros, its
    // year as "yyyy".
    static QString displayFormatForPattern(const QString &pattern);
    // Reads the locale's short date pattern again; posts the notification only when the pattern or
    // the locale changed since the last reading.
    static void refreshDateFormatLocaleIfNeeded();
    static void logLocaleDetails();

    QDateTime dateValue() const;
    void setDateValue(const QDateTime &date);
    // As dateValue; a value that is not a date sets the current date and time.
    QVariant objectValue() const { return dateValue(); }
    void setObjectValue(const QVariant &value);
    QDate minDate() const { return field->minimumDate(); }
    void setMinDate(const QDate &date) { field->setMinimumDate(date); }
    QDate maxDate() const { return field->maximumDate(); }
    void setMaxDate(const QDate &date) { field->setMaximumDate(date); }

    qint64 tag() const { return controlTag; }
    void setTag(qint64 tag) { controlTag = tag; }
    bool enablesOnMouseDown() const { return enablesOnClick; }
    void setEnablesOnMouseDown(bool enables) { enablesOnClick = enables; }
    // 0 regular, 1 small, 2 mini, 3 large.
    int controlSize() const { return sizeOfControl; }
    void setControlSize(int controlSize);

    ZARNDatePicker *datePicker() const { return field; }
    ZARNDatePickerButton *datePickerButton() const { return button; }
    bool showsDatePickerButton() const { return showsButton; }
    // The button is made on the first call with true and stays.
    void setShowsDatePickerButton(bool shows);
    void sizeToFit();
    QSize sizeHint() const override { return size(); }

    void resetFocus() { field->resetFocus(); }
    // Tab from the control's last part (the calendar button when there is one, else the field)
    // goes to `view`, unless `view` is a part of the control.
    void setNextKeyView(QWidget *view);

    // The key-equivalent table: storing replaces an entry of the same key and mask and appends.
    void setValue(const QDateTime &value, const QString &keyEquivalent, Qt::KeyboardModifiers modifierMask);
    void setTarget(std::function<QDateTime(const QDateTime &)> selector, const QString &keyEquivalent,
                   Qt::KeyboardModifiers modifierMask);
    void removeKeyEquivalent(const QString &keyEquivalent, Qt::KeyboardModifiers modifierMask);
    const ZARNDatePickerKeyEquivalent *dictionaryForKeyEquivalent(const QString &keyEquivalent,
                                                                  Qt::KeyboardModifiers modifierMask) const;
    // The entry's date; invalid when there is no entry or its function gives none.
    QDateTime valueForKeyEquivalent(const QString &keyEquivalent, Qt::KeyboardModifiers modifierMask) const;
    // A table hit sets the date and answers true without sending the action.
    bool performKeyEquivalent(const QKeyEvent &event);

    // The shown date moved to today's year, month or day, the day cut to the month's length.
    static QDateTime syncDateToCurrentYear(const QDateTime &shown);
    static QDateTime syncDateToCurrentMonth(const QDateTime &shown);
    static QDateTime syncDateToCurrentDay(const QDateTime &shown);

    // The field or the calendar changed the date: the control takes it and sends its action.
    void datePickerDateValueDidChange(const QDateTime &date);

Q_SIGNALS:
    // The control's action: the date changed through the field, the calendar or a key equivalent.
    void action(ZARNTextDatePicker *sender);
    // A click enabled the disabled control.
    void didEnableOnMouseDown(ZARNTextDatePicker *sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static Qt::KeyboardModifiers deviceIndependentModifiers(const QKeyEvent &event);
    void dateFormatLocaleDidChange();
    void openCalendarBelowControl();

    ZARNDatePicker *field = nullptr;
    ZARNDatePickerButton *button = nullptr; // a child, made once
    std::vector<ZARNDatePickerKeyEquivalent> keyEquivalents;
    QPointer<QWidget> nextKeyView;
    bool showsButton = false;
    qint64 controlTag = 0;
    bool enablesOnClick = false;
    int sizeOfControl = 0;
};

/*
 * Joins the text date field and an optional calendar button into one control with one date, which
 * the field holds. A user's change in either part goes through datePickerDateValueDidChange, which
 * writes the field and sends the control's action; the field's dateTimeChanged then brings the
 * calendar into step silently. Keys that the field ignores arrive in keyPressEvent, which looks
 * them up in a table whose entries give a fixed date or work one out from the date shown. Parts
 * are placed by hand, so sizeToFit has to follow each change of font, format or button.
 */
#include "widgets/dates/ZARNTextDatePicker.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "platform/QVNotificationCenter.h"
#include "widgets/drawing/QVNSFontAdditions.h"
#include "widgets/dates/ZARNDatePickerButton.h"
#include "widgets/drawing/ZARNNSViewAdditions.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>

ZARNTextDatePicker::ZARNTextDatePicker(QWidget *parent) : QWidget(parent)
{
    field = new ZARNDatePicker(this);
    field->setObjectName(QStringLiteral("datePicker"));
    field->setDisplayFormat(displayFormat());
    field->setLocale(QLocale(dateFormatLocaleIdentifier()));
    field->move(0, 0);
    field->resize(field->sizeHint());
    resize(field->size());
    setFocusProxy(field);
    connect(field, &ZARNDatePicker::action, this,
            [this] { datePickerDateValueDidChange(field->dateValue()); });
    // Unlike action, this follows the field's date when the program sets it too, so the calendar
    // does not fall behind.
    connect(field, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (button)
            button->setDateValue(field->date());
    });
    field->installEventFilter(this);
    installEventFilter(this);

    const Qt::KeyboardModifiers none;
    // Pressed in the order y, m, d, these keys lead to today from any date: the day comes last,
    // when the month is already the current one and its length cannot cut it.
    setTarget(&ZARNTextDatePicker::syncDateToCurrentYear, QStringLiteral("Y"), none);
    setTarget(&ZARNTextDatePicker::syncDateToCurrentMonth, QStringLiteral("M"), none);
    setTarget(&ZARNTextDatePicker::syncDateToCurrentDay, QStringLiteral("D"), none);

    QVNotificationCenter::defaultCenter().addObserver(
        dateFormatLocaleDidChangeNotification, notificationObject(),
        [this](const QVNotification &) { dateFormatLocaleDidChange(); }, this);
}

ZARNTextDatePicker::~ZARNTextDatePicker()
{
    // The observer's function holds this pointer, so it has to be gone before the object is.
    QVNotificationCenter::defaultCenter().removeObserversOwnedBy(this);
}

QDateTime ZARNTextDatePicker::dateValue() const
{
    return field->dateValue();
}

void ZARNTextDatePicker::setDateValue(const QDateTime &date)
{
    field->setDateValue(date);
}

void ZARNTextDatePicker::setObjectValue(const QVariant &value)
{
    const QDateTime date = value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
    setDateValue(date.isValid() ? date : QVCurrentDate());
}

void ZARNTextDatePicker::setControlSize(int controlSize)
{
    sizeOfControl = controlSize;
    // Taken from the application font, not the field's, so repeated calls do not shrink the text
    // further: 13 gives 11 each time.
    const qreal regular = QApplication::font().pointSizeF();
    // Small and mini controls take the smaller system size, two points below the regular one.
    const qreal points = controlSize == 1 || controlSize == 2 ? regular - 2 : regular;
    field->setFont(QVNSFontAdditions::QVfontWithSize(field->font(), points));
    if (button)
        button->setControlSize(controlSize);
    sizeToFit();
}

void ZARNTextDatePicker::setShowsDatePickerButton(bool shows)
{
    // The button is made on first use and afterwards only hidden or shown. A new one has to catch
    // up on what the control was told before: size, date, locale and next key view.
    if (shows && !button) {
        button = new ZARNDatePickerButton(this);
        button->setObjectName(QStringLiteral("datePickerButton"));
        button->setControlSize(sizeOfControl);
        button->setDateValue(field->date());
        connect(button, &ZARNDatePickerButton::action, this,
                [this] { datePickerDateValueDidChange(QDateTime(button->dateValue(), field->time())); });
        button->datePicker()->setLocale(field->locale());
        button->show();
        QWidget::setTabOrder(field, button);
        if (nextKeyView)
            QWidget::setTabOrder(button, nextKeyView);
    }
    showsButton = shows;
    if (button)
        button->setVisible(shows);
    sizeToFit();
}

void ZARNTextDatePicker::setNextKeyView(QWidget *view)
{
    // Null and widgets inside the control are ignored. The view is remembered because a button
    // made later must go between it and the field.
    if (!view || isAncestorOf(view))
        return;
    nextKeyView = view;
    QWidget::setTabOrder(button ? static_cast<QWidget *>(button) : field, view);
}

void ZARNTextDatePicker::sizeToFit()
{
    field->resize(field->sizeHint());
    QSize fitted = field->size();
    if (button && showsButton) {
        button->move(field->x() + field->width(), 0);
        fitted = QSize(field->width() + button->width(), std::max(field->height(), button->height()));
    }
    // The old width constraint has to go before resize, since a fixed width would hold the control
    // to its old size; if there was one, the new width is fixed in its place.
    const bool pinned = ZARNNSViewAdditions::removeConstraintsWithAttribute(
        this, ZARNNSViewAdditions::ZARNLayoutAttribute::width);
    resize(fitted);
    if (pinned)
        setFixedWidth(fitted.width());
    updateGeometry();
}

void ZARNTextDatePicker::dateFormatLocaleDidChange()
{
    // A new format shows the same date: nothing for the action or the calendar to hear of.
    const QDateTime date = field->dateValue();
    {
        // The blocker covers only the change of format; its scope ends before the date read above
        // is written back.
        const QSignalBlocker quiet(field);
        field->setLocale(QLocale(dateFormatLocaleIdentifier()));
        field->setDisplayFormat(displayFormat());
    }
    field->setDateValue(date);
    if (button)
        button->datePicker()->setLocale(field->locale());
    sizeToFit();
    if (parentWidget())
        parentWidget()->updateGeometry();
}

// Sets the date before sending the action, so a handler that asks for dateValue gets the new one.
// A day picked in the calendar returns to it through the field's dateTimeChanged, but silently, so
// the round ends there.
void ZARNTextDatePicker::datePickerDateValueDidChange(const QDateTime &date)
{
    setDateValue(date);
    Q_EMIT action(this);
}

void ZARNTextDatePicker::setValue(const QDateTime &value, const QString &keyEquivalent,
                                  Qt::KeyboardModifiers modifierMask)
{
    // Removing first keeps one entry for a key and its modifiers, so the latest call wins.
    removeKeyEquivalent(keyEquivalent, modifierMask);
    keyEquivalents.push_back({keyEquivalent, modifierMask, value, {}});
}

void ZARNTextDatePicker::setTarget(std::function<QDateTime(const QDateTime &)> selector,
                                   const QString &keyEquivalent, Qt::KeyboardModifiers modifierMask)
{
    removeKeyEquivalent(keyEquivalent, modifierMask);
    keyEquivalents.push_back({keyEquivalent, modifierMask, std::nullopt, std::move(selector)});
}

void ZARNTextDatePicker::removeKeyEquivalent(const QString &keyEquivalent, Qt::KeyboardModifiers modifierMask)
{
    const ZARNDatePickerKeyEquivalent *entry = dictionaryForKeyEquivalent(keyEquivalent, modifierMask);
    // The entry points into keyEquivalents itself, so its distance from data() is its index; after
    // the erase it must not be used.
    if (entry)
        keyEquivalents.erase(keyEquivalents.begin() + (entry - keyEquivalents.data()));
}

const ZARNDatePickerKeyEquivalent *
ZARNTextDatePicker::dictionaryForKeyEquivalent(const QString &keyEquivalent,
                                               Qt::KeyboardModifiers modifierMask) const
{
    // The letter's case is ignored but the modifiers must match exactly: an entry Y without
    // modifiers answers to y, not to Shift+Y.
    for (const ZARNDatePickerKeyEquivalent &entry : keyEquivalents)
        if (entry.keyEquivalent.compare(keyEquivalent, Qt::CaseInsensitive) == 0 &&
            entry.modifierMask == modifierMask)
            return &entry;
    return nullptr;
}

// An invalid result means the key has no date, and callers then treat it as unhandled. A fixed
// value comes first; a selector is called with the date shown at that moment.
QDateTime ZARNTextDatePicker::valueForKeyEquivalent(const QString &keyEquivalent,
                                                    Qt::KeyboardModifiers modifierMask) const
{
    const ZARNDatePickerKeyEquivalent *entry = dictionaryForKeyEquivalent(keyEquivalent, modifierMask);
    if (!entry)
        return {};
    if (entry->value)
        return *entry->value;
    return entry->selector ? entry->selector(dateValue()) : QDateTime();
}

// Leaves out the keypad flag, so a key on the number pad can match an entry without modifiers.
Qt::KeyboardModifiers ZARNTextDatePicker::deviceIndependentModifiers(const QKeyEvent &event)
{
    return event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool ZARNTextDatePicker::performKeyEquivalent(const QKeyEvent &event)
{
    const QDateTime value = valueForKeyEquivalent(event.text(), deviceIndependentModifiers(event));
    if (!value.isValid())
        return false;
    // Sets the date without an action, unlike a table key handled in keyPressEvent.
    setDateValue(value);
    return true;
}

void ZARNTextDatePicker::openCalendarBelowControl()
{
    if (!button || button->isDatePickerWindowVisible())
        return;
    button->openDatePickerAtLocation(mapToGlobal(QPoint(0, height())));
}

void ZARNTextDatePicker::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // These keys and c are tested before the table, so a table entry for one of them without
    // modifiers is not reached from here.
    if (text == u"t" || text == u"*") {
        setDateValue(QVNSDateAdditions::dateWithDateNumber(QVNSDateAdditions::dateNumber(QVCurrentDate())));
        return;
    }
    if (text == u"c") {
        openCalendarBelowControl();
        return;
    }
    const QDateTime value = valueForKeyEquivalent(text, deviceIndependentModifiers(*event));
    if (!value.isValid()) {
        event->ignore();
        return;
    }
    setDateValue(value);
    // The field and the calendar each send their action, as a change in either of them does.
    field->sendAction();
    if (button)
        button->sendAction();
}

// A disabled widget gets no mousePressEvent, but a filter still sees the press, so the constructor
// installs this one on both the field and the control. Once the control is enabled the condition
// no longer holds, and the press goes on as usual.
bool ZARNTextDatePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && !isEnabled() && enablesOnClick) {
        setEnabled(true);
        field->setFocus(Qt::MouseFocusReason);
        Q_EMIT didEnableOnMouseDown(this);
    }
    return QWidget::eventFilter(watched, event);
}

void ZARNTextDatePicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        refreshDateFormatLocaleIfNeeded();
}

QDateTime ZARNTextDatePicker::syncDateToCurrentYear(const QDateTime &shown)
{
    using namespace QVNSDateAdditions;
    if (!shown.isValid())
        return QVCurrentDate();
    const int year = yearOfCommonEra(QVCurrentDate());
    int day = dayOfMonth(shown);
    // February alone changes length between years: 29 February 2024 becomes 28 February when the
    // current year is 2025.
    if (monthOfYear(shown) == 2 && day >= 29 && !isLeapYear(year))
        day = 28;
    return dateWithYear(year, monthOfYear(shown), day, hourOfDay(shown), minuteOfHour(shown),
                        secondOfMinute(shown));
}

QDateTime ZARNTextDatePicker::syncDateToCurrentMonth(const QDateTime &shown)
{
    using namespace QVNSDateAdditions;
    if (!shown.isValid())
        return QVCurrentDate();
    const int year = yearOfCommonEra(shown);
    const int month = monthOfYear(QVCurrentDate());
    // The day is cut to fit: 31 January becomes 30 April when the current month is April. Year and
    // time stay as shown.
    return dateWithYear(year, month, std::min(dayOfMonth(shown), QVDaysInMonth(month, year)),
                        hourOfDay(shown), minuteOfHour(shown), secondOfMinute(shown));
}

QDateTime ZARNTextDatePicker::syncDateToCurrentDay(const QDateTime &shown)
{
    using namespace QVNSDateAdditions;
    if (!shown.isValid())
        return QVCurrentDate();
    const int year = yearOfCommonEra(shown), month = monthOfYear(shown);
    // On the 31st of a month, a shown date in February 2023 becomes 28 February 2023.
    return dateWithYear(year, month, std::min(dayOfMonth(QVCurrentDate()), QVDaysInMonth(month, year)),
                        hourOfDay(shown), minuteOfHour(shown), secondOfMinute(shown));
}

// A date formatter: the stand-in for the platform's date formatter, on ICU's SimpleDateFormat, so
// that patterns are written in the same pattern language. Gregorian calendar, the system time
// zone and the user's locale (ICU's default locale) at the time it is made. One formatter may be
// shared between threads.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <unicode/smpdtfmt.h>

class QVDateFormatter
{
public:
    enum Style { NoStyle, ShortStyle, MediumStyle, LongStyle, FullStyle };

    // The locale's pattern for the two styles; a non-empty `pattern` replaces it.
    QVDateFormatter(Style dateStyle, Style timeStyle, const QString &pattern = QString());
    ~QVDateFormatter();
    QVDateFormatter(const QVDateFormatter &) = delete;
    QVDateFormatter &operator=(const QVDateFormatter &) = delete;

    Style dateStyle() const { return m_dateStyle; }
    Style timeStyle() const { return m_timeStyle; }
    // The pattern in use; "" when ICU could not make the formatter.
    QString dateFormat() const;
    void setDateFormat(const QString &pattern);

    // "" for an invalid date.
    QString stringFromDate(const QDateTime &date) const;
    // The date the whole text stands for; an invalid date when it does not parse.
    [[nodiscard]] QDateTime dateFromString(const QString &text) const;

    // Month names in the formatting context, January first.
    QStringList shortMonthSymbols() const;
    QStringList monthSymbols() const;
    // Names standing alone (as in a list rather than inside a date): January first, Sunday first.
    QStringList standaloneMonthSymbols() const;
    QStringList standaloneWeekdaySymbols() const;

private:
    Style m_dateStyle;
    Style m_timeStyle;
    mutable std::mutex m_mutex;
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

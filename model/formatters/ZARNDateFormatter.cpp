/*
 * Reads and writes dates through the base class's pattern, and puts a stored default in place of
 * empty text. The constructors take that default from the clock once, so a formatter kept past
 * midnight still answers with the earlier day until a new default is set.
 */
#include "model/formatters/ZARNDateFormatter.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"

#include <QCoreApplication>

using namespace QVNSDateAdditions;

namespace {

// Going through the whole-day number and back drops the time of day.
QDateTime todayAtMidnight()
{
    return dateWithDateNumber(dateNumber(QVCurrentDate()));
}

} // namespace

ZARNDateFormatter::ZARNDateFormatter()
    : QVDateFormatter(NoStyle, NoStyle), m_defaultObjectValue(todayAtMidnight())
{
}

ZARNDateFormatter::ZARNDateFormatter(const QString &dateFormat, bool allowNaturalLanguage)
    : QVDateFormatter(NoStyle, NoStyle, dateFormat), m_allowNaturalLanguage(allowNaturalLanguage),
      m_defaultObjectValue(todayAtMidnight())
{
}

bool ZARNDateFormatter::getObjectValue(QDateTime *value, const QString &text, QString *errorDescription) const
{
    const QString trimmed = text.trimmed();
    const QDateTime date = trimmed.isEmpty() ? m_defaultObjectValue : dateFromString(trimmed);
    // Only typed text can be refused: an invalid default passes as a successful answer, so
    // clearing a field can mean "no date".
    if (!trimmed.isEmpty() && !date.isValid()) {
        if (errorDescription)
            *errorDescription =
                QCoreApplication::translate("Tallomir", "\u201c%1\u201d is not a date.").arg(trimmed);
        return false;
    }
    if (errorDescription)
        errorDescription->clear();
    if (value)
        *value = date;
    return true;
}

QString ZARNDateFormatter::stringForObjectValue(const QDateTime &value) const
{
    return value.isValid() ? stringFromDate(value) : QString();
}

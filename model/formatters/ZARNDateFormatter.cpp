#include "model/formatters/ZARNDateFormatter.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"

using namespace QVNSDateAdditions;

namespace {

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
    if (errorDescription)
        errorDescription->clear();
    const QDateTime date = text.isEmpty() ? QDateTime() : dateFromString(text.trimmed());
    if (value)
        *value = date.isValid() ? date : m_defaultObjectValue;
    return true;
}

QString ZARNDateFormatter::stringForObjectValue(const QDateTime &value) const
{
    return value.isValid() ? stringFromDate(value) : QString();
}

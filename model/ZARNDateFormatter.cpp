/*
 * Converts between text and dates with an ICU formatter built from the stored pattern. engine()
 * makes that formatter on the first read or write and keeps it in m_engine; changing the pattern
 * or assigning another formatter drops it, so the next use builds one that fits. Copies take the
 * settings and build their own. As const methods fill m_engine without a lock, threads need a
 * formatter each.
 */
#include "model/ZARNDateFormatter.h"

#include "platform/QVICUString.h"

#include "foundation/QVClock.h"
#include "foundation/QVNSDateAdditions.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// Going through a day number drops the time of day, so 14:30 becomes 00:00 of the same day.
QDateTime todayAtMidnight()
{
    return dateWithDateNumber(dateNumber(QVCurrentDate()));
}

} // namespace

struct ZARNDateFormatter::Engine
{
    std::unique_ptr<icu::SimpleDateFormat> format;
};

ZARNDateFormatter::ZARNDateFormatter() : m_defaultObjectValue(todayAtMidnight()) {}

ZARNDateFormatter::ZARNDateFormatter(const QString &dateFormat, bool allowNaturalLanguage)
    : m_dateFormat(dateFormat), m_allowNaturalLanguage(allowNaturalLanguage),
      m_defaultObjectValue(todayAtMidnight())
{
}

ZARNDateFormatter::ZARNDateFormatter(const ZARNDateFormatter &other)
    : m_dateFormat(other.m_dateFormat), m_allowNaturalLanguage(other.m_allowNaturalLanguage),
      m_defaultObjectValue(other.m_defaultObjectValue)
{
}

ZARNDateFormatter &ZARNDateFormatter::operator=(const ZARNDateFormatter &other)
{
    m_dateFormat = other.m_dateFormat;
    m_allowNaturalLanguage = other.m_allowNaturalLanguage;
    m_defaultObjectValue = other.m_defaultObjectValue;
    m_engine.reset();
    return *this;
}

// Defined here because the unique_ptr can delete an Engine only where that type is complete; the
// header just declares it.
ZARNDateFormatter::~ZARNDateFormatter() = default;

void ZARNDateFormatter::setDateFormat(const QString &pattern)
{
    m_dateFormat = pattern;
    m_engine.reset();
}

ZARNDateFormatter::Engine &ZARNDateFormatter::engine() const
{
    if (m_engine)
        return *m_engine;
    m_engine = std::make_unique<Engine>();
    UErrorCode status = U_ZERO_ERROR;
    m_engine->format = std::make_unique<icu::SimpleDateFormat>(QVICUStringFromQString(m_dateFormat), status);
    if (U_FAILURE(status)) {
        // ICU calls do nothing when handed a status that already holds a failure, so it is cleared
        // before the fallback to the locale's default pattern.
        status = U_ZERO_ERROR;
        m_engine->format = std::make_unique<icu::SimpleDateFormat>(status);
    }
    const QByteArray zoneId = QVSystemTimeZone().id();
    m_engine->format->adoptTimeZone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())));
    status = U_ZERO_ERROR;
    // Replaces the locale's own calendar, which may count years differently. It copies the zone
    // from the format, so the zone has to be set first.
    m_engine->format->adoptCalendar(new icu::GregorianCalendar(m_engine->format->getTimeZone(), status));
    // Comes after the calendar is adopted, since the calendar carries part of this setting. Strict
    // reading refuses 31 February instead of rolling it into March.
    m_engine->format->setLenient(false);
    return *m_engine;
}

bool ZARNDateFormatter::getObjectValue(QDateTime *value, const QString &text, QString *errorDescription) const
{
    if (errorDescription)
        errorDescription->clear();
    QDateTime result;
    if (!text.isEmpty()) {
        icu::ParsePosition position(0);
        const icu::UnicodeString icuText = QVICUStringFromQString(text.trimmed());
        const UDate date = engine().format->parse(icuText, position);
        // ICU stops without an error at text left over after the pattern: with "yyyy-MM-dd",
        // "2024-03-05x" ends at index 10 of 11 and is refused. The returned date cannot show a
        // failure, because 0 is also a valid time.
        if (position.getIndex() == icuText.length() && position.getErrorIndex() < 0)
            result = QDateTime::fromMSecsSinceEpoch(qint64(date), QVSystemTimeZone());
    }
    // Callers that must detect unreadable text need an invalid default date, as neither the return
    // value nor the error text reports it.
    if (value)
        *value = result.isValid() ? result : m_defaultObjectValue;
    return true;
}

QString ZARNDateFormatter::stringForObjectValue(const QDateTime &value) const
{
    if (!value.isValid())
        return QString();
    icu::UnicodeString text;
    engine().format->format(UDate(value.toMSecsSinceEpoch()), text);
    return QVQStringFromICUString(text);
}

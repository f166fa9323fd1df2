// The ICU-backed date formatter.

#include "platform/QVDateFormatter.h"

#include "platform/QVICUString.h"
#include "platform/QVSystemTimeZone.h"

#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>

namespace {

// NoStyle leaves the switch and becomes kNone, which keeps that half, date or time, out of the
// locale's pattern.
icu::DateFormat::EStyle icuStyle(QVDateFormatter::Style style)
{
    switch (style) {
    case QVDateFormatter::ShortStyle:
        return icu::DateFormat::kShort;
    case QVDateFormatter::MediumStyle:
        return icu::DateFormat::kMedium;
    case QVDateFormatter::LongStyle:
        return icu::DateFormat::kLong;
    case QVDateFormatter::FullStyle:
        return icu::DateFormat::kFull;
    case QVDateFormatter::NoStyle:
        break;
    }
    return icu::DateFormat::kNone;
}

// Copies the names into Qt strings, because ICU's array belongs to the formatter; callers hold the
// formatter's lock until the copy is done. Null symbols, from a formatter that could not be made,
// give an empty list.
QStringList symbols(const icu::DateFormatSymbols *symbols, icu::DateFormatSymbols::DtWidthType width,
                    icu::DateFormatSymbols::DtContextType context = icu::DateFormatSymbols::FORMAT)
{
    QStringList names;
    if (!symbols)
        return names;
    int32_t count = 0;
    const icu::UnicodeString *months = symbols->getMonths(count, context, width);
    // Stops at twelve even if ICU's table is longer, so an index into the list is the month number
    // minus one.
    for (int32_t i = 0; i < count && i < 12; ++i)
        names.append(QVQStringFromICUString(months[i]));
    return names;
}

// ICU's weekday list starts with an empty slot before Sunday.
QStringList standaloneWeekdays(const icu::DateFormatSymbols *symbols)
{
    QStringList names;
    if (!symbols)
        return names;
    int32_t count = 0;
    const icu::UnicodeString *days =
        symbols->getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
    // Runs from UCAL_SUNDAY (1) to UCAL_SATURDAY (7), so Sunday lands at index 0 of the result.
    for (int32_t i = UCAL_SUNDAY; i < count && i <= UCAL_SATURDAY; ++i)
        names.append(QVQStringFromICUString(days[i]));
    return names;
}

// The user's locale (ICU's default) with the Gregorian calendar, whatever calendar it prefers: the
// program counts in Gregorian years and months, so its patterns and names are that calendar's.
icu::Locale defaultGregorianLocale()
{
    // This is a copy; setting the keyword on it leaves ICU's process-wide default locale alone.
    icu::Locale locale = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("calendar", "gregorian", status);
    return locale;
}

} // namespace

QVDateFormatter::QVDateFormatter(Style dateStyle, Style timeStyle, const QString &pattern)
    : m_dateStyle(dateStyle), m_timeStyle(timeStyle)
{
    // A pattern made for another calendar (an era mark, another year form) would misdescribe the
    // Gregorian dates this formatter shows.
    const icu::Locale locale = defaultGregorianLocale();
    // Keeps ownership until the cast below is known to have worked. If it fails, this pointer
    // frees the object and m_format stays null, which the other methods test for.
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
    // Every style ICU makes is a SimpleDateFormat; anything else is treated as a failure.
    m_format.reset(dynamic_cast<icu::SimpleDateFormat *>(format.get()));
    if (!m_format)
        return;
    // m_format now owns the same object; without this release it would be deleted twice.
    format.release();
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray zoneId = QVSystemTimeZone().id();
    // The zone is set before the calendar is built, since the new calendar takes its zone from
    // m_format. ICU takes ownership of the zone object.
    m_format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())));
    // Adopting replaces the formatter's calendar and hands over ownership; on failure the object
    // is still ours and must be deleted. The lenient flag is a property of the calendar in use, so
    // it has to be set after this step.
    auto *calendar = new icu::GregorianCalendar(m_format->getTimeZone(), locale, status);
    if (U_SUCCESS(status))
        m_format->adoptCalendar(calendar);
    else
        delete calendar;
    // A day that does not exist ("2/31/2026") is no date: a lenient calendar would roll it into March.
    m_format->setCalendarLenient(false);
    if (!pattern.isEmpty())
        m_format->applyPattern(QVICUStringFromQString(pattern));
}

QVDateFormatter::~QVDateFormatter() = default;

QString QVDateFormatter::dateFormat() const
{
    // ICU formats and parses through a calendar stored in the formatter, so even the const methods
    // need the lock, and the mutex is mutable for that reason.
    std::lock_guard lock(m_mutex);
    if (!m_format)
        return QString(QLatin1String(""));
    icu::UnicodeString pattern;
    m_format->toPattern(pattern);
    return QVQStringFromICUString(pattern);
}

// Unlike the constructor, this does not treat an empty pattern as "keep the locale's": it is
// applied, and formatted text is then empty.
void QVDateFormatter::setDateFormat(const QString &pattern)
{
    std::lock_guard lock(m_mutex);
    if (m_format)
        m_format->applyPattern(QVICUStringFromQString(pattern));
}

QString QVDateFormatter::stringFromDate(const QDateTime &date) const
{
    std::lock_guard lock(m_mutex);
    if (!m_format || !date.isValid())
        return QString(QLatin1String(""));
    icu::UnicodeString text;
    // UDate counts milliseconds from the start of 1970 UTC, as Qt's value does, so no conversion
    // is needed. The date's own time zone does not matter; the text is in the formatter's zone.
    m_format->format(UDate(date.toMSecsSinceEpoch()), text);
    return QVQStringFromICUString(text);
}

QDateTime QVDateFormatter::dateFromString(const QString &text) const
{
    std::lock_guard lock(m_mutex);
    if (!m_format)
        return {};
    const icu::UnicodeString source = QVICUStringFromQString(text);
    icu::ParsePosition position(0);
    const UDate date = m_format->parse(source, position);
    // Parsing may stop early and still succeed, so the end position is checked too: with
    // "M/d/yyyy", "2/3/2026x" stops at 8 of 9 and is refused. The error index catches empty text,
    // where position and length are both 0.
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(date), QVSystemTimeZone());
}

QStringList QVDateFormatter::shortMonthSymbols() const
{
    std::lock_guard lock(m_mutex);
    return symbols(m_format ? m_format->getDateFormatSymbols() : nullptr,
                   icu::DateFormatSymbols::ABBREVIATED);
}

QStringList QVDateFormatter::monthSymbols() const
{
    std::lock_guard lock(m_mutex);
    return symbols(m_format ? m_format->getDateFormatSymbols() : nullptr, icu::DateFormatSymbols::WIDE);
}

QStringList QVDateFormatter::standaloneMonthSymbols() const
{
    const std::lock_guard lock(m_mutex);
    // Some languages inflect a month's name inside a date, as Russian does, so the standalone form
    // can differ from what monthSymbols() gives.
    return symbols(m_format ? m_format->getDateFormatSymbols() : nullptr, icu::DateFormatSymbols::WIDE,
                   icu::DateFormatSymbols::STANDALONE);
}

QStringList QVDateFormatter::standaloneWeekdaySymbols() const
{
    const std::lock_guard lock(m_mutex);
    return standaloneWeekdays(m_format ? m_format->getDateFormatSymbols() : nullptr);
}

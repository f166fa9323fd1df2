/*
 * Writes date numbers as text in one pattern, and translates between format codes and patterns.
 * The pattern is fixed at construction, so cached texts need only the date number as their key.
 * Both code lookups scan the same table, so a format added there is known to both.
 */
#include "interchange/export/TLMExportDates.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"

// An empty pattern gets the default just as a null one does.
TLMExportDates::TLMExportDates(const QString &pattern)
    : m_formatter(QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle,
                  pattern.isEmpty() ? QStringLiteral("M/d/yyyy") : pattern)
{
}

QString TLMExportDates::textOfDate(int32_t dateNumber)
{
    auto found = m_texts.constFind(dateNumber);
    if (found != m_texts.constEnd())
        return *found;
    const QString text = m_formatter.stringFromDate(QVNSDateAdditions::dateWithDateNumber(dateNumber));
    m_texts.insert(dateNumber, text);
    return text;
}

int32_t TLMExportDates::today()
{
    return QVNSDateAdditions::dateNumber(QVCurrentDate());
}

const QList<TLMExportDates::Format> &TLMExportDates::exportDateFormats()
{
    static const QList<Format> formats = {
        {0, QStringLiteral("M/d/yy")},    {1, QStringLiteral("M/yy/d")},    {2, QStringLiteral("d/M/yy")},
        {3, QStringLiteral("d/yy/M")},    {4, QStringLiteral("yy/d/M")},    {5, QStringLiteral("yy/M/d")},
        {10, QStringLiteral("M/d/yyyy")}, {11, QStringLiteral("M/yyyy/d")}, {12, QStringLiteral("d/M/yyyy")},
        {13, QStringLiteral("d/yyyy/M")}, {14, QStringLiteral("yyyy/d/M")}, {15, QStringLiteral("yyyy/M/d")}};
    return formats;
}

QString TLMExportDates::patternOfCode(int code)
{
    for (const Format &format : exportDateFormats())
        if (format.code == code)
            return format.pattern;
    // Code 10 gives "M/d/yyyy", but 6 is not in the table and ends here.
    return QStringLiteral("M/yy/d");
}

int TLMExportDates::codeOfPattern(const QString &pattern)
{
    // The match is exact, including case and separators: "d/M/yy" gives 2, "d.M.yy" gives -1.
    for (const Format &format : exportDateFormats())
        if (format.pattern == pattern)
            return format.code;
    return -1;
}

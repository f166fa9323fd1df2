#include "foundation/text/ZARNDisplayStrings.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {

// The seconds rounded (halves away from zero) and held in 32 bits: a value out of range saturates and
// NaN counts as 0, since a duration may come from any arithmetic.
int32_t wholeSeconds(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    const double rounded = std::round(seconds);
    if (rounded >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (rounded <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(rounded);
}

QString unitWord(const char *english)
{
    const QString word = QCoreApplication::translate("QuorvexKit", english);
    return word.isEmpty() ? QString::fromLatin1(english) : word;
}

// Appends "%i %@" (", %i %@" after an earlier part) when the count is above 0.
void appendPart(QString &text, int32_t count, const char *singular, const char *plural, bool follows)
{
    if (count <= 0)
        return;
    if (follows)
        text += QStringLiteral(", ");
    text += QString::number(count) + u' ' + unitWord(count == 1 ? singular : plural);
}

} // namespace

QString ZARNStringFromByteCount(uint64_t byteCount)
{
    constexpr uint64_t kKilo = 1024, kMega = kKilo * 1024, kGiga = kMega * 1024;
    if (byteCount < kKilo)
        return QStringLiteral("%1 bytes").arg(byteCount);
    // The count passes through single precision first, as the texts always have.
    const double count = double(float(byteCount));
    if (byteCount < kMega)
        return QString::asprintf("%.1fKB", count / double(kKilo));
    if (byteCount < kGiga)
        return QString::asprintf("%.1fMB", count / double(kMega));
    return QString::asprintf("%.1fGB", count / double(kGiga));
}

QString ZARNClockStringFromSeconds(double seconds)
{
    const int32_t n = wholeSeconds(seconds);
    return QString::asprintf("%02i:%02i:%02i", n / 3600, (n / 60) % 60, n % 60);
}

QString ZARNDurationStringFromSeconds(double seconds)
{
    const int32_t n = wholeSeconds(seconds);
    constexpr int32_t kDay = 86400;
    const int32_t hours = (n / 3600) % 24;
    const int32_t minutes = (n / 60) % 60;
    QString text;
    if (n >= 2 * kDay)
        appendPart(text, n / kDay, "day", "days", false);
    else if (n >= kDay)
        appendPart(text, 1, "day", "days", false);
    appendPart(text, hours, "hour", "hours", n >= kDay);
    appendPart(text, minutes, "minute", "minutes", n >= kDay || hours > 0);
    if (n < kDay)
        appendPart(text, n % 60, "second", "seconds", hours > 0 || minutes > 0);
    return text.isEmpty() ? QStringLiteral("--:--:--:--") : text;
}

int64_t ZARNRoundToNearestMultiple(int64_t value, int64_t n)
{
    // n = -1 would overflow the remainder of the smallest value; its multiples are every value anyway.
    if (n == 0 || n == -1)
        return value;
    const int64_t remainder = value % n;
    const int64_t rounded = value - remainder;
    int64_t up = 0;
    // Past the largest multiple the type holds the value stays at the multiple below.
    if (remainder >= n / 2 && !__builtin_add_overflow(rounded, n, &up))
        return up;
    return rounded;
}

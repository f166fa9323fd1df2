// Numbers that come from outside (documents, blobs, imported files) turned into integers and dates.
// A cast of a double that is NaN or out of the target's range is undefined behaviour, and a damaged
// or hostile file can hold any double; every such conversion goes through here, where it is checked:
// a value that does not fit gives the field's default (or no date), and one log line says so.
#pragma once

#include <QDateTime>
#include <QVariant>

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

// The whole part of `value` (truncated toward zero, as a cast gives it) as T; nothing when the
// value is NaN or its whole part lies outside T.
template <std::integral T> std::optional<T> QVCheckedIntegerFromDouble(double value)
{
    // Both bounds are powers of two, so exact as doubles: T's minimum, and one past its maximum.
    const double lowest = double(std::numeric_limits<T>::min());
    const double pastHighest = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double whole = std::trunc(value);
    if (!(whole >= lowest && whole < pastHighest))
        return std::nullopt;
    return static_cast<T>(whole);
}

// The whole number that a property-list value holds, as T: a real as above, an integer when it lies
// in T's range, a boolean as 0 or 1, and text as QVariant reads it; nothing for anything else or a
// number that does not fit.
template <std::integral T> std::optional<T> QVCheckedIntegerFromNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QVCheckedIntegerFromDouble<T>(value.toDouble());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt: {
        const qulonglong number = value.toULongLong();
        if (number > qulonglong(std::numeric_limits<T>::max()))
            return std::nullopt;
        return T(number);
    }
    default: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (!ok || number < qlonglong(std::numeric_limits<T>::min()) ||
            (number > 0 && qulonglong(number) > qulonglong(std::numeric_limits<T>::max())))
            return std::nullopt;
        return T(number);
    }
    }
}

// Logs that the value stored for `field` was replaced by its default.
void QVLogUncheckedNumber(const char *field, const QVariant &value);

// As above, with `fallback` (the field's default) in place of nothing; a value that was there but
// gave nothing is logged in one line.
template <std::integral T> T QVIntegerFromDouble(double value, T fallback, const char *field)
{
    if (const std::optional<T> checked = QVCheckedIntegerFromDouble<T>(value))
        return *checked;
    QVLogUncheckedNumber(field, value);
    return fallback;
}
template <std::integral T> T QVIntegerFromNumber(const QVariant &value, T fallback, const char *field)
{
    if (const std::optional<T> checked = QVCheckedIntegerFromNumber<T>(value))
        return *checked;
    if (value.isValid())
        QVLogUncheckedNumber(field, value);
    return fallback;
}

// The instant `seconds` after 1 January 2001 00:00 UTC, to the millisecond, halves away from zero;
// nothing when the value is NaN or the instant falls outside the years 1 to 9999, which every date
// of the program (date numbers, formatters, property lists) can hold.
// The date is in local time, as the clock gives dates.
std::optional<QDateTime> QVCheckedDateWithTimeIntervalSinceReferenceDate(double seconds);

// Dates as property lists and keyed archives store them: seconds since 1 January 2001 00:00:00 UTC.
// Every date from the first day of year 1 to the last of year 9999 is carried to the millisecond;
// a time outside those years, or that is no number, is no date at all.
#pragma once

#include <QDateTime>

#include <optional>

// The date `seconds` after the reference date, to the nearest millisecond, in UTC; nullopt when
// `seconds` is not finite or falls outside years 1 to 9999.
[[nodiscard]] std::optional<QDateTime> QVPropertyListDateWithReferenceSeconds(double seconds);

// The seconds from the reference date to `date`, whole milliseconds; nullopt when `date` is
// invalid or outside years 1 to 9999.
[[nodiscard]] std::optional<double> QVPropertyListReferenceSeconds(const QDateTime &date);

// The program's one source of "now". Everything that asks for the current instant or today's
// date goes through here, so that tests can fix the clock.
#pragma once

#include <QDateTime>

#include <functional>

// The current instant (the real clock unless a test has fixed it).
QDateTime QVCurrentDate();

// Seconds since 1 January 2001 00:00:00 UTC, the form of created, modified and removed dates.
double QVTimeIntervalSinceReferenceDate();
double QVTimeIntervalSinceReferenceDate(const QDateTime &date);
// A stored interval that is NaN or outside the years 1 to 9999 gives no date (an invalid one), logged.
QDateTime QVDateWithTimeIntervalSinceReferenceDate(double seconds);

// Replaces the clock; nullptr restores the real one. For tests.
void QVSetCurrentDateOverride(std::function<QDateTime()> provider);

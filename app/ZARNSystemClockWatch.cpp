/*
 * Keeps the last reading of four replaceable clocks and has a timer call check(), which measures
 * from them and runs at most one callback, so start() or setClocks() must come first.
 */
#include "app/ZARNSystemClockWatch.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"

#include <QTimeZone>

#include <cmath>

ZARNSystemClockWatch::ZARNSystemClockWatch(QObject *parent) : QObject(parent)
{
    clocks.wall = [] { return QVTimeIntervalSinceReferenceDate(); };
    clocks.monotonic = [] { return QVNSDateAdditions::timeIntervalSinceSystemStartup(); };
    clocks.zone = [] { return QTimeZone::systemTimeZoneId(); };
    clocks.today = [] { return QVNSDateAdditions::dateNumber(QVCurrentDate()); };
    timer.setInterval(checkIntervalMilliseconds);
    connect(&timer, &QTimer::timeout, this, &ZARNSystemClockWatch::check);
}

void ZARNSystemClockWatch::setClocks(const Clocks &replacement)
{
    clocks = replacement;
    takeReadings();
}

void ZARNSystemClockWatch::takeReadings()
{
    lastWall = clocks.wall();
    lastMonotonic = clocks.monotonic();
    lastZone = clocks.zone();
    lastDay = clocks.today();
}

void ZARNSystemClockWatch::start()
{
    takeReadings();
    timer.start();
}

void ZARNSystemClockWatch::check()
{
    const double wallMoved = clocks.wall() - lastWall;
    const double monotonicMoved = clocks.monotonic() - lastMonotonic;
    // If the wall clock gains 3630 seconds while the monotonic one gains 30, the difference of
    // 3600 exceeds 2.
    const bool clockJumped = std::abs(wallMoved - monotonicMoved) > toleratedDriftSeconds;
    const bool dayChanged = clocks.today() != lastDay;
    const bool zoneChanged = clocks.zone() != lastZone;
    // Stored before the callbacks run, so one change is not reported again at the next check.
    takeReadings();
    // A zone change wins over a clock change found in the same check; without a zone callback the
    // clock test still runs.
    if (zoneChanged && systemTimeZoneDidChange)
        systemTimeZoneDidChange();
    else if ((clockJumped || dayChanged) && systemClockDidChange)
        systemClockDidChange();
}

// Notices changes of the wall clock and of the time zone, which this system announces to no one:
// every 30 seconds it compares how far the wall clock moved with how far a monotonic clock moved,
// and the zone's identifier and the day with what it saw last. A jump of the wall clock (or a
// sleep across midnight) and a change of zone are reported through their callbacks.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class ZARNSystemClockWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int checkIntervalMilliseconds = 30000;
    // The wall clock may drift this far from the monotonic one between two checks unnoticed.
    static constexpr double toleratedDriftSeconds = 2.0;

    explicit ZARNSystemClockWatch(QObject *parent = nullptr);

    // The clocks, replaceable for tests: the wall clock in seconds since 2001, a monotonic clock in
    // seconds, the system zone's identifier and today's date number.
    struct Clocks
    {
        std::function<double()> wall;
        std::function<double()> monotonic;
        std::function<QByteArray()> zone;
        std::function<int32_t()> today;
    };
    void setClocks(const Clocks &clocks);

    std::function<void()> systemClockDidChange;
    std::function<void()> systemTimeZoneDidChange;

    // Starts the 30-second checks from the present readings.
    void start();
    void stop() { timer.stop(); }
    bool isRunning() const { return timer.isActive(); }
    // One check: compares the readings with the last ones, reports, and keeps the new ones.
    void check();

private:
    void takeReadings();

    Clocks clocks;
    QTimer timer;
    double lastWall = 0;
    double lastMonotonic = 0;
    QByteArray lastZone;
    int32_t lastDay = 0;
};

// Measures a piece of work against its baseline in the same run: both are timed, the benchmark
// reports the work's time as its own and the ratio to the baseline as the counter "ratio", so that
// a goal such as "at most 3× raw SQLite" is read off one line. `compare` times CPU time of the
// process; `compareElapsed` times wall-clock time on a steady clock, for work that the user waits
// for and that may spread over threads.
#pragma once

#include "bench/support/BenchSQLiteSetUp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>

namespace BenchRatio {

inline double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

inline double elapsedSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds of CPU that `work` takes.
inline double timed(const std::function<void()> &work)
{
    const double start = cpuSeconds();
    work();
    return cpuSeconds() - start;
}

// Seconds of wall-clock time that `work` takes.
inline double timedElapsed(const std::function<void()> &work)
{
    const double start = elapsedSeconds();
    work();
    return elapsedSeconds() - start;
}

// Runs `prepare` untimed before each round, then `baseline` and `work`, each timed by `time`.
inline void compareTimedBy(benchmark::State &state, double (*time)(const std::function<void()> &),
                           const std::function<void()> &prepare, const std::function<void()> &baseline,
                           const std::function<void()> &work)
{
    double baselineTotal = 0, workTotal = 0;
    for (auto _ : state) {
        prepare();
        baselineTotal += time(baseline);
        prepare();
        const double seconds = time(work);
        workTotal += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["baseline_ms"] = baselineTotal * 1000.0 / double(state.iterations());
    state.counters["ratio"] = baselineTotal > 0 ? workTotal / baselineTotal : 0.0;
    state.SetComplexityN(state.range(0));
}

// Both timed in CPU time of the process. The benchmark's time is the work's (register it with
// UseManualTime()).
inline void compare(benchmark::State &state, const std::function<void()> &prepare,
                    const std::function<void()> &baseline, const std::function<void()> &work)
{
    compareTimedBy(state, timed, prepare, baseline, work);
}

// Both timed in wall-clock time on a steady clock. The benchmark's time is the work's (register it
// with UseManualTime()).
inline void compareElapsed(benchmark::State &state, const std::function<void()> &prepare,
                           const std::function<void()> &baseline, const std::function<void()> &work)
{
    compareTimedBy(state, timedElapsed, prepare, baseline, work);
}

} // namespace BenchRatio

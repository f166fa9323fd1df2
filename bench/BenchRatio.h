// Measures a piece of work against its baseline in the same run: both are timed in CPU time of the
// process, the benchmark reports the work's time as its own and the ratio to the baseline as the
// counter "ratio", so that a goal such as "at most 3× raw SQLite" is read off one line.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>

namespace BenchRatio {

inline double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Seconds of CPU that `work` takes.
inline double timed(const std::function<void()> &work)
{
    const double start = cpuSeconds();
    work();
    return cpuSeconds() - start;
}

// Runs `prepare` untimed before each round, then `baseline` and `work`, timed separately. The
// benchmark's time is the work's (register it with UseManualTime()).
inline void compare(benchmark::State &state, const std::function<void()> &prepare,
                    const std::function<void()> &baseline, const std::function<void()> &work)
{
    double baselineTotal = 0, workTotal = 0;
    for (auto _ : state) {
        prepare();
        baselineTotal += timed(baseline);
        prepare();
        const double seconds = timed(work);
        workTotal += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["baseline_ms"] = baselineTotal * 1000.0 / double(state.iterations());
    state.counters["ratio"] = baselineTotal > 0 ? workTotal / baselineTotal : 0.0;
    state.SetComplexityN(state.range(0));
}

} // namespace BenchRatio

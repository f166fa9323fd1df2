// The main of the benchmarks that need widgets: the offscreen platform, a settings folder of their
// own, the program's application object, then Google Benchmark. `started` sees the application
// object before the runs; `beforeExit` drops what the benchmarks kept (widgets, models) while the
// application object still lives.
#pragma once

#include "widgets/application/ZARNApplication.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

inline int BenchRunOffscreen(int argc, char **argv,
                             const std::function<void(ZARNApplication &)> &started = {},
                             const std::function<void()> &beforeExit = {})
{
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    int applicationArgc = 1;
    char *applicationArgv[] = {argv[0], nullptr};
    ZARNApplication application(applicationArgc, applicationArgv);
    if (started)
        started(application);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}

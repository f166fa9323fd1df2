// The whole start as a user meets it: the program started on a package of one account whose
// register holds every entry, timed from the process's start to the register's first painted rows
// (the line the register writes when TALLOMIR_LOG_FIRST_REGISTER_ROWS is set), against the floor
// in the same run: a plain Qt program that reads the same rows through the SQLite C API and shows
// them in a QTableView, timed to its own first painted rows. Both run on the offscreen platform
// with folders of their own, each round on a fresh copy of the package, made outside the timing.
// The counter quit_ms is the quit once the rows show: SIGTERM, which quits as the Quit item does,
// to the end of the process, with nothing to save.
//
// Goals: the start at most 3 times the floor's; the quit at most 0.2 s.
#include "bench/support/BenchPackage.h"
#include "bench/support/BenchRatio.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

struct Fixture
{
    QTemporaryDir folder;
    QString original() const { return folder.filePath(QStringLiteral("Original.db")); }
    QString package() const { return folder.filePath(QStringLiteral("Accounts.tlaccounts")); }
    QString database() const { return QDir(package()).filePath(QStringLiteral("Accounts.db")); }

    void freshRound() const
    {
        QDir(package()).removeRecursively();
        if (!QDir().mkpath(package()) || !QFile::copy(original(), database())) {
            std::fprintf(stderr, "cannot copy the package\n");
            std::exit(1);
        }
    }

    // The environment of one program: a home and folders of its own, the offscreen platform.
    QProcessEnvironment environment(const QString &name) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString root = folder.filePath(name);
        const std::pair<const char *, const char *> folders[] = {{"HOME", "home"},
                                                                 {"XDG_DATA_HOME", "data"},
                                                                 {"XDG_CONFIG_HOME", "config"},
                                                                 {"XDG_CACHE_HOME", "cache"},
                                                                 {"XDG_RUNTIME_DIR", "runtime"},
                                                                 {"TMPDIR", "tmp"}};
        for (const auto &[variable, subfolder] : folders) {
            const QString path = QDir(root).filePath(QString::fromLatin1(subfolder));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QString::fromLatin1(variable), path);
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TALLOMIR_LOG_FIRST_REGISTER_ROWS"), QStringLiteral("1"));
        return environment;
    }
};

Fixture &fixtureWithEntries(int entries)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture> &fixture = fixtures[entries];
    if (!fixture) {
        fixture = std::make_unique<Fixture>();
        sqlite3_close(BenchPackage::makeDatabase(fixture->original(), entries, 1));
    }
    return *fixture;
}

// Starts the program and waits for its line that says rows are painted; ends the benchmark when
// the program ends or stays silent for a minute.
void startUntilRowsPainted(QProcess &process, const QString &program, const QStringList &arguments,
                           const QByteArray &line)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains(line)) {
        if (!process.waitForReadyRead(60000)) {
            std::fprintf(stderr, "%s did not paint rows:\n%s\n", qPrintable(program), output.constData());
            std::exit(1);
        }
        output += process.readAll();
    }
}

void BM_WholeStart(benchmark::State &state)
{
    const Fixture &fixture = fixtureWithEntries(int(state.range(0)));
    const QProcessEnvironment programEnvironment = fixture.environment(QStringLiteral("program"));
    const QProcessEnvironment floorEnvironment = fixture.environment(QStringLiteral("floor"));
    double floorTotal = 0, startTotal = 0, quitTotal = 0;
    for (auto _ : state) {
        fixture.freshRound();
        {
            QProcess floor;
            floor.setProcessEnvironment(floorEnvironment);
            floorTotal += BenchRatio::timedElapsed([&] {
                startUntilRowsPainted(floor, QStringLiteral(TALLOMIR_FLOOR_TABLE_START), {fixture.database()},
                                      "rows painted");
            });
            floor.kill();
            floor.waitForFinished(-1);
        }
        fixture.freshRound();
        QProcess program;
        program.setProcessEnvironment(programEnvironment);
        const double seconds = BenchRatio::timedElapsed([&] {
            startUntilRowsPainted(program, QStringLiteral(TALLOMIR_PROGRAM), {fixture.package()},
                                  "register rows painted");
        });
        startTotal += seconds;
        state.SetIterationTime(seconds);
        quitTotal += BenchRatio::timedElapsed([&] {
            program.terminate();
            if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit ||
                program.exitCode() != 0) {
                std::fprintf(stderr, "the program did not quit cleanly:\n%s\n",
                             program.readAll().constData());
                std::exit(1);
            }
        });
    }
    const auto rounds = double(state.iterations());
    state.counters["baseline_ms"] = floorTotal * 1000.0 / rounds;
    state.counters["ratio"] = floorTotal > 0 ? startTotal / floorTotal : 0.0;
    state.counters["quit_ms"] = quitTotal * 1000.0 / rounds;
}

} // namespace

BENCHMARK(BM_WholeStart)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The whole start as a user meets it: the program started on a package of one account whose
// register holds every entry, timed from the process's start to the register's first painted rows
// (the line the register writes when TALLOMIR_LOG_FIRST_REGISTER_ROWS is set), against the floor
// in the same run: a plain Qt program that reads the same rows through the SQLite C API and shows
// them in a QTableView, timed to its own first painted rows. Both run on the offscreen platform
// with folders of their own, each round on a fresh copy of the package, made outside the timing.
// The counter quit_ms is the quit once the rows show: SIGTERM, which quits as the Quit item does,
// to the end of the process, with nothing to save. The program's home holds preferences that say
// this build has started there before, so that each start is a usual one, without the first
// start's What's New window.
//
// The quit after one edit (BM_QuitAfterOneEdit): the program, started the same way with
// TALLOMIR_EDIT_AFTER_FIRST_REGISTER_ROWS set, clicks the first row's "cleared" box once its rows
// are painted, through its own register and document as the user's click goes, which marks the
// document changed; once it says the entry is changed it is sent SIGTERM, timed to the end of the
// process, and the package is then read to see that it holds the edit. The floor is the document's
// own save of one edit, timed in this process in the same round: the same package opened here with
// TLMAccountsDocument, one entry's "cleared" flag written as the click writes it, and the
// background save waited for until the package holds it. over_save_ms is the quit less that save.
//
// Goals: the start at most 3 times the floor's; the quit at most 0.2 s; the quit after one edit
// at most the save's own time plus 0.2 s (over_save_ms at most 200).
#include "bench/support/BenchPackage.h"
#include "bench/support/BenchRatio.h"

#include "foundation/files/TLMApplicationFolders.h"
#include "model/preferences/TLMPreferencesFile.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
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
        writeUsualPreferences(QDir(root).filePath(QStringLiteral("data")));
        return environment;
    }

    // Preferences as this build leaves them at its quit, in the data folder `dataHome`: a start
    // there is not the first one and shows no What's New window.
    static void writeUsualPreferences(const QString &dataHome)
    {
        const QString path =
            QDir(dataHome).filePath(TLMPreferencesFilePath().mid(TLMContainerDataFolder().size()));
        TLMPreferences preferences;
        QVError error;
        if (!QDir().mkpath(QFileInfo(path).path()) || !TLMPreferencesFile::save(preferences, &error, path)) {
            std::fprintf(stderr, "cannot write the preferences at %s\n", qPrintable(path));
            std::exit(1);
        }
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

// Reads the process's output until it holds `line`; ends the benchmark when the program ends,
// stays silent for a minute or writes `failure` first.
void waitForLine(QProcess &process, const QString &program, const QByteArray &line,
                 const QByteArray &failure = {})
{
    QByteArray output;
    while (!output.contains(line)) {
        if ((!failure.isEmpty() && output.contains(failure)) || !process.waitForReadyRead(60000)) {
            std::fprintf(stderr, "%s did not write \"%s\":\n%s\n", qPrintable(program), line.constData(),
                         output.constData());
            std::exit(1);
        }
        output += process.readAll();
    }
}

// Starts the program and waits for its line that says rows are painted.
void startUntilRowsPainted(QProcess &process, const QString &program, const QStringList &arguments,
                           const QByteArray &line)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    waitForLine(process, program, line);
}

// SIGTERM to the program, and the wait for its end; ends the benchmark unless it quits cleanly.
void quitCleanly(QProcess &program)
{
    program.terminate();
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit ||
        program.exitCode() != 0) {
        std::fprintf(stderr, "the program did not quit cleanly:\n%s\n", program.readAll().constData());
        std::exit(1);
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
        quitTotal += BenchRatio::timedElapsed([&] { quitCleanly(program); });
    }
    const auto rounds = double(state.iterations());
    state.counters["baseline_ms"] = floorTotal * 1000.0 / rounds;
    state.counters["ratio"] = floorTotal > 0 ? startTotal / floorTotal : 0.0;
    state.counters["quit_ms"] = quitTotal * 1000.0 / rounds;
}

// The entries of the package's database changed since it was made: the fixture's entries carry
// modification dates long past, an edit carries the time it was made.
int editedEntries(const QString &database)
{
    sqlite3 *handle = nullptr;
    sqlite3_stmt *count = nullptr;
    int edited = -1;
    if (sqlite3_open_v2(database.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(handle, "SELECT count(*) FROM entries WHERE modifiedDate > 700000000", -1, &count,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        edited = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(handle);
    return edited;
}

// The document's own save of one edit: the package opened in this process, the first entry's
// "cleared" flag written with a new modification date, as the click writes it, and the background
// save until it is done. Answers its seconds; ends the benchmark when the package misses the edit.
double timedSaveOfOneEdit(const Fixture &fixture)
{
    fixture.freshRound();
    TLMAccountsDocument document;
    document.setWorkingDatabasePath(fixture.folder.filePath(QStringLiteral("working.db")));
    QVDocumentStatus status;
    constexpr char edit[] = "UPDATE entries SET entryFlags = entryFlags | 256, modifiedDate = 800000000, "
                            "userModifiedDate = 800000000 WHERE rowid = (SELECT min(rowid) FROM entries)";
    if (!document.readFromURL(QUrl::fromLocalFile(fixture.package()), QStringLiteral("Accounts"), &status) ||
        QVsqlite3_exec(document.database(), edit) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open and edit the document here\n");
        std::exit(1);
    }
    document.cancelSaveOrSync();
    document.updateLastModifiedDate();
    const double seconds = BenchRatio::timedElapsed([&] {
        document.saveInBackground();
        while (document.savingOrSyncingInBackground())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    if (editedEntries(fixture.database()) != 1) {
        std::fprintf(stderr, "the save here did not keep the edit\n");
        std::exit(1);
    }
    return seconds;
}

void BM_QuitAfterOneEdit(benchmark::State &state)
{
    TLMInstallDatabaseMerger();
    const Fixture &fixture = fixtureWithEntries(int(state.range(0)));
    QProcessEnvironment programEnvironment = fixture.environment(QStringLiteral("editing"));
    programEnvironment.insert(QStringLiteral("TALLOMIR_EDIT_AFTER_FIRST_REGISTER_ROWS"), QStringLiteral("1"));
    double saveTotal = 0, quitTotal = 0;
    for (auto _ : state) {
        saveTotal += timedSaveOfOneEdit(fixture);
        fixture.freshRound();
        QProcess program;
        program.setProcessEnvironment(programEnvironment);
        startUntilRowsPainted(program, QStringLiteral(TALLOMIR_PROGRAM), {fixture.package()},
                              "register rows painted");
        waitForLine(program, QStringLiteral(TALLOMIR_PROGRAM), "register row edited",
                    "register row not edited");
        const double seconds = BenchRatio::timedElapsed([&] { quitCleanly(program); });
        if (editedEntries(fixture.database()) != 1) {
            std::fprintf(stderr, "the quit did not keep the edit\n");
            std::exit(1);
        }
        quitTotal += seconds;
        state.SetIterationTime(seconds);
    }
    const auto rounds = double(state.iterations());
    state.counters["save_ms"] = saveTotal * 1000.0 / rounds;
    state.counters["over_save_ms"] = (quitTotal - saveTotal) * 1000.0 / rounds;
}

} // namespace

BENCHMARK(BM_WholeStart)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_QuitAfterOneEdit)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The document's save runs on its worker and reports back through the event loop.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

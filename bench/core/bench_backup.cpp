// An automatic backup of a package holding 10,000 and then 100,000 entries, against the zip tool
// packing the same package at its fastest level (`zip -1 -r`) in the same round, both timed on the
// clock the user waits by. The backup does everything the open waits for: the package copied, the
// copy zipped, the archive synced and named. Goals: at most 1.3× the zip tool, and at most 12× the
// time for 10× the entries (compare the two sizes' times). Also measured: what an open whose window
// is to show waits for, the package's copy with its working database alone (the worker compresses
// it after the window shows).
#include "bench/support/BenchPackage.h"
#include "bench/support/BenchRatio.h"

#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "store/backup/TLMBackupArchiver.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMAccountsDocumentApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// What a backup asks of the application: its folders.
class Folders : public TLMAccountsDocumentApplication
{
public:
    bool hasModalWindow() const override { return false; }
    bool validateMenuItem(const QVMenuItem &) override { return true; }
    bool constructNecessaryFileStructure() override { return TLMMakeApplicationFolders(); }
};

// The package, its document and the zip tool's archive of one benchmark.
struct BackupFixture
{
    explicit BackupFixture(int entries)
    {
        if (!QDir().mkpath(package))
            qFatal("cannot make the benchmark's package");
        sqlite3_close(
            BenchPackage::makeDatabase(QDir(package).filePath(QStringLiteral("Accounts.db")), entries));
        TLMAccountsDocumentApplication::setSharedApplication(&folders);
        document.setFileURL(QUrl::fromLocalFile(package));
        document.setDocumentID(QStringLiteral("6E1D2C3B-4A59-4876-9A0B-1C2D3E4F5A6B"));
    }
    ~BackupFixture() { TLMAccountsDocumentApplication::setSharedApplication(nullptr); }

    void prepare() const
    {
        QFile::remove(toolArchive);
        std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
    }
    void zipWithTool(const QString &zip) const
    {
        QProcess tool;
        tool.setWorkingDirectory(folder.path());
        tool.start(zip, {QStringLiteral("-1"), QStringLiteral("-r"), QStringLiteral("-q"), toolArchive,
                         QStringLiteral("Accounts.tlaccounts")});
        if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
            qFatal("the zip tool failed");
    }

    QTemporaryDir folder;
    QString package = folder.filePath(QStringLiteral("Accounts.tlaccounts"));
    QString toolArchive = folder.filePath(QStringLiteral("tool.zip"));
    Folders folders;
    TLMAccountsDocument document;
};

void BM_BackupOpenWaitsForAgainstZipTool(benchmark::State &state)
{
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty()) {
        state.SkipWithError("zip is missing: run scripts/install-deps.sh");
        return;
    }
    BackupFixture fixture(int(state.range(0)));
    // As the open has it: a working database that takes the package's in the copy.
    const QString working = fixture.folder.filePath(QStringLiteral("working.db"));
    if (!QFile::copy(QDir(fixture.package).filePath(QStringLiteral("Accounts.db")), working))
        qFatal("cannot make the benchmark's working database");
    fixture.document.setWorkingDatabasePath(working);
    std::optional<TLMBackupArchiveJob> copied;
    BenchRatio::compareElapsed(
        state,
        [&] {
            // The worker's part of the round before, untimed.
            if (copied)
                TLMBackupArchiver::archive(*copied);
            copied.reset();
            fixture.prepare();
        },
        [&] { fixture.zipWithTool(zip); },
        [&] {
            copied = fixture.document.copyPackageForBackup(QStringLiteral("0.9"));
            if (!copied)
                state.SkipWithError("no copy");
        });
    if (copied)
        TLMBackupArchiver::archive(*copied);
}

void BM_BackupAgainstZipTool(benchmark::State &state)
{
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty()) {
        state.SkipWithError("zip is missing: run scripts/install-deps.sh");
        return;
    }
    BackupFixture fixture(int(state.range(0)));
    BenchRatio::compareElapsed(
        state, [&] { fixture.prepare(); }, [&] { fixture.zipWithTool(zip); },
        // Written by an earlier version: a backup is always due.
        [&] { fixture.document.backup(QStringLiteral("0.9")); });
}

} // namespace

BENCHMARK(BM_BackupAgainstZipTool)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_BackupOpenWaitsForAgainstZipTool)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

int main(int argc, char **argv)
{
    // The backups go into a data folder of the run's own, never the user's.
    QTemporaryDir home;
    setenv("XDG_DATA_HOME", qPrintable(home.path()), 1);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

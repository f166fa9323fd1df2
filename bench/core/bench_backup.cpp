// An automatic backup of a package holding 10,000 and then 100,000 entries, against the zip tool
// packing the same package at its fastest level (`zip -1 -r`) in the same round, both timed on the
// clock the user waits by. The backup does everything the open waits for: the package copied, the
// copy zipped, the archive synced and named. Goals: at most 1.3× the zip tool, and at most 12× the
// time for 10× the entries (compare the two sizes' times).
#include "bench/support/BenchPackage.h"
#include "bench/support/BenchRatio.h"

#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/TLMApplicationFolders.h"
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

void BM_BackupAgainstZipTool(benchmark::State &state)
{
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty()) {
        state.SkipWithError("zip is missing: run scripts/install-deps.sh");
        return;
    }
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Accounts.tlaccounts"));
    if (!QDir().mkpath(package))
        qFatal("cannot make the benchmark's package");
    sqlite3_close(BenchPackage::makeDatabase(QDir(package).filePath(QStringLiteral("Accounts.db")),
                                             int(state.range(0))));

    Folders folders;
    TLMAccountsDocumentApplication::setSharedApplication(&folders);
    TLMAccountsDocument document;
    document.setFileURL(QUrl::fromLocalFile(package));
    document.setDocumentID(QStringLiteral("6E1D2C3B-4A59-4876-9A0B-1C2D3E4F5A6B"));
    const QString toolArchive = folder.filePath(QStringLiteral("tool.zip"));

    BenchRatio::compareElapsed(
        state,
        [&] {
            QFile::remove(toolArchive);
            std::ignore = QVFileManagerPrivate::removeItem(TLMBackupsFolder());
        },
        [&] {
            QProcess tool;
            tool.setWorkingDirectory(folder.path());
            tool.start(zip, {QStringLiteral("-1"), QStringLiteral("-r"), QStringLiteral("-q"), toolArchive,
                             QStringLiteral("Accounts.tlaccounts")});
            if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
                qFatal("the zip tool failed");
        },
        // Written by an earlier version: a backup is always due.
        [&] { document.backup(QStringLiteral("0.9")); });
    TLMAccountsDocumentApplication::setSharedApplication(nullptr);
}

} // namespace

BENCHMARK(BM_BackupAgainstZipTool)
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

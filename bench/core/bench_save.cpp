// What a save costs against the floor any save into the package must pay, done here in the same
// run: the working database copied to a sibling inside the package, synced, renamed over
// "Accounts.db", and the package folder synced so that the rename itself is durable.
//
// The save after one edit (a background save of a document whose working database holds one new
// entry, into a package this document wrote last) must cost at most 1.3× the floor for a document
// of 10,000 entries and for one of 100,000. Both rename over the old "Accounts.db"; the floor gives
// the old file's space back during its rename, the save on its worker once it has ended. The plain copy a save makes when nothing needs merging
// is measured the same way.
#include "bench/support/BenchRatio.h"

#include "platform/QVFileModificationDate.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char fillEntries[] =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
    "INSERT INTO entries (accountCreator, accountNumber, creator, number, date, amount, description, toFrom, "
    "modifiedDate, createdDate) "
    "SELECT 0, 10000, 0, 20000 + i, 20260101 + i % 28, i * 1.25, 'Groceries ' || i, 'Market ' || (i % 97), "
    "800000000.0 + i, 800000000.0 + i FROM n";

// Gives the document's working database `count` entries; false when it could not.
bool fillDocument(TLMAccountsDocument &document, const QString &folder, qint64 count)
{
    const QString package = QDir(folder).filePath(QStringLiteral("Accounts.tlaccounts"));
    if (!TLMAccountsDocument::createAccountsPackageAtPath(package))
        return false;
    document.setFileURL(QUrl::fromLocalFile(package));
    document.setWorkingDatabasePath(QDir(folder).filePath(QStringLiteral("working.db")));
    sqlite3 *database = document.database();
    sqlite3_stmt *fill = nullptr;
    if (!database || QVsqlite3_prepare_v2(database, fillEntries, -1, &fill) != SQLITE_OK)
        return false;
    sqlite3_bind_int64(fill, 1, count);
    const int filled = sqlite3_step(fill);
    sqlite3_finalize(fill);
    return filled == SQLITE_DONE && document.closeDatabase();
}

// Copies the whole file from one descriptor to the other in the kernel, by plain reads and writes
// where the file system cannot.
bool copyDescriptor(int from, int to)
{
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied == 0)
            return true;
        if (copied > 0)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return false;
        break;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t read = ::read(from, buffer, sizeof buffer);
        if (read == 0)
            return true;
        if (read < 0 || ::write(to, buffer, size_t(read)) != read)
            return false;
    }
}

// The floor: `source` copied to a sibling of "Accounts.db" inside `package`, synced, renamed over
// it, and the package folder synced.
bool copyIntoPackageDurably(const QByteArray &source, const QByteArray &package)
{
    const QByteArray sibling = package + "/.floor.db";
    const QByteArray destination = package + "/Accounts.db";
    const int from = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    const int to = ::open(sibling.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool done = to >= 0 && copyDescriptor(from, to) && ::fsync(to) == 0;
    ::close(from);
    if (to >= 0)
        done = ::close(to) == 0 && done;
    done = done && ::rename(sibling.constData(), destination.constData()) == 0;
    const int folder = ::open(package.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    done = done && folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0)
        ::close(folder);
    return done;
}

void BM_SaveCopyAgainstFloor(benchmark::State &state)
{
    QTemporaryDir folder;
    TLMAccountsDocument document;
    if (!fillDocument(document, folder.path(), state.range(0))) {
        state.SkipWithError("no document");
        return;
    }
    const QByteArray working = QFile::encodeName(document.workingDatabasePath());
    const QByteArray package = QFile::encodeName(document.fileURL().toLocalFile());
    BenchRatio::compareElapsed(
        state, [] {},
        [&] {
            if (!copyIntoPackageDurably(working, package))
                state.SkipWithError("floor failed");
        },
        [&] {
            if (!document._copyWorkingDatabaseToActualDatabase())
                state.SkipWithError("copy failed");
        });
}
BENCHMARK(BM_SaveCopyAgainstFloor)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole save (`mainThreadOnly` false: until the package holds the edit), or only what the main
// thread spends on it before the worker takes the copy over (true).
void saveAfterOneEditAgainstFloor(benchmark::State &state, bool mainThreadOnly)
{
    TLMInstallDatabaseMerger();
    QTemporaryDir folder;
    TLMAccountsDocument document;
    if (!fillDocument(document, folder.path(), state.range(0)) ||
        !document._copyWorkingDatabaseToActualDatabase()) {
        state.SkipWithError("no document");
        return;
    }
    // Without a window the save does not wait for one, and the completion needs no permission.
    const QString working = document.workingDatabasePath();
    const QByteArray workingPath = QFile::encodeName(working);
    // The floor writes a twin package beside the document's, on the same file system: writing the
    // document's own would be a change from outside, which the next save has to merge.
    const QString twin = QDir(folder.path()).filePath(QStringLiteral("Floor.tlaccounts"));
    if (!QDir().mkpath(twin)) {
        state.SkipWithError("no floor package");
        return;
    }
    const QByteArray package = QFile::encodeName(twin);
    qint64 number = 0;
    BenchRatio::compareElapsed(
        state,
        [&] {
            // One new entry, as an edit writes it, and this machine's newer record.
            const QByteArray sql =
                QByteArray("INSERT INTO entries (accountCreator, accountNumber, creator, number, "
                           "amount, modifiedDate) VALUES (0, 10000, 1, ") +
                QByteArray::number(++number) + ", 5, 900000000)";
            // The save before has finished: the floor never runs beside its worker. The worker
            // writes the working copy's record and gives the old package database's space back
            // after the save has ended; that takes a few milliseconds at most.
            while (document.savingOrSyncingInBackground())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            document.cancelSaveOrSync();
            if (QVsqlite3_exec(document.database(), sql.constData()) != SQLITE_OK)
                state.SkipWithError("edit failed");
            document.updateLastModifiedDate();
        },
        [&] {
            if (!copyIntoPackageDurably(workingPath, package))
                state.SkipWithError("floor failed");
        },
        [&] {
            document.saveInBackground();
            if (mainThreadOnly)
                return;
            while (document.savingOrSyncingInBackground())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (document.lastModifiedDate() == 0 ||
                QVFileModificationDateAtPath(working) !=
                    document.workingDatabaseModifiedDateBeforeUserInteraction())
                state.SkipWithError("save failed");
        });
    while (document.savingOrSyncingInBackground())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Thirty saves: a few milliseconds each at 10,000 entries, where one slow disk sync in ten
// iterations moved the ratio by a tenth.
void BM_SaveAfterOneEditAgainstFloor(benchmark::State &state)
{
    saveAfterOneEditAgainstFloor(state, false);
}
BENCHMARK(BM_SaveAfterOneEditAgainstFloor)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// What typing pays: the main thread's part of the same save, which must stay far below a copy.
void BM_SaveAfterOneEditMainThreadAgainstFloor(benchmark::State &state)
{
    saveAfterOneEditAgainstFloor(state, true);
}
BENCHMARK(BM_SaveAfterOneEditMainThreadAgainstFloor)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A save copies the working database over the package's: for a document of 100,000 entries it
// must cost at most 1.2× what `cp` and `sync` of the same file cost (the replacement syncs its
// copy before renaming it over the package's database, so the baseline syncs too).
//
// The save after one edit merges the two instead, on a thread of its own, and places the result in
// both: for the same document at most 1.2× the same steps by hand (`cp` of both databases to
// scratch copies, the merge engine on that pair, `cp` and `sync` of the result over the working
// database and over the package's).
#include "BenchRatio.h"

#include "platform/QVFileModificationDate.h"
#include "sqlite/QVsqlite3.h"
#include "store/TLMAccountsDocument.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

void copyAndSync(const QString &source, const QString &destination)
{
    QProcess::execute(QStringLiteral("cp"), {source, destination});
    QProcess::execute(QStringLiteral("sync"), {destination});
}

void BM_SaveCopyAgainstCpAndSync(benchmark::State &state)
{
    QTemporaryDir folder;
    TLMAccountsDocument document;
    if (!fillDocument(document, folder.path(), state.range(0))) {
        state.SkipWithError("no document");
        return;
    }

    const QString copy = folder.filePath(QStringLiteral("copy.db"));
    BenchRatio::compareElapsed(
        state, [] {}, [&] { copyAndSync(document.workingDatabasePath(), copy); },
        [&] {
            if (!document._copyWorkingDatabaseToActualDatabase())
                state.SkipWithError("copy failed");
        });
}
BENCHMARK(BM_SaveCopyAgainstCpAndSync)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveMergeAfterOneEditAgainstCpAndMerge(benchmark::State &state)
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
    const QString actual = QDir(document.fileURL().toLocalFile()).filePath(QStringLiteral("Accounts.db"));
    const QString workingCopy = folder.filePath(QStringLiteral("working copy.db"));
    const QString actualCopy = folder.filePath(QStringLiteral("actual copy.db"));
    qint64 number = 0;
    BenchRatio::compareElapsed(
        state,
        [&] {
            // One new entry, as an edit writes it, and this machine's newer record.
            const QByteArray sql =
                QByteArray("INSERT INTO entries (accountCreator, accountNumber, creator, number, "
                           "amount, modifiedDate) VALUES (0, 10000, 1, ") +
                QByteArray::number(++number) + ", 5, 900000000)";
            document.cancelSaveOrSync();
            if (QVsqlite3_exec(document.database(), sql.constData()) != SQLITE_OK)
                state.SkipWithError("edit failed");
            document.updateLastModifiedDate();
            std::ignore = document.closeDatabase();
            QFile::remove(workingCopy);
            QFile::remove(actualCopy);
        },
        [&] {
            QProcess::execute(QStringLiteral("cp"), {actual, actualCopy});
            QProcess::execute(QStringLiteral("cp"), {working, workingCopy});
            if (TLMMergeDatabaseInPlace(workingCopy, actualCopy, -1, {}) !=
                TLMAccountsDocumentMergeResult::merged)
                state.SkipWithError("merge failed");
            copyAndSync(workingCopy, working);
            copyAndSync(working, actual);
        },
        [&] {
            document.saveInBackground();
            while (document.savingOrSyncingInBackground())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (document.lastModifiedDate() == 0 ||
                QVFileModificationDateAtPath(working) !=
                    document.workingDatabaseModifiedDateBeforeUserInteraction())
                state.SkipWithError("save failed");
        });
}
BENCHMARK(BM_SaveMergeAfterOneEditAgainstCpAndMerge)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

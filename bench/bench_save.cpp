// A save copies the working database over the package's: for a document of 100,000 entries it
// must cost at most 1.2× what `cp` and `sync` of the same file cost (the replacement syncs its
// copy before renaming it over the package's database, so the baseline syncs too).
#include "BenchRatio.h"

#include "sqlite/QVsqlite3.h"
#include "store/TLMAccountsDocument.h"

#include <QCoreApplication>
#include <QDir>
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

void BM_SaveCopyAgainstCpAndSync(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Accounts.tlaccounts"));
    if (!TLMAccountsDocument::createAccountsPackageAtPath(package)) {
        state.SkipWithError("no package");
        return;
    }
    TLMAccountsDocument document;
    document.setFileURL(QUrl::fromLocalFile(package));
    document.setWorkingDatabasePath(folder.filePath(QStringLiteral("working.db")));
    sqlite3 *database = document.database();
    sqlite3_stmt *fill = nullptr;
    if (!database || QVsqlite3_prepare_v2(database, fillEntries, -1, &fill) != SQLITE_OK) {
        state.SkipWithError("no working database");
        return;
    }
    sqlite3_bind_int64(fill, 1, state.range(0));
    const int filled = sqlite3_step(fill);
    sqlite3_finalize(fill);
    if (filled != SQLITE_DONE || !document.closeDatabase()) {
        state.SkipWithError("entries not written");
        return;
    }

    const QString copy = folder.filePath(QStringLiteral("copy.db"));
    BenchRatio::compareElapsed(
        state, [] {},
        [&] {
            QProcess::execute(QStringLiteral("cp"), {document.workingDatabasePath(), copy});
            QProcess::execute(QStringLiteral("sync"), {copy});
        },
        [&] {
            if (!document._copyWorkingDatabaseToActualDatabase())
                state.SkipWithError("copy failed");
        });
}
BENCHMARK(BM_SaveCopyAgainstCpAndSync)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

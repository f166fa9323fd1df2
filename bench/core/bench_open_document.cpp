// Opening a document to a loaded model against the sqlite3 shell reading the same tables. The
// document holds its entries in 20 accounts, one entry in ten split in two lines. What is timed is
// the whole open of a package as the program makes it: the refusals, the working copy, the damage
// and version checks, this session's creator, the merge decision against the package (nothing to
// merge: the package is the one the working copy came from), the opening indexes and the load of
// the data into the model. Each round opens a fresh copy of the package, made outside the timing.
// The baseline, in the same run, is the sqlite3 shell reading every column of every table of the
// package's database with its output discarded; both are timed on the wall clock, since the shell
// is a process of its own.
//
// Goals: at most 1.5 times the baseline, and 100,000 entries at most 12 times 10,000 entries.
#include "bench/support/BenchPackage.h"
#include "bench/support/BenchRatio.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// One document's package, made once per size from the template, and the shell's statements that
// read every column of each of its tables.
struct Fixture
{
    QTemporaryDir folder;
    QString path;
    QByteArray shellSQL;
    QString package() const { return folder.filePath(QStringLiteral("Original.tlaccounts")); }
    QString roundPackage() const { return folder.filePath(QStringLiteral("Round.tlaccounts")); }
    QString workingPath() const { return folder.filePath(QStringLiteral("working")); }

    // A fresh copy of the package for one open, and no working database left from the last one.
    void freshRound() const
    {
        QDir(roundPackage()).removeRecursively();
        QFile::remove(workingPath());
        if (!QDir().mkpath(roundPackage()) ||
            !QFile::copy(path, QDir(roundPackage()).filePath(QStringLiteral("Accounts.db")))) {
            std::fprintf(stderr, "cannot copy the package\n");
            std::exit(1);
        }
    }
};

Fixture &fixtureWithEntries(int entries)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture> &fixture = fixtures[entries];
    if (fixture)
        return *fixture;
    fixture = std::make_unique<Fixture>();
    QDir().mkpath(fixture->package());
    fixture->path = QDir(fixture->package()).filePath(QStringLiteral("Accounts.db"));
    sqlite3 *database = BenchPackage::makeDatabase(fixture->path, entries);
    sqlite3_stmt *tables = nullptr;
    sqlite3_prepare_v2(database, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1,
                       &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW)
        fixture->shellSQL += "SELECT * FROM \"" +
                             QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(tables, 0))) +
                             "\";";
    sqlite3_finalize(tables);
    sqlite3_close(database);
    return *fixture;
}

void readWithTheShell(const Fixture &fixture)
{
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("sqlite3"), {fixture.path, QString::fromUtf8(fixture.shellSQL)});
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0) {
        std::fprintf(stderr, "the sqlite3 shell failed\n");
        std::exit(1);
    }
}

void BM_OpenDocument(benchmark::State &state)
{
    const Fixture &fixture = fixtureWithEntries(int(state.range(0)));
    std::unique_ptr<TLMAccountsDocument> document;
    BenchRatio::compareElapsed(
        state,
        [&] {
            document.reset();
            fixture.freshRound();
            document = std::make_unique<TLMAccountsDocument>();
            document->setWorkingDatabasePath(fixture.workingPath());
            QVErrorController::errorControllerForCurrentThread().removeAllErrors();
        },
        [&] { readWithTheShell(fixture); },
        [&] {
            QVDocumentStatus status;
            if (!document->readFromURL(QUrl::fromLocalFile(fixture.roundPackage()),
                                       QStringLiteral("Accounts"), &status)) {
                std::fprintf(stderr, "the open failed\n");
                std::exit(1);
            }
        });
    document.reset();
}

} // namespace

BENCHMARK(BM_OpenDocument)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

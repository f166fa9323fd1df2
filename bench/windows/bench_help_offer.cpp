// Whether to ask for a rating, on a document of 10,000 and of 100,000 entries of which 99 in 100 were
// imported, against the floor in the same run: the same count of entered entries, up to the
// request's 100, with the SQLite C API on a connection of its own to the same database file. The
// answer reads no register: only the count, which stops at the limit.
//
// Goal: at most 1.5 times the floor; 100,000 entries at most 12 times the time of 10,000.
#include "app/TLMDocumentController.h"
#include "app/ZARNController.h"
#include "bench/support/BenchOffscreenMain.h"
#include "bench/support/BenchPackage.h"
#include "bench/support/BenchRatio.h"
#include "platform/QVUserDefaults.h"
#include "store/document/TLMAccountsDocument.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

qint64 floorCount(sqlite3 *database)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(
            database, "SELECT count(*) FROM (SELECT 1 FROM entries WHERE (entryFlags & 8192) = 0 LIMIT ?)",
            -1, &statement, nullptr) != SQLITE_OK)
        fail("the floor's statement");
    sqlite3_bind_int64(statement, 1, 100);
    qint64 count = 0;
    if (sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

void BM_ShouldShowRatingPlea(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Bench.tlaccounts"));
    if (!QDir().mkpath(package))
        fail("cannot make the package");
    sqlite3_close(BenchPackage::makeDatabase(QDir(package).filePath(QStringLiteral("Accounts.db")),
                                             int(state.range(0))));
    TLMDocumentController &documents = TLMDocumentController::sharedDocumentController();
    TLMAccountsDocument *document =
        documents.openDocumentWithContentsOfURL(QUrl::fromLocalFile(package), true);
    if (!document)
        fail("the open failed");
    // 99 entries in 100 came from a bank's file.
    if (sqlite3_exec(document->database(),
                     "UPDATE entries SET entryFlags = entryFlags | 8192 WHERE rowid % 100 != 0", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        fail("the entries could not be marked imported");
    sqlite3 *floor = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(document->workingDatabasePath()).constData(), &floor,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail("the floor's connection");
    ZARNController controller;
    ZARNController::productFolderCreationDate = [] { return std::optional<QDateTime>(); };
    QVUserDefaults::removeObject(QStringLiteral("showedRatingPlea"));
    bool answer = false;
    qint64 counted = 0;
    BenchRatio::compare(
        state, [] {}, [&] { counted = floorCount(floor); },
        [&] { answer = controller.shouldShowRatingPlea(); });
    if (!answer || counted != 100)
        fail("the rating request should be due");
    sqlite3_close(floor);
    documents.closeDocument(document);
}

} // namespace

BENCHMARK(BM_ShouldShowRatingPlea)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setenv("XDG_DATA_HOME", qPrintable(home.filePath(QStringLiteral("data"))), 1);
    return BenchRunOffscreen(argc, argv);
}

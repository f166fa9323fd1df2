// Opening a document through the document controller's open path against the document's own read
// of the same package, in the same run. The open path adds to the read what every open of the
// program goes through: the closing of a held document (none is held), the checks of the
// location, the coordinated access to the package, the holding of the document with its save
// timer, and the record of the last document. No window is made: the program runs headless here.
// Each round opens a fresh copy of a 10,000-entry package, made outside the timing, and the
// document of the round before is let go outside the timing as well.
//
// Goal: at most 1.1 times the document's own read.
#include "app/TLMDocumentController.h"
#include "bench/support/BenchPackage.h"
#include "bench/support/BenchRatio.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Fixture
{
    QTemporaryDir folder;
    QString database;
    QString roundPackage() const { return folder.filePath(QStringLiteral("Round.tlaccounts")); }

    explicit Fixture(int entries) : database(folder.filePath(QStringLiteral("Original.db")))
    {
        sqlite3_close(BenchPackage::makeDatabase(database, entries));
    }

    void freshRound() const
    {
        QDir(roundPackage()).removeRecursively();
        if (!QDir().mkpath(roundPackage()) ||
            !QFile::copy(database, QDir(roundPackage()).filePath(QStringLiteral("Accounts.db")))) {
            std::fprintf(stderr, "cannot copy the package\n");
            std::exit(1);
        }
    }
};

// Lets the document go and removes its working copy.
void discard(std::unique_ptr<TLMAccountsDocument> document)
{
    if (!document)
        return;
    const QString working = document->workingDatabasePath();
    document.reset();
    QFile::remove(working);
}

void BM_DocumentOpenPath(benchmark::State &state)
{
    const Fixture fixture(int(state.range(0)));
    TLMDocumentController controller;
    std::unique_ptr<TLMAccountsDocument> read;
    const QUrl url = QUrl::fromLocalFile(fixture.roundPackage());
    BenchRatio::compare(
        state,
        [&] {
            discard(std::move(read));
            if (TLMAccountsDocument *held = controller.frontDocument())
                discard(controller.removeDocument(held));
            fixture.freshRound();
            read = std::make_unique<TLMAccountsDocument>();
            QVErrorController::errorControllerForCurrentThread().removeAllErrors();
        },
        [&] {
            QVDocumentStatus status;
            if (!read->readFromURL(url, TLMDocumentController::accountsDocumentType, &status)) {
                std::fprintf(stderr, "the read failed\n");
                std::exit(1);
            }
        },
        [&] {
            if (!controller.openDocumentWithContentsOfURL(url, true)) {
                std::fprintf(stderr, "the open failed\n");
                std::exit(1);
            }
        });
    discard(std::move(read));
    if (TLMAccountsDocument *held = controller.frontDocument())
        discard(controller.removeDocument(held));
}

} // namespace

BENCHMARK(BM_DocumentOpenPath)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The run's folders go to a folder of its own, never the user's.
    QTemporaryDir home;
    setenv("XDG_DATA_HOME", qPrintable(home.filePath(QStringLiteral("data"))), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(home.filePath(QStringLiteral("config"))), 1);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

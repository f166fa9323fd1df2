// What the register benchmarks share: a package whose Checking account holds a given number of
// entries, opened with its window, and the sizes of account they run in.
#pragma once

#include "bench/support/BenchEvents.h"
#include "bench/support/BenchOpenWindow.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "store/document/TLMAccountsDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <memory>

namespace bench {

// A document whose first account, Checking, holds `count` entries, each also bearing the flags
// `extraFlags`, with its window filled.
struct OpenDocument
{
    QTemporaryDir folder;
    std::unique_ptr<TLMAccountsDocument> document;
    TLMAccountsDocumentController *window = nullptr;

    explicit OpenDocument(int count, int extraFlags = 0)
    {
        TLMAccountsDocument::setWindowControllerFactory(
            [](const QString &name) { return std::make_unique<TLMAccountsDocumentController>(name); });
        const QString package = folder.filePath(QStringLiteral("Bench.tlaccounts"));
        if (!TLMAccountsDocument::createAccountsPackageAtPath(package))
            return;
        sqlite3 *database = nullptr;
        sqlite3_open(QFile::encodeName(QDir(package).filePath(QStringLiteral("Accounts.db"))).constData(),
                     &database);
        const QByteArray sql =
            QStringLiteral(
                "INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28),"
                "('Savings',0,10002,28);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,"
                "entryFlags,folderCreator,toFrom,description) SELECT 0,10001,0,100000 + i,"
                "20200101 + (i % 28),(i % 7) - 3,(CASE WHEN i % 2 THEN 1 ELSE 2 END) | %2,2147483647,"
                "'Payee ' || (i % 500),'Description ' || (i % 300) FROM n;")
                .arg(count)
                .arg(extraFlags)
                .toUtf8();
        sqlite3_exec(database, sql.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(database);
        document =
            BenchReadPackageWithWindow(package, folder.filePath(QStringLiteral("Bench.working.db")), 60000);
        if (!document)
            return;
        window = dynamic_cast<TLMAccountsDocumentController *>(document->windowController());
        if (window)
            window->selectAccount(document->accounts().first().get(), {});
    }
    // Whether the window opened; when not, the benchmark is skipped and says so.
    bool opened(benchmark::State &state) const
    {
        if (!window)
            state.SkipWithError("the document did not open");
        return window != nullptr;
    }
    ~OpenDocument()
    {
        document.reset();
        TLMAccountsDocument::setWindowControllerFactory(nullptr);
    }
};

// Accounts of 10,000 and 100,000 entries, each round timed by the benchmark itself, in milliseconds.
inline void inRegisterSizes(benchmark::internal::Benchmark *registered)
{
    registered->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace bench

// Building a new document from a file's parse result runs over files of years of entries: the
// accounts, entries, split lines and categories are made in memory and written in one savepoint.
// The work is the build of 10,000 and 100,000 parsed entries of one account, one in five split over two lines
// under a few categories. The floor is raw SQLite inserting as many entry rows and split lines
// with its statements prepared once in one transaction (BenchEntries::rawInsert).
//
// The goal: at most 4x the floor, and 100,000 entries at most 12x the time of 10,000.
#include "bench/support/BenchEntries.h"
#include "bench/support/BenchRatio.h"
#include "interchange/TLMImport.h"
#include "interchange/documents/TLMImportAccounts.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

namespace {

QVariantMap parseResult(int count)
{
    QVariantList entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double amount = -double(i % 997) - 0.25;
        QVariantMap entry{{TLMImportDateKey, 20200101 + (i % 28)},
                          {TLMImportAmountKey, amount},
                          {TLMImportIsDepositKey, false},
                          {TLMImportDescriptionKey, QStringLiteral("Transaction %1").arg(i)},
                          {TLMImportToFromKey, QStringLiteral("Payee %1").arg(i % 200)},
                          {TLMImportIdentificationDataVersionKey, 2001},
                          {TLMImportIdentificationDataOriginalDataHashKey,
                           QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha1)}};
        if (i % 5 == 0)
            entry.insert(TLMImportSplitsKey,
                         QVariantList{QVariantMap{{TLMImportCategoryKey, QStringLiteral("Food:Dining")},
                                                  {TLMImportAmountKey, amount + 1}},
                                      QVariantMap{{TLMImportCategoryKey, QStringLiteral("Travel")},
                                                  {TLMImportAmountKey, -1.0}}});
        else
            entry.insert(TLMImportCategoryKey, QStringLiteral("Category %1").arg(i % 40));
        entries.append(entry);
    }
    return {
        {TLMImportAccountsKey, QVariantList{QVariantMap{{TLMImportAccountNameKey, QStringLiteral("Checking")},
                                                        {TLMImportEntriesKey, entries}}}},
        {TLMImportCategoriesKey, QStringList{"Food", "Travel"}}};
}

void BM_BuildNewDocument(benchmark::State &state)
{
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    const int count = int(state.range(0));
    const QVariantMap result = parseResult(count);
    const auto plain = BenchEntries::makeEntries(count, 5, 2);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Accounts.db"));
    std::unique_ptr<TLMAccountsDocument> document;
    BenchRatio::compare(
        state,
        [&] {
            // A new document's database, loaded afresh for every round.
            document.reset();
            QFile::remove(path);
            document = std::make_unique<TLMAccountsDocument>();
            if (!TLMCopyTemplateDatabaseToPath(path))
                qFatal("cannot make the benchmark's database");
            document->setWorkingDatabasePath(path);
            if (!document->loadAccountsData())
                qFatal("the benchmark's document does not load");
        },
        [&] {
            sqlite3 *handle = document->database();
            sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
            BenchEntries::rawInsert(handle, plain);
            sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        },
        [&] {
            TLMImportAccounts builder(*document);
            if (!builder.importAccounts(result, nullptr))
                qFatal("the build failed");
        });
}

} // namespace

BENCHMARK(BM_BuildNewDocument)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A whole QIF import into an account that already holds the file's entries: the file read into
// records, the preview built from them (entries, types, the working categories), duplicate
// marking that unticks every entry, every entry ticked again by Import All, and the commit's
// writes of the entries, their split lines, the account and the categories in one savepoint.
// The floor: the least reader of the same bytes into plain structs (BenchQIFFile::plainRead), then
// the same entry and split line rows inserted with prepared statements in one transaction.
//
// The goal: at most 4x the floor at both sizes, and 100,000 records at most 12x the time of 10,000.
#include "bench/support/BenchQIFFile.h"
#include "bench/support/BenchRatio.h"

#include "interchange/TLMImportFile.h"
#include "interchange/TLMImportPreview.h"
#include "interchange/TLMQIFImport.h"
#include "model/accounts/TLMAccount.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <memory>

namespace {

using namespace BenchQIFFile;

constexpr const char *accountSQL =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD');";

QString decoded(const QByteArray &file)
{
    QString text;
    if (!QVStringEncoding::decode(file, QVUTF8StringEncoding, &text))
        qFatal("the benchmark's file does not decode");
    TLMImportFileRefusal refusal;
    return *TLMCheckImportText(std::move(text), QStringLiteral("bench.qif"), &refusal);
}

std::unique_ptr<TLMAccountsDocument> openDocument(const QString &path)
{
    auto document = std::make_unique<TLMAccountsDocument>();
    document->setWorkingDatabasePath(path);
    if (!document->loadAccountsData() || document->accounts().isEmpty())
        qFatal("cannot load the benchmark's document");
    return document;
}

// The import's work: read, preview, mark duplicates, tick everything, commit. Answers how many
// entries duplicate marking left ticked.
qsizetype import(TLMAccountsDocument &document, const QByteArray &file)
{
    TLMQIFImport reader;
    reader.initWithString(decoded(file));
    TLMImportPreview preview(document, *document.accounts().first(), reader);
    preview.Import_Run_Parse();
    const qsizetype ticked = preview.entriesToImport().size();
    preview.setEntriesImport(preview.entries(), true);
    if (!preview.Import_OK(nullptr))
        qFatal("the commit failed");
    return ticked;
}

void plainInsert(sqlite3 *database, const std::vector<PlainEntry> &entries)
{
    sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *entry = nullptr;
    sqlite3_stmt *line = nullptr;
    sqlite3_prepare_v2(database,
                       "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,"
                       "checkNumber,entryFlags,toFrom,description,modifiedDate,createdDate,"
                       "importIdentificationDataVersion,importIdentificationDataOriginalDataHash) "
                       "VALUES (0,10001,7,?,?,?,?,?,?,?,1,1,1001,?)",
                       -1, &entry, nullptr);
    sqlite3_prepare_v2(database,
                       "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,"
                       "categoryNumber,toFrom,description,amount,exchangedAmount) VALUES (7,?,0,0,'',?,?,?)",
                       -1, &line, nullptr);
    int number = 500000;
    for (const PlainEntry &each : entries) {
        ++number;
        sqlite3_bind_int(entry, 1, number);
        sqlite3_bind_int(entry, 2, each.date);
        sqlite3_bind_double(entry, 3, each.amount);
        sqlite3_bind_int(entry, 4, each.number);
        sqlite3_bind_int(entry, 5, 0x2000 | (each.amount < 0 ? 1 : 2));
        sqlite3_bind_text(entry, 6, each.toFrom.data(), int(each.toFrom.size()), SQLITE_STATIC);
        sqlite3_bind_text(entry, 7, each.description.data(), int(each.description.size()), SQLITE_STATIC);
        sqlite3_bind_blob(entry, 8, each.digest.constData(), int(each.digest.size()), SQLITE_STATIC);
        if (sqlite3_step(entry) != SQLITE_DONE)
            qFatal("the plain insert failed");
        sqlite3_reset(entry);
        for (const PlainSplit &split : each.splits) {
            sqlite3_bind_int(line, 1, number);
            sqlite3_bind_text(line, 2, split.description.data(), int(split.description.size()),
                              SQLITE_STATIC);
            sqlite3_bind_double(line, 3, split.amount);
            sqlite3_bind_double(line, 4, split.amount);
            if (sqlite3_step(line) != SQLITE_DONE)
                qFatal("the plain split insert failed");
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(entry);
    sqlite3_finalize(line);
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_ImportQIF(benchmark::State &state)
{
    int argc = 0;
    static QCoreApplication *application = new QCoreApplication(argc, nullptr);
    Q_UNUSED(application);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    const QByteArray file = makeFile(state.range(0));

    // The account holding the file's entries once, as a first import left it.
    QTemporaryDir folder;
    const QString base = QDir(folder.path()).filePath(QStringLiteral("Base.db"));
    const QString work = QDir(folder.path()).filePath(QStringLiteral("Work.db"));
    if (!TLMCopyTemplateDatabaseToPath(base))
        qFatal("cannot make the benchmark's database");
    {
        sqlite3 *raw = nullptr;
        if (QVsqlite3_open_v2(base, &raw, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            qFatal("cannot open the benchmark's database");
        sqlite3_exec(raw, accountSQL, nullptr, nullptr, nullptr);
        std::ignore = QVsqlite3_close(raw);
        auto document = openDocument(base);
        if (import(*document, file) != state.range(0))
            qFatal("the first import did not tick every entry");
    }

    std::unique_ptr<TLMAccountsDocument> document;
    sqlite3 *plain = nullptr;
    std::vector<PlainEntry> plainEntries;
    const auto prepare = [&] {
        document.reset();
        if (plain)
            std::ignore = QVsqlite3_close(plain);
        plain = nullptr;
        QFile::remove(work);
        if (!QFile::copy(base, work))
            qFatal("cannot copy the benchmark's database");
        if (QVsqlite3_open_v2(work, &plain, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            qFatal("cannot open the copy");
    };
    BenchRatio::compare(
        state,
        [&] {
            prepare();
            document = openDocument(work);
        },
        [&] {
            plainEntries = plainRead(file);
            plainInsert(plain, plainEntries);
        },
        [&] {
            if (import(*document, file) != 0)
                qFatal("duplicate marking left entries ticked");
        });
    document.reset();
    if (plain)
        std::ignore = QVsqlite3_close(plain);
}

} // namespace

// The argument is the number of records in the file.
BENCHMARK(BM_ImportQIF)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

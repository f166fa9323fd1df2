// Removing a category used by 10,000 and 100,000 entries and split lines, with another category as
// its replacement, as the options sheet's OK stores it: the records re-pointed in memory and in
// their rows, the tombstone, the tree and the currencies, in one savepoint. The floor, in the same
// run, is a loop over a std::vector of plain records setting the category, plus the same rows
// updated by one prepared statement in one transaction on a copy of the same database. Every round
// starts from a fresh copy of the document, untimed.
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchSQL.h"

#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMAllAccountsOptionsSave.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

// Dining (101) and Groceries (102); Checking's entries, every tenth a split entry whose one line
// names Dining, the others naming Dining themselves; ?1 is the number of entries.
constexpr const char *kRows =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Dining',0,101,5,2147483647,0),('Groceries',0,102,5,2147483647,0);"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES ('Checking',0,10001,28,'USD');"
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i+1<?1) "
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,folderCreator,"
    "categoryCreator,categoryNumber,modifiedDate) SELECT 0,10001,0,100000+i,20200101+i%28,-10,"
    "CASE WHEN i%10=9 THEN 513 ELSE 1 END,2147483647,CASE WHEN i%10=9 THEN 2147483647 ELSE 0 END,"
    "CASE WHEN i%10=9 THEN 0 ELSE 101 END,5 FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 9 UNION ALL SELECT i+10 FROM n WHERE i+10<?1) "
    "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
    "amount,exchangedAmount) SELECT 0,100000+i,0,101,'','',-10,-10 FROM n;";

struct PlainRecord
{
    qint64 number;
    qint32 categoryCreator;
    qint32 categoryNumber;
};

void BM_RemoveCategoryInUse(benchmark::State &state)
{
    int argc = 0;
    static QCoreApplication *application = new QCoreApplication(argc, nullptr);
    Q_UNUSED(application);
    const int count = int(state.range(0));
    QTemporaryDir folder;
    const QString original = QDir(folder.path()).filePath(QStringLiteral("Original.db"));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Accounts.db"));
    const QString plainPath = QDir(folder.path()).filePath(QStringLiteral("Plain.db"));
    sqlite3 *raw = nullptr;
    if (!TLMCopyTemplateDatabaseToPath(original) ||
        QVsqlite3_open_v2(original, &raw, SQLITE_OPEN_READWRITE) != SQLITE_OK)
        qFatal("cannot make the benchmark's database");
    BenchExecOrDie(raw, kRows, count);
    std::ignore = QVsqlite3_close(raw);
    raw = nullptr;

    std::unique_ptr<TLMAccountsDocument> document;
    TLMAllAccountsOptionsWorkingCopy copy;
    std::vector<PlainRecord> plainRecords;
    const auto prepare = [&] {
        document.reset();
        if (raw)
            std::ignore = QVsqlite3_close(raw);
        QFile::remove(path);
        QFile::remove(plainPath);
        if (!QFile::copy(original, path) || !QFile::copy(original, plainPath) ||
            QVsqlite3_open_v2(plainPath, &raw, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            qFatal("cannot copy the benchmark's database");
        document = std::make_unique<TLMAccountsDocument>();
        document->setWorkingDatabasePath(path);
        if (!document->loadAccountsData())
            qFatal("cannot load the benchmark's document");
        // The sheet's working copy with Dining removed and Groceries chosen in its place.
        copy = TLMAllAccountsOptionsWorkingCopy::fromDocument(*document);
        const auto dining = copy.categories.first();
        copy.categories.removeFirst();
        copy.removedCategories = {dining};
        copy.categorySubstitutions = {{{dining}, {QVUIIDMake(0, 102)}}};
        plainRecords.assign(size_t(count), PlainRecord{0, 0, 101});
        for (size_t i = 0; i < plainRecords.size(); ++i)
            plainRecords[i].number = 100000 + qint64(i);
    };
    BenchRatio::compare(
        state, prepare,
        [&] {
            for (PlainRecord &record : plainRecords)
                record.categoryNumber = 102;
            sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
            for (const char *sql :
                 {"UPDATE entries SET categoryCreator=?,categoryNumber=? WHERE categoryCreator=? AND "
                  "categoryNumber=?",
                  "UPDATE splitlineitems SET categoryCreator=?,categoryNumber=? WHERE categoryCreator=? AND "
                  "categoryNumber=?"}) {
                sqlite3_stmt *update = nullptr;
                sqlite3_prepare_v2(raw, sql, -1, &update, nullptr);
                sqlite3_bind_int(update, 1, 0);
                sqlite3_bind_int(update, 2, 102);
                sqlite3_bind_int(update, 3, 0);
                sqlite3_bind_int(update, 4, 101);
                if (sqlite3_step(update) != SQLITE_DONE)
                    qFatal("the plain update failed");
                sqlite3_finalize(update);
            }
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        },
        [&] {
            if (!TLMAllAccountsOptionsSave(*document, copy, 1000.0))
                qFatal("the save failed");
        });
    document.reset();
    if (raw)
        std::ignore = QVsqlite3_close(raw);
}

} // namespace

// The argument is the number of entries using the category (every tenth through a split line).
BENCHMARK(BM_RemoveCategoryInUse)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

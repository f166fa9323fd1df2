// Giving "ACME" and "Acme" one spelling in an account of 10,000 and 100,000 entries of which one in
// a hundred is spelt the other way, after the confirmation: the account searched in memory, the
// records respelt and written in one write guard, against updating the same rows (payee and
// modification time) with the SQLite C API in one transaction on a copy of the same database. The
// rounds alternate between the two spellings, so each rewrites the same 1% of the rows.
#include "bench/support/BenchCaseVariants.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchSQL.h"

#include "model/accounts/TLMAccount.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMTemplateDatabase.h"
#include "store/rows/TLMCaseVariantReplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <tuple>

namespace {

void BM_CaseVariantReplace(benchmark::State &state)
{
    int argc = 0;
    static QCoreApplication *application = new QCoreApplication(argc, nullptr);
    Q_UNUSED(application);
    const int count = int(state.range(0));
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Accounts.db"));
    const QString plainPath = QDir(folder.path()).filePath(QStringLiteral("Plain.db"));
    sqlite3 *raw = nullptr;
    if (!TLMCopyTemplateDatabaseToPath(path) ||
        QVsqlite3_open_v2(path, &raw, SQLITE_OPEN_READWRITE) != SQLITE_OK)
        qFatal("cannot make the benchmark's database");
    BenchExecOrDie(raw, BenchCaseVariants::entriesSQL, count);
    std::ignore = QVsqlite3_close(raw);
    if (!QFile::copy(path, plainPath) ||
        QVsqlite3_open_v2(plainPath, &raw, SQLITE_OPEN_READWRITE) != SQLITE_OK)
        qFatal("cannot copy the benchmark's database");

    TLMAccountsDocument document;
    document.setWorkingDatabasePath(path);
    if (!document.loadAccountsData() || document.accounts().isEmpty())
        qFatal("cannot load the benchmark's document");
    TLMAccount &account = *document.accounts().first();
    std::vector<int> variantNumbers;
    for (int i = 99; i < count; i += 100)
        variantNumbers.push_back(100000 + i);

    int round = 0;
    const auto spelling = [&] { return round % 2 ? QStringLiteral("ACME") : QStringLiteral("Acme"); };
    BenchRatio::compare(
        state, [] {},
        [&] {
            const QByteArray text = spelling().toUtf8();
            sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt *update = nullptr;
            sqlite3_prepare_v2(raw, "UPDATE entries SET toFrom=?,modifiedDate=? WHERE creator=? AND number=?",
                               -1, &update, nullptr);
            for (int number : variantNumbers) {
                sqlite3_bind_text(update, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(update, 2, 1000.0 + round);
                sqlite3_bind_int(update, 3, 0);
                sqlite3_bind_int(update, 4, number);
                if (sqlite3_step(update) != SQLITE_DONE)
                    qFatal("the plain update failed");
                sqlite3_reset(update);
            }
            sqlite3_finalize(update);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        },
        [&] {
            if (!TLMReplaceCaseVariants(document, account, TLMCompletionDetail::toFrom, spelling(), nullptr,
                                        QString()))
                qFatal("the replace failed");
            ++round;
        });
    std::ignore = QVsqlite3_close(raw);
}

} // namespace

// The argument is the number of entries in the account.
BENCHMARK(BM_CaseVariantReplace)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

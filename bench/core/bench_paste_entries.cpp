// Pasting copied entries into another document: the payload read and checked, the entries made
// and written all or nothing with the account's rows, against inserting the same rows with the
// SQLite C API in one transaction. The paste may cost at most 3× the plain insert, and 10,000
// entries at most 12× the time of 1,000. One entry in five is split in three lines.
#include "bench/support/BenchEntries.h"
#include "bench/support/BenchRatio.h"

#include "interchange/TLMEntryPaste.h"
#include "interchange/TLMEntryPasteboard.h"
#include "sqlite/QVsqlite3.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMTemplateDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <tuple>

namespace {

using namespace BenchEntries;

constexpr const char *targetAccountSQL =
    "INSERT INTO accounts (name,creator,number,version) VALUES ('Checking',0,10001,28);";

// A new working database of the template with one account, at `path`.
void freshDatabase(const QString &path)
{
    QFile::remove(path);
    sqlite3 *handle = nullptr;
    if (!TLMCopyTemplateDatabaseToPath(path) ||
        QVsqlite3_open_v2(path, &handle, SQLITE_OPEN_READWRITE) != SQLITE_OK ||
        sqlite3_exec(handle, targetAccountSQL, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("cannot make the benchmark's database");
    std::ignore = QVsqlite3_close(handle);
}

void BM_PasteEntries(benchmark::State &state)
{
    int argc = 0;
    static QCoreApplication *application = new QCoreApplication(argc, nullptr);
    Q_UNUSED(application);
    TLMAccountsDocument source;
    source.setDocumentID(QStringLiteral("BENCH-SOURCE"));
    theAccount().setName(QStringLiteral("Wallet"));
    const auto entries = makeEntries(int(state.range(0)), 5, 3);
    QList<TLMAccountEntry *> copied;
    for (const auto &entry : entries) {
        // Real dates only: the paste's check refuses any other.
        entry->setDate(20200101 + int32_t(copied.size() % 28));
        copied.append(entry.get());
    }
    QMimeData pasteboard;
    TLMEntryPasteboard::addEntries(copied, source, {QStringLiteral("run"), 0, false}, pasteboard);

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Accounts.db"));
    std::unique_ptr<TLMAccountsDocument> target;
    sqlite3 *raw = nullptr;
    const auto prepare = [&] {
        target.reset();
        if (raw)
            std::ignore = QVsqlite3_close(raw);
        raw = nullptr;
        freshDatabase(path);
        target = std::make_unique<TLMAccountsDocument>();
        target->setWorkingDatabasePath(path);
        if (!target->loadAccountsData() || target->accounts().isEmpty())
            qFatal("cannot load the benchmark's document");
        if (QVsqlite3_open_v2(path, &raw, SQLITE_OPEN_READWRITE) != SQLITE_OK)
            qFatal("cannot open the benchmark's database");
    };

    BenchRatio::compare(
        state, prepare,
        [&] {
            sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
            rawInsert(raw, entries);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        },
        [&] {
            std::ignore = QVsqlite3_close(raw); // the document writes alone
            raw = nullptr;
            const auto payload = TLMEntryPasteboard::entryPayload(pasteboard);
            if (!payload)
                qFatal("the payload was refused");
            TLMEntryPaste::Request request;
            request.entries = payload->entries;
            request.startTime = 1;
            const auto pasted =
                TLMEntryPaste::pasteEntries(request, *target, *target->accounts().first(), nullptr, nullptr);
            if (!pasted || pasted->size() != entries.size())
                qFatal("the paste failed");
        });
    target.reset();
    if (raw)
        std::ignore = QVsqlite3_close(raw);
}

} // namespace

BENCHMARK(BM_PasteEntries)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

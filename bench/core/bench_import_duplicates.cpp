// Duplicate marking of an import against an account of as many entries: half of the account's
// entries were imported before (found by their identification data), half typed in by hand (found
// by date, amount and check number), and every new entry matches one of them. Once with the dates
// spread over three years, once all on one date, where a walk over the runs of equal dates would
// test every pair. The floor: both lists' keys sorted with std::sort and joined through a
// std::unordered_multimap.
//
// The goal: at most 3x the floor; the one-date case at most 2x the spread case; 100,000 entries at
// most 12x the time of 10,000.
#include "bench/support/BenchRatio.h"

#include "interchange/TLMImport.h"
#include "interchange/TLMImportPreview.h"
#include "model/accounts/TLMAccount.h"
#include "store/document/TLMAccountsDocument.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <algorithm>
#include <unordered_map>

namespace {

struct BenchImport : TLMImport
{
    QVariantMap result;
    QVariantMap parse() override { return result; }
    QString sourceName() const override { return QStringLiteral("bench.qif"); }
    void setSourceName(const QString &) override {}
    int32_t importAccount() const override { return -1; }
    QVariantList categories() const override { return {}; }
    // The benchmark marks duplicates itself, in the timed part.
    bool findDuplicates() const override { return false; }
    void setFindDuplicates(bool) override {}
    int32_t findDuplicatesStyle() const override { return 0; }
    void setFindDuplicatesStyle(int32_t) override {}
    int32_t findDuplicatesCompareTo() const override { return 0; }
    void setFindDuplicatesCompareTo(int32_t) override {}
};

int32_t dateOf(qsizetype i, bool oneDate)
{
    if (oneDate)
        return 20240301;
    const qsizetype day = i % (3 * 365);
    return int32_t(20220101 + (day / 28 % 12) * 100 + day % 28 + (day / 336) * 10000);
}

double amountOf(qsizetype i)
{
    return -double(i % 9973 + 1) / 4.0;
}

QByteArray digestOf(qsizetype i)
{
    return QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha1);
}

struct PlainKey
{
    int32_t date;
    double amount;
    int32_t check;
    QByteArray digest;
};

size_t plainHash(const PlainKey &key)
{
    return std::hash<double>()(key.amount) ^ (size_t(key.date) << 16) ^ size_t(key.check) ^ qHash(key.digest);
}

// The floor: both key lists sorted, the candidates put into a multimap, each new key taking one.
qsizetype plainJoin(std::vector<PlainKey> news, std::vector<PlainKey> candidates)
{
    const auto byDate = [](const PlainKey &a, const PlainKey &b) { return a.date < b.date; };
    std::sort(news.begin(), news.end(), byDate);
    std::sort(candidates.begin(), candidates.end(), byDate);
    const auto equal = [](const PlainKey &a, const PlainKey &b) {
        return a.date == b.date && a.amount == b.amount && a.check == b.check && a.digest == b.digest;
    };
    std::unordered_multimap<PlainKey, qsizetype, size_t (*)(const PlainKey &), decltype(equal)> waiting(
        candidates.size(), plainHash, equal);
    for (size_t i = 0; i < candidates.size(); ++i)
        waiting.emplace(candidates[i], qsizetype(i));
    qsizetype matched = 0;
    for (const PlainKey &key : news) {
        const auto found = waiting.find(key);
        if (found != waiting.end()) {
            waiting.erase(found);
            ++matched;
        }
    }
    return matched;
}

void BM_ImportDuplicates(benchmark::State &state)
{
    int argc = 0;
    static QCoreApplication *application = new QCoreApplication(argc, nullptr);
    Q_UNUSED(application);
    const qsizetype count = state.range(0);
    const bool oneDate = state.range(1) != 0;

    // The account: even entries imported before, odd ones typed in by hand.
    TLMAccountsDocument document;
    TLMAccount account;
    TLMAccountEntryList existing;
    existing.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        auto entry = TLMAccountEntry::make();
        entry->setIdee(QVUIIDMake(1, int32_t(100000 + i)));
        entry->setDate(dateOf(i, oneDate));
        entry->setAmount(amountOf(i));
        entry->setIsDebit(true);
        entry->setCheckNumber(0);
        if (i % 2 == 0) {
            TLMImportIdentificationData data;
            data.setVersion(1001);
            data.setOriginalDate(entry->date());
            data.setOriginalAmount(entry->amount());
            data.setOriginalDataHash(digestOf(i));
            entry->setImportIdentificationData(&data);
        }
        existing.append(entry);
    }
    account.setEntries(existing);

    // The file: the same entries, the typed ones without digests of their own.
    QVariantList records;
    std::vector<PlainKey> plainNews, plainCandidates;
    for (qsizetype i = count - 1; i >= 0; --i) {
        QVariantMap record{{TLMImportDateKey, dateOf(i, oneDate)},
                           {TLMImportAmountKey, amountOf(i)},
                           {TLMImportIsDepositKey, false},
                           {TLMImportNumberKey, 0},
                           {TLMImportIdentificationDataVersionKey, 1001},
                           {TLMImportIdentificationDataOriginalDataHashKey, digestOf(i % 2 ? count + i : i)}};
        records.append(record);
        // The floor joins on one key: a typed entry's by its values alone.
        plainNews.push_back({dateOf(i, oneDate), amountOf(i), 0, i % 2 ? QByteArray() : digestOf(i)});
        plainCandidates.push_back({dateOf(i, oneDate), amountOf(i), 0, i % 2 ? QByteArray() : digestOf(i)});
    }
    BenchImport reader;
    reader.result = {{TLMImportEntriesKey, records}};
    TLMImportPreview preview(document, account, reader);
    preview.Import_Init(reader.result);

    BenchRatio::compare(
        state, [&] { preview.setEntriesImport(preview.entries(), true); },
        [&] {
            if (plainJoin(plainNews, plainCandidates) != count)
                qFatal("the floor left entries unmatched");
        },
        [&] {
            preview.Import_DoNotImportPotentialDuplicates();
            if (!preview.entriesToImport().isEmpty())
                qFatal("entries were left ticked: %lld",
                       static_cast<long long>(preview.entriesToImport().size()));
        });
    state.counters["one_date"] = oneDate ? 1 : 0;
}

} // namespace

// The arguments: the number of entries on each side, and whether they all share one date.
BENCHMARK(BM_ImportDuplicates)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

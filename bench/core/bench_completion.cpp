// The entry sheets' completion lists over an account of 100,000 debits naming 10,000 and then
// 100,000 distinct payees, against plain baselines in the same run:
// - one keystroke's filtering (the payee list asked for the next text, after "gr" came "gro")
//   against a QStringList of the same names split into a "starts with" and a "contains" list with
//   QString::startsWith and contains, ignoring case: at most 2x;
// - the first list after a reset (the account's payees gathered, sorted and made unique) against
//   sorting the same names lower-cased and removing duplicates: at most 3x;
// - each at 100,000 payees at most 12x its time at 10,000.
#include "bench/support/BenchRatio.h"
#include "model/accounts/TLMAccount.h"
#include "model/completion/TLMEntrySheetCompletionLists.h"
#include "model/entries/TLMAccountEntry.h"

#include <QRandomGenerator>

#include <memory>

namespace {

constexpr int entryCount = 100000;

// Payee names as people type them: two words of everyday syllables and a number.
QStringList payeeNames(int count)
{
    static const char *const syllables[] = {"gro", "mar", "ket", "ban", "ka", "fu",  "el", "ph",
                                            "ar",  "ma",  "cy",  "re",  "nt", "sto", "re", "co"};
    QRandomGenerator random(7);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString name;
        for (int syllable = 0; syllable < 3; ++syllable)
            name += QLatin1String(syllables[random.bounded(16)]);
        name[0] = name[0].toUpper();
        name += QStringLiteral(" %1 ").arg(i);
        for (int syllable = 0; syllable < 2; ++syllable)
            name += QLatin1String(syllables[random.bounded(16)]);
        names.append(name);
    }
    return names;
}

// An account whose debits name the payees in turn; its payee list is every payee used.
std::unique_ptr<TLMAccount> makeAccount(const QStringList &payees)
{
    auto account = std::make_unique<TLMAccount>();
    account->setIdee(QVUIIDMake(1, 1));
    account->setAuthenticated(true);
    account->setToFromStyle(0);
    TLMAccountEntryList entries;
    entries.reserve(entryCount);
    for (int i = 0; i < entryCount; ++i) {
        auto entry = TLMAccountEntry::make();
        entry->setAccount(account.get());
        entry->setIdee(QVUIIDMake(1, i));
        entry->setDate(20200101 + i % 1000);
        entry->setToFrom(payees.at(i % payees.size()));
        entry->setAmount(-12.5);
        entry->setIsDebit(true);
        entries.append(entry);
    }
    account->setEntries(entries);
    if (account->preferredTos().value_or(QStringList()).size() != payees.size())
        qFatal("the account's payee list is not every payee");
    return account;
}

// The debit sheet's payee box being edited: the account's payees alone.
class AccountPayees : public TLMCompletionCandidatesSource
{
public:
    explicit AccountPayees(TLMAccount &account) : account(account) {}
    bool completionIsEditing() override { return true; }
    QStringList completionSharedCandidates(TLMCompletionDetail) override
    {
        return account.preferredTos().value_or(QStringList());
    }
    QStringList completionSheetCandidates(TLMCompletionDetail) override { return {}; }

private:
    TLMAccount &account;
};

void BM_KeystrokeFiltering(benchmark::State &state)
{
    const QStringList payees = payeeNames(int(state.range(0)));
    const std::unique_ptr<TLMAccount> account = makeAccount(payees);
    const QStringList names = *account->preferredTos();
    AccountPayees source(*account);
    TLMEntrySheetCompletionLists lists(source);
    const QString text = QStringLiteral("gro");
    BenchRatio::compare(
        state, [&] { std::ignore = lists.entrySheetToFroms(QStringLiteral("gr")); },
        [&] {
            QStringList starting, containing;
            for (const QString &name : names) {
                if (name.startsWith(text, Qt::CaseInsensitive))
                    starting.append(name);
                else if (name.contains(text, Qt::CaseInsensitive))
                    containing.append(name);
            }
            benchmark::DoNotOptimize(starting.size() + containing.size());
        },
        [&] { benchmark::DoNotOptimize(lists.entrySheetToFroms(text).size()); });
}

void BM_FirstListAfterReset(benchmark::State &state)
{
    const QStringList payees = payeeNames(int(state.range(0)));
    const std::unique_ptr<TLMAccount> account = makeAccount(payees);
    QStringList lowerCased = *account->preferredTos();
    for (QString &name : lowerCased)
        name = name.toLower();
    AccountPayees source(*account);
    TLMEntrySheetCompletionLists lists(source);
    QStringList sorted;
    BenchRatio::compare(
        state,
        [&] {
            lists.resetEntrySheetToFroms(nullptr);
            sorted = lowerCased;
        },
        [&] {
            sorted.sort();
            sorted.removeDuplicates();
            benchmark::DoNotOptimize(sorted.size());
        },
        [&] { benchmark::DoNotOptimize(lists.entrySheetToFroms(std::nullopt).size()); });
}

} // namespace

BENCHMARK(BM_KeystrokeFiltering)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstListAfterReset)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

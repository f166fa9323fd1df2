// Filtering a register, on 10k and 100k entries, through a smart folder of a narrowing group of two
// conditions (description contains a text, amount below zero) and an adding group (checks). The
// baseline is one hand-written pass with the same tests. The filter must grow with the register:
// 100k entries may take at most 15 times as long as 10k (read the two times off one run), where
// joining the groups' selections with a scan per entry would take about a hundred times as long.
// The register is a household's: a few payees, one entry in four a check, one in five split in
// two lines.
#include "bench/support/BenchRatio.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"

#include <QLocale>
#include <QRandomGenerator>

#include <vector>

namespace {

using Entries = QList<std::shared_ptr<TLMAccountEntry>>;

class Register
{
public:
    explicit Register(int count)
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_account.setName(QStringLiteral("Checking"));
        QRandomGenerator random(11);
        const QStringList payees{QStringLiteral("Grocery"), QStringLiteral("fuel"), QStringLiteral("Rent"),
                                 QStringLiteral("Pharmacy"), QString::fromUtf8("Café")};
        entries.reserve(count);
        for (int i = 0; i < count; ++i) {
            auto entry = TLMAccountEntry::make();
            entry->setIdee(QVUIIDMake(1, i));
            entry->setAccount(&m_account);
            entry->setDate(20200101 + int(random.bounded(1200)));
            entry->setDescription(payees.at(int(random.bounded(payees.size()))) + QLatin1Char(' ') +
                                  QString::number(random.bounded(500)));
            entry->setAmount(random.bounded(100000) / 100.0 - 500.0);
            if (i % 5 == 0) {
                entry->addSplitLineItemWithCategory(QVUIIDMake(0, 1), QString(), QString(), -12.5);
                entry->addSplitLineItemWithCategory(QVUIIDMake(0, 2), QStringLiteral("Snacks"), QString(),
                                                    -double(random.bounded(10000)) / 100.0);
            }
            entry->setIsCheck(i % 4 == 0);
            entries.append(entry);
        }
    }

    Entries entries;

private:
    TLMAccount m_account;
};

std::shared_ptr<TLMFilter> smartFolder()
{
    auto filter = std::make_shared<TLMFilter>();
    auto narrowing = std::make_shared<TLMFilterConditionGroup>();
    narrowing->addConditionWithCategory(TLMFilterConditionCategoryDescription, TLMFilterConditionLogicIs,
                                        TLMFilterConditionQualifierContain, QStringLiteral("r"));
    narrowing->addConditionWithCategory(TLMFilterConditionCategoryAmount, TLMFilterConditionLogicIs,
                                        TLMFilterConditionQualifierLessThan, QStringLiteral("0"));
    filter->addConditionGroup(narrowing);
    auto adding = std::make_shared<TLMFilterConditionGroup>();
    adding->setLogic(TLMFilterConditionGroup::Adds);
    adding->addConditionWithCategory(TLMFilterConditionCategoryCheck, TLMFilterConditionLogicIs,
                                     TLMFilterConditionQualifierEqual, QStringLiteral("1"));
    filter->addConditionGroup(adding);
    return filter;
}

// The same selection written out by hand: one pass, no identities.
bool handPasses(const TLMAccountEntry &entry)
{
    if (entry.isCheck())
        return true;
    if (entry.splitLineItems().isEmpty())
        return entry.description().contains(QLatin1Char('r'), Qt::CaseInsensitive) && entry.amount() < -0.004;
    bool description = false, amount = false;
    for (const auto &item : entry.splitLineItems()) {
        const QString text = item->description().isEmpty() ? entry.description() : item->description();
        description = description || text.contains(QLatin1Char('r'), Qt::CaseInsensitive);
        amount = amount || item->amount() < -0.004;
    }
    return description && amount;
}

// Writes over a buffer larger than the processor's caches, so that each round starts with neither
// register in the cache, as after loading or editing. Otherwise ten thousand entries would be read
// from the cache round after round and a hundred thousand from memory, and the ratio of the two
// sizes would measure the cache rather than the filter.
void evictCaches()
{
    static std::vector<unsigned char> buffer(size_t(256) << 20);
    static unsigned char round = 0;
    ++round;
    for (size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = round;
    benchmark::DoNotOptimize(buffer.data());
}

void BM_FilterSmartFolder(benchmark::State &state)
{
    const Register source(int(state.range(0)));
    const auto filter = smartFolder();
    Entries passing;
    BenchRatio::compare(
        state,
        [&] {
            passing.clear();
            evictCaches();
        },
        [&] {
            for (const auto &entry : source.entries) {
                if (handPasses(*entry))
                    passing.append(entry);
            }
            benchmark::DoNotOptimize(passing.data());
        },
        [&] {
            passing = filter->filterEntries(source.entries);
            benchmark::DoNotOptimize(passing.data());
        });
    state.counters["passing"] = double(passing.size());
}

} // namespace

BENCHMARK(BM_FilterSmartFolder)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Complexity(benchmark::oNLogN);

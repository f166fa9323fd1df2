// Sorting a register by each column, on 10k and 100k entries, against std::sort of a plain copy
// of the column's first key (the numbers, or the texts in their code order) as the baseline: the
// register sort may cost a small constant factor over it, and must grow as n log n. Where the
// first key has few values or comes already in order (the cleared flag, the check numbers), its
// plain sort is far cheaper than ordering by the comparator's whole key; those columns are also
// measured against std::sort of the whole key (flag or check order, then the identifier).
//
// The register is a household's: a few accounts, payees, types and categories, one entry in five
// split in two lines, one in four a check, half of them cleared, listed in the order of their
// identifiers' numbers. Texts sort in the user's collation; the C locale, which compares without
// a collator, is not what users sort in.
#include "bench/BenchDocument.h"
#include "bench/BenchRatio.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"

#include <QHash>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

using Entry = TLMAccountEntry;
using Entries = QList<std::shared_ptr<Entry>>;

// A document that knows its categories and nothing else.
class CategoriesDocument : public BenchDocument
{
public:
    QHash<int32_t, std::shared_ptr<TLMAccountEntryCategory>> categories;

    std::shared_ptr<TLMAccountEntryCategory> categoryWithIdee(const QVUIID &idee) override
    {
        return categories.value(idee.number);
    }
};

class Register
{
public:
    explicit Register(int count)
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto parent = std::make_shared<TLMAccountEntryCategory>();
        parent->setName(QStringLiteral("Household"));
        const QStringList categoryNames{QStringLiteral("Groceries"), QStringLiteral("fuel"),
                                        QStringLiteral("Rent"), QStringLiteral("Utilities 2"),
                                        QStringLiteral("utilities 10")};
        for (int i = 0; i < categoryNames.size(); ++i) {
            auto category = std::make_shared<TLMAccountEntryCategory>();
            category->setName(categoryNames[i]);
            category->setIdee(QVUIIDMake(0, i + 1));
            parent->addChild(category);
            m_document.categories.insert(i + 1, category);
        }
        m_categoryTree = parent;
        auto atm = std::make_shared<TLMAccountEntryType>(), check = std::make_shared<TLMAccountEntryType>();
        atm->setName(QStringLiteral("ATM"));
        atm->setIdee(QVUIIDMake(1, 1));
        check->setName(QStringLiteral("Check"));
        check->setIdee(QVUIIDMake(1, 2));
        const QStringList accountNames{QStringLiteral("Checking"), QStringLiteral("Savings"),
                                       QStringLiteral("Visa 2"), QStringLiteral("visa 10")};
        for (int i = 0; i < 4; ++i) {
            m_accounts[i].setName(accountNames[i]);
            m_accounts[i].setAccountsController(&m_document);
            m_accounts[i].setTypes({atm, check});
        }

        QRandomGenerator random(7);
        const QStringList payees{QStringLiteral("Grocery"), QStringLiteral("fuel"), QStringLiteral("Rent"),
                                 QStringLiteral("Pharmacy"), QString::fromUtf8("Café")};
        entries.reserve(count);
        for (int i = 0; i < count; ++i) {
            auto entry = std::make_shared<Entry>();
            entry->setIdee(QVUIIDMake(1 + int(random.bounded(3)), i));
            entry->setAccount(&m_accounts[random.bounded(4)]);
            entry->setDate(20200101 + int(random.bounded(1200)));
            entry->setType(QVUIIDMake(1, 1 + int(random.bounded(2))));
            entry->setCategory(QVUIIDMake(0, 1 + int(random.bounded(5))));
            entry->setDescription(payees.at(int(random.bounded(payees.size()))) + QLatin1Char(' ') +
                                  QString::number(random.bounded(500)));
            entry->setToFrom(payees.at(int(random.bounded(payees.size()))) + QStringLiteral(" Inc. ") +
                             QString::number(random.bounded(50)));
            entry->setAmount(random.bounded(100000) / 100.0 - 500.0);
            if (i % 5 == 0) {
                entry->addSplitLineItemWithCategory(QVUIIDMake(0, 1), QString(), QString(), -12.5);
                entry->addSplitLineItemWithCategory(QVUIIDMake(0, 2), QString(), QString(),
                                                    -double(random.bounded(10000)) / 100.0);
            }
            entry->setIsCheck(i % 4 == 0);
            entry->setCheckNumber(1000 + i / 4);
            entry->setCleared(random.bounded(2) == 0);
            entries.append(entry);
        }
    }

    Entries entries;

private:
    CategoriesDocument m_document;
    std::shared_ptr<TLMAccountEntryCategory> m_categoryTree;
    TLMAccount m_accounts[4];
};

QString accountName(const Entry &entry)
{
    return entry.account()->name();
}

// Times TLMSortEntries against std::sort of the first keys, each on a fresh copy.
template <typename Key>
void sortBy(benchmark::State &state, Entry::Comparator comparator, Key (*firstKey)(const Entry &))
{
    const Register source(int(state.range(0)));
    std::vector<Key> sourceKeys;
    for (const auto &entry : source.entries)
        sourceKeys.push_back(firstKey(*entry));
    Entries entries;
    std::vector<Key> keys;
    BenchRatio::compare(
        state,
        [&] {
            entries = source.entries;
            entries.detach();
            keys = sourceKeys;
        },
        [&] {
            std::sort(keys.begin(), keys.end());
            benchmark::DoNotOptimize(keys.data());
        },
        [&] {
            TLMSortEntries(entries, comparator);
            benchmark::DoNotOptimize(entries.data());
        });
}

void BM_SortByDate(benchmark::State &state)
{
    sortBy<int32_t>(state, &Entry::dateIsGreaterThan, [](const Entry &e) { return e.date(); });
}
void BM_SortByDateReversed(benchmark::State &state)
{
    sortBy<int32_t>(state, &Entry::dateIsGreaterThan_Reversed, [](const Entry &e) { return e.date(); });
}
void BM_SortByDescription(benchmark::State &state)
{
    sortBy<QString>(state, &Entry::descriptionIsGreaterThan, [](const Entry &e) { return e.description(); });
}
void BM_SortByToFrom(benchmark::State &state)
{
    sortBy<QString>(state, &Entry::toFromIsGreaterThan, [](const Entry &e) { return e.toFrom(); });
}
void BM_SortByAmount(benchmark::State &state)
{
    sortBy<double>(state, &Entry::amountIsGreaterThan, [](const Entry &e) { return e.amount(); });
}
void BM_SortByAccount(benchmark::State &state)
{
    sortBy<QString>(state, &Entry::accountIsGreaterThan, accountName);
}
void BM_SortByCategory(benchmark::State &state)
{
    sortBy<QString>(state, &Entry::categoryPrimaryDateSecondaryIsGreaterThan,
                    [](const Entry &e) { return e.categoryFullName(); });
}
void BM_SortByType(benchmark::State &state)
{
    sortBy<QString>(state, &Entry::typePrimaryDateSecondaryIsGreaterThan,
                    [](const Entry &e) { return e.typeName(); });
}
void BM_SortByCheckNumber(benchmark::State &state)
{
    sortBy<int32_t>(state, &Entry::checkNumberIsGreaterThan, [](const Entry &e) { return e.checkNumber(); });
}
void BM_SortByCleared(benchmark::State &state)
{
    sortBy<int>(state, &Entry::clearedIsGreaterThan, [](const Entry &e) { return int(e.cleared()); });
}

void BM_SortByCheckNumberWholeKey(benchmark::State &state)
{
    using Key = std::tuple<bool, int32_t, int32_t, int32_t>;
    sortBy<Key>(state, &Entry::checkNumberIsGreaterThan, [](const Entry &e) {
        return Key{!e.isCheck(), e.isCheck() ? e.checkNumber() : 0, e.idee().creator, e.idee().number};
    });
}
void BM_SortByClearedWholeKey(benchmark::State &state)
{
    using Key = std::tuple<bool, int32_t, int32_t>;
    sortBy<Key>(state, &Entry::clearedIsGreaterThan, [](const Entry &e) {
        return Key{e.cleared(), e.idee().creator, e.idee().number};
    });
}

} // namespace

#define REGISTER_SORT_BENCHMARK(name)                                                                        \
    BENCHMARK(name)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity()

REGISTER_SORT_BENCHMARK(BM_SortByDate);
REGISTER_SORT_BENCHMARK(BM_SortByDateReversed);
REGISTER_SORT_BENCHMARK(BM_SortByDescription);
REGISTER_SORT_BENCHMARK(BM_SortByToFrom);
REGISTER_SORT_BENCHMARK(BM_SortByAmount);
REGISTER_SORT_BENCHMARK(BM_SortByAccount);
REGISTER_SORT_BENCHMARK(BM_SortByCategory);
REGISTER_SORT_BENCHMARK(BM_SortByType);
REGISTER_SORT_BENCHMARK(BM_SortByCheckNumber);
REGISTER_SORT_BENCHMARK(BM_SortByCleared);
REGISTER_SORT_BENCHMARK(BM_SortByCheckNumberWholeKey);
REGISTER_SORT_BENCHMARK(BM_SortByClearedWholeKey);

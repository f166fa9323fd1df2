// Sorting a register by each column, on 10k and 100k entries, against std::sort of a plain copy
// of the column's first key as the baseline: the numbers, or for a text column the texts' ICU root
// collation keys (case ignored, digit runs by value), made before the clock starts. The register
// sort may cost a small constant factor over it, and must grow as n log n. Where the first key has
// few values or comes already in order (the cleared flag, the check numbers), its plain sort is far
// cheaper than ordering by the comparator's whole key; those columns are also measured against
// std::sort of the whole key (flag or check order, then the identifier).
//
// Text columns sort under US English and under C.UTF-8, the locale of containers and CI, where Qt's
// default locale is C and ICU's is its POSIX one: each on its own line, both at the same cost.
//
// The register is a household's: a few accounts, payees, types and categories, one entry in five
// split in two lines, one in four a check, half of them cleared, listed in the order of their
// identifiers' numbers.
#include "bench/support/BenchDocument.h"
#include "bench/support/BenchRatio.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"

#include <QHash>
#include <QLocale>
#include <QRandomGenerator>

#include <unicode/locid.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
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

// The default locales of Qt and ICU a process has when started under `name`: "en_US" or "C.UTF-8".
void useLocale(const char *name)
{
    const bool posix = std::strcmp(name, "C.UTF-8") == 0;
    QLocale::setDefault(posix ? QLocale::c() : QLocale(QLocale::English, QLocale::UnitedStates));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(posix ? "en_US_POSIX" : "en_US"), status);
}

QString accountName(const Entry &entry)
{
    return entry.account()->name();
}

// The texts' collation keys in ICU's root collation, ordered as the register orders texts: case
// ignored, digit runs by value, punctuation compared.
std::vector<std::string> rootCollationKeys(const std::vector<QString> &texts)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollator, void (*)(UCollator *)> collator(ucol_open("root", &status), ucol_close);
    ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    if (U_FAILURE(status))
        abort();
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (const QString &text : texts) {
        const auto *characters = reinterpret_cast<const UChar *>(text.utf16());
        std::string key(ucol_getSortKey(collator.get(), characters, int32_t(text.size()), nullptr, 0), '\0');
        ucol_getSortKey(collator.get(), characters, int32_t(text.size()),
                        reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
        keys.push_back(std::move(key));
    }
    return keys;
}

// Times TLMSortEntries against std::sort of the first keys, each on a fresh copy.
template <typename Key, typename FirstKey>
void sortBy(benchmark::State &state, Entry::Comparator comparator, FirstKey firstKey,
            const char *locale = "en_US")
{
    useLocale(locale);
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

// A text column: against std::sort of the texts' root collation keys.
void sortByText(benchmark::State &state, Entry::Comparator comparator, QString (*text)(const Entry &),
                const char *locale)
{
    useLocale(locale);
    const Register source(int(state.range(0)));
    std::vector<QString> texts;
    for (const auto &entry : source.entries)
        texts.push_back(text(*entry));
    const std::vector<std::string> sourceKeys = rootCollationKeys(texts);
    Entries entries;
    std::vector<std::string> keys;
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
void BM_SortByDescription(benchmark::State &state, const char *locale)
{
    sortByText(
        state, &Entry::descriptionIsGreaterThan, [](const Entry &e) { return e.description(); }, locale);
}
void BM_SortByToFrom(benchmark::State &state, const char *locale)
{
    sortByText(
        state, &Entry::toFromIsGreaterThan, [](const Entry &e) { return e.toFrom(); }, locale);
}
void BM_SortByAmount(benchmark::State &state)
{
    sortBy<double>(state, &Entry::amountIsGreaterThan, [](const Entry &e) { return e.amount(); });
}
void BM_SortByAccount(benchmark::State &state, const char *locale)
{
    sortByText(state, &Entry::accountIsGreaterThan, accountName, locale);
}
void BM_SortByCategory(benchmark::State &state, const char *locale)
{
    sortByText(
        state, &Entry::categoryPrimaryDateSecondaryIsGreaterThan,
        [](const Entry &e) { return e.categoryFullName(); }, locale);
}
void BM_SortByType(benchmark::State &state, const char *locale)
{
    sortByText(
        state, &Entry::typePrimaryDateSecondaryIsGreaterThan, [](const Entry &e) { return e.typeName(); },
        locale);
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

#define SORT_SIZES(registered)                                                                               \
    registered->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Complexity()
#define REGISTER_SORT_BENCHMARK(name) SORT_SIZES(BENCHMARK(name))
#define REGISTER_TEXT_SORT_BENCHMARK(name)                                                                   \
    SORT_SIZES(BENCHMARK_CAPTURE(name, en_US, "en_US"));                                                     \
    SORT_SIZES(BENCHMARK_CAPTURE(name, C_UTF8, "C.UTF-8"))

REGISTER_SORT_BENCHMARK(BM_SortByDate);
REGISTER_SORT_BENCHMARK(BM_SortByDateReversed);
REGISTER_TEXT_SORT_BENCHMARK(BM_SortByDescription);
REGISTER_TEXT_SORT_BENCHMARK(BM_SortByToFrom);
REGISTER_SORT_BENCHMARK(BM_SortByAmount);
REGISTER_TEXT_SORT_BENCHMARK(BM_SortByAccount);
REGISTER_TEXT_SORT_BENCHMARK(BM_SortByCategory);
REGISTER_TEXT_SORT_BENCHMARK(BM_SortByType);
REGISTER_SORT_BENCHMARK(BM_SortByCheckNumber);
REGISTER_SORT_BENCHMARK(BM_SortByCleared);
REGISTER_SORT_BENCHMARK(BM_SortByCheckNumberWholeKey);
REGISTER_SORT_BENCHMARK(BM_SortByClearedWholeKey);

// TLMSortEntries against a comparison sort through the comparator itself: for every register
// comparator and its reversed twin, under locales with and without collation keys, the same
// entries must come out in exactly the same order.
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"

#include "support/TestAccountsDocument.h"
#include "support/TestCategories.h"
#include "support/TestPosixLocale.h"

#include <QLocale>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace {

using Entry = TLMAccountEntry;
using Entries = QList<std::shared_ptr<Entry>>;

constexpr int32_t smallest = std::numeric_limits<int32_t>::min();
constexpr int32_t largest = std::numeric_limits<int32_t>::max();

// A register in which most keys repeat: each key is drawn from a small pool, so that ties are
// common and the identifier (itself drawn, so repeated now and then) decides. Texts differ by
// letter case, accents and digit runs; some entries are void, cleared, tax-deductible or checks,
// some are split with lines that add up to another entry's amount, some have no account, and some
// carry import data. The wide register draws keys at the ends of their ranges as well.
class Register
{
public:
    explicit Register(bool wide)
    {
        document.categories().append(std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(
            QStringLiteral("Auto"), 1,
            {TestCategoryDictionary(QStringLiteral("Fuel"), 2,
                                    {TestCategoryDictionary(QStringLiteral("diesel"), 4)}),
             TestCategoryDictionary(QStringLiteral("Insurance 10"), 3),
             TestCategoryDictionary(QStringLiteral("insurance 9"), 5)})));
        auto atm = std::make_shared<TLMAccountEntryType>(), check = std::make_shared<TLMAccountEntryType>();
        atm->setName(QStringLiteral("ATM"));
        atm->setIdee(QVUIIDMake(1, 50));
        check->setName(QStringLiteral("atm"));
        check->setIdee(QVUIIDMake(1, 51));
        const char *accountNames[] = {"Checking", "checking", "Savings 10", "savings 9"};
        for (int i = 0; i < 4; ++i) {
            accounts[i].setName(QString::fromLatin1(accountNames[i]));
            accounts[i].setAccountsController(&document);
            accounts[i].setTypes({atm, check});
        }

        QRandomGenerator random(wide ? 11 : 5);
        const auto pick = [&random](const auto &pool) { return pool[random.bounded(int(std::size(pool)))]; };
        const QString texts[] = {"",     "Item 9", "item 9", "ITEM 10", "Item 010", QString::fromUtf8("Café"),
                                 "cafe", "Cafe",   "x2y10",  "x2y9",    "Zebra",    QString::fromUtf8("Ærø")};
        const int32_t creators[] = {1, 2, wide ? smallest : 1, wide ? QVUIIDNullCreator : 2};
        const int32_t numbers[] = {3, 4, 5, 6, 7, wide ? smallest : 8, wide ? largest : 9, wide ? -1 : 10};
        const int32_t dates[] = {20240101, 20240102, 20231231, wide ? 0 : 20240101,
                                 wide ? largest : 20240102};
        const int32_t checkNumbers[] = {99, 100, 5, wide ? smallest : 99, wide ? largest : 100};
        const double amounts[] = {-12.5, 3.25, 0, -0.0, 7};
        const double times[] = {0, -0.0, 1.5, 700000000.25};
        const QVUIID types[] = {QVUIIDNull(), QVUIIDMake(1, 50), QVUIIDMake(1, 51), QVUIIDMake(2, 100)};
        const QVUIID categories[] = {QVUIIDNull(),     QVUIIDMake(0, 1), QVUIIDMake(0, 2), QVUIIDMake(0, 4),
                                     QVUIIDMake(0, 3), QVUIIDMake(0, 5), QVUIIDMake(0, 99)};
        TLMAccount *owners[] = {nullptr, &accounts[0], &accounts[1], &accounts[2], &accounts[3]};

        for (int i = 0; i < 90; ++i) {
            auto entry = std::make_shared<Entry>();
            entry->setIdee(QVUIIDMake(pick(creators), pick(numbers)));
            entry->setAccount(pick(owners));
            entry->setDate(pick(dates));
            entry->setDescription(pick(texts));
            entry->setToFrom(pick(texts));
            entry->setNotes(pick(texts));
            entry->setType(pick(types));
            entry->setCategory(pick(categories));
            entry->setAmount(pick(amounts));
            if (random.bounded(5) == 0) {
                entry->addSplitLineItemWithCategory(QVUIIDMake(0, 2), QString(), QString(), 1.25);
                entry->addSplitLineItemWithCategory(QVUIIDMake(0, 4), QString(), QString(), 2);
            }
            entry->setIsCheck(random.bounded(3) == 0);
            entry->setCheckNumber(pick(checkNumbers));
            entry->setVoid(random.bounded(4) == 0);
            entry->setCleared(random.bounded(2) == 0);
            entry->setTaxDeductible(random.bounded(3) == 0);
            entry->setCachedRunningBalance(pick(amounts));
            entry->setModifiedDate(pick(times));
            entry->setUserModifiedDate(pick(times));
            entry->setCreatedDate(pick(times));
            if (random.bounded(2) == 0) {
                TLMImportIdentificationData data;
                data.setOriginalDate(pick(dates));
                data.setOriginalAmount(pick(amounts));
                entry->setImportIdentificationData(&data);
            }
            entries.append(entry);
        }
    }

    TestAccountsDocument document;
    TLMAccount accounts[4];
    Entries entries;
};

QList<const Entry *> order(const Entries &entries)
{
    QList<const Entry *> result;
    for (const auto &entry : entries)
        result.append(entry.get());
    return result;
}

struct ComparatorCase
{
    const char *name;
    Entry::Comparator comparator;
};

#define COMPARATOR_CASE(name)                                                                                \
    ComparatorCase                                                                                           \
    {                                                                                                        \
#name, &Entry::name                                                                                  \
    }
#define COMPARATOR_CASES(name) COMPARATOR_CASE(name), COMPARATOR_CASE(name##_Reversed)

const ComparatorCase comparatorCases[] = {
    COMPARATOR_CASES(accountIsGreaterThan),
    COMPARATOR_CASES(checkNumberIsGreaterThan),
    COMPARATOR_CASES(dateIsGreaterThan),
    COMPARATOR_CASES(datePrimaryCheckSecondaryIsGreaterThan),
    COMPARATOR_CASES(descriptionIsGreaterThan),
    COMPARATOR_CASES(toFromIsGreaterThan),
    COMPARATOR_CASES(typePrimaryDateSecondaryIsGreaterThan),
    COMPARATOR_CASES(categoryPrimaryDateSecondaryIsGreaterThan),
    COMPARATOR_CASES(amountIsGreaterThan),
    COMPARATOR_CASES(balanceIsGreaterThan),
    COMPARATOR_CASES(ideeIsGreaterThan),
    COMPARATOR_CASES(clearedIsGreaterThan),
    COMPARATOR_CASES(taxDeductibleIsGreaterThan),
    COMPARATOR_CASES(notesIsGreaterThan),
    COMPARATOR_CASES(modifiedDateIsGreaterThan),
    COMPARATOR_CASES(userModifiedDateIsGreaterThan),
    COMPARATOR_CASES(createdDateIsGreaterThan),
    COMPARATOR_CASE(importIdentificationDataOriginalDateIsGreaterThan),
    COMPARATOR_CASE(importIdentificationDataOriginalAmountIsGreaterThan),
};

// English, Swedish and the C locale (a process started under it) sort through collation keys;
// Canadian French orders accents from the end, so it sorts through the comparator.
class TLMSortEntriesOrder : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        if (std::string(GetParam()) == "C")
            m_posix.emplace();
        else
            QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    }
    void TearDown() override
    {
        m_posix.reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

private:
    std::optional<TestPosixLocale> m_posix;
};

TEST_P(TLMSortEntriesOrder, IsTheComparatorsOrderToTheLastTie)
{
    for (const bool wide : {false, true}) {
        const Register source(wide);
        for (const ComparatorCase &row : comparatorCases) {
            SCOPED_TRACE(testing::Message() << row.name << (wide ? " (wide)" : ""));
            const auto expectTheComparatorsOrder = [&row](const Entries &entries) {
                Entries expected = entries;
                std::stable_sort(expected.begin(), expected.end(), [&row](const auto &a, const auto &b) {
                    return ((*a).*row.comparator)(*b) < 0;
                });
                Entries sorted = entries;
                TLMSortEntries(sorted, row.comparator);
                EXPECT_EQ(order(sorted), order(expected));
                return expected;
            };
            // In any order, in order already, and in order but for the second half.
            const Entries sorted = expectTheComparatorsOrder(source.entries);
            expectTheComparatorsOrder(sorted);
            Entries halfSorted = sorted;
            std::reverse(halfSorted.begin() + halfSorted.size() / 2, halfSorted.end());
            expectTheComparatorsOrder(halfSorted);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, TLMSortEntriesOrder, ::testing::Values("en_US", "sv_SE", "C", "fr_CA"),
                         [](const auto &info) { return std::string(info.param); });

// All Accounts joins the lists of its member accounts one after the other, each list in its stored
// order, mostly the order of its dates: a register sorted by date merges those lists. Whatever the
// lists hold, the joined list must come out of every comparator exactly as the comparison sort
// leaves it, ties included.
struct SortJoinedListsCase
{
    const char *name;
    // Fills the lists of the accounts (the index into `accounts` is the list's account).
    void (*fill)(QList<Entries> &lists, TLMAccount *accounts);
};

void PrintTo(const SortJoinedListsCase &row, std::ostream *out)
{
    *out << row.name;
}

// An entry of `account` on `date`; every time of it is `time`.
std::shared_ptr<Entry> listedEntry(TLMAccount &account, int32_t number, int32_t date, double time = 0)
{
    auto entry = std::make_shared<Entry>();
    entry->setIdee(QVUIIDMake(1, number));
    entry->setAccount(&account);
    entry->setDate(date);
    entry->setAmount(number % 7 - 3.5);
    entry->setCreatedDate(time);
    entry->setModifiedDate(time);
    entry->setUserModifiedDate(time);
    return entry;
}

class TLMSortEntriesJoinedLists : public ::testing::TestWithParam<SortJoinedListsCase>
{
};

TEST_P(TLMSortEntriesJoinedLists, ComeOutAsTheComparisonSortLeavesThem)
{
    TestAccountsDocument document;
    TLMAccount accounts[4];
    const char *names[] = {"Checking", "Savings", "Visa", "checking"};
    for (int i = 0; i < 4; ++i) {
        accounts[i].setName(QString::fromLatin1(names[i]));
        accounts[i].setAccountsController(&document);
    }
    QList<Entries> lists(4);
    GetParam().fill(lists, accounts);
    Entries joined;
    for (const Entries &list : lists)
        joined.append(list);
    const QList<const Entry *> joinedOrder = order(joined);
    for (const ComparatorCase &row : comparatorCases) {
        SCOPED_TRACE(row.name);
        Entries expected = joined;
        std::stable_sort(expected.begin(), expected.end(),
                         [&row](const auto &a, const auto &b) { return ((*a).*row.comparator)(*b) < 0; });
        Entries sorted = joined;
        TLMSortEntries(sorted, row.comparator);
        EXPECT_EQ(order(sorted), order(expected));
        // The list it shared its entries with stays as it was.
        EXPECT_EQ(order(joined), joinedOrder);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TLMSortEntriesJoinedLists,
    ::testing::Values(
        SortJoinedListsCase{"EqualDatesInEveryAccount",
                            [](QList<Entries> &lists, TLMAccount *accounts) {
                                for (int i = 0; i < 40; ++i)
                                    lists[i % 4].append(
                                        listedEntry(accounts[i % 4], 100 + i, 20240101 + i / 12));
                            }},
        // Equal dates and times, and identifiers that recur from account to account: whole ties.
        SortJoinedListsCase{"EqualTimesAndIdentifiers",
                            [](QList<Entries> &lists, TLMAccount *accounts) {
                                for (int i = 0; i < 40; ++i)
                                    lists[i % 4].append(listedEntry(accounts[i % 4], 100 + i / 8,
                                                                    20240101 + i / 20, 700000000.5));
                            }},
        // Each transfer is a pair of entries on one date that name each other, in two accounts.
        SortJoinedListsCase{"Transfers",
                            [](QList<Entries> &lists, TLMAccount *accounts) {
                                for (int i = 0; i < 12; ++i) {
                                    const int from = i % 4, to = (i + 1 + i / 4) % 4;
                                    auto out = listedEntry(accounts[from], 200 + 2 * i, 20240105 + i / 5, i);
                                    auto in = listedEntry(accounts[to], 201 + 2 * i, 20240105 + i / 5, i);
                                    out->setDescription(QStringLiteral("Transfer"));
                                    out->setLinkedAccount(accounts[to].idee());
                                    out->setLinkedEntry(in->idee());
                                    out->setIsDebit(true);
                                    out->syncToEntry(*in);
                                    lists[from].append(out);
                                    lists[to].append(in);
                                }
                            }},
        SortJoinedListsCase{"Splits",
                            [](QList<Entries> &lists, TLMAccount *accounts) {
                                for (int i = 0; i < 24; ++i) {
                                    auto entry =
                                        listedEntry(accounts[i % 3], 300 + i, 20240110 + i / 6, i % 2);
                                    if (i % 2 == 0) {
                                        entry->addSplitLineItemWithCategory(QVUIIDMake(0, 2), QString(),
                                                                            QString(), 1.25);
                                        entry->addSplitLineItemWithCategory(QVUIIDMake(0, 4), QString(),
                                                                            QString(), i % 3 - 1.0);
                                    }
                                    lists[i % 3].append(entry);
                                }
                            }},
        // An entry entered late with an earlier date stands at the end of its list; a folder's
        // list follows its account's own list, and the one entry may be in two folders.
        SortJoinedListsCase{"AListOutOfDateOrderAndFolders",
                            [](QList<Entries> &lists, TLMAccount *accounts) {
                                for (int i = 0; i < 30; ++i)
                                    lists[i % 3].append(
                                        listedEntry(accounts[i % 3], 400 + i, 20240201 + i / 9));
                                lists[1].append(listedEntry(accounts[1], 399, 20240101));
                                const auto filed = listedEntry(accounts[0], 450, 20240202);
                                lists[2].append(filed);
                                lists[3].append(filed);
                                lists[3].append(listedEntry(accounts[0], 451, 20240203));
                            }}),
    [](const auto &info) { return std::string(info.param.name); });

// A list that shares its entries with another holds exactly its own copies of them once sorted,
// whether it sorts through the keys or (an amount that is no number) through the comparator after
// the keys of some entries were read: none is held on to or let go of in between.
TEST(TLMSortEntries, ASharedListHoldsItsOwnCopiesOfTheEntriesOnceSorted)
{
    TestAccountsDocument document;
    TLMAccount account;
    account.setName(QStringLiteral("Checking"));
    account.setAccountsController(&document);
    Entries entries;
    for (int i = 0; i < 60; ++i) {
        auto entry = listedEntry(account, 500 - i, 20240101 + i % 3);
        if (i == 40)
            entry->setAmount(std::numeric_limits<double>::quiet_NaN());
        entries.append(entry);
    }
    const QList<const Entry *> entriesOrder = order(entries);
    for (const Entry::Comparator comparator : {&Entry::dateIsGreaterThan, &Entry::amountIsGreaterThan}) {
        Entries expected = entries;
        std::stable_sort(expected.begin(), expected.end(),
                         [comparator](const auto &a, const auto &b) { return ((*a).*comparator)(*b) < 0; });
        Entries sorted = entries;
        TLMSortEntries(sorted, comparator);
        EXPECT_EQ(order(sorted), order(expected));
        EXPECT_EQ(order(entries), entriesOrder);
        for (const auto &entry : entries)
            EXPECT_EQ(entry.use_count(), 3) << "entry " << entry->idee().number;
    }
}

// Under the C locale each text column sorts as under US English: case ignored, digit runs by value,
// letters in the root collation's order.
TEST(TLMSortEntries, TextColumnsUnderTheCLocaleSortAsInEnglish)
{
    TestAccountsDocument document;
    document.categories().append(
        std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(QStringLiteral("utilities 10"), 1)));
    document.categories().append(
        std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(QStringLiteral("Utilities 2"), 2)));
    document.categories().append(
        std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(QString::fromUtf8("Épicerie"), 3)));
    TLMAccount accounts[3];
    const char *accountNames[] = {"visa 10", "Visa 2", "Ærø Savings"};
    for (int i = 0; i < 3; ++i) {
        accounts[i].setName(QString::fromUtf8(accountNames[i]));
        accounts[i].setAccountsController(&document);
    }
    const char *texts[] = {"ATM withdrawal 109", "atm withdrawal 11", "Zebra", "apple"};
    Entries entries;
    for (int i = 0; i < 4; ++i) {
        auto entry = std::make_shared<Entry>();
        entry->setIdee(QVUIIDMake(1, i));
        entry->setAccount(&accounts[i % 3]);
        entry->setDescription(QString::fromLatin1(texts[i]));
        entry->setToFrom(QString::fromLatin1(texts[3 - i]));
        entry->setCategory(QVUIIDMake(0, 1 + i % 3));
        entries.append(entry);
    }
    const auto sorted = [&entries](Entry::Comparator comparator, auto text) {
        Entries copy = entries;
        TLMSortEntries(copy, comparator);
        QStringList result;
        for (const auto &entry : copy)
            result.append(((*entry).*text)());
        return result;
    };
    const TestPosixLocale locale;
    const QStringList byText{"apple", "atm withdrawal 11", "ATM withdrawal 109", "Zebra"};
    EXPECT_EQ(sorted(&Entry::descriptionIsGreaterThan, &Entry::description), byText);
    EXPECT_EQ(sorted(&Entry::toFromIsGreaterThan, &Entry::toFrom), byText);
    EXPECT_EQ(sorted(&Entry::categoryPrimaryDateSecondaryIsGreaterThan, &Entry::categoryFullName),
              (QStringList{QString::fromUtf8("Épicerie"), "Utilities 2", "utilities 10", "utilities 10"}));
    Entries byAccount = entries;
    TLMSortEntries(byAccount, &Entry::accountIsGreaterThan);
    QStringList accountOrder;
    for (const auto &entry : byAccount)
        accountOrder.append(entry->account()->name());
    EXPECT_EQ(accountOrder, (QStringList{QString::fromUtf8("Ærø Savings"), "Visa 2", "visa 10", "visa 10"}));
}

} // namespace

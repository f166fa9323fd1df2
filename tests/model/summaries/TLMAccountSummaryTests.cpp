/*
 * Checks TLMAccountSummary in memory: its defaults, its options as a dictionary, copies, and what
 * it works out from the objects given to it. Options travel through optionsAsDictionary() and
 * setOptionsFromDictionary(). Accounts, entries and balance entries are inputs that the user of a
 * summary sets first, since currency, starting balance, first and last entry and running balances
 * are derived from them. The accounts and the smart folder are handed over as plain pointers to
 * objects that live in the test.
 */
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterCondition.h"
#include "model/summaries/TLMAccountSummary.h"

#include "support/TestAccountsDocument.h"
#include "support/TestClock.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace QVUIIDAdditions;

// Noon of 17 January 2024 in New York, where the tests run.
const QDateTime kSummaryNow(QDate(2024, 1, 17), QTime(17, 0), Qt::UTC);

// Sets one of the two kinds and leaves the other untouched. The numbers under creator 5 tell the
// entries apart.
std::shared_ptr<TLMAccountEntry> makeEntry(int number, int32_t date, bool debit)
{
    auto entry = std::make_shared<TLMAccountEntry>();
    entry->setIdee(QVUIIDMake(5, number));
    entry->setDate(date);
    if (debit)
        entry->setIsDebit(true);
    else
        entry->setIsDeposit(true);
    return entry;
}

// A refused rate is recorded as a failure of the calling test, but the currency is still returned
// and the test goes on.
std::shared_ptr<TLMCurrency> makeCurrency(const char *code, double rate)
{
    auto currency = std::make_shared<TLMCurrency>();
    currency->setCode(QString::fromLatin1(code));
    EXPECT_TRUE(currency->setRate(rate));
    return currency;
}

// A summary whose every option differs from its default.
void changeEveryOption(TLMAccountSummary &summary)
{
    // An option left at its default would read back equal even if its key were lost on the way, so
    // a new option needs a line here as well. The dates avoid 17 January 2024, which is the
    // default under the fixed clock.
    summary.setName(QStringLiteral("Rent"));
    summary.setIdee(QVUIIDMake(3, 10412));
    summary.setModifiedDate(50.5);
    summary.setDateRangeStyle(TLMAccountSummary::CustomRange);
    summary.setStartDate(20240101);
    summary.setEndDate(20240131);
    summary.setShowStyle(TLMAccountSummary::ShowEntries);
    summary.setShowDebits(false);
    summary.setShowDeposits(false);
    summary.setShowResolved(0);
    summary.setShowTaxDeductible(1);
    summary.setShowChecks(0);
    summary.setGroupEntriesStyle(TLMAccountSummary::GroupByCategory);
    summary.setSubtotalDescriptions(false);
    summary.setSubtotalTypes(false);
    summary.setSubtotalToFroms(false);
    summary.setSubtotalCategories(false);
    summary.setSubtotalPeriodStyle(TLMAccountSummary::SubtotalByYear);
    summary.setSubtotalChartStyle(7);
    summary.setParentCategorySubtotalsIncludeSubcategorySubtotals(false);
    summary.setFilter(true);
    summary.setFilterType(TLMAccountSummary::FilterNotes);
    summary.setFilterData(QStringLiteral("landlord"));
}

// The clock stands still, so the default modification time and the default start and end dates can
// be compared with exact values.
class AccountSummaryRecord : public ::testing::Test
{
protected:
    TestClock clock{kSummaryNow};
};

TEST_F(AccountSummaryRecord, ANewSummaryHoldsTheDefaults)
{
    // The start and end dates are days in local time written as year, month and day: 17:00 UTC on
    // 17 January is noon in New York, hence 20240117.
    const TLMAccountSummary summary;
    EXPECT_EQ(summary.name(), QStringLiteral("Untitled Summary"));
    EXPECT_EQ(summary.idee().creator, QVUIIDNullCreator);
    EXPECT_EQ(summary.modifiedDate(), QVTimeIntervalSinceReferenceDate(kSummaryNow));
    EXPECT_EQ(summary.dateRangeStyle(), 0);
    EXPECT_EQ(summary.startDate(), 20240117);
    EXPECT_EQ(summary.endDate(), 20240117);
    EXPECT_EQ(summary.showStyle(), 0);
    EXPECT_TRUE(summary.showDebits() && summary.showDeposits());
    // These three options are integers with more than two states, unlike the switches above, and
    // start at 2.
    EXPECT_EQ(QList<int32_t>({summary.showResolved(), summary.showTaxDeductible(), summary.showChecks()}),
              QList<int32_t>({2, 2, 2}));
    EXPECT_EQ(summary.groupEntriesStyle(), 0);
    EXPECT_TRUE(summary.subtotalDescriptions() && summary.subtotalTypes() && summary.subtotalToFroms() &&
                summary.subtotalCategories() && summary.parentCategorySubtotalsIncludeSubcategorySubtotals());
    EXPECT_EQ(summary.subtotalPeriodStyle(), 2);
    EXPECT_EQ(summary.subtotalChartStyle(), 1);
    EXPECT_FALSE(summary.filter());
    EXPECT_EQ(summary.filterType(), 0);
    EXPECT_EQ(summary.filterData(), QStringLiteral(""));
    // In Qt a null string equals an empty one, so the comparison above can't tell them apart and
    // nullness is checked separately.
    EXPECT_FALSE(summary.filterData().isNull());
    EXPECT_TRUE(summary.entries().isEmpty() && summary.accounts().isEmpty());
    EXPECT_EQ(summary.smartFolder(), nullptr);

    // The setters must turn a null string into an empty one, so that readers of these options
    // don't meet a null.
    TLMAccountSummary texts;
    texts.setName(QString());
    texts.setFilterData(QString());
    EXPECT_FALSE(texts.name().isNull());
    EXPECT_FALSE(texts.filterData().isNull());
}

TEST_F(AccountSummaryRecord, TheOptionsDictionaryHoldsEveryOptionAndReadsBackEqual)
{
    TLMAccountSummary summary;
    changeEveryOption(summary);
    const TLMSummaryOptionsDictionary options = summary.optionsAsDictionary();

    // Both lists are sorted, so it is the set of keys that counts and not their order. A key
    // missing from either side fails the comparison.
    QStringList keys = options.keys();
    keys.sort();
    QStringList expected{"name",
                         "idee",
                         "dateRangeStyle",
                         "startDate",
                         "endDate",
                         "showStyle",
                         "showDebits",
                         "showDeposits",
                         "showResolved",
                         "showTaxDeductible",
                         "showChecks",
                         "groupEntriesStyle",
                         "subtotalDescriptions",
                         "subtotalTypes",
                         "subtotalToFroms",
                         "subtotalCategories",
                         "parentCategorySubtotalsIncludeSubcategorySubtotals",
                         "subtotalPeriodStyle",
                         "filter",
                         "filterType",
                         "filterData",
                         "modifiedDate",
                         "subtotalChartStyle"};
    expected.sort();
    EXPECT_EQ(keys, expected);
    // The idee is stored as two 32-bit little-endian numbers, creator first: 03000000 is 3, and
    // ac280000 is 0x28ac, which is 10412.
    EXPECT_EQ(options.value("idee").toByteArray(), QByteArray::fromHex("03000000ac280000"));
    // QVariants of different numeric types can compare equal, so the types are pinned here: 64-bit
    // for an integer option, a real boolean for a switch.
    EXPECT_EQ(options.value("subtotalChartStyle").typeId(), QMetaType::LongLong);
    EXPECT_EQ(options.value("showDebits").typeId(), QMetaType::Bool);

    const TLMAccountSummary read(options, {});
    EXPECT_EQ(read.optionsAsDictionary(), options);
    EXPECT_EQ(read.idee(), QVUIIDMake(3, 10412));

    // Only the keys present change a summary.
    TLMAccountSummary renamed;
    // The name is taken out of the second dictionary and the old one put back, so a single
    // comparison shows that no other option moved.
    const TLMSummaryOptionsDictionary before = renamed.optionsAsDictionary();
    renamed.setOptionsFromDictionary({{QStringLiteral("name"), QStringLiteral("Travel")}});
    TLMSummaryOptionsDictionary after = renamed.optionsAsDictionary();
    EXPECT_EQ(after.take(QStringLiteral("name")), QStringLiteral("Travel"));
    after.insert(QStringLiteral("name"), before.value(QStringLiteral("name")));
    EXPECT_EQ(after, before);
    // An empty dictionary changes nothing, so the name set before stays and doesn't fall back to
    // the default.
    renamed.setOptionsFromDictionary({});
    EXPECT_EQ(renamed.name(), QStringLiteral("Travel"));
}

TEST_F(AccountSummaryRecord, ACopyKeepsOptionsAndEntriesButNotTheInputsOfItsUser)
{
    // The account keeps a pointer to the document and the summary one to the account, so they are
    // declared in this order and destroyed in reverse.
    TestAccountsDocument document;
    document.currencies().append(makeCurrency("EUR", 1));
    TLMAccount account;
    account.setAccountsController(&document);
    account.setStartingBalance(100);
    TLMFilter smartFolder;

    TLMAccountSummary summary;
    changeEveryOption(summary);
    summary.setEntries({makeEntry(1, 20240105, true)});
    summary.setAccounts({&account});
    summary.setSmartFolder(&smartFolder);
    summary.setBalanceEntries({{20240105, 110}});

    const auto copy = summary.copy();
    EXPECT_EQ(copy->optionsAsDictionary(), summary.optionsAsDictionary());
    // The lists hold shared pointers, so equality means that the copy shares the very same entries
    // and doesn't clone them.
    EXPECT_EQ(copy->entries(), summary.entries());
    EXPECT_TRUE(copy->accounts().isEmpty());
    EXPECT_EQ(copy->smartFolder(), nullptr);
    // Without accounts or balance entries the copy has nothing to start from and answers 0, while
    // the original still finds the 110 of 5 January.
    EXPECT_EQ(copy->runningBalanceThroughDate(20240131), 0.0);
    EXPECT_EQ(summary.runningBalanceThroughDate(20240131), 110.0);

    // The accounts list is replaced, not added to.
    summary.setAccounts({});
    EXPECT_TRUE(summary.accounts().isEmpty());
}

TEST_F(AccountSummaryRecord, TheCurrencyFollowsTheNumberOfAccounts)
{
    TestAccountsDocument document;
    document.currencies().append(makeCurrency("EUR", 1));
    TLMAccount pounds, francs;
    // The controller is how an account reaches the document's currencies. It is set before the
    // balances are asked for.
    for (TLMAccount *account : {&pounds, &francs})
        account->setAccountsController(&document);
    pounds.setCurrency(makeCurrency("GBP", 2));
    pounds.setStartingBalance(100);
    francs.setCurrency(makeCurrency("CHF", 0.5));
    francs.setStartingBalance(40);

    TLMAccountSummary summary;
    // Without accounts there is no document to ask, so the summary answers with the code of a
    // default currency and a balance of 0.
    EXPECT_EQ(summary.currency()->code(), TLMCurrency().code());
    EXPECT_EQ(summary.startingBalance(), 0.0);

    summary.setAccounts({&pounds});
    // With a single account the summary hands out that account's own currency object, and the
    // balance isn't converted.
    EXPECT_EQ(summary.currency(), pounds.currency());
    EXPECT_EQ(summary.startingBalance(), 100.0);

    // Neither account uses the document's currency, and yet the summary does.
    summary.setAccounts({&pounds, &francs});
    EXPECT_EQ(summary.currency()->code(), QStringLiteral("EUR"));
    // Each balance is multiplied by the rate of its currency: 100 * 2 + 40 * 0.5 = 220, in a
    // document currency whose rate is 1.
    EXPECT_EQ(summary.startingBalance(), 220.0);
}

TEST_F(AccountSummaryRecord, EntriesAreSortedOutByKindAndDate)
{
    // The entries are out of date order on purpose, with two on the earliest day and two on the
    // latest. On a tie the one that comes first in the list wins at both ends, so the last entry
    // is number 4 and not number 5. Debits and deposits keep the order of the list and aren't
    // sorted by date.
    const auto later = makeEntry(1, 20240105, true);
    const auto firstOfTwo = makeEntry(2, 20240103, false);
    const auto secondOfTwo = makeEntry(3, 20240103, true);
    const auto lastOfTwo = makeEntry(4, 20240109, false);
    const auto otherLast = makeEntry(5, 20240109, true);
    TLMAccountSummary summary;
    EXPECT_EQ(summary.firstEntry(), nullptr);
    EXPECT_EQ(summary.lastEntry(), nullptr);

    summary.setEntries({later, firstOfTwo, secondOfTwo, lastOfTwo, otherLast});
    EXPECT_EQ(summary.firstEntry(), firstOfTwo);
    EXPECT_EQ(summary.lastEntry(), lastOfTwo);
    EXPECT_EQ(summary.debits(), QList<std::shared_ptr<TLMAccountEntry>>({later, secondOfTwo, otherLast}));
    EXPECT_EQ(summary.deposits(), QList<std::shared_ptr<TLMAccountEntry>>({firstOfTwo, lastOfTwo}));
}

TEST_F(AccountSummaryRecord, RunningBalancesWalkTheBalanceTable)
{
    TLMAccount account;
    account.setStartingBalance(100);
    TLMAccountSummary summary;
    summary.setAccounts({&account});
    // With no balance entries yet, the starting balance of the accounts stands for any date.
    EXPECT_EQ(summary.runningBalanceBeforeDate(20240106), 100.0);

    // Each pair is a date and the balance at the end of it. "Before" takes the latest pair with an
    // earlier date and "through" also accepts the date itself: on 20240110 that gives 110 before
    // and 95.5 through. Ahead of the first pair both fall back to the starting balance of 100.
    summary.setBalanceEntries({{20240105, 110}, {20240110, 95.5}});
    struct Case
    {
        int32_t date;
        double before, through;
    };
    const Case cases[] = {
        {20240101, 100, 100},  {20240105, 100, 110},   {20240106, 110, 110},
        {20240110, 110, 95.5}, {20240111, 95.5, 95.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(summary.runningBalanceBeforeDate(c.date), c.before);
        EXPECT_EQ(summary.runningBalanceThroughDate(c.date), c.through);
    }
}

TEST_F(AccountSummaryRecord, TheFilterConditionFollowsTheFilterType)
{
    struct Case
    {
        int32_t filterType;
        int32_t category; // -1: no condition
    };
    // Pairs each filter type with the category its condition must have. Types 5, 7 and -1 have no
    // condition even though the filter data is set. The filter switch stays off throughout, so
    // building a condition doesn't depend on it.
    const Case cases[] = {{0, 50}, {1, 3}, {2, 0}, {3, 5}, {4, 8}, {20, 30}, {5, -1}, {7, -1}, {-1, -1}};
    TLMAccountSummary summary;
    summary.setFilterData(QStringLiteral("rent"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filterType);
        summary.setFilterType(c.filterType);
        const auto condition = summary.filterCondition();
        if (c.category < 0) {
            EXPECT_EQ(condition, nullptr);
            continue;
        }
        ASSERT_NE(condition, nullptr);
        EXPECT_EQ(condition->category(), c.category);
        // Qualifier and logic are the same for all types that have a condition; the category alone
        // varies.
        EXPECT_EQ(condition->qualifier(), 6);
        EXPECT_EQ(condition->logic(), 1);
        EXPECT_EQ(condition->data(), QStringLiteral("rent"));
    }
}

TEST_F(AccountSummaryRecord, NamesSortAsPeopleReadThem)
{
    const auto named = [](const char *name) {
        auto summary = std::make_shared<TLMAccountSummary>();
        summary->setName(QString::fromUtf8(name));
        return summary;
    };
    // The answer is a three-way order and not a yes or no: -1 puts the receiver first, 1 puts it
    // last and 0 is a tie. "Trip 9" comes before "trip 10" because 9 is less than 10 and case is
    // ignored; comparing characters would put the 1 ahead of the 9.
    EXPECT_EQ(named("Trip 9")->nameIsGreaterThan(*named("trip 10")), -1);
    EXPECT_EQ(named("trip 10")->nameIsGreaterThan(*named("Trip 9")), 1);
    EXPECT_EQ(named("Budget")->nameIsGreaterThan(*named("Budget")), 0);
}

} // namespace

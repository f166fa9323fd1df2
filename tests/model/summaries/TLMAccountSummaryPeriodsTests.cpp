// The computation on entries made in memory: the date range, the selection, the periods, the
// groups and subtotals of one period, and what bad input gives.
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/filters/TLMFilter.h"
#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryData.h"
#include "model/summaries/TLMAccountSummarySubtotalLookups.h"

#include "support/TestAccountsDocument.h"
#include "support/TestCategories.h"
#include "support/TestClock.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace {

using EntryPointer = std::shared_ptr<TLMAccountEntry>;
using Period = std::shared_ptr<TLMAccountSummarySubtotalPeriod>;

// Noon of Wednesday 17 January 2024 in New York, where the tests run.
const QDateTime kPeriodsNow(QDate(2024, 1, 17), QTime(17, 0), Qt::UTC);

// Writes the periods in their order as "start-end" pairs joined by commas, such as
// "20240115-20240131,20240201-20240229". No periods give an empty string, so one comparison covers
// count, order and dates.
QString periodDates(const TLMAccountSummaryData &data)
{
    QStringList dates;
    for (const Period &period : data.subtotalPeriods())
        dates.append(QStringLiteral("%1-%2").arg(period->startDate()).arg(period->endDate()));
    return dates.join(QLatin1Char(','));
}

// Writes each group as "name:entries" in the order of the period, such as "Food:1,rent:2", so a
// comparison also checks the sorting. A group without a name starts with the colon, as in ":2".
QString groupNames(const TLMAccountSummarySubtotalPeriod &period)
{
    QStringList names;
    for (const auto &group : period.entryGroups())
        names.append(QStringLiteral("%1:%2").arg(group->name()).arg(group->entries().size()));
    return names.join(QLatin1Char(','));
}

// Holds one account, "Checking", and a summary over the first quarter of 2024 as a single period.
// A test changes options, adds entries with add(), and then computes; the options of SetUp stay in
// force unless the test replaces them.
class SummaryComputation : public ::testing::Test
{
protected:
    // restart() runs this again in the middle of a test, so each step replaces a value and none
    // appends. The categories are Home with number 1 and, below it, Repairs with number 2; the
    // type "Card" has the idee that tests pass to setType().
    void SetUp() override
    {
        document.categories() = {std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(
            QStringLiteral("Home"), 1, {TestCategoryDictionary(QStringLiteral("Repairs"), 2)}))};
        account.setAccountsController(&document);
        account.setName(QStringLiteral("Checking"));
        auto type = std::make_shared<TLMAccountEntryType>();
        type->setName(QStringLiteral("Card"));
        type->setIdee(QVUIIDMake(7, 1));
        account.setTypes({type});
        summary.setAccounts({&account});
        // The custom style keeps the two dates set below as they are; the other styles work the
        // range out from the entries or from today.
        summary.setDateRangeStyle(TLMAccountSummary::CustomRange);
        summary.setStartDate(20240101);
        summary.setEndDate(20240331);
        summary.setSubtotalPeriodStyle(TLMAccountSummary::SubtotalWholeRange);
    }

    // Appends an entry and hands the whole list to both the summary and the account again. Because
    // it overwrites both lists, a test that wants other lists must set them after its last add().
    // The returned entry is the one in the lists, so later changes to it count in the next
    // computation.
    EntryPointer add(int32_t date, double amount, const QString &description = QString(), int category = 0)
    {
        auto entry = std::make_shared<TLMAccountEntry>();
        entry->setIdee(QVUIIDMake(3, ++m_number));
        entry->setAccount(&account);
        entry->setDate(date);
        entry->setAmount(amount);
        // An amount of 0 is marked as a deposit. Split entries are added with 0 and get their
        // negative lines later, which is why the tests call setIsDebit(true) on them.
        if (amount < 0)
            entry->setIsDebit(true);
        else
            entry->setIsDeposit(true);
        // A null description leaves the entry's own untouched, while an empty one that is not null
        // would be set.
        if (!description.isNull())
            entry->setDescription(description);
        entry->setCategory(QVUIIDMake(0, category));
        m_entries.append(entry);
        summary.setEntries(m_entries);
        account.setEntries(m_entries);
        return entry;
    }

    // Back to the options of SetUp and no entries.
    void restart()
    {
        // Grouping and smart folder are reset by hand because SetUp does not touch them. The
        // counter behind the idees goes on, so entries added after a restart never reuse an
        // earlier number.
        m_entries.clear();
        summary.setEntries({});
        account.setEntries({});
        summary.setSmartFolder(nullptr);
        summary.setGroupEntriesStyle(TLMAccountSummary::GroupNone);
        SetUp();
    }

    // Computes the summary anew at each call, so changed options take effect. The size is checked
    // with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // Without periods, value(0) gives a null pointer, so callers assert the result before they use
    // it.
    Period onlyPeriod()
    {
        const auto data = summary.summary();
        EXPECT_EQ(data->subtotalPeriods().size(), 1);
        return data->subtotalPeriods().value(0);
    }

    // The clock comes first so that it is in place before the other members are built. The account
    // is given a pointer to the document and the summary one to the account, so each is declared
    // after what it points to and destroyed before it.
    TestClock clock{kPeriodsNow};
    TestAccountsDocument document;
    TLMAccount account;
    TLMAccountSummary summary;

private:
    QList<EntryPointer> m_entries;
    int m_number = 0;
};

TEST_F(SummaryComputation, PeriodsAreCutByStyle)
{
    struct Case
    {
        const char *name;
        int32_t style, start, end;
        const char *periods;
    };
    // Style codes run from 0 for days over weeks, months, quarters and years to 5 for the whole
    // range. The first and last period are clipped to the range. Weeks end on Saturday: from
    // Wednesday 3 January the first period stops on the 6th. The 10th of March 2024 has only 23
    // hours in New York, so stepping by 24 hours could miss a day. Days before 1583 are not cut:
    // the daily range of 1580 becomes one period up to 15821231, beyond its own end. Reversed
    // dates give no periods, except with the whole range, which passes them on unchanged.
    const Case cases[] = {
        {"monthly, mid-month to mid-month in a leap year", 2, 20240115, 20240310,
         "20240115-20240131,20240201-20240229,20240301-20240310"},
        {"weekly from a Wednesday", 1, 20240103, 20240117,
         "20240103-20240106,20240107-20240113,20240114-20240117"},
        {"daily", 0, 20240228, 20240301, "20240228-20240228,20240229-20240229,20240301-20240301"},
        {"quarterly", 3, 20240215, 20240815, "20240215-20240331,20240401-20240630,20240701-20240815"},
        {"yearly", 4, 20231201, 20240110, "20231201-20231231,20240101-20240110"},
        {"over daylight saving time", 0, 20240309, 20240311,
         "20240309-20240309,20240310-20240310,20240311-20240311"},
        {"the whole range", 5, 20240115, 20240310, "20240115-20240310"},
        {"a range starting before 1583", 2, 15821201, 15830105, "15821201-15821231,15830101-15830105"},
        {"a range wholly before 1583", 0, 15800101, 15800301, "15800101-15821231"},
        {"an end before the start", 2, 20240310, 20240115, ""},
        {"an end before the start, whole range", 5, 20240310, 20240115, "20240310-20240115"},
        {"a period code out of range", 9, 20240115, 20240310, ""},
        {"a negative period code", -1, 20240115, 20240310, ""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        summary.setSubtotalPeriodStyle(test.style);
        summary.setStartDate(test.start);
        summary.setEndDate(test.end);
        EXPECT_EQ(periodDates(*summary.summary()), QString::fromLatin1(test.periods));
    }
}

// Periods without entries are kept, with zero totals and the balances of their dates.
TEST_F(SummaryComputation, EmptyPeriodsAreKept)
{
    account.setStartingBalance(10);
    add(20240110, 5);
    summary.setSubtotalPeriodStyle(TLMAccountSummary::SubtotalByMonth);
    const auto data = summary.summary();
    ASSERT_EQ(data->subtotalPeriods().size(), 3);
    // The only entry adds 5 to the starting 10 in January, so March opens and closes at 15
    // although nothing happens in it. January itself still opens at 10.
    const Period march = data->subtotalPeriods().at(2);
    EXPECT_TRUE(march->entryGroups().isEmpty());
    EXPECT_EQ(march->total(), 0);
    EXPECT_EQ(march->startingBalance(), 15);
    EXPECT_EQ(march->endingBalance(), 15);
    EXPECT_EQ(data->subtotalPeriods().at(0)->startingBalance(), 10);
}

TEST_F(SummaryComputation, TheSelectionHoldsTheConditionsOfTheOptions)
{
    struct Case
    {
        const char *name;
        std::function<void(TLMAccountSummary &)> change;
        const char *added;
    };
    // Conditions are written as category/logic/qualifier/data. In the show options, 0 keeps only
    // the kind, 1 leaves it out, and another code such as 7 adds no condition. The logic number
    // tells the two apart, as in 90/1/130/ against 90/0/130/. The text filter adds its condition
    // only when it is switched on and its type is an assigned one.
    const Case cases[] = {
        {"every kind", [](TLMAccountSummary &) {}, ""},
        {"resolved only", [](TLMAccountSummary &s) { s.setShowResolved(0); }, "90/1/130/"},
        {"unresolved only", [](TLMAccountSummary &s) { s.setShowResolved(1); }, "90/0/130/"},
        {"a show code other than 0 and 1", [](TLMAccountSummary &s) { s.setShowResolved(7); }, ""},
        {"tax-deductible only", [](TLMAccountSummary &s) { s.setShowTaxDeductible(0); }, "90/1/160/"},
        {"not tax-deductible", [](TLMAccountSummary &s) { s.setShowTaxDeductible(1); }, "90/0/160/"},
        {"checks only", [](TLMAccountSummary &s) { s.setShowChecks(0); }, "90/1/120/"},
        {"no checks", [](TLMAccountSummary &s) { s.setShowChecks(1); }, "90/0/120/"},
        {"the text filter off",
         [](TLMAccountSummary &s) {
             s.setFilterType(TLMAccountSummary::FilterDescription);
             s.setFilterData(QStringLiteral("rent"));
         },
         ""},
        {"the text filter on",
         [](TLMAccountSummary &s) {
             s.setFilter(true);
             s.setFilterType(TLMAccountSummary::FilterDescription);
             s.setFilterData(QStringLiteral("rent"));
         },
         "0/1/6/rent"},
        {"the text filter on an unassigned kind",
         [](TLMAccountSummary &s) {
             s.setFilter(true);
             s.setFilterType(12);
         },
         ""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // A new summary for each case keeps the options of one case from adding conditions to the
        // next.
        TLMAccountSummary changed;
        changed.setStartDate(20240101);
        changed.setEndDate(20240331);
        test.change(changed);
        const auto filter = changed.selectionFilter();
        ASSERT_EQ(filter->conditionGroups().size(), 1);
        QStringList conditions;
        for (const auto &condition : filter->conditionGroups().first()->conditions())
            conditions.append(QStringLiteral("%1/%2/%3/%4")
                                  .arg(condition->category())
                                  .arg(condition->logic())
                                  .arg(condition->qualifier())
                                  .arg(condition->data()));
        // takeFirst() must not be called on an empty list, so the two date conditions have to be
        // there before they are taken off.
        ASSERT_GE(conditions.size(), 2);
        // The bounds are exclusive and compared as plain numbers: one below 20240101 is 20240100
        // and one above 20240331 is 20240332. Neither is a real date, but the first and last day
        // of the range both pass. What remains after these two comes from the options.
        EXPECT_EQ(conditions.takeFirst(), QStringLiteral("1/1/2/20240100"));
        EXPECT_EQ(conditions.takeFirst(), QStringLiteral("1/1/0/20240332"));
        EXPECT_EQ(conditions.join(QLatin1Char(';')), QString::fromLatin1(test.added));
    }
}

// Exactly the days from the first to the last pass, the void entry too; the balance table skips it.
TEST_F(SummaryComputation, TheSelectionKeepsTheDaysOfTheRange)
{
    // The amounts are powers of two, so a sum tells which entries are in it. The total of 2 is the
    // entry of 1 January alone. The ending balance of 3 is 1 + 2: it also takes in the entry
    // before the range, but neither the void 4 nor the later 8. The void entry still counts as one
    // of the two entries.
    add(20231231, 1);
    add(20240101, 2);
    add(20240331, 4)->setVoid(true);
    add(20240401, 8);
    const auto data = summary.summary();
    EXPECT_EQ(data->numberOfEntries(), 2);
    EXPECT_EQ(data->entryGroups().size(), 1);
    EXPECT_EQ(data->total(), 2);
    EXPECT_EQ(data->endingBalance(), 3);
}

TEST_F(SummaryComputation, TheRangeFollowsItsStyle)
{
    struct Case
    {
        const char *name;
        int32_t style;
        bool entries;
        int32_t start, end;
    };
    // Today is Wednesday 17 January 2024, so last week runs from Sunday the 7th to Saturday the
    // 13th, and "first entry to today" ends before the last entry of 20 February. Codes without a
    // meaning, 13 and 42, act like 0. Without entries there is no first or last date, and today
    // stands in for both.
    const Case cases[] = {
        {"first entry to last entry", 0, true, 20231120, 20240220},
        {"first entry to today", 1, true, 20231120, 20240117},
        {"today", 2, true, 20240117, 20240117},
        {"last week", 4, true, 20240107, 20240113},
        {"this month", 9, true, 20240101, 20240131},
        {"year to date", 18, true, 20240101, 20240117},
        {"custom, as stored", 20, true, 20230505, 20230606},
        {"an unassigned code reads as the first", 13, true, 20231120, 20240220},
        {"another unassigned code", 42, true, 20231120, 20240220},
        {"first to last without entries is today", 0, false, 20240117, 20240117},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        TLMAccountSummary summary;
        if (test.entries) {
            auto first = std::make_shared<TLMAccountEntry>();
            first->setDate(20231120);
            auto last = std::make_shared<TLMAccountEntry>();
            last->setDate(20240220);
            // The later entry comes first, so taking the range from the ends of the list instead
            // of from the dates would give it reversed.
            summary.setEntries({last, first});
        }
        // These dates match no other row's result, so a style that failed to replace them would
        // show. Only the custom style gives them back.
        summary.setStartDate(20230505);
        summary.setEndDate(20230606);
        summary.setDateRangeStyle(test.style);
        summary.updateDateRange();
        EXPECT_EQ(summary.startDate(), test.start);
        EXPECT_EQ(summary.endDate(), test.end);
    }
}

TEST_F(SummaryComputation, GroupsByNameHoldEveryCaseOfTheName)
{
    summary.setGroupEntriesStyle(TLMAccountSummary::GroupByDescription);
    // "rent" is added first but dated later than "Rent". The group takes the spelling of the entry
    // added first, while its entries are sorted by date, so the entry of the 3rd leads. Looking
    // the group up as "RENT" finds the same group.
    add(20240105, -10, QStringLiteral("rent"));
    add(20240103, -20, QStringLiteral("Rent"));
    add(20240104, -5, QStringLiteral("Food"));
    const Period period = onlyPeriod();
    ASSERT_TRUE(period);
    EXPECT_EQ(groupNames(*period), QStringLiteral("Food:1,rent:2"));
    // In date order within the group.
    EXPECT_EQ(period->entryGroups().at(1)->entries().first()->date(), 20240103);
    EXPECT_EQ(period->entryGroups().at(1)->total(), -30);
    EXPECT_EQ(period->entryGroupWithName(QStringLiteral("RENT")), period->entryGroups().at(1));
}

TEST_F(SummaryComputation, NamesThatCompareEqualKeepTheOrderOfTheirText)
{
    summary.setGroupEntriesStyle(TLMAccountSummary::GroupByDescription);
    // The two spellings come from lines of one split entry and stay two groups here. They compare
    // equal when case is ignored, so the plain text decides: "F" comes before "f", although the
    // "food" line was added first.
    const auto split = add(20240103, 0, QStringLiteral("Shop"));
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 0), QStringLiteral("food"), QString(), -1);
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 0), QStringLiteral("Food"), QString(), -2);
    const Period period = onlyPeriod();
    ASSERT_TRUE(period);
    EXPECT_EQ(groupNames(*period), QStringLiteral("Food:1,food:1"));
}

// A split entry stands in the group of each of its lines' keys, a line without one under the
// entry's; each part totals only its own lines, and the parts count as one entry.
TEST_F(SummaryComputation, ASplitEntryIsCutIntoItsLinesGroups)
{
    summary.setGroupEntriesStyle(TLMAccountSummary::GroupByDescription);
    // The line without a description falls back to "Trip", the entry's own. The parts are -12, -30
    // and -8; together they give debits of -50, while the entry is counted once and not three
    // times.
    const auto split = add(20240103, 0, QStringLiteral("Trip"));
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 0), QStringLiteral("Fuel"), QString(), -30);
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 0), QStringLiteral("Food"), QString(), -12);
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 0), QString(), QString(), -8);
    split->setIsDebit(true);
    const Period period = onlyPeriod();
    ASSERT_TRUE(period);
    EXPECT_EQ(groupNames(*period), QStringLiteral("Food:1,Fuel:1,Trip:1"));
    EXPECT_EQ(period->entryGroups().at(0)->total(), -12);
    EXPECT_EQ(period->entryGroups().at(2)->total(), -8);
    EXPECT_EQ(period->numberOfEntries(), 1);
    EXPECT_EQ(period->debitsTotal(), -50);
    // The lookup appends an item when it finds none, so a subtotal that was never computed would
    // appear as a wrong amount and not as a null pointer.
    EXPECT_EQ(TLMSummarySubtotalItemNamed(&period->descriptionsSubtotals(), QStringLiteral("Trip"))->amount(),
              -8);
}

TEST_F(SummaryComputation, GroupingByAccountListsSplitEntriesWhole)
{
    summary.setGroupEntriesStyle(TLMAccountSummary::GroupByAccount);
    summary.setFilter(true);
    summary.setFilterType(TLMAccountSummary::FilterDescription);
    // The filter matches "Fuel" and "Food", whatever the case of the "f", but neither "Gas" nor
    // "Trip". The account's group lists the entry whole and totals all its lines, -50, while the
    // period counts only the matching ones: -30 - 12 = -42.
    summary.setFilterData(QStringLiteral("f"));
    const auto split = add(20240103, 0, QStringLiteral("Trip"));
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 0), QStringLiteral("Fuel"), QString(), -30);
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 0), QStringLiteral("Food"), QString(), -12);
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 0), QStringLiteral("Gas"), QString(), -8);
    split->setIsDebit(true);
    const Period period = onlyPeriod();
    ASSERT_TRUE(period);
    EXPECT_EQ(groupNames(*period), QStringLiteral("Checking:1"));
    EXPECT_EQ(period->entryGroups().first()->total(), -50);
    EXPECT_EQ(period->total(), -42);
}

TEST_F(SummaryComputation, SubtotalsFollowTheirRules)
{
    summary.setParentCategorySubtotalsIncludeSubcategorySubtotals(true);
    // The -50 belongs to Repairs and, with this option on, also counts in its parent Home. "Card"
    // nets both typed entries: -50 + 20 = -30. The void 7 has a category number the document does
    // not know, and it must not turn up among the amounts without a category, which stay at 20.
    add(20240103, -50, QStringLiteral("Plumber"), 2)->setType(QVUIIDMake(7, 1));
    add(20240104, 20, QStringLiteral("Refund"), 0)->setType(QVUIIDMake(7, 1));
    add(20240105, 7, QStringLiteral("Lost"), 99)->setVoid(true);
    const Period period = onlyPeriod();
    ASSERT_TRUE(period);
    const auto home =
        TLMSummaryCategorySubtotalForPath(&period->categoriesSubtotals(), QStringLiteral("Home"));
    const auto repairs =
        TLMSummaryCategorySubtotalForPath(&period->categoriesSubtotals(), QStringLiteral("Home:Repairs"));
    EXPECT_EQ(home->amount(), -50);
    EXPECT_EQ(home->debitsTotal(), -50);
    EXPECT_EQ(repairs->amount(), -50);
    const auto none = TLMSummaryCategorySubtotalForPath(&period->categoriesSubtotals(), QString());
    EXPECT_EQ(none->amount(), 20);
    const auto card = TLMSummarySubtotalItemNamed(&period->typesSubtotals(), QStringLiteral("Card"));
    EXPECT_EQ(card->amount(), -30);
    EXPECT_EQ(card->debitsTotal(), -50);
    EXPECT_EQ(card->depositsTotal(), 20);
    // The void entry is listed and totals in its group, and nowhere else.
    EXPECT_EQ(period->numberOfEntries(), 3);
    EXPECT_EQ(period->total(), -30);

    // With the option off, Home holds only what is assigned to it directly, which is nothing. The
    // period is computed again because the change does not reach the one already returned.
    summary.setParentCategorySubtotalsIncludeSubcategorySubtotals(false);
    const Period flat = onlyPeriod();
    EXPECT_EQ(
        TLMSummaryCategorySubtotalForPath(&flat->categoriesSubtotals(), QStringLiteral("Home"))->amount(), 0);
}

// Amounts of an account in another currency are converted and rounded entry by entry, in the
// totals, the subtotals and the balances alike.
TEST_F(SummaryComputation, AnotherCurrencyIsConvertedEntryByEntry)
{
    auto dollar = std::make_shared<TLMCurrency>();
    dollar->setCode(QStringLiteral("USD"));
    auto euro = std::make_shared<TLMCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    // At a rate of 1.5 each fee of 0.03 becomes 0.045 and rounds to 0.05, so the total is -1 -
    // 0.05 - 0.05 = -1.10. Converting the sum of 0.06 once would give 0.09 and a total of -1.09.
    // The starting 10 euros become 15, and 15 - 1.10 leaves 13.90.
    ASSERT_TRUE(euro->setRate(1.5));
    document.currencies() = {dollar};
    TLMAccount euros;
    euros.setAccountsController(&document);
    euros.setCurrency(euro);
    euros.setStartingBalance(10);
    account.setCurrency(dollar);
    summary.setAccounts({&account, &euros});
    const auto first = add(20240103, -0.03, QStringLiteral("Fee"));
    const auto second = add(20240104, -0.03, QStringLiteral("Fee"));
    const auto third = add(20240105, -1, QStringLiteral("Fee"));
    // add() has put all three entries into the dollar account, so two of them are moved only now;
    // another add() after this would undo the split of the lists.
    first->setAccount(&euros);
    second->setAccount(&euros);
    euros.setEntries({first, second});
    account.setEntries({third});
    summary.setShowStyle(TLMAccountSummary::ShowEntries);
    const auto data = summary.summary();
    EXPECT_DOUBLE_EQ(data->total(), -1.1);
    EXPECT_DOUBLE_EQ(
        TLMSummarySubtotalItemNamed(&data->descriptionsSubtotals(), QStringLiteral("Fee"))->amount(), -1.1);
    EXPECT_DOUBLE_EQ(data->startingBalance(), 15);
    EXPECT_DOUBLE_EQ(data->endingBalance(), 13.9);
}

// Bad input gives empty results rather than a failure.
TEST_F(SummaryComputation, BadInputGivesEmptyResults)
{
    struct Case
    {
        const char *name;
        std::function<void(TLMAccountSummary &)> change;
        const char *groups;
        double total;
    };
    const auto smartFolder = std::make_shared<TLMFilter>();
    auto group = std::make_shared<TLMFilterConditionGroup>();
    group->addConditionWithCategory(TLMFilterConditionCategoryDescription, TLMFilterConditionLogicIs,
                                    TLMFilterConditionQualifierContain, QStringLiteral("Trip"));
    smartFolder->addConditionGroup(group);
    // Each case starts from -2 on a plain entry and -3 on the single line of a split entry, -5
    // together. Without accounts, both still count, in one nameless group. An unknown grouping
    // code loses the groups but not the total. With the smart folder the split entry drops out,
    // because its only line is "Fuel" and the folder asks for "Trip".
    const Case cases[] = {
        {"no accounts", [](TLMAccountSummary &s) { s.setAccounts({}); }, ":2", -5},
        {"no entries", [](TLMAccountSummary &s) { s.setEntries({}); }, "", 0},
        {"an end before the start", [](TLMAccountSummary &s) { s.setEndDate(20231201); }, "", 0},
        {"a grouping code out of range", [](TLMAccountSummary &s) { s.setGroupEntriesStyle(17); }, "", -5},
        {"a split entry whose lines all fail the smart folder",
         [&smartFolder](TLMAccountSummary &s) {
             s.setGroupEntriesStyle(TLMAccountSummary::GroupByDescription);
             s.setSmartFolder(smartFolder.get());
         },
         "Trip:1", -2},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        restart();
        add(20240103, -2, QStringLiteral("Trip"));
        const auto split = add(20240104, 0, QStringLiteral("Trip"));
        split->addSplitLineItemWithCategory(QVUIIDMake(0, 0), QStringLiteral("Fuel"), QString(), -3);
        split->setIsDebit(true);
        // The change comes after the entries, since add() sets the summary's list and would undo
        // the case that empties it.
        test.change(summary);
        const auto data = summary.summary();
        ASSERT_LE(data->subtotalPeriods().size(), 1);
        // When there is no period at all, an empty result stands in, so the checks below can read
        // its groups and total without a null test.
        const Period period = data->subtotalPeriods().value(0, std::make_shared<TLMAccountSummaryData>());
        EXPECT_EQ(groupNames(*period), QString::fromLatin1(test.groups));
        EXPECT_EQ(period->total(), test.total);
        EXPECT_EQ(data->total(), test.total);
    }
}

TEST(SummarySubtotalLookups, NamesAreFoundOrAppendedOnce)
{
    TLMSummarySubtotalItemList list;
    TLMSummarySubtotalItemMemo memo;
    const auto rent = TLMSummarySubtotalItemNamed(&list, QStringLiteral("Rent"), &memo);
    const auto food = TLMSummarySubtotalItemNamed(&list, QStringLiteral("Food"), &memo);
    // Food was looked up in between, so a memo that remembers only the latest item has to fall
    // back to the list here; the next call repeats the name at once.
    EXPECT_EQ(TLMSummarySubtotalItemNamed(&list, QStringLiteral("Rent"), &memo), rent);
    EXPECT_EQ(TLMSummarySubtotalItemNamed(&list, QStringLiteral("Rent"), &memo), rent);
    // Lookup by name is case-sensitive, unlike the grouping of entries. "rent" is appended as a
    // third item beside "Rent" and "Food".
    EXPECT_NE(TLMSummarySubtotalItemNamed(&list, QStringLiteral("rent")), rent);
    EXPECT_EQ(list.size(), 3);
    // The memo's item renamed no longer answers for its old name.
    rent->setName(QStringLiteral("Lodging"));
    // The memo may still point at the renamed item, so its name has to be compared again before it
    // is returned; here a new "Rent" must be appended.
    EXPECT_NE(TLMSummarySubtotalItemNamed(&list, QStringLiteral("Rent"), &memo), rent);
    EXPECT_EQ(TLMSummarySubtotalItemNamed(nullptr, QStringLiteral("Rent")), nullptr);
    EXPECT_EQ(TLMSummarySubtotalItemNamed(&list, QString()), nullptr);
    EXPECT_EQ(food->name(), QStringLiteral("Food"));
}

TEST(SummarySubtotalLookups, PathsMakeTheirMissingNodes)
{
    TLMSummaryCategorySubtotalList tree;
    // Makes both Auto and Fuel but returns the last node of the path. The later path "Auto:Repair"
    // reuses Auto, so the top level ends with two nodes: Auto, holding two children, and the
    // nameless one for the null path. A null name in the flat lookup gives null instead.
    const auto fuel = TLMSummaryCategorySubtotalForPath(&tree, QStringLiteral("Auto:Fuel"));
    EXPECT_EQ(TLMSummaryCategorySubtotalForPath(&tree, QStringLiteral("Auto:Fuel")), fuel);
    TLMSummaryCategorySubtotalForPath(&tree, QStringLiteral("Auto:Repair"));
    const auto none = TLMSummaryCategorySubtotalForPath(&tree, QString());
    ASSERT_EQ(tree.size(), 2);
    EXPECT_EQ(tree.first()->children().size(), 2);
    EXPECT_EQ(none->name(), QString());
    EXPECT_EQ(TLMSummaryCategorySubtotalForPath(nullptr, QStringLiteral("Auto")), nullptr);

    TLMAccountEntryCategoryList categories;
    // Number 1 occurs twice on purpose: when idees repeat, the category later in the list is the
    // one returned.
    for (int number : {1, 2, 1}) {
        auto category = std::make_shared<TLMAccountEntryCategory>();
        category->setIdee(QVUIIDMake(0, number));
        categories.append(category);
    }
    EXPECT_EQ(TLMSummaryCategoryWithIdee(categories, QVUIIDMake(0, 1)), categories.last());
    EXPECT_EQ(TLMSummaryCategoryWithIdee(categories, QVUIIDMake(0, 5)), nullptr);
    EXPECT_EQ(TLMSummaryCategoryWithIdee({}, QVUIIDMake(0, 1)), nullptr);
}

} // namespace

/*
 * Checks how quick filter settings become an ordinary filter of one condition group, and what that
 * filter keeps of a list of entries. describe() prints the group, so a whole filter compares as
 * one text. The first test calls TLMQuickFilterMake directly; the others put the settings on an
 * account, which adds the dates of its entries, builds the filter and applies it to its own list
 * or a selected folder's. Ranges depend on the current day, so each test fixes the clock first.
 */
#include "model/TestRegisterEntries.h"
#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterConditionGroup.h"
#include "model/filters/TLMQuickFilter.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

// Today is Wednesday 15 May 2024.
const QDateTime kQuickFilterNow(QDate(2024, 5, 15), QTime(12, 0));

// "name: category/logic/qualifier/data; ..." of the filter's one group.
QString describe(const TLMFilter &filter)
{
    QStringList conditions;
    // Tested before first() is called, which needs a list that is not empty. Another number of
    // groups gives a text that matches no expectation.
    if (filter.conditionGroups().size() != 1)
        return QStringLiteral("groups: %1").arg(filter.conditionGroups().size());
    for (const auto &condition : filter.conditionGroups().first()->conditions())
        conditions.append(QStringLiteral("%1/%2/%3/%4")
                              .arg(condition->category())
                              .arg(condition->logic())
                              .arg(condition->qualifier())
                              .arg(condition->data()));
    return filter.name() + QStringLiteral(": ") + conditions.join(QStringLiteral("; "));
}

// The parameters stand in another order than the fields: the date type is third here and sixth in
// the struct. The defaults 25, 82, 92 and 102 add no condition, and the custom range is fixed at 1
// to 31 January 2024.
TLMQuickFilterSettings settings(int32_t textType, const QString &text, int32_t dateType = 25,
                                int32_t resolved = 82, int32_t taxDeductible = 92, int32_t reconciled = 102)
{
    return {textType, text, resolved, taxDeductible, reconciled, dateType, 20240101, 20240131};
}

// Split types 71 and 72 apply in All Accounts; in a single account type 71 falls back to General
// and keeps its text. State settings 80, 90 and 100 give conditions with logic 1, while 81, 91 and
// 101 give the same ones with logic 0. The other state values used here add none.
TEST(QuickFilter, SettingsBecomeConditionsInOrder)
{
    const TestClock clock{kQuickFilterNow};
    const TLMQuickFilterEntryDates entries{20230310, 20240720};
    struct Case
    {
        const char *name;
        TLMQuickFilterSettings settings;
        bool allAccounts;
        const char *expected;
    };
    // A range is two conditions with exclusive bounds, found by stepping the yyyymmdd number and
    // not the calendar: 1 to 31 January becomes above 20240100 and below 20240132. Neither bound
    // is a real date, but as numbers they compare correctly. The text condition comes first, then
    // the range, then the states.
    const Case cases[] = {
        {"amount text alone", settings(14, QStringLiteral("12.5")), false, "Amount: 11/1/6/12.5"},
        {"description", settings(10, QStringLiteral("a")), false, "Description: 0/1/6/a"},
        {"to/from", settings(11, QStringLiteral("a")), false, "To/From: 5/1/6/a"},
        {"type", settings(12, QStringLiteral("a")), false, "Type: 3/1/6/a"},
        {"notes", settings(13, QStringLiteral("a")), false, "Notes: 30/1/6/a"},
        {"check number", settings(15, QStringLiteral("a")), false, "Check Number: 10/1/6/a"},
        {"category", settings(16, QStringLiteral("a")), false, "Category: 8/1/6/a"},
        {"no text", settings(0, QString()), false, "General: 50/1/6/"},
        {"split type in an account", settings(71, QStringLiteral("a")), false, "General: 50/1/6/a"},
        {"split description in All Accounts", settings(71, QStringLiteral("a")), true,
         "Split Description: 0/1/6/a"},
        {"split category in All Accounts", settings(72, QStringLiteral("a")), true,
         "Split Category: 8/1/6/a"},
        {"custom range", settings(14, QStringLiteral("12.5"), 61), false,
         "Amount: 11/1/6/12.5; 1/1/2/20240100; 1/1/0/20240132"},
        {"first entry to today", settings(0, QString(), 20), false,
         "General: 50/1/6/; 1/1/2/20230309; 1/1/0/20240516"},
        {"first to last entry", settings(0, QString(), 60), false,
         "General: 50/1/6/; 1/1/2/20230309; 1/1/0/20240721"},
        {"today", settings(0, QString(), 21), false, "General: 50/1/6/; 1/1/2/20240514; 1/1/0/20240516"},
        {"this month", settings(0, QString(), 31), false, "General: 50/1/6/; 1/1/2/20240500; 1/1/0/20240532"},
        {"last quarter", settings(0, QString(), 42), false,
         "General: 50/1/6/; 1/1/2/20240100; 1/1/0/20240332"},
        {"year to date", settings(0, QString(), 53), false,
         "General: 50/1/6/; 1/1/2/20240100; 1/1/0/20240516"},
        {"no range", settings(0, QString(), 59), false, "General: 50/1/6/"},
        {"states kept", settings(0, QString(), 25, 80, 90, 100), false,
         "General: 50/1/6/; 90/1/130/; 90/1/160/; 90/1/140/"},
        {"states dropped", settings(0, QString(), 25, 81, 91, 101), false,
         "General: 50/1/6/; 90/0/130/; 90/0/160/; 90/0/140/"},
        {"other state values", settings(0, QString(), 25, 82, 89, 99), false, "General: 50/1/6/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto filter = TLMQuickFilterMake(c.settings, entries, c.allAccounts);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(describe(*filter), QString::fromUtf8(c.expected));
        EXPECT_EQ(filter->account(), nullptr);
    }
}

// The account builds from the stored settings of each list, with the dates of its entries; with
// none, the entry ranges are today.
TEST(QuickFilter, TheAccountBuildsEachListsFilter)
{
    const TestClock clock{kQuickFilterNow};
    TLMAccount account;
    account.setEntries({});
    account.setEntryFilterType(14);
    account.setEntryFilterData(QStringLiteral("12.5"));
    account.setEntryDateFilterType(60);
    account.setReconcileFilterType(16);
    account.setReconcileDateFilterType(20);
    account.setReconcileResolvedFilterType(81);
    // Ranges 60 (first to last entry) and 20 (first entry to today) both shrink to 15 May here,
    // hence the bounds 20240514 and 20240516.
    EXPECT_EQ(describe(*account.entryFilter()),
              QStringLiteral("Amount: 11/1/6/12.5; 1/1/2/20240514; 1/1/0/20240516"));
    EXPECT_EQ(describe(*account.reconcileFilter()),
              QStringLiteral("Category: 8/1/6/; 1/1/2/20240514; 1/1/0/20240516; 90/0/130/"));

    // The earliest date, 1 February, stands second, so taking the first entry's date would give a
    // wrong start.
    account.setEntries({makeRegisterEntry(1, 20240301, 1), makeRegisterEntry(2, 20240201, 1),
                        makeRegisterEntry(3, 20240401, 1)});
    // View type 1 answers the entry list's filter and 2 the reconcile list's. The first range ends
    // with the last entry, 1 April, the second with today, 15 May.
    EXPECT_EQ(describe(*account.filterForViewType(1)),
              QStringLiteral("Amount: 11/1/6/12.5; 1/1/2/20240200; 1/1/0/20240402"));
    EXPECT_EQ(describe(*account.filterForViewType(2)),
              QStringLiteral("Category: 8/1/6/; 1/1/2/20240200; 1/1/0/20240516; 90/0/130/"));
    // Each call builds a new filter. Both results are alive during the comparison, so different
    // addresses do mean two objects.
    EXPECT_NE(account.entryFilter(), account.entryFilter());
}

// The register's list: the quick filter over the selected folder's entries alone, or over the own
// list and then through the selected smart folder; the reconcile list uses its own settings.
TEST(QuickFilter, FilteredListsFollowTheSubAccount)
{
    const TestClock clock{kQuickFilterNow};
    const auto dates = [](const TLMAccountEntryList &list) {
        QStringList dates;
        for (const auto &entry : list)
            dates.append(QString::number(entry->date()));
        return dates.join(QLatin1Char(','));
    };
    TLMAccount account;
    account.setEntries({makeRegisterEntry(1, 20240101, 1), makeRegisterEntry(2, 20240215, 1),
                        makeRegisterEntry(3, 20240301, 1), makeRegisterEntry(4, 20240401, 1)});
    // Type 61 takes the two dates as an inclusive range: 1 March itself stays in, while 1 January
    // and 1 April fall out.
    account.setEntryDateFilterType(61);
    account.setEntryDateFilterStartDate(20240201);
    account.setEntryDateFilterEndDate(20240301);
    account.setReconcileDateFilterType(0);

    EXPECT_EQ(dates(account.entryFilteredEntries()), QStringLiteral("20240215,20240301"));
    EXPECT_EQ(dates(account.reconcileFilteredEntries()),
              QStringLiteral("20240101,20240215,20240301,20240401"));

    TLMFilter smartFolder;
    auto group = std::make_shared<TLMFilterConditionGroup>();
    group->setQualifier(1);
    // Keeps dates below 20240300, so of the two entries that the quick filter leaves, the one of 1
    // March goes.
    group->addConditionWithCategory(1, 1, 0, QStringLiteral("20240300"));
    smartFolder.addConditionGroup(group);
    // The account gets a bare address, so the smart folder has to outlive its selection.
    account.setSubAccount(&smartFolder);
    EXPECT_EQ(dates(account.entryFilteredEntries()), QStringLiteral("20240215"));

    TLMAccountFolder folder;
    folder.setEntries({makeRegisterEntry(5, 20240105, 1), makeRegisterEntry(6, 20240220, 1)});
    account.setSubAccount(&folder);
    // Neither 15 February nor 1 March appears: the folder's entries replace the account's. The
    // range still applies and drops 5 January.
    EXPECT_EQ(dates(account.entryFilteredEntries()), QStringLiteral("20240220"));
    EXPECT_EQ(dates(account.reconcileFilteredEntries()), QStringLiteral("20240105,20240220"));
}

// The list is what the quick filter itself keeps, whatever its settings: also when the filter was
// made before an entry dated after all the others joined the account, which its range leaves out.
TEST(QuickFilter, FilteredListsAreWhatTheFilterKeeps)
{
    const TestClock clock{kQuickFilterNow};
    struct Case
    {
        const char *name;
        TLMQuickFilterSettings settings;
    };
    const Case cases[] = {
        {"nothing narrows", settings(0, QString(), 60)},
        {"empty text of one field", settings(15, QStringLiteral(""), 60)},
        {"search text", settings(14, QStringLiteral("2"), 60)},
        {"first entry through today", settings(0, QString(), 20)},
        {"custom range", settings(0, QString(), 61)},
        {"not cleared only", settings(0, QString(), 60, 81)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLMAccount account;
        account.setEntries({makeRegisterEntry(1, 20240110, 2), makeRegisterEntry(2, 20240301, -3),
                            makeRegisterEntry(3, 20240120, 5)});
        account.setEntryFilterType(c.settings.filterType);
        account.setEntryFilterData(c.settings.filterData);
        account.setEntryResolvedFilterType(c.settings.resolvedFilterType);
        account.setEntryTaxDeductibleFilterType(c.settings.taxDeductibleFilterType);
        account.setEntryReconciledFilterType(c.settings.reconciledFilterType);
        account.setEntryDateFilterType(c.settings.dateFilterType);
        account.setEntryDateFilterStartDate(c.settings.dateFilterStartDate);
        account.setEntryDateFilterEndDate(c.settings.dateFilterEndDate);
        // Held across the change below: its range was fixed by the three entries present now.
        const std::shared_ptr<TLMFilter> filter = account.entryFilter();
        EXPECT_EQ(account.filteredEntries(filter), filter->filterEntries(account.entries()));

        TLMAccountEntryList later = account.entries();
        later.append(makeRegisterEntry(4, 20240410, 2));
        account.setEntries(later);
        // With range 60 the old filter ends at 1 March and rejects the new entry of 10 April, so
        // answering the whole list because the settings seem to narrow nothing would be wrong.
        EXPECT_EQ(account.filteredEntries(filter), filter->filterEntries(account.entries()));
        // A filter built now reaches 10 April under range 60, and the list that the account
        // filters by itself must be just as long.
        EXPECT_EQ(account.entryFilteredEntries().size(),
                  account.entryFilter()->filterEntries(account.entries()).size());
    }
}

} // namespace

/*
 * Builds schedules from a compact rule, asks them for dates and entries, and compares the answers
 * with dates worked out by hand. The table-driven tests pass through one builder, which sets up
 * the rule and then commits the dates that are already used up. One table covers the occurrences
 * in a range, the other the single next date. The remaining tests cover what surrounds the dates:
 * the account's switch, the entries made from occurrences, the list of committed dates, and two
 * cached answers that change only after an explicit step.
 */
#include "model/accounts/TLMAccount.h"
#include "model/schedules/TLMAccountSchedule.h"

#include "support/TestClock.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using Dates = std::vector<int32_t>;

// The cases fill this by position, so the order of the fields is part of every table row: a field
// put in the middle would silently shift the numbers after it. New fields belong at the end, with
// a default.
struct DateRule
{
    // Dates are decimal year, month and day: 20240229 is 29 February 2024. The repetition is
    // counted from this date, not from the start of the range asked for.
    int32_t start;
    // In the cases, 0 is once, 1 daily, 2 weekly, 4 monthly, 5 yearly, 6 the last day of each
    // month, 10 quarterly and 11 the last day of each quarter. 20 to 24 are every so many days,
    // weeks, months, years and quarters. A code that is not known, such as 7, gives no dates.
    int32_t code;
    // Steps run from the start: every 3 days from 1 January gives 1, 4, 7 and 10, so a range from
    // 5 to 12 January holds 7 and 10. Zero and negative intervals must give no dates.
    int32_t interval = 1;
    // Decides how the next two fields are read. With 10, data holds days of the month, bit 0 being
    // the 1st, so 1 << 30 is the 31st. With 0, the qualifier holds ordinals and data the kinds of
    // day they count. The case with 5 expects no date.
    int32_t form = 10;
    int32_t qualifier = 1;
    int32_t data = 0;
    // With 2, the next field is a number of times; with 3, it is a last date, itself included.
    int32_t untilType = TLMAccountSchedule::Forever;
    int32_t until = 1;
    // With 1, an occurrence on a Saturday moves back to Friday; with 2, it moves on to Monday.
    int32_t weekendRule = 0;
};

// The schedule belongs to no account until a test adds it to one, so the date rules are tested
// without any account settings.
std::shared_ptr<TLMAccountSchedule> makeRuleSchedule(const DateRule &rule, const Dates &committed = {})
{
    auto schedule = std::make_shared<TLMAccountSchedule>();
    schedule->setIdee(QVUIIDMake(8, 1));
    schedule->setDate(rule.start);
    schedule->setRepeatIntervalType(rule.code);
    schedule->setRepeatInterval(rule.interval);
    schedule->setCustomIntervalType(rule.form);
    schedule->setCustomIntervalQualifier(rule.qualifier);
    schedule->setCustomIntervalData(rule.data);
    schedule->setRepeatUntilType(rule.untilType);
    schedule->setRepeatUntil(rule.until);
    schedule->setAlternateDayStyle(rule.weekendRule);
    for (const int32_t date : committed) {
        TLMAccountEntry entry;
        // The last three digits of the date serve as the number, so the dates of one list need
        // different ones: 20240102 gives 102, and so would 20241102.
        entry.setIdee(QVUIIDMake(9, date % 1000));
        entry.setDate(date);
        // The entry is gone after this turn of the loop, so the schedule has to take what it needs
        // from it during the call.
        schedule->commitEntry(&entry);
    }
    return schedule;
}

// Weekdays are bits counted from Sunday, so several can be joined: onMonday | onThursday is 2 + 16
// = 18.
constexpr int32_t onSunday = 1 << 0, onMonday = 1 << 1, onThursday = 1 << 4;
// Ordinals are bits too: the first is bit 0, the thirteenth bit 12, and the last has bit 15 to
// itself. In a yearly rule the months follow from bit 16, so January is 1 << 16 and July 1 << 22.
constexpr int32_t first = 1 << 0, last = 0x8000;

// Both ends of the range count, but they are not simply a filter on the expected dates. Saturday
// 15 June under weekend rule 2 is found by a range ending on the 15th, although it is given as
// Monday the 17th; a range ending on the 14th leaves it out. Under rule 1 the range ending on the
// 14th does hold it, as it has moved to that Friday.
struct DatesCase
{
    const char *name;
    DateRule rule;
    int32_t from;
    int32_t to;
    Dates expected;
    // Stands last and has a default, so that cases without committed dates can leave it out.
    Dates committed = {};
};

class ScheduleDates : public testing::TestWithParam<DatesCase>
{
};

// The whole list is compared, so order, gaps and extra dates all matter. Committed dates are left
// out of the result but still use up a number of times: daily, five times from 1 January, with the
// first three committed, leaves the 4th and 5th. Weeks are stepped from the week of the start:
// every two weeks from Wednesday 3 January gives Thursday the 4th, then Monday the 15th.
TEST_P(ScheduleDates, GivesTheOccurrencesOfTheRange)
{
    const DatesCase &test = GetParam();
    const auto schedule = makeRuleSchedule(test.rule, test.committed);
    EXPECT_EQ(schedule->entryDatesFromDate(test.from, test.to), test.expected);
}

// 2023 is a common year, 2024 a leap year; 3 January 2024 is a Wednesday, 15 June 2024 a Saturday.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScheduleDates,
    testing::Values(
        DatesCase{"MonthlyFrom31JanuarySkipsShortMonths",
                  {20230131, 4},
                  20230101,
                  20230531,
                  {20230131, 20230331, 20230531}},
        DatesCase{"MonthlyFrom29JanuaryHasFebruaryInLeapYearsOnly",
                  {20230129, 4},
                  20230101,
                  20240331,
                  {20230129, 20230329, 20230429, 20230529, 20230629, 20230729, 20230829, 20230929, 20231029,
                   20231129, 20231229, 20240129, 20240229, 20240329}},
        DatesCase{"YearlyFrom29FebruaryFallsBackTo28",
                  {20240229, 5},
                  20240101,
                  20281231,
                  {20240229, 20250228, 20260228, 20270228, 20280229}},
        DatesCase{
            "LastDayOfTheMonth", {20230115, 6}, 20230101, 20230430, {20230131, 20230228, 20230331, 20230430}},
        DatesCase{"LastDayOfTheQuarter",
                  {20230215, 11},
                  20230101,
                  20231231,
                  {20230331, 20230630, 20230930, 20231231}},
        DatesCase{
            "QuarterlyOnTheStartsDay", {20230131, 10}, 20230101, 20231231, {20230131, 20230731, 20231031}},
        DatesCase{"WeeklyInsideARangeAfterTheStart", {20240103, 2}, 20240110, 20240120, {20240110, 20240117}},
        DatesCase{
            "EveryThreeDaysFromALaterFrom", {20240101, 20, 3}, 20240105, 20240112, {20240107, 20240110}},
        DatesCase{"EveryTwoWeeksOnMondayAndThursday",
                  {20240103, 21, 2, 10, 1, onMonday | onThursday},
                  20240103,
                  20240201,
                  {20240104, 20240115, 20240118, 20240129, 20240201}},
        DatesCase{"FirstAndLastMondayOfEveryMonth",
                  {20240101, 22, 1, 0, first | last, onMonday},
                  20240101,
                  20240331,
                  {20240101, 20240129, 20240205, 20240226, 20240304, 20240325}},
        DatesCase{"The31stOnlyInLongMonths",
                  {20240101, 22, 1, 10, 1, 1 << 30},
                  20240101,
                  20240630,
                  {20240131, 20240331, 20240531}},
        DatesCase{"EveryYearInJanuaryAndJulyOnTheLastWeekday",
                  {20240101, 23, 1, 0, last | (1 << 16) | (1 << 22), 1 << 8},
                  20240101,
                  20251231,
                  {20240131, 20240731, 20250131, 20250731}},
        DatesCase{"ThirteenthSundayOfAQuarterWithTwelve",
                  {20180101, 24, 1, 0, 1 << 12, onSunday},
                  20180101,
                  20180630,
                  {20180624}},
        DatesCase{"WeekendRuleOneMovesBackToFriday",
                  {20240115, 4, 1, 10, 1, 0, 1, 1, 1},
                  20240601,
                  20240614,
                  {20240614}},
        DatesCase{"WeekendRuleTwoFindsTheMondayFromSaturday",
                  {20240115, 4, 1, 10, 1, 0, 1, 1, 2},
                  20240601,
                  20240615,
                  {20240617}},
        DatesCase{
            "WeekendRuleTwoLeavesItOutOnFriday", {20240115, 4, 1, 10, 1, 0, 1, 1, 2}, 20240601, 20240614, {}},
        DatesCase{"NumberOfTimesCountsCommittedOnes",
                  {20240101, 1, 1, 10, 1, 0, 2, 5},
                  20240101,
                  20240131,
                  {20240104, 20240105},
                  {20240101, 20240102, 20240103}},
        DatesCase{"NumberOfTimesReached",
                  {20240101, 1, 1, 10, 1, 0, 2, 3},
                  20240101,
                  20240131,
                  {},
                  {20240101, 20240102, 20240103}},
        DatesCase{"UntilADateStopsThere",
                  {20240101, 2, 1, 10, 1, 0, 3, 20240115},
                  20240101,
                  20240331,
                  {20240101, 20240108, 20240115}},
        DatesCase{
            "UntilADateBeforeTheStart", {20240101, 2, 1, 10, 1, 0, 3, 20231231}, 20240101, 20240331, {}},
        DatesCase{"CommittedDatesNeverComeBack",
                  {20240101, 1},
                  20240101,
                  20240104,
                  {20240101, 20240103},
                  {20240102, 20240104}},
        DatesCase{"OnceWhileNothingIsCommitted", {20240105, 0}, 20240101, 20241231, {20240105}},
        DatesCase{"OnceNoMoreOnceCommitted", {20240105, 0}, 20240101, 20241231, {}, {20240105}},
        DatesCase{"ReversedRange", {20240101, 1}, 20240110, 20240101, {}},
        DatesCase{"RangeBeforeTheStart", {20240101, 1}, 20231201, 20231231, {}},
        DatesCase{"UnknownCode", {20240101, 7}, 20240101, 20241231, {}},
        DatesCase{"EveryZeroDays", {20240101, 20, 0}, 20240101, 20241231, {}},
        DatesCase{"EveryMinusOneWeeks", {20240101, 21, -1, 10, 1, onMonday}, 20240101, 20241231, {}},
        DatesCase{"EveryZeroMonths", {20240101, 22, 0, 10, 1, 1}, 20240101, 20241231, {}},
        DatesCase{"EveryZeroYears", {20240101, 23, 0, 10, 1 << 16, 1}, 20240101, 20241231, {}},
        DatesCase{"EveryZeroQuarters", {20240101, 24, 0, 0, first, onSunday}, 20240101, 20241231, {}}),
    [](const testing::TestParamInfo<DatesCase> &info) { return std::string(info.param.name); });

// This day has 23 hours. Midnight on 8 March to midnight on 11 March is 71 hours, so days counted
// as whole spans of 24 hours would be one short.
TEST(ScheduleDatesAcrossSummerTime, EveryDayIsCountedOnce)
{
    // Summer time begins in New York at 2:00 on Sunday 10 March 2024: that midnight exists, the
    // next hour does not.
    const TestClock clock(QDateTime(QDate(2024, 3, 10), QTime(3, 30), QTimeZone("America/New_York")));
    const auto schedule = makeRuleSchedule({20240308, 1});
    EXPECT_EQ(schedule->entryDatesFromDate(20240308, 20240312),
              (Dates{20240308, 20240309, 20240310, 20240311, 20240312}));
    // Pending occurrences run up to today, which is 10 March on this clock: the 8th, 9th and 10th.
    EXPECT_EQ(schedule->numberOfPendingScheduledEntries(), 3);
}

// The switch is on the account, and the schedule itself is left unchanged, so each of its answers
// has to respect the account it was added to. No next date is told by -1.
TEST(ScheduleDates, AnAccountWithSchedulesDisabledHasNone)
{
    TLMAccount account;
    const auto schedule = makeRuleSchedule({20240101, 1});
    account.addSchedule(schedule);
    account.setSchedulesDisabled(true);
    EXPECT_TRUE(schedule->entryDatesFromDate(20240101, 20240110).empty());
    EXPECT_EQ(schedule->nextEntryDate(), -1);
    EXPECT_EQ(schedule->numberOfPendingScheduledEntries(), 0);
    EXPECT_EQ(account.numberOfPendingScheduledEntriesForDate(20240110), 0);
}

// Evaluating runs from the start up to the given day, so 2 January gives two entries and the
// second is that day's. The entries know their account, yet the account's own list must stay
// empty: evaluating does not enter anything.
TEST(ScheduleEntries, AnOccurrenceIsTheSchedulesEntryOnItsDateAndScheduled)
{
    TLMAccount account;
    const auto schedule = makeRuleSchedule({20240101, 1});
    schedule->setAmount(-5);
    schedule->setToFrom(QStringLiteral("Bakery"));
    account.addSchedule(schedule);
    const auto entries = schedule->evaluateForDate(QDateTime(QDate(2024, 1, 2), QTime(12, 0)));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1]->date(), 20240102);
    EXPECT_EQ(entries[1]->amount(), -5);
    EXPECT_EQ(entries[1]->toFrom(), QStringLiteral("Bakery"));
    EXPECT_TRUE(entries[1]->isScheduled());
    EXPECT_EQ(entries[1]->account(), &account);
    EXPECT_EQ(entries[1]->idee().number, 1);
    EXPECT_TRUE(account.entries().isEmpty());
}

// Entries made for a range must equal those made one date at a time. The schedule's fields are
// given values of their own, so that one carried over by only one of the two ways shows up as a
// difference.
TEST(ScheduleEntries, EveryOccurrenceOfARangeIsTheSchedulesEntry)
{
    const TestClock clock(QDateTime(QDate(2024, 1, 10), QTime(12, 0)));
    TLMAccount account;
    const auto schedule = makeRuleSchedule({20240101, 1});
    schedule->setAmount(-5);
    schedule->setIsDebit(true);
    schedule->setIsCheck(true);
    schedule->setCheckNumber(120);
    schedule->setToFrom(QStringLiteral("Bakery"));
    schedule->setDescription(QStringLiteral("Bread"));
    schedule->setNotes(QStringLiteral("Rye"));
    schedule->setType(QVUIIDMake(3, 4));
    schedule->setCategory(QVUIIDMake(5, 6));
    account.addSchedule(schedule);
    const auto entries = schedule->entriesFromDate(20240101, 20240103);
    ASSERT_EQ(entries.size(), 3);
    for (const auto &entry : entries) {
        QVariantMap made = entry->asDictionary();
        QVariantMap expected = schedule->entryForDate(entry->date())->asDictionary();
        // The two entries are made at separate moments, so their modification times are no part of
        // the comparison.
        made.remove(QStringLiteral("modifiedDate"));
        expected.remove(QStringLiteral("modifiedDate"));
        EXPECT_EQ(made, expected) << entry->date();
        EXPECT_EQ(entry->account(), &account);
    }
}

struct NextDateCase
{
    const char *name;
    DateRule rule;
    // -1 where no occurrence is left.
    int32_t expected;
    Dates committed = {};
};

class ScheduleNextDate : public testing::TestWithParam<NextDateCase>
{
};

// Today is well after most of the starts, which shows that the next date is not limited to the
// future: an uncommitted 31 January 2023 is still next in June 2024. The cached date is read after
// the call that works it out, and the two must agree.
TEST_P(ScheduleNextDate, IsTheEarliestUncommittedOccurrence)
{
    const TestClock clock(QDateTime(QDate(2024, 6, 20), QTime(12, 0)));
    const NextDateCase &test = GetParam();
    const auto schedule = makeRuleSchedule(test.rule, test.committed);
    EXPECT_EQ(schedule->nextEntryDate(), test.expected);
    EXPECT_EQ(schedule->cachedNextEntryDate(), test.expected);
}

// Some rules can never give a date, and the search has to end all the same: every twelve months
// from June always lands on June, which has no 31st. An until date is held against the date before
// the weekend rule moves it, so 15 June as the last date still gives Monday the 17th.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScheduleNextDate,
    testing::Values(
        NextDateCase{"MonthlyFrom31JanuaryWithJanuaryCommitted", {20230131, 4}, 20230331, {20230131}},
        NextDateCase{"AnOverdueOccurrenceStaysNext", {20230131, 4}, 20230131},
        NextDateCase{"OnceUntilCommitted", {20240105, 0}, 20240105},
        NextDateCase{"OnceCommitted", {20240105, 0}, -1, {20240105}},
        NextDateCase{
            "NumberOfTimesReached", {20240101, 1, 1, 10, 1, 0, 2, 3}, -1, {20240101, 20240102, 20240103}},
        NextDateCase{
            "UntilADateAllCommitted", {20240101, 2, 1, 10, 1, 0, 3, 20240108}, -1, {20240101, 20240108}},
        NextDateCase{"UntilADateBeforeTheStart", {20240101, 2, 1, 10, 1, 0, 3, 20231231}, -1},
        NextDateCase{"WeekendRuleTwoOnTheUntilDate", {20240615, 4, 1, 10, 1, 0, 3, 20240615, 2}, 20240617},
        NextDateCase{"CustomWeeksFromTheEngine",
                     {20240103, 21, 2, 10, 1, onMonday | onThursday},
                     20240115,
                     {20240104}},
        NextDateCase{"The31stEveryTwelveMonthsFromJune", {20240601, 22, 12, 10, 1, 1 << 30}, -1},
        NextDateCase{"CustomWeeksWithNoWeekday", {20240101, 21, 1, 10, 1, 0}, -1},
        NextDateCase{"EveryZeroDays", {20240101, 20, 0}, -1},
        NextDateCase{"EveryMinusTwoQuarters", {20240101, 24, -2, 0, first, onSunday}, -1},
        NextDateCase{"UnknownForm", {20240101, 22, 1, 5, 1, 1}, -1}),
    [](const testing::TestParamInfo<NextDateCase> &info) { return std::string(info.param.name); });

// Committing an entry does not refresh the next date by itself. After 1 January is committed the
// old answer stays, and only recacheNextEntryDate lets the 2nd come out, so code that commits and
// then needs the next date has to call it.
TEST(ScheduleNextDate, StaysCachedUntilMarkedStale)
{
    const auto schedule = makeRuleSchedule({20240101, 1});
    EXPECT_EQ(schedule->nextEntryDate(), 20240101);
    TLMAccountEntry entry;
    entry.setDate(20240101);
    schedule->commitEntry(&entry);
    EXPECT_EQ(schedule->nextEntryDate(), 20240101);
    schedule->recacheNextEntryDate();
    EXPECT_EQ(schedule->nextEntryDate(), 20240102);
}

// The dates are committed out of order, and 10 January twice. The records must come out by date,
// and the first commit of a date wins: number 2 stays and number 4 is dropped. The dates need not
// be ones the rule gives, as this schedule falls on the 1st of each month.
TEST(ScheduleCommittedOccurrences, StaySortedAndOnePerDate)
{
    const auto schedule = makeRuleSchedule({20240101, 4});
    // Asked before anything is committed, so the lookup also has to cope with an empty list.
    EXPECT_FALSE(schedule->dateIsCommitted(20240110));
    for (const auto &[date, number] : {std::pair{20240310, 1}, {20240110, 2}, {20240210, 3}, {20240110, 4}}) {
        TLMAccountEntry entry;
        entry.setIdee(QVUIIDMake(9, number));
        entry.setLinkedEntry(QVUIIDMake(7, number));
        entry.setDate(date);
        schedule->commitEntry(&entry);
    }
    // A null entry must leave the list as it is.
    schedule->commitEntry(nullptr);
    QList<std::pair<int32_t, int32_t>> records;
    for (const TLMCommittedEntryRecord &record : schedule->committedEntries())
        records.append({record.committedDate(), record.entry().number});
    EXPECT_EQ(records, (QList<std::pair<int32_t, int32_t>>{{20240110, 2}, {20240210, 3}, {20240310, 1}}));
    EXPECT_EQ(schedule->committedEntries().constFirst().linkedEntry().number, 2);
    EXPECT_TRUE(schedule->dateIsCommitted(20240210));
    // A near miss between two records, then one before the first and one after the last: a search
    // in a sorted list must not take a neighbour for a match.
    EXPECT_FALSE(schedule->dateIsCommitted(20240209));
    EXPECT_FALSE(schedule->dateIsCommitted(20240109));
    EXPECT_FALSE(schedule->dateIsCommitted(20240311));
    schedule->uncommitDate(20240210);
    EXPECT_FALSE(schedule->dateIsCommitted(20240210));
    EXPECT_EQ(schedule->committedEntries().size(), 2);
}

// The count without a date stops at today, 10 January, so the schedule starting on the 11th has
// none. With a date it goes as far as that date, even past today: up to the 12th there are five
// from the 8th and two from the 11th, 7 in all.
TEST(SchedulePendingCount, CountsUpToTodayAndFollowsTheModificationTime)
{
    const TestClock clock(QDateTime(QDate(2024, 1, 10), QTime(12, 0)));
    TLMAccount account;
    const auto daily = makeRuleSchedule({20240108, 1});
    const auto later = makeRuleSchedule({20240111, 1});
    // The builder gives every schedule the same id, so the second one in an account needs its own.
    later->setIdee(QVUIIDMake(8, 2));
    account.addSchedule(daily);
    account.addSchedule(later);
    EXPECT_EQ(daily->numberOfPendingScheduledEntries(), 3);
    EXPECT_EQ(later->numberOfPendingScheduledEntries(), 0);
    EXPECT_EQ(account.numberOfPendingScheduledEntries(), 3);
    EXPECT_EQ(account.numberOfPendingScheduledEntriesForDate(20240112), 7);
    EXPECT_TRUE(account.hasPendingScheduledEntries());

    TLMAccountEntry entry;
    entry.setDate(20240110);
    daily->commitEntry(&entry);
    EXPECT_EQ(daily->numberOfPendingScheduledEntries(), 3) << "cached until the schedule is stamped";
    // The count is kept until the modification time differs. The clock may stand still in a test,
    // so the time is moved on by one instead of being set to now; the committed 10th then drops
    // out and leaves 2.
    daily->setModifiedDate(daily->modifiedDate() + 1);
    EXPECT_EQ(daily->numberOfPendingScheduledEntries(), 2);
}

} // namespace

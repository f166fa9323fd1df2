/*
 * Checks the English sentence built from a schedule's repeat settings, and how a table of
 * schedules orders its rows and keeps the selection. Each sentence rule goes through the setters
 * into a fresh schedule, and the description is compared whole. The table tests start from three
 * schedules whose dates and amounts give different orders. Sort and selection are saved in a
 * preferences object, which a test must hand to the list before it relies on them.
 */
#include "model/preferences/TLMAccountPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "model/schedules/TLMScheduleTableList.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

struct DescribedRule
{
    // Ends up in the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    // Filled by position, so two swapped values still compile and test another rule.
    int32_t code, interval, form, qualifier, data;
    const char *sentence;
};

class ScheduleDescription : public testing::TestWithParam<DescribedRule>
{
};

TEST_P(ScheduleDescription, SpellsOutTheRule)
{
    const DescribedRule &rule = GetParam();
    TLMAccountSchedule schedule;
    schedule.setRepeatIntervalType(rule.code);
    schedule.setRepeatInterval(rule.interval);
    schedule.setCustomIntervalType(rule.form);
    schedule.setCustomIntervalQualifier(rule.qualifier);
    schedule.setCustomIntervalData(rule.data);
    EXPECT_EQ(schedule.customScheduleDescription(), QString::fromUtf8(rule.sentence));
}

// One bit per weekday, counted from Sunday: the 0x41 used below is 0x1 for Sunday plus 0x40 for
// Saturday.
constexpr int32_t monday = 0x2, tuesday = 0x4, wednesday = 0x8, thursday = 0x10, friday = 0x20;

// Codes 21 to 24 repeat by week, month, year and quarter. With form 10, data bit n-1 is day n of
// the month, so 1 << 14 reads 15th. With form 0 the low qualifier bits are ordinals, 0x2 | 0x8
// giving 2nd and 4th and 0x8000 last, while data holds the weekdays or a kind of day. Yearly rules
// keep months from qualifier bit 16 up, so 1 << 18 is March.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScheduleDescription,
    testing::Values(
        DescribedRule{"OneWeekday", 21, 1, 0, 0, monday, "Every week on Monday"},
        DescribedRule{"TwoWeekdaysEveryTwoWeeks", 21, 2, 0, 0, monday | thursday,
                      "Every 2 weeks on Monday and Thursday"},
        DescribedRule{"ThreeWeekdaysWithOneComma", 21, 1, 0, 0, monday | wednesday | friday,
                      "Every week on Monday, Wednesday and Friday"},
        DescribedRule{"WeekendEnds", 21, 1, 0, 0, 0x41, "Every week on Sunday and Saturday"},
        DescribedRule{"DaysOfTheMonth", 22, 1, 10, 0, 0x1 | (1 << 14) | (1 << 30),
                      "Every month on the 1st, 15th and 31st"},
        DescribedRule{"DaysEveryThreeMonths", 22, 3, 10, 0, 0x1 | (1 << 14),
                      "Every 3 months on the 1st and 15th"},
        DescribedRule{"OrdinalWeekdays", 22, 1, 0, 0x2 | 0x8, tuesday,
                      "Every month on the 2nd and 4th Tuesday"},
        DescribedRule{"FirstAndLast", 22, 1, 0, 0x1 | 0x8000, monday | friday,
                      "Every month on the 1st and last Monday and Friday"},
        DescribedRule{"LastWeekendDay", 22, 1, 0, 0x8000, 0x200, "Every month on the last weekend day"},
        DescribedRule{"YearOnADay", 23, 1, 10, 1 << 18, 0x1, "Every year in March on the 1st"},
        DescribedRule{"YearsOnLastWeekday", 23, 2, 0, (1 << 16) | (1 << 22) | 0x8000, 0x100,
                      "Every 2 years in January and July on the last weekday"},
        DescribedRule{"QuarterThirteenth", 24, 1, 0, 1 << 12, friday, "Every quarter on the 13th Friday"},
        DescribedRule{"QuartersFirstDay", 24, 2, 0, 0x1, 0x80, "Every 2 quarters on the 1st day"},
        DescribedRule{"MonthlyPresetHasNone", 4, 1, 10, 1, 1, ""},
        DescribedRule{"OnceHasNone", 0, 1, 10, 1, 1, ""}),
    [](const testing::TestParamInfo<DescribedRule> &info) { return std::string(info.param.name); });

// Schedules of one account, with a next occurrence each (none for a used-up one).
std::shared_ptr<TLMAccountSchedule> scheduleNext(int32_t start, bool usedUp, int32_t number,
                                                 double amount = 0)
{
    auto schedule = std::make_shared<TLMAccountSchedule>();
    schedule->setIdee(QVUIIDMake(1, number));
    schedule->setDate(start);
    schedule->setAmount(amount);
    schedule->setRepeatIntervalType(TLMAccountSchedule::Once);
    // A repeat that ends before it starts leaves no occurrence. Dates are decimal year, month and
    // day, so start - 1 is the previous day only if start isn't the first of a month: 20260310
    // gives 20260309.
    if (usedUp) {
        schedule->setRepeatUntilType(TLMAccountSchedule::UntilDate);
        schedule->setRepeatUntil(start - 1);
    }
    return schedule;
}

// Returns only the number half of each identifier; the creator is lost.
QList<int32_t> scheduleNumbers(const TLMScheduleTableList &list)
{
    QList<int32_t> numbers;
    for (const auto &schedule : list.schedules())
        numbers.append(schedule->idee().number);
    return numbers;
}

class TLMScheduleTableListTest : public testing::Test
{
protected:
    TestClock clock{QDateTime(QDate(2026, 3, 1), QTime(17, 0), Qt::UTC)};
    TLMScheduleTableList list;
    std::shared_ptr<TLMAccountPreferences> preferences = std::make_shared<TLMAccountPreferences>();
    void SetUp() override
    {
        // 20 March, none, 5 March.
        list.setSchedules({scheduleNext(20260320, false, 1, 5), scheduleNext(20260310, true, 2, -7),
                           scheduleNext(20260305, false, 3, 2)});
    }
};

// Descending is the exact reverse, so the schedule without a next date then comes first.
TEST_F(TLMScheduleTableListTest, NextDatesSortWithoutANextDateLast)
{
    list.sortBy(TLMScheduleTableList::dateSort, false);
    EXPECT_EQ(scheduleNumbers(list), (QList<int32_t>{3, 1, 2}));
    list.sortBy(TLMScheduleTableList::dateSort, true);
    EXPECT_EQ(scheduleNumbers(list), (QList<int32_t>{2, 1, 3}));
}

// Ties go by creator, then number: (1,4), (1,9), (2,1). Descending reverses the ties too.
TEST_F(TLMScheduleTableListTest, EqualNextDatesGoByIdentifier)
{
    TLMScheduleTableList same;
    auto a = scheduleNext(20260320, false, 9);
    auto b = scheduleNext(20260320, false, 4);
    auto c = scheduleNext(20260320, false, 1);
    c->setIdee(QVUIIDMake(2, 1));
    same.setSchedules({a, c, b});
    same.sortBy(TLMScheduleTableList::dateSort, false);
    EXPECT_EQ(scheduleNumbers(same), (QList<int32_t>{4, 9, 1}));
    same.sortBy(TLMScheduleTableList::dateSort, true);
    EXPECT_EQ(scheduleNumbers(same), (QList<int32_t>{1, 9, 4}));
}

TEST_F(TLMScheduleTableListTest, AHeaderClickFlipsTheDirectionAndKeepsTheSelection)
{
    list.setAccountPreferences(preferences);
    const QString table = TLMScheduleTableList::tableIdentifier();
    // The result is true when the new order is descending: schedules 1, 3, 2 have the amounts 5,
    // 2, -7.
    EXPECT_TRUE(list.clickedColumn(QStringLiteral("amount"), {0}));
    EXPECT_EQ(scheduleNumbers(list), (QList<int32_t>{1, 3, 2}));
    EXPECT_EQ(preferences->selectedColumnIdentifierForTableIdentifier(table), QStringLiteral("amount"));
    EXPECT_EQ(list.rowsOfSavedSelection(), (QList<qint64>{0}));
    // The same header again reverses; another column flips the direction too.
    EXPECT_FALSE(list.clickedColumn(QStringLiteral("amount"), {2}));
    // Schedule 2 was in row 2 when clicked; the reversal moves it to row 0, and the saved
    // selection follows it.
    EXPECT_EQ(scheduleNumbers(list), (QList<int32_t>{2, 3, 1}));
    EXPECT_EQ(list.rowsOfSavedSelection(), (QList<qint64>{0}));
    // A column outside the table sorts by date.
    EXPECT_TRUE(list.clickedColumn(QStringLiteral("nothing"), {}));
    EXPECT_EQ(scheduleNumbers(list), (QList<int32_t>{2, 1, 3}));
    EXPECT_FALSE(list.clickedColumn(QStringLiteral("date"), {}));
    // A new list of the same schedules comes in the saved order.
    list.setSchedules({list.schedules().at(2), list.schedules().at(0), list.schedules().at(1)});
    EXPECT_EQ(scheduleNumbers(list), (QList<int32_t>{3, 1, 2}));
}

TEST_F(TLMScheduleTableListTest, ASavedSelectionMissingAScheduleSelectsTheFirstRow)
{
    list.setAccountPreferences(preferences);
    const QString table = TLMScheduleTableList::tableIdentifier();
    preferences->setSelectedIdees(TLMScheduleTableList::ideesOfSchedules({list.schedules().at(1)}), table);
    EXPECT_EQ(list.rowsOfSavedSelection(), (QList<qint64>{1}));
    // Holding the shared pointer keeps the removed schedule alive for the lookup at the end.
    const auto gone = list.schedules().at(1);
    list.removeSchedule(gone.get());
    EXPECT_EQ(list.rowsOfSavedSelection(), (QList<qint64>{0}));
    EXPECT_EQ(list.rowOfSchedule(gone.get()), -1);
}

// The expected row is the smaller of lowest and remaining - 1: with 2 and 2, row 2 no longer
// exists and row 1 is taken; with 0 and 0 the result is -1, no row.
TEST(TLMScheduleTableListRemoval, TheSelectionStaysNearTheRemovedRows)
{
    struct Case
    {
        const char *name;
        qint64 lowest, remaining, expected;
    };
    const Case cases[] = {{"RowBelowTakesItsPlace", 1, 3, 1},
                          {"LastRowsGoneSelectsNewLast", 2, 2, 1},
                          {"EverythingGone", 0, 0, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(TLMScheduleTableList::rowAfterRemoval(c.lowest, c.remaining), c.expected) << c.name;
}

} // namespace

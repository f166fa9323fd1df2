/*
 * Checks which days a date condition keeps, by running it over a register with one entry per day
 * and reducing the result to its first and last day. The relative qualifiers count from today, so
 * each case sets up a test clock before it filters. Later tests use small registers of their own
 * for creation and change times, which are stored as seconds and must first be turned into a day,
 * including values that are no date at all.
 */
#include "model/filters/TLMFilterCondition.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/TestFilterRegister.h"
#include "support/TestClock.h"
#include "support/TestLogCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One entry for every day from 2021 to 2027; a case names the first and the last day kept and the
// keeping must be one unbroken run of days.
class FilterDates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Days are added in ascending order, which keptRun needs to take the first and last kept
        // entry as the ends of the run. Dates are stored as one number: 17 January 2024 is 2024 *
        // 10000 + 1 * 100 + 17 = 20240117.
        for (QDate day(2021, 1, 1); day <= QDate(2027, 12, 31); day = day.addDays(1)) {
            auto entry = r.add(QString());
            entry->setDate(day.year() * 10000 + day.month() * 100 + day.day());
        }
    }

    // "first..last" of what the condition keeps, "" for nothing, "broken" when not one run of days.
    QString keptRun(const TLMFilterCondition &condition) const
    {
        const TLMFilterEntryList kept = condition.filterEntries(r.entries);
        // A null QString compares equal to the empty string that the tables use for "nothing
        // kept".
        if (kept.isEmpty())
            return QString();
        const auto day = [](const std::shared_ptr<TLMAccountEntry> &e) {
            return QDate(e->date() / 10000, e->date() / 100 % 100, e->date() % 100);
        };
        // With one entry per day, an unbroken run spans one day less than it has entries. Leaving
        // only 17 January 2024 out of the 2556 days keeps 2555 entries, but first and last are
        // still 2555 days apart, not 2554, so the gap shows.
        if (day(kept.first()).daysTo(day(kept.last())) != kept.size() - 1)
            return QStringLiteral("broken");
        return QStringLiteral("%1..%2").arg(kept.first()->date()).arg(kept.last()->date());
    }

    TestFilterRegister r;
};

TEST_F(FilterDates, EveryDateQualifier)
{
    const QDate wednesday(2024, 1, 17);
    struct Case
    {
        QDate today;
        int32_t qualifier;
        const char *data;
        const char *kept;
        // Logic 1 keeps the matching days and 0 the others. An unknown qualifier matches nothing,
        // so qualifier 71 with logic 0 keeps the whole register.
        int32_t logic = 1;
    };
    // Weeks run from Sunday to Saturday, so the Wednesday lies in 14 to 20 January. Where the data
    // holds two counts, the first gives the older end: "30,7" with qualifier 22 runs from 17
    // January minus 30 days, 18 December, to minus 7 days, 10 January. "7,9" would start after it
    // ends and keeps nothing.
    const Case cases[] = {
        {wednesday, 0, "20240110", "20210101..20240109"},
        {wednesday, 1, "20240110", "20240110..20240110"},
        {wednesday, 2, "20240110", "20240111..20271231"},
        {wednesday, 0, "", ""},
        {wednesday, 2, "", "20210101..20271231"},
        {wednesday, 20, "1", "20240117..20240117"},
        {wednesday, 20, "7", "20240111..20240117"},
        {wednesday, 21, "3", "20240117..20240119"},
        {wednesday, 22, "30,7", "20231218..20240110"},
        {wednesday, 22, "7,9", ""},
        {wednesday, 23, "99", "20240117..20240117"},
        {wednesday, 24, "", "20240116..20240116"},
        {wednesday, 30, "1", "20240114..20240120"},
        {wednesday, 30, "2", "20240107..20240120"},
        {wednesday, 31, "1", "20240114..20240120"},
        {wednesday, 31, "2", "20240114..20240127"},
        {wednesday, 32, "1,1", "20240107..20240113"},
        {wednesday, 32, "2,1", "20231231..20240113"},
        {wednesday, 32, "0,0", "20240114..20240120"},
        {wednesday, 32, "1,2", ""},
        {wednesday, 33, "", "20240114..20240120"},
        {wednesday, 34, "", "20240107..20240113"},
        {wednesday, 35, "", "20240114..20240117"},
        {wednesday, 40, "1", "20240101..20240131"},
        {wednesday, 40, "3", "20231101..20240131"},
        {wednesday, 41, "2", "20240101..20240229"},
        {wednesday, 42, "3,1", "20231001..20231201"},
        {wednesday, 43, "", "20240101..20240131"},
        {wednesday, 44, "", "20231201..20231231"},
        {wednesday, 45, "", "20240101..20240117"},
        {wednesday, 50, "2", "20231001..20240331"},
        {wednesday, 51, "2", "20240101..20240630"},
        {wednesday, 52, "1,1", "20231001..20231231"},
        {wednesday, 52, "4,1", "20230101..20231231"},
        {wednesday, 53, "", "20240101..20240331"},
        {wednesday, 54, "", "20231001..20231231"},
        {wednesday, 55, "", "20240101..20240117"},
        {wednesday, 60, "2", "20230101..20241231"},
        {wednesday, 61, "2", "20240101..20251231"},
        {wednesday, 62, "2,1", "20220101..20231231"},
        {wednesday, 62, "0,0", "20240101..20241231"},
        {wednesday, 63, "", "20240101..20241231"},
        {wednesday, 64, "", "20230101..20231231"},
        {wednesday, 65, "", "20240101..20240117"},
        {wednesday, 70, "20240105,20240109", "20240105..20240109"},
        {wednesday, 70, "20240105", "20240105..20240105"},
        {wednesday, 3, "1", ""},
        {wednesday, 71, "1", "20210101..20271231", 0},
        {wednesday, 20, "1", "broken", 0},
        // Periods are measured from their edges whatever day today is.
        {QDate(2024, 1, 31), 41, "1", "20240101..20240131"},
        {QDate(2024, 3, 31), 42, "1,1", "20240201..20240201"},
        {QDate(2024, 8, 15), 51, "2", "20240701..20241231"},
        {QDate(2024, 8, 15), 52, "1,1", "20240401..20240630"},
        {QDate(2024, 2, 29), 62, "1,1", "20230101..20231231"},
        {QDate(2024, 1, 1), 20, "1", "20240101..20240101"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 \"%3\"")
                         .arg(c.today.toString())
                         .arg(c.qualifier)
                         .arg(c.data)
                         .toStdString());
        // The clock acts by existing and is not read again, so it must be made before the
        // filtering and live until keptRun returns.
        const TestClock clock(QDateTime(c.today, QTime(12, 0)));
        const TLMFilterCondition condition(1, c.qualifier, c.logic, QString::fromLatin1(c.data));
        EXPECT_EQ(keptRun(condition), QString::fromLatin1(c.kept));
    }
}

// Huge counts are taken as the largest count the dates can hold; nothing overflows.
TEST_F(FilterDates, HugeCountsStayInRange)
{
    const TestClock clock(QDateTime(QDate(2024, 1, 17), QTime(12, 0)));
    // These qualifiers take a count from the data. The two numbers are the largest and the
    // smallest 32-bit values; the test asks only that the result is empty or one unbroken run.
    for (const int32_t qualifier : {20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52, 60, 61, 62}) {
        SCOPED_TRACE(qualifier);
        const QString past =
            keptRun(TLMFilterCondition(1, qualifier, 1, QStringLiteral("2147483647,-2147483648")));
        EXPECT_NE(past, QStringLiteral("broken"));
    }
    // This count does not even fit 32 bits. The run still ends today and starts at the first day
    // of the register.
    EXPECT_EQ(keptRun(TLMFilterCondition(1, 20, 1, QStringLiteral("99999999999"))),
              QStringLiteral("20210101..20240117"));
}

// Creation and change times are days in the system time zone (New York in the tests).
TEST_F(FilterDates, CreationAndChangeDays)
{
    // 03:00 UTC on 17 January is 22:00 on 16 January in New York, so reading the time as a UTC day
    // would give the wrong creation day. The change time lies 86400 seconds later, on 17 January,
    // which keeps the two categories apart.
    const double lateEvening =
        QVTimeIntervalSinceReferenceDate(QDateTime(QDate(2024, 1, 17), QTime(3, 0), Qt::UTC));
    TestFilterRegister small;
    auto entry = small.add(QStringLiteral("made"));
    entry->setCreatedDate(lateEvening);
    entry->setModifiedDate(lateEvening + 86400);
    small.add(QStringLiteral("other"));
    EXPECT_EQ(TestFilterRegister::names(
                  TLMFilterCondition(70, 1, 1, QStringLiteral("20240116")).filterEntries(small.entries)),
              QStringLiteral("made"));
    EXPECT_EQ(TestFilterRegister::names(
                  TLMFilterCondition(80, 1, 1, QStringLiteral("20240117")).filterEntries(small.entries)),
              QStringLiteral("made"));
}

// A stored creation or change time that is no date (NaN, infinite, past the year 9999) is the day
// before every day, logged once per reading: it is before any day and after none.
TEST_F(FilterDates, TimesThatAreNoDateComeBeforeEveryDay)
{
    const double infinity = std::numeric_limits<double>::infinity();
    TestFilterRegister stored;
    for (const double time : {std::numeric_limits<double>::quiet_NaN(), infinity, -infinity, 1e300, -1e300}) {
        // The description is the time as text, so the names expected below show which value was
        // kept.
        auto entry = stored.add(QString::number(time));
        entry->setCreatedDate(time);
        entry->setModifiedDate(time);
    }
    auto dated = stored.add(QStringLiteral("dated"));
    dated->setCreatedDate(0);
    dated->setModifiedDate(0);

    for (const int32_t category : {70, 80}) {
        SCOPED_TRACE(category);
        TestLogCapture log;
        EXPECT_EQ(
            TestFilterRegister::names(
                TLMFilterCondition(category, 2, 1, QStringLiteral("10000101")).filterEntries(stored.entries)),
            QStringLiteral("dated"));
        // Five undated entries give five lines. The count has to be taken before the second
        // filtering, which reads the same times again.
        EXPECT_EQ(log.lines().size(), 5);
        EXPECT_EQ(
            TestFilterRegister::names(
                TLMFilterCondition(category, 0, 1, QStringLiteral("10000101")).filterEntries(stored.entries)),
            QStringLiteral("nan,inf,-inf,1e+300,-1e+300"));
    }
}

} // namespace

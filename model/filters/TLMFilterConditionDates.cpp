// The date evaluators: an entry's date, or the day of its creation or last change, against a
// fixed date, a range of dates, or a period counted from today (days, weeks, months, quarters,
// years). The bounds are worked out once per call, as date numbers, from the kit's clock and period
// presets; every record is then two integer comparisons.
//
// The "between … ago" qualifiers hold two counts N and M: the lower bound lies N periods back, the
// upper bound M periods back, this period counting as 0, so N must not be less than M for anything
// to pass. Days count back from today and months back to the first day of a month. Weeks, quarters
// and years take the first day of the N-th period back as the lower bound and the last day of the
// M-th period back as the upper one, so "1,1" is exactly the last week, quarter or year.
//
// Bounds that move by months go to the first of a month first and add the months from there, and
// an end of a period is the day before the start of the next: adding months to the 29th to 31st,
// or to the last day of a quarter, would otherwise land on another day than the period's edge.
#include "model/filters/TLMFilterCondition.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVDateRange.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVLenientNumbers.h"

#include <algorithm>
#include <functional>

using namespace QVNSDateAdditions;

namespace {

struct DateBounds
{
    enum Test { Never, Before, On, After, Within };
    Test test = Never;
    int32_t lower = 0;
    int32_t upper = 0;

    bool matches(int32_t date) const
    {
        switch (test) {
        case Before:
            return date < lower;
        case On:
            return date == lower;
        case After:
            return date > lower;
        case Within:
            return lower <= date && date <= upper;
        case Never:
            break;
        }
        return false;
    }
};

// Counts beyond this many periods are taken as this many: the dates stay within what a date number
// holds, and no product of a count overflows.
constexpr int32_t maximumCount = 100000;

int32_t count(int32_t value)
{
    return std::clamp(value, -maximumCount, maximumCount);
}

QDateTime presetStart(QVDateRangePreset preset)
{
    QDateTime start;
    QVDateRangeForPreset(preset, &start, nullptr);
    return start;
}

QDateTime presetEnd(QVDateRangePreset preset)
{
    QDateTime end;
    QVDateRangeForPreset(preset, nullptr, &end);
    return end;
}

DateBounds within(const QDateTime &lower, const QDateTime &upper)
{
    return {DateBounds::Within, dateNumber(lower), dateNumber(upper)};
}

DateBounds withinPreset(QVDateRangePreset preset)
{
    return within(presetStart(preset), presetEnd(preset));
}

// The day before `date` plus the offset.
QDateTime dayBefore(const QDateTime &date, const QVCalendarOffset &offset)
{
    return dateByAddingYears(dateByAddingYears(date, offset), {.days = -1});
}

DateBounds boundsFor(int32_t qualifier, const QString &data)
{
    // Date numbers for qualifiers 0 to 2 and 70, counts of periods for the others.
    const QStringList parts = data.split(QLatin1Char(','));
    const int32_t first = QVLenientIntValue(parts.value(0));
    const int32_t second = parts.size() >= 2 ? QVLenientIntValue(parts.value(1)) : first;
    const int32_t n = count(first);
    const int32_t m = count(second);
    const QDateTime today = dateWithDateNumber(dateNumber(QVCurrentDate()));
    const QDateTime week = presetStart(QVDateRangePresetThisWeek);
    const QDateTime month = presetStart(QVDateRangePresetThisMonth);
    const QDateTime quarter = presetStart(QVDateRangePresetThisQuarter);
    const QDateTime year = presetStart(QVDateRangePresetThisYear);

    switch (qualifier) {
    case TLMFilterConditionQualifierBefore:
        return {DateBounds::Before, first, 0};
    case TLMFilterConditionQualifierEqualTo:
        return {DateBounds::On, first, 0};
    case TLMFilterConditionQualifierAfter:
        return {DateBounds::After, first, 0};
    case TLMFilterConditionQualifierWithinLastDays:
        return within(dateByAddingYears(today, {.days = 1 - n}), today);
    case TLMFilterConditionQualifierWithinNextDays:
        return within(today, dateByAddingYears(today, {.days = n - 1}));
    case TLMFilterConditionQualifierBetweenDaysAgo:
        return within(dateByAddingYears(today, {.days = -n}), dateByAddingYears(today, {.days = -m}));
    case TLMFilterConditionQualifierToday:
        return {DateBounds::On, dateNumber(presetStart(QVDateRangePresetToday)), 0};
    case TLMFilterConditionQualifierYesterday:
        return {DateBounds::On, dateNumber(presetStart(QVDateRangePresetYesterday)), 0};
    case TLMFilterConditionQualifierWithinLastWeeks:
        return within(dateByAddingYears(week, {.days = 7 - 7 * n}), presetEnd(QVDateRangePresetThisWeek));
    case TLMFilterConditionQualifierWithinNextWeeks:
        return within(week, dateByAddingYears(presetEnd(QVDateRangePresetThisWeek), {.days = 7 * (n - 1)}));
    case TLMFilterConditionQualifierBetweenWeeksAgo:
        return within(dateByAddingYears(week, {.days = -7 * n}),
                      dateByAddingYears(week, {.days = 6 - 7 * m}));
    case TLMFilterConditionQualifierThisWeek:
        return withinPreset(QVDateRangePresetThisWeek);
    case TLMFilterConditionQualifierLastWeek:
        return withinPreset(QVDateRangePresetLastWeek);
    case TLMFilterConditionQualifierThisWeekToDate:
        return withinPreset(QVDateRangePresetWeekToDate);
    case TLMFilterConditionQualifierWithinLastMonths:
        return within(dateByAddingYears(month, {.months = 1 - n}), presetEnd(QVDateRangePresetThisMonth));
    case TLMFilterConditionQualifierWithinNextMonths:
        return within(month, dayBefore(month, {.months = n}));
    case TLMFilterConditionQualifierBetweenMonthsAgo:
        return within(dateByAddingYears(month, {.months = -n}), dateByAddingYears(month, {.months = -m}));
    case TLMFilterConditionQualifierThisMonth:
        return withinPreset(QVDateRangePresetThisMonth);
    case TLMFilterConditionQualifierLastMonth:
        return withinPreset(QVDateRangePresetLastMonth);
    case TLMFilterConditionQualifierThisMonthToDate:
        return withinPreset(QVDateRangePresetMonthToDate);
    case TLMFilterConditionQualifierWithinLastQuarters:
        return within(dateByAddingYears(quarter, {.months = 3 - 3 * n}),
                      presetEnd(QVDateRangePresetThisQuarter));
    case TLMFilterConditionQualifierWithinNextQuarters:
        return within(quarter, dayBefore(quarter, {.months = 3 * n}));
    case TLMFilterConditionQualifierBetweenQuartersAgo:
        return within(dateByAddingYears(quarter, {.months = -3 * n}),
                      dayBefore(quarter, {.months = 3 - 3 * m}));
    case TLMFilterConditionQualifierThisQuarter:
        return withinPreset(QVDateRangePresetThisQuarter);
    case TLMFilterConditionQualifierLastQuarter:
        return withinPreset(QVDateRangePresetLastQuarter);
    case TLMFilterConditionQualifierThisQuarterToDate:
        return withinPreset(QVDateRangePresetQuarterToDate);
    case TLMFilterConditionQualifierWithinLastYears:
        return within(dateByAddingYears(year, {.years = 1 - n}), presetEnd(QVDateRangePresetThisYear));
    case TLMFilterConditionQualifierWithinNextYears:
        return within(year, dateByAddingYears(presetEnd(QVDateRangePresetThisYear), {.years = n - 1}));
    case TLMFilterConditionQualifierBetweenYearsAgo:
        return within(dateByAddingYears(year, {.years = -n}), dayBefore(year, {.years = 1 - m}));
    case TLMFilterConditionQualifierThisYear:
        return withinPreset(QVDateRangePresetThisYear);
    case TLMFilterConditionQualifierLastYear:
        return withinPreset(QVDateRangePresetLastYear);
    case TLMFilterConditionQualifierThisYearToDate:
        return withinPreset(QVDateRangePresetYearToDate);
    case TLMFilterConditionQualifierBetweenDates:
        return {DateBounds::Within, first, second};
    default:
        return {};
    }
}

int32_t dayOfTimestamp(double timestamp)
{
    return dateNumber(QVDateWithTimeIntervalSinceReferenceDate(timestamp));
}

} // namespace

template <typename DateNumber> TLMFilterEntryTest TLMFilterCondition::dateTest(DateNumber dateNumberOf) const
{
    return [this, bounds = boundsFor(m_qualifier, m_data), dateNumberOf](const TLMAccountEntry &entry) {
        return retained(bounds.matches(std::invoke(dateNumberOf, entry)));
    };
}

TLMFilterEntryTest TLMFilterCondition::dateTest() const
{
    return dateTest(&TLMAccountEntry::date);
}

TLMFilterEntryTest TLMFilterCondition::dateCreatedTest() const
{
    return dateTest([](const TLMAccountEntry &entry) { return dayOfTimestamp(entry.createdDate()); });
}

TLMFilterEntryTest TLMFilterCondition::dateModifiedTest() const
{
    return dateTest([](const TLMAccountEntry &entry) { return dayOfTimestamp(entry.modifiedDate()); });
}

TLMFilterEntryList TLMFilterCondition::filter_Date(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, dateTest());
}

TLMFilterEntryList TLMFilterCondition::filter_DateCreated(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, dateCreatedTest());
}

TLMFilterEntryList TLMFilterCondition::filter_DateModified(const TLMFilterEntryList &entries) const
{
    return TLMFilterKept(entries, dateModifiedTest());
}

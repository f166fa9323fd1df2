// Computing a summary: the balance table of its accounts, its date range, the entries it selects,
// those entries cut into subtotal periods, and the periods merged into the whole range's result.
// One period's groups, subtotals and totals are worked out in TLMAccountSummaryPeriodSubtotals.cpp.
#include "model/summaries/TLMAccountSummaryDerivedValues.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVDateRange.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/currencies/TLMCurrency.h"
#include "model/filters/TLMFilter.h"
#include "model/summaries/TLMAccountSummaryData.h"
#include "model/summaries/TLMAccountSummarySubtotalLookups.h"

using namespace QVNSDateAdditions;

namespace {

using Entries = QList<std::shared_ptr<TLMAccountEntry>>;
using Period = std::shared_ptr<TLMAccountSummarySubtotalPeriod>;

// Periods that start before the calendar reform all end on its last year's last day.
constexpr int32_t firstDateNumberAfterReformYear = 15821232;
// Equals 1582 * 10000 + 12 * 100 + 31. The constant above is one more and is no real day, so a `<`
// test against it still takes in 31 December.
constexpr int32_t lastDayOfReformYear = 15821231;

QDateTime lastSecondOfDay(const QDateTime &day)
{
    // The result is the day's last second only if `day` is at midnight: 00:00:00 gives 23:59:59 of
    // the same day, while a noon argument would give 11:59:59 of the next.
    return dateByAddingYears(day, {.days = 1, .seconds = -1});
}

QDateTime firstDayOfMonth(const QDateTime &date)
{
    return dateWithYear(yearOfCommonEra(date), monthOfYear(date), 1, 0, 0, 0);
}

// The last second of the period that starts at `start`, by period style; invalid for a style that
// cuts no periods.
QDateTime periodEnd(const QDateTime &start, int32_t style)
{
    switch (style) {
    case TLMAccountSummary::SubtotalByDay:
        // Going through the date number drops any time of day, which lastSecondOfDay() needs.
        return lastSecondOfDay(dateWithDateNumber(dateNumber(start)));
    case TLMAccountSummary::SubtotalByWeek:
        // For a midnight start whose dayOfWeek() is 3, this adds four days less a second, so a
        // range that begins inside a week gets a short first period.
        return dateByAddingYears(start, {.days = 7 - dayOfWeek(start), .seconds = -1});
    case TLMAccountSummary::SubtotalByMonth:
        // A start on 15 March moves to 15 April, then to 1 April at midnight, then back one second
        // to the end of 31 March.
        return dateByAddingYears(firstDayOfMonth(dateByAddingYears(start, {.months = 1})), {.seconds = -1});
    case TLMAccountSummary::SubtotalByQuarter: {
        // The integer division finds the quarter's first month: August gives 3 * (7 / 3) + 1 = 7,
        // so the period runs to the last second of September.
        const int32_t firstMonth = 3 * ((monthOfYear(start) - 1) / 3) + 1;
        const QDateTime quarter = dateWithYear(yearOfCommonEra(start), firstMonth, 1, 0, 0, 0);
        return dateByAddingYears(quarter, {.months = 3, .seconds = -1});
    }
    case TLMAccountSummary::SubtotalByYear:
        // Relies on dateWithYear() carrying a second of -1 back from 1 January into 31 December.
        return dateWithYear(yearOfCommonEra(start) + 1, 1, 1, 0, 0, -1);
    default:
        return {};
    }
}

// Adds the amounts of one subtotal to another.
void addSubtotal(TLMAccountSummarySubtotalItem &into, const TLMAccountSummarySubtotalItem &from)
{
    // Only these three amounts are added. The children of a category item are not followed here,
    // so processOverallSummaryCategorySubtotals() has to walk them itself.
    into.setAmount(into.amount() + from.amount());
    into.setDebitsTotal(into.debitsTotal() + from.debitsTotal());
    into.setDepositsTotal(into.depositsTotal() + from.depositsTotal());
}

// Each item of a period's list added into the item of the same name of the whole range's.
void mergeSubtotals(const TLMSummarySubtotalItemList &period, TLMSummarySubtotalItemList &overall)
{
    // One memo serves all lookups of this call and is used with this one list only; do not share
    // it between lists.
    TLMSummarySubtotalItemMemo memo;
    for (const auto &item : period) {
        if (const auto into = TLMSummarySubtotalItemNamed(&overall, item->name(), &memo))
            addSubtotal(*into, *item);
    }
}

} // namespace

// Works out m_startDate and m_endDate anew from the range style on each call, so dates set by hand
// last only under CustomRange.
void TLMAccountSummary::updateDateRange()
{
    // Converting to date numbers drops the time of day; both ends are whole days from here on.
    const auto fromPreset = [this](QVDateRangePreset preset) {
        QDateTime start, end;
        QVDateRangeForPreset(preset, &start, &end);
        m_startDate = dateNumber(start);
        m_endDate = dateNumber(end);
    };
    switch (m_dateRangeStyle) {
    case CustomRange:
        return;
    case Today:
    case Yesterday:
    case LastWeek:
    case LastMonth:
    case LastQuarter:
    case LastYear:
    case ThisWeek:
    case ThisMonth:
    case ThisQuarter:
    case ThisYear:
        // The offset from Today is carried over to the presets, so both enumerations must keep
        // these styles in the same order and without gaps. Inserting a value in just one of them
        // would shift the ranges.
        fromPreset(m_dateRangeStyle - Today + QVDateRangePresetToday);
        return;
    case WeekToDate:
    case MonthToDate:
    case QuarterToDate:
    case YearToDate:
        // The same offset rule holds for the to-date styles, counted from WeekToDate.
        fromPreset(m_dateRangeStyle - WeekToDate + QVDateRangePresetWeekToDate);
        return;
    default:
        break;
    }
    // First entry to last entry, or to today; an unassigned code reads as the first of these.
    const std::shared_ptr<TLMAccountEntry> first = firstEntry();
    // firstEntry() skips null entries, so this covers both an empty list and one holding only
    // nulls.
    if (!first) {
        fromPreset(QVDateRangePresetToday);
        return;
    }
    m_startDate = first->date();
    // lastEntry() cannot be null here, because it searches the same list as firstEntry(), which
    // has just found an entry.
    m_endDate = m_dateRangeStyle == FirstEntryToToday ? dateNumber(QVCurrentDate()) : lastEntry()->date();
}

// Runs the steps in a fixed order: the filter reads the dates set in step 2, and the balances at
// the end read the table built in step 1. Besides returning the result, it replaces
// m_balanceEntries and may change the summary's start and end dates.
std::shared_ptr<TLMAccountSummaryData> TLMAccountSummary::summary()
{
    const std::shared_ptr<TLMCurrency> into = currency();

    // 1. The balance table: every entry of the accounts, void ones moving no balance.
    Entries all;
    for (TLMAccount *account : std::as_const(m_accounts)) {
        if (account)
            all.append(account->allEntries());
    }
    // Nulls must go before the loop below, which dereferences every entry.
    all.removeIf([](const auto &entry) { return !entry; });
    TLMSortEntries(all, &TLMAccountEntry::dateIsGreaterThan);
    // Cleared even when no entries follow; the running balances then fall back to the starting
    // balance.
    m_balanceEntries.clear();
    if (!all.isEmpty()) {
        double balance = startingBalance();
        int32_t day = all.first()->date();
        // A day's row is written when the first entry of a later day turns up. From a balance of
        // 100, amounts of -30 and 5 on 20240301 and 20 on 20240305 give the rows (20240301, 75)
        // and (20240305, 95).
        for (const auto &entry : std::as_const(all)) {
            if (entry->date() > day) {
                m_balanceEntries.append({day, balance});
                day = entry->date();
            }
            // Tested after the date, so a day with nothing but void entries still gets a row, with
            // the balance unchanged.
            if (entry->isVoid())
                continue;
            balance += amountInCurrency(*entry, entry->storedAmount(), into.get());
        }
        // The loop writes a day only once a later one follows, so the last day is still open here.
        // With a single day the table is even empty.
        if (m_balanceEntries.isEmpty() || m_balanceEntries.last().date() != day)
            m_balanceEntries.append({day, balance});
    }
    all.clear();

    // 2. The range.
    updateDateRange();

    // 3. The candidates: debits, then deposits.
    Entries candidates;
    if (m_showDebits)
        candidates.append(debits());
    if (m_showDeposits)
        candidates.append(deposits());

    // 4. The selection.
    Entries selected = selectionFilter()->filterEntries(candidates);
    candidates.clear();

    // 5. The result, whose one group holds the selection as the filter gave it.
    auto data = std::make_shared<TLMAccountSummaryData>();
    auto overallGroup = std::make_shared<TLMAccountSummarySubtotalPeriodEntryGroup>();
    overallGroup->setEntries(selected);
    data->entryGroups().append(overallGroup);
    data->setStartDate(m_startDate);
    data->setEndDate(m_endDate);
    // Sorted only after the group has been given its list, which keeps the filter's order. The
    // period loop below depends on ascending dates.
    TLMSortEntries(selected, &TLMAccountEntry::dateIsGreaterThan);

    // 6. The periods.
    const QDateTime rangeStart = dateWithDateNumber(m_startDate);
    const QDateTime endDay = dateWithDateNumber(m_endDate);
    // The range runs to the last second of its last day; with midnight as its end, a range of one
    // day would have no length and get no period.
    const QDateTime rangeEnd = endDay.isValid() ? lastSecondOfDay(endDay) : QDateTime();
    QList<Period> &periods = data->subtotalPeriods();
    if (m_subtotalPeriodStyle == SubtotalWholeRange) {
        // Nothing needs cutting, so the whole selection goes into one period and the date checks
        // of the next branch do not apply.
        periods.append(subtotalEntries(selected, rangeStart, endDay));
    } else if (m_subtotalPeriodStyle >= SubtotalByDay && m_subtotalPeriodStyle < SubtotalWholeRange &&
               rangeStart.isValid() && rangeEnd.isValid() && rangeEnd > rangeStart) {
        // Carries over from period to period, so the selection is walked once and no entry lands
        // in two periods.
        qsizetype next = 0;
        QDateTime start = rangeStart;
        while (true) {
            const int32_t first = dateNumber(start);
            QDateTime end;
            if (first < firstDateNumberAfterReformYear) {
                // A start of 15500101 gives one period up to 15821231, whatever the style; the
                // next one starts on 15830101.
                end = lastSecondOfDay(dateWithDateNumber(lastDayOfReformYear));
            } else {
                // By month, a range from 20240115 to 20240310 is cut into 15 to 31 January, 1 to
                // 29 February and 1 to 10 March: the first period is short because of its start,
                // the last because its end is held to the range.
                end = periodEnd(start, m_subtotalPeriodStyle);
                if (!end.isValid() || end > rangeEnd)
                    end = rangeEnd;
            }
            const int32_t last =
                first < firstDateNumberAfterReformYear ? lastDayOfReformYear : dateNumber(end);
            // The selection is in date order and each period starts where the one before ended.
            while (next < selected.size() && selected.at(next)->date() < first)
                ++next;
            Entries inPeriod;
            while (next < selected.size() && selected.at(next)->date() <= last)
                inPeriod.append(selected.at(next++));
            // Added even when no entry falls in it, so the periods follow each other without gaps.
            periods.append(subtotalEntries(inPeriod, start, end));
            const QDateTime following = end.addSecs(1);
            // Stops once the next start is not before the range's end. The second test stops the
            // loop if the end did not move past the start, which would otherwise repeat forever.
            if (!(rangeEnd > following) || !(following > start))
                break;
            start = following;
        }
    }

    // 7. The whole range: each period added in.
    double total = 0, debits = 0, deposits = 0, resolved = 0, unresolved = 0, taxable = 0, taxDeductible = 0;
    // When no periods were cut, the totals stay 0 and the subtotal lists stay empty; only the
    // balances below still get values.
    for (const Period &period : std::as_const(periods)) {
        mergeSubtotals(period->typesSubtotals(), data->typesSubtotals());
        // The null QString marks the top level of the category tree.
        processOverallSummaryCategorySubtotals(period->categoriesSubtotals(), QString(),
                                               data->categoriesSubtotals());
        mergeSubtotals(period->descriptionsSubtotals(), data->descriptionsSubtotals());
        mergeSubtotals(period->toFromsSubtotals(), data->toFromsSubtotals());
        total += period->total();
        debits += period->debitsTotal();
        deposits += period->depositsTotal();
        resolved += period->resolvedTotal();
        unresolved += period->unresolvedTotal();
        taxable += period->taxableTotal();
        taxDeductible += period->taxDeductibleTotal();
    }
    // The added values were already rounded for each period; the setters round the sums again,
    // which removes leftover binary fractions.
    data->setTotal(total);
    data->setDebitsTotal(debits);
    data->setDepositsTotal(deposits);
    data->setResolvedTotal(resolved);
    data->setUnresolvedTotal(unresolved);
    data->setTaxableTotal(taxable);
    data->setTaxDeductibleTotal(taxDeductible);
    data->setStartingBalance(runningBalanceBeforeDate(m_startDate));
    data->setEndingBalance(runningBalanceThroughDate(m_endDate));
    return data;
}

std::shared_ptr<TLMFilter> TLMAccountSummary::selectionFilter() const
{
    auto filter = std::make_shared<TLMFilter>();
    auto group = std::make_shared<TLMFilterConditionGroup>();
    // A range of 20240301 to 20240331 gives After 20240300 and Before 20240332, so the first and
    // last days stay in. The bounds need not be real days, and qint64 keeps the step of one from
    // overflowing.
    group->addConditionWithCategory(TLMFilterConditionCategoryDate, TLMFilterConditionLogicIs,
                                    TLMFilterConditionQualifierAfter,
                                    QString::number(qint64(m_startDate) - 1));
    group->addConditionWithCategory(TLMFilterConditionCategoryDate, TLMFilterConditionLogicIs,
                                    TLMFilterConditionQualifierBefore,
                                    QString::number(qint64(m_endDate) + 1));
    // Any other choice adds no condition and so leaves that property unrestricted.
    const auto addChoice = [&group](int32_t choice, int32_t qualifier) {
        if (choice == ShowOnlyThose || choice == ShowOnlyOthers)
            group->addConditionWithCategory(TLMFilterConditionCategoryEntry,
                                            choice == ShowOnlyThose ? TLMFilterConditionLogicIs
                                                                    : TLMFilterConditionLogicIsNot,
                                            qualifier, QStringLiteral(""));
    };
    addChoice(m_showResolved, TLMFilterConditionQualifierResolved);
    addChoice(m_showTaxDeductible, TLMFilterConditionQualifierTaxDeductible);
    addChoice(m_showChecks, TLMFilterConditionQualifierCheck);
    if (m_filter)
        group->addCondition(filterCondition());
    filter->addConditionGroup(group);
    return filter;
}

// Without a target currency, an account or an account currency, the amount is kept as it is,
// rounded to cents, and not dropped from the sum.
double TLMAccountSummary::amountInCurrency(const TLMAccountEntry &entry, double amount,
                                           const TLMCurrency *into)
{
    const TLMAccount *account = entry.account();
    if (!into || !account || !account->currency())
        return QVRoundToCents(amount);
    return account->currency()->convertAmount(amount, *into);
}

// Only this keeps the result in m_summaryData; summary() just returns it.
void TLMAccountSummary::refresh()
{
    m_summaryData = summary();
}

// Walks a period's category tree from parent to children and adds each item to the node with the
// same path in the whole range's tree. Home with a child Rent is looked up as Home, then
// Home:Rent. Each item's amounts are added as they stand; a parent is not summed from its
// children.
void TLMAccountSummary::processOverallSummaryCategorySubtotals(
    const QList<std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>> &subtotals, const QString &parentName,
    QList<std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>> &overallCategorySubtotals)
{
    for (const auto &item : subtotals) {
        // Tests for null, not for empty: a parent name that is empty but not null still puts its
        // colon in front.
        const QString path =
            parentName.isNull() ? item->name() : parentName + QLatin1Char(':') + item->name();
        if (const auto node = TLMSummaryCategorySubtotalForPath(&overallCategorySubtotals, path))
            addSubtotal(*node, *item);
        // Runs even if no node was found for the parent, and ends at items without children.
        processOverallSummaryCategorySubtotals(item->children(), path, overallCategorySubtotals);
    }
}

// The occurrence dates of a schedule's repeat rule, the weekend shift and the entries made for
// occurrences. The engine walks civil days (date numbers, Julian day numbers and month indexes),
// never instants at midnight, so a change to summer time can neither skip nor repeat a day.
#include "model/schedules/TLMAccountSchedule.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/accounts/TLMAccount.h"
#include "model/schedules/TLMScheduleCalendar.h"

#include <algorithm>

using namespace TLMScheduleCalendar;

namespace {

// Bit 15 lies above the ordinal bits 0 to 12 and below the month bits 16 to 27 of the yearly rule,
// so one qualifier can hold all three without overlap.
constexpr int32_t kLastOrdinalBit = 0x8000;

// The `nth` element (0 the first) of the days of one kind among `length` days from `first`, or
// its last one; -1 when there is none. Kinds: 0-6 a weekday, 7 every day, 8 weekdays (Monday to
// Friday), 9 weekend days.
int32_t kindOffset(int32_t firstWeekday, int32_t length, int32_t kind, int32_t nth, bool last)
{
    if (kind <= 6) {
        // Adding 7 keeps the remainder from going negative: with a first day on Wednesday (3),
        // Monday (1) gives (1 - 3 + 7) % 7 = 5, the sixth day.
        const int32_t firstOffset = (kind - firstWeekday + 7) % 7;
        // The division rounds up: 30 days with the first match at offset 5 give (30 - 5 + 6) / 7 =
        // 4 matches, at 5, 12, 19 and 26. With no match, the last index becomes -1 and fails the
        // range check below.
        const int32_t count = length > firstOffset ? (length - firstOffset + 6) / 7 : 0;
        const int32_t index = last ? count - 1 : nth;
        return index >= 0 && index < count ? firstOffset + 7 * index : -1;
    }
    if (kind == 7)
        return last ? length - 1 : (nth < length ? nth : -1);
    const bool weekend = kind == 9;
    int32_t found = -1;
    int32_t seen = 0;
    for (int32_t offset = 0; offset < length; ++offset) {
        const int32_t weekday = (firstWeekday + offset) % 7;
        // A day is skipped when its being a weekend day differs from the kind asked for. In a
        // month that begins on a Saturday, the first weekday is therefore offset 2.
        if ((weekday == 0 || weekday == 6) != weekend)
            continue;
        if (!last && seen == nth)
            return offset;
        found = offset;
        ++seen;
    }
    return last ? found : -1;
}

// The ordinal weekdays of `length` days from the Julian day `first`: for each set kind bit, the
// element of each set ordinal bit (0 to `lastOrdinal`) and, with bit 15, the last one.
template <class Collect>
void collectOrdinalDays(int64_t first, int32_t length, int32_t ordinals, int32_t lastOrdinal, int32_t kinds,
                        Collect &&collect)
{
    // Dates come out by kind and then by ordinal, so they can be out of order or repeated: the
    // first Monday may also be the first weekday. The caller has to sort them and drop duplicates.
    const int32_t firstWeekday = weekdayOfJulianDay(first);
    for (int32_t kind = 0; kind <= 9; ++kind) {
        if (!(kinds & (1 << kind)))
            continue;
        // An ordinal the period lacks gives no date. In a quarter of 90 days, the weekday that
        // first falls at offset 6 occurs only 12 times, so its 13th is left out.
        for (int32_t nth = 0; nth <= lastOrdinal; ++nth)
            if (ordinals & (1 << nth))
                if (const int32_t offset = kindOffset(firstWeekday, length, kind, nth, false); offset >= 0)
                    collect(dateNumberOfJulianDay(first + offset));
        if (ordinals & kLastOrdinalBit)
            if (const int32_t offset = kindOffset(firstWeekday, length, kind, 0, true); offset >= 0)
                collect(dateNumberOfJulianDay(first + offset));
    }
}

// The days of the month given by its index whose bits (bit 0 the 1st) are set in `days`.
template <class Collect> void collectDaysOfMonth(int32_t monthIndex, int32_t days, Collect &&collect)
{
    const int32_t year = yearOfMonthIndex(monthIndex);
    const int32_t month = monthOfMonthIndex(monthIndex);
    // The loop stops at the month's real length, so a set bit for the 31st gives nothing in a
    // 30-day month instead of moving to another day.
    const int32_t last = QVDaysInMonth(month, year);
    for (int32_t day = 1; day <= last; ++day)
        if (days & (1 << (day - 1)))
            collect(year * 10000 + month * 100 + day);
}

} // namespace

int32_t TLMAccountSchedule::adjustDateForAlternateDayStyle(int32_t date) const
{
    if (m_alternateDayStyle != PrecedingFriday && m_alternateDayStyle != FollowingMonday)
        return date;
    // A number that is no calendar date comes back unchanged, because it has no weekday to test.
    const int64_t day = julianDayOfDateNumber(date);
    if (day == kNoJulianDay)
        return date;
    const int32_t weekday = weekdayOfJulianDay(day);
    if (weekday != 0 && weekday != 6)
        return date;
    // Saturday goes back one day and Sunday two. Counting in Julian days carries the move over a
    // month's edge: Sunday 20260301 becomes 20260227.
    if (m_alternateDayStyle == PrecedingFriday)
        return dateNumberOfJulianDay(day - (weekday == 6 ? 1 : 2));
    return dateNumberOfJulianDay(day + (weekday == 6 ? 2 : 1));
}

std::vector<int32_t> TLMAccountSchedule::entryDatesFromDate(int32_t from, int32_t to) const
{
    // The method first fixes a window, bottom to top, for dates as the rule gives them. It then
    // generates candidates, shifts them where the rule allows, sorts them, and finally removes
    // committed dates and applies the occurrence limit. The limit must come last, because it
    // counts only dates that are still open.
    std::vector<int32_t> dates;
    if ((account() && account()->schedulesDisabled()) || to < from)
        return dates;
    const int32_t start = date();
    const int64_t startDay = julianDayOfDateNumber(start);
    // The cap lets a caller pass an upper limit beyond the last date number and still get a day
    // that converts.
    int64_t topDay = julianDayOfDateNumber(std::min(to, kLastDateNumber));
    if (startDay == kNoJulianDay || topDay == kNoJulianDay)
        return dates;

    // Top: the end rule's last date, or `to` widened over a weekend whose occurrences the
    // weekend rule moves back onto a Friday.
    const auto widenOverWeekend = [&](bool untilIsNextDay) {
        // With to on Friday 20260306, an occurrence on Saturday the 7th is due that Friday, yet
        // its own date lies past to. A Friday is therefore widened by two days and a Saturday by
        // one. If the end date is the Saturday right after a Friday to, only one day is added,
        // which keeps the Sunday beyond the end date out.
        if (m_alternateDayStyle != PrecedingFriday)
            return;
        const int32_t weekday = weekdayOfJulianDay(topDay);
        if (weekday == 5)
            topDay += untilIsNextDay ? 1 : 2;
        else if (weekday == 6)
            topDay += 1;
    };
    int32_t top = to;
    switch (m_repeatUntilType) {
    case UntilDate:
        // The end date replaces to only once to has reached it: with to 20260430 and an end date
        // of 20260415, top is 20260415. It limits the unshifted date, so no widening follows.
        if (to >= m_repeatUntil && to >= start) {
            top = m_repeatUntil;
            topDay = julianDayOfDateNumber(top);
            if (topDay == kNoJulianDay)
                return dates;
        } else {
            widenOverWeekend(julianDayOfDateNumber(m_repeatUntil) == topDay + 1);
        }
        break;
    case NumberOfTimes:
        // Skipped occurrences are in the same list, so they use up the number too.
        if (m_committedEntries.size() >= m_repeatUntil)
            return dates;
        widenOverWeekend(false);
        break;
    case Forever:
        widenOverWeekend(false);
        break;
    default:
        break;
    }
    // Top is rebuilt from the day number so that the cap and the widening also apply to the
    // comparisons made on date numbers.
    top = dateNumberOfJulianDay(topDay);
    if (top < start)
        return dates;

    const int32_t bottom = std::max(start, from);
    // The maximum keeps bottomDay from falling below startDay, so the step divisions below never
    // work on a negative distance.
    const int64_t bottomDay = std::max(startDay, julianDayOfDateNumber(bottom));
    // The final filter runs on shifted dates and needs shifted limits. A start on Saturday
    // 20260307 with the Friday rule gives low 20260306; without that, the first occurrence would
    // be lost.
    const int32_t low =
        m_alternateDayStyle == PrecedingFriday ? adjustDateForAlternateDayStyle(start) : start;
    // In the same way, a top on Saturday 20260307 with the Monday rule gives high 20260309, which
    // keeps an occurrence moved past top.
    const int32_t high = m_alternateDayStyle == FollowingMonday ? adjustDateForAlternateDayStyle(top) : top;

    // Every candidate is bounded on its own date, before any shift; the shift comes after.
    const auto collect = [&](int32_t candidate, bool shift) {
        // The generators below may begin too early or run too far; this check trims them, so they
        // need only cover the window and keep in step with the start.
        if (candidate < bottom || candidate > top)
            return;
        dates.push_back(shift ? adjustDateForAlternateDayStyle(candidate) : candidate);
    };
    const auto stepDays = [&](int64_t step, bool shift) {
        // A step below 1 would divide by zero or never advance.
        if (step < 1)
            return;
        // Rounding down to whole steps keeps the rhythm of the start date. With a step of 14 and
        // bottom 20 days after the start, the walk begins at day 14, which collect drops, and goes
        // on to day 28.
        for (int64_t day = startDay + (bottomDay - startDay) / step * step; day <= topDay; day += step)
            collect(dateNumberOfJulianDay(day), shift);
    };
    const int32_t startMonth = monthIndexOfDateNumber(start);
    const int32_t bottomMonth = monthIndexOfDateNumber(bottom);
    const int32_t topMonth = monthIndexOfDateNumber(top);
    const int32_t startDayOfMonth = start % 100;
    // The month steps from the start's month: the first one at most one step before bottom's.
    const auto firstMonthStep = [&](int32_t step) {
        // If bottom is 8 months after the start and the step is 3, this gives 8 / 3 - 1 = 1, so
        // the walk begins 3 months after the start. The maximum stops it from beginning before the
        // start's month.
        return std::max(0, (bottomMonth - startMonth) / step - 1);
    };
    const int32_t interval = m_repeatInterval;

    switch (m_repeatIntervalType) {
    case Once:
        // One record of any date finishes a schedule that happens once, even if the start date was
        // changed afterwards.
        if (m_committedEntries.isEmpty())
            collect(start, false);
        break;
    // These fixed day steps are collected without the weekend shift, unlike the every N days rule.
    case Daily:
        stepDays(1, false);
        break;
    case Weekly:
        stepDays(7, false);
        break;
    case Biweekly:
        stepDays(14, false);
        break;
    case EveryNDays:
        stepDays(interval, true);
        break;
    case Monthly:
    case Quarterly: {
        // Quarterly counts three months from the start's own month, not from calendar quarters: a
        // start in February gives February, May, August and November.
        const int32_t step = m_repeatIntervalType == Monthly ? 1 : 3;
        for (int32_t month = startMonth + firstMonthStep(step) * step; month <= topMonth; month += step) {
            const int32_t year = yearOfMonthIndex(month);
            const int32_t monthOfYear = monthOfMonthIndex(month);
            // A month too short for the start's day is passed over: a start on the 31st gives
            // nothing in April.
            if (startDayOfMonth <= QVDaysInMonth(monthOfYear, year))
                collect(year * 10000 + monthOfYear * 100 + startDayOfMonth, true);
        }
        break;
    }
    case Yearly:
        for (int32_t year = start / 10000 + std::max(0, bottom / 10000 - start / 10000 - 1);
             year <= top / 10000; ++year) {
            const int32_t monthOfYear = start / 100 % 100;
            // Here a missing day is shortened to the month's last one instead. A start on 20240229
            // gives 20250228, and 20280229 again in 2028, because each year is worked out from the
            // start date.
            collect(year * 10000 + monthOfYear * 100 +
                        std::min(startDayOfMonth, QVDaysInMonth(monthOfYear, year)),
                    true);
        }
        break;
    case LastDayOfMonth:
        // The start's day of the month serves only as a lower limit: a start on the 10th gives
        // that same month's last day first.
        for (int32_t month = startMonth + firstMonthStep(1); month <= topMonth; ++month)
            collect(lastDayOfMonthIndex(month), true);
        break;
    case LastDayOfQuarter:
        // The remainder by 3 finds the quarter because month indexes are twelve to a year. A start
        // in February 2026 is rounded to March, giving 20260331 and then 20260630.
        for (int32_t month = startMonth + firstMonthStep(3) * 3; month <= topMonth + 2; month += 3)
            collect(lastDayOfMonthIndex(month - month % 3 + 2), true);
        break;
    case EveryNWeeks: {
        const int32_t weekdays = m_customIntervalData & 0x7f;
        if (interval < 1 || !weekdays)
            break;
        const int64_t block = 7 * int64_t(interval);
        // Weeks are counted from the Sunday of the start's week. With a start on Wednesday
        // 20260304, every 2 weeks on Monday and Thursday, the 2nd is dropped as too early, and the
        // 5th, 16th and 19th follow.
        const int64_t startSunday = startDay - weekdayOfJulianDay(startDay);
        const int64_t topSaturday = topDay + 6 - weekdayOfJulianDay(topDay);
        for (int64_t sunday = startSunday + (bottomDay - startSunday) / block * block; sunday <= topSaturday;
             sunday += block)
            for (int32_t weekday = 0; weekday <= 6; ++weekday)
                if (weekdays & (1 << weekday))
                    collect(dateNumberOfJulianDay(sunday + weekday), false);
        break;
    }
    case EveryNMonths:
    case EveryNYears: {
        const bool daysOfMonth = m_customIntervalType == DaysOfMonth;
        // An interval below 1 must stop here, since it is a divisor and a loop step below.
        if (interval < 1 || (!daysOfMonth && m_customIntervalType != OrdinalWeekdays))
            break;
        const auto monthDates = [&](int32_t month) {
            if (daysOfMonth) {
                // Numbered days take the weekend shift, while the ordinal days below do not: a
                // first Saturday stays a Saturday.
                collectDaysOfMonth(month, m_customIntervalData, [&](int32_t day) { collect(day, true); });
                return;
            }
            const int64_t first = julianDayOfMonthIndex(month);
            collectOrdinalDays(first, QVDaysInMonth(monthOfMonthIndex(month), yearOfMonthIndex(month)),
                               m_customIntervalQualifier, 3, m_customIntervalData,
                               [&](int32_t day) { collect(day, false); });
        };
        if (m_repeatIntervalType == EveryNMonths) {
            // With a start in January, an interval of 5 and bottom in September, 8 / 5 * 5 = 5
            // begins the walk at June. June is trimmed and November is the first month that
            // counts.
            const int32_t months = bottomMonth - startMonth;
            for (int32_t month = startMonth + months / interval * interval; month <= topMonth;
                 month += interval)
                monthDates(month);
            break;
        }
        // The mask also removes the copies of the sign bit that the shift of a negative value can
        // bring in.
        const int32_t monthBits = (m_customIntervalQualifier >> 16) & 0xfff;
        const int32_t startYear = start / 10000;
        // Years keep the rhythm of the start year: from 2024 with an interval of 3, a bottom in
        // 2026 begins again at 2024, then 2027.
        for (int32_t year = startYear + (bottom / 10000 - startYear) / interval * interval;
             year <= top / 10000; year += interval)
            for (int32_t month = 0; month < 12; ++month)
                if (monthBits & (1 << month))
                    monthDates(year * 12 + month);
        break;
    }
    case EveryNQuarters: {
        if (interval < 1)
            break;
        const int32_t step = 3 * interval;
        const int32_t months = bottomMonth - startMonth;
        // The loop compares first months of quarters, because the walked month can lie after top's
        // month while its quarter has already begun. With a start in March and top in April, the
        // next month is June, but its quarter opens in April and must still be searched.
        for (int32_t month = startMonth + months / step * step; month - month % 3 <= topMonth - topMonth % 3;
             month += step) {
            const int32_t quarter = month - month % 3;
            const int64_t first = julianDayOfMonthIndex(quarter);
            const int32_t length = int32_t(julianDayOfMonthIndex(quarter + 3) - first);
            collectOrdinalDays(first, length, m_customIntervalQualifier, 12, m_customIntervalData,
                               [&](int32_t day) { collect(day, false); });
        }
        break;
    }
    default:
        break;
    }

    // Most rules make their dates in order already.
    if (!std::is_sorted(dates.begin(), dates.end()))
        std::sort(dates.begin(), dates.end());
    // Shifting can merge two occurrences: the 7th and 8th of March 2026 both become Friday
    // 20260306. They are made one here, before the limit counts them. Removing duplicates this way
    // relies on the sorting just above.
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    // Both lists are in date order: the committed records are walked beside the dates once.
    auto record = m_committedEntries.cbegin();
    const auto records = m_committedEntries.cend();
    // The test moves a shared position forward, so it works only while both lists ascend; an
    // unsorted committed list would let recorded dates be offered again.
    dates.erase(std::remove_if(dates.begin(), dates.end(),
                               [&](int32_t day) {
                                   if (day < low || day > high)
                                       return true;
                                   while (record != records && record->committedDate() < day)
                                       ++record;
                                   return record != records && record->committedDate() == day;
                               }),
                dates.end());
    if (m_repeatUntilType == NumberOfTimes) {
        // With a limit of 5 and 3 records, only the 2 earliest remaining dates are kept.
        const qsizetype allowed = m_repeatUntil - m_committedEntries.size();
        if (qsizetype(dates.size()) > allowed)
            dates.resize(size_t(std::max<qsizetype>(allowed, 0)));
    }
    return dates;
}

namespace {

// The occurrence of `date` made from the schedule's entry dictionary.
std::shared_ptr<TLMAccountEntry> occurrenceEntry(const QVariantMap &dictionary, TLMAccount *account,
                                                 int32_t date, double now)
{
    const std::shared_ptr<TLMAccountEntry> entry = TLMAccountEntry::make(dictionary);
    entry->setAccount(account);
    // The dictionary carries the schedule's start date, so the occurrence's own date has to be set
    // after the entry is made.
    entry->setDate(date);
    entry->setModifiedDate(now);
    entry->setScheduled(true);
    return entry;
}

// Another occurrence of the same schedule: `first`'s fields on `date`.
std::shared_ptr<TLMAccountEntry> occurrenceLike(const TLMAccountEntry &first, int32_t date)
{
    // Split lines and import identification are not copied here, so the caller takes this path
    // only when the first entry has neither. A field newly added to entries needs a line here too,
    // or every occurrence after the first would lack it.
    const std::shared_ptr<TLMAccountEntry> entry = TLMAccountEntry::make(TLMAccountEntry::WithoutTimes{});
    entry->setIdee(first.idee());
    // All flags are cleared first, so that none set on a new entry remain beside the copied ones.
    entry->setEntryFlag(~0, false);
    entry->setEntryFlag(first.entryFlags(), true);
    entry->setCheckNumber(first.checkNumber());
    entry->setType(first.type());
    entry->setCategory(first.category());
    entry->setAmount(first.amount());
    entry->setDescription(first.description());
    entry->setToFrom(first.toFrom());
    entry->setNotes(first.notes());
    entry->setCheckAddress(first.checkAddress());
    entry->setLinkedEntry(first.linkedEntry());
    entry->setLinkedAccount(first.linkedAccount());
    entry->setLinkedExchangedAmount(first.linkedExchangedAmount());
    entry->setUserModifiedDate(first.userModifiedDate());
    entry->setCreatedDate(first.createdDate());
    entry->setModifiedDate(first.modifiedDate());
    entry->setAccount(first.account());
    entry->setDate(date);
    return entry;
}

} // namespace

std::shared_ptr<TLMAccountEntry> TLMAccountSchedule::entryForDate(int32_t date) const
{
    // The qualified call bypasses the schedule's own override, so the repeat rule and the
    // committed list stay out of the occurrence's dictionary.
    return occurrenceEntry(TLMAccountEntry::asDictionary(), account(), date,
                           QVTimeIntervalSinceReferenceDate());
}

QList<std::shared_ptr<TLMAccountEntry>> TLMAccountSchedule::entriesFromDate(int32_t from, int32_t to) const
{
    QList<std::shared_ptr<TLMAccountEntry>> entries;
    const std::vector<int32_t> dates = entryDatesFromDate(from, to);
    if (dates.empty())
        return entries;
    // The first occurrence is made from the dictionary; the others, when there are no split lines
    // to copy, take its fields one by one, which costs a small part of reading a dictionary.
    const double now = QVTimeIntervalSinceReferenceDate();
    entries.reserve(qsizetype(dates.size()));
    // One time value serves the whole batch, so all its entries share the same modification time
    // whichever way they are made.
    const std::shared_ptr<TLMAccountEntry> first =
        occurrenceEntry(TLMAccountEntry::asDictionary(), account(), dates.front(), now);
    entries.append(first);
    const bool copied = first->splitLineItems().isEmpty() && !first->importIdentificationData();
    const QVariantMap dictionary = copied ? QVariantMap() : TLMAccountEntry::asDictionary();
    for (auto day = dates.begin() + 1; day != dates.end(); ++day)
        entries.append(copied ? occurrenceLike(*first, *day)
                              : occurrenceEntry(dictionary, account(), *day, now));
    return entries;
}

QList<std::shared_ptr<TLMAccountEntry>> TLMAccountSchedule::evaluateForDate(const QDateTime &date) const
{
    // The parameter hides the method of the same name, hence the explicit this.
    return entriesFromDate(this->date(), QVNSDateAdditions::dateNumber(date));
}

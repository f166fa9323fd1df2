// The schedule's next occurrence, its pending count and its committed occurrences. The next date
// and the count are cached on the object: the schedule list, the badges and the reminder timer ask
// for them on every refresh.
#include "model/schedules/TLMAccountSchedule.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/accounts/TLMAccount.h"
#include "model/schedules/TLMScheduleCalendar.h"

#include <algorithm>

using namespace TLMScheduleCalendar;

namespace {

// The search for a next date ends here when no end date comes first.
constexpr int32_t kFarFuture = 40010101;

// Comparison for std::lower_bound between a stored record and a bare date. The search holds only
// while m_committedEntries is in ascending date order; being strict, it lands on the first record
// on or after the date.
bool earlierRecord(const TLMCommittedEntryRecord &record, int32_t date)
{
    return record.committedDate() < date;
}

} // namespace

bool TLMAccountSchedule::dateIsCommitted(int32_t date) const
{
    // The emptiness test must come first, because constFirst and constLast need at least one
    // record. Dates outside the committed range are answered without a search.
    if (m_committedEntries.isEmpty() || date < m_committedEntries.constFirst().committedDate() ||
        date > m_committedEntries.constLast().committedDate())
        return false;
    const auto found =
        std::lower_bound(m_committedEntries.begin(), m_committedEntries.end(), date, earlierRecord);
    return found != m_committedEntries.end() && found->committedDate() == date;
}

// Inserts at the lower-bound position, which keeps the list sorted with one record per date. With
// 20240101 and 20240301 stored, 20240201 goes between them; a second entry for a stored date is
// ignored and the first record stays.
void TLMAccountSchedule::commitEntry(const TLMAccountEntry *entry)
{
    if (!entry)
        return;
    const int32_t date = entry->date();
    const auto place =
        std::lower_bound(m_committedEntries.begin(), m_committedEntries.end(), date, earlierRecord);
    if (place != m_committedEntries.end() && place->committedDate() == date)
        return;
    m_committedEntries.insert(place, TLMCommittedEntryRecord(entry->idee(), entry->linkedEntry(), date));
}

void TLMAccountSchedule::uncommitDate(int32_t date)
{
    const auto found =
        std::lower_bound(m_committedEntries.begin(), m_committedEntries.end(), date, earlierRecord);
    // For a date that is not stored, lower_bound gives the next later record, so the dates must be
    // equal before anything is erased.
    if (found != m_committedEntries.end() && found->committedDate() == date)
        m_committedEntries.erase(found);
}

// Counts the dates entryDatesFromDate gives from the schedule's start to today. The cached count
// holds for one day and one modification time; a change of either causes a recount.
int32_t TLMAccountSchedule::numberOfPendingScheduledEntries()
{
    // Tested before the cache, so a count stored earlier is not returned while the account's
    // schedules are disabled.
    if (account() && account()->schedulesDisabled())
        return 0;
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    if (m_pendingCountCache.date == today && m_pendingCountCache.modifiedDate == modifiedDate())
        return m_pendingCountCache.count;
    const auto count = int32_t(entryDatesFromDate(date(), today).size());
    m_pendingCountCache = {today, modifiedDate(), count};
    return count;
}

// Screens out rules that cannot produce a date before a search is started. With an interval of 0,
// for instance, walkDays would test the same day forever once that day is committed.
bool TLMAccountSchedule::canGiveDates() const
{
    const int32_t interval = m_repeatInterval;
    const int32_t data = m_customIntervalData;
    const int32_t qualifier = m_customIntervalQualifier;
    switch (m_repeatIntervalType) {
    case EveryNDays:
        return interval >= 1;
    case EveryNWeeks:
        return interval >= 1 && (data & 0x7f);
    case EveryNMonths:
    case EveryNYears: {
        if (interval < 1)
            return false;
        // Each mask must have at least one bit set. The yearly form also needs a month in bits 16
        // to 27, where bit 16 is January.
        if (m_customIntervalType == OrdinalWeekdays)
            return (qualifier & 0x800f) && (data & 0x3ff) &&
                   (m_repeatIntervalType == EveryNMonths || ((qualifier >> 16) & 0xfff));
        if (m_customIntervalType != DaysOfMonth)
            return false;
        // The months the rule visits, and whether one of them holds a chosen day (February
        // counted with 29 days).
        int32_t months = 0;
        if (m_repeatIntervalType == EveryNYears) {
            months = (qualifier >> 16) & 0xfff;
        } else {
            // Twelve steps are enough, since the visited months repeat within that many. A start
            // in January with an interval of 6 sets bits 0 and 6, January and July.
            const int32_t startMonth = monthIndexOfDateNumber(date());
            for (int32_t step = 0; step < 12; ++step)
                months |= 1 << ((startMonth + step * interval) % 12);
        }
        // Bit 0 of the data is day 1. February gives the mask 0x1fffffff, so a rule that visits
        // only February and chooses only the 30th (bit 29) fails. The 64-bit shift keeps a 31-day
        // month clear of the sign bit.
        for (int32_t month = 0; month < 12; ++month)
            if ((months & (1 << month)) &&
                (data & int32_t((uint64_t(1) << QVDaysInMonth(month + 1, 2000)) - 1)))
                return true;
        return false;
    }
    case EveryNQuarters:
        return interval >= 1 && (qualifier & 0x9fff) && (data & 0x3ff);
    default:
        return true;
    }
}

// Values from -1 up are finished answers, -1 meaning that there is no next date; anything lower
// means the search still has to run. A disabled account stores -1 over whatever was cached.
int32_t TLMAccountSchedule::nextEntryDate()
{
    if (account() && account()->schedulesDisabled())
        return m_nextEntryDate = -1;
    if (m_nextEntryDate >= -1)
        return m_nextEntryDate;
    return m_nextEntryDate = findNextEntryDate();
}

// Finds the first occurrence that is not committed, or -1. Simple repeats are walked here by day
// or month, custom ones are asked of entryDatesFromDate window by window, and the end rule is
// applied to the result.
int32_t TLMAccountSchedule::findNextEntryDate() const
{
    if (m_repeatUntilType == NumberOfTimes && m_committedEntries.size() >= m_repeatUntil)
        return -1;
    if (!canGiveDates())
        return -1;
    const int32_t start = date();
    // A start that names no day, such as 20240230, gives the walks nothing to count from.
    const int64_t startDay = julianDayOfDateNumber(start);
    if (startDay == kNoJulianDay)
        return -1;
    int32_t limit = kFarFuture;
    // The limit only stops the walks and lies two days past the end date: 20240131 gives 20240202.
    // The exact end test comes after the switch. An end that names no day is compared as a plain
    // number.
    if (m_repeatUntilType == UntilDate) {
        const int64_t until = julianDayOfDateNumber(m_repeatUntil);
        limit = until == kNoJulianDay ? m_repeatUntil : dateNumberOfJulianDay(until + 2);
    }

    // The found date as shifted, and the occurrence it was shifted from: the end date is tested
    // against the occurrence, as the engine does.
    int32_t found = -1;
    int32_t occurrence = -1;
    // Looks up the shifted date, which is also the date returned, so an entry committed on that
    // date moves the next search past it.
    const auto take = [&](int32_t candidate, bool shift) {
        const int32_t shifted = shift ? adjustDateForAlternateDayStyle(candidate) : candidate;
        if (dateIsCommitted(shifted))
            return false;
        found = shifted;
        occurrence = candidate;
        return true;
    };
    // Stepping a day count needs no care for month ends: 20240130 plus 7 is 20240206. The step
    // must be positive, or the limit is never passed.
    const auto walkDays = [&](int64_t step, bool shift) {
        for (int64_t day = startDay;; day += step) {
            const int32_t candidate = dateNumberOfJulianDay(day);
            if (candidate > limit || take(candidate, shift))
                return;
        }
    };
    // A candidate of 0 means the month has no occurrence, and the walk goes on to the next one.
    const auto walkMonths = [&](int32_t step, auto &&candidateOfMonth) {
        for (int32_t month = monthIndexOfDateNumber(start);; month += step) {
            const int32_t candidate = candidateOfMonth(month);
            if (candidate > limit || (candidate > 0 && take(candidate, true)))
                return;
        }
    };
    const int32_t startDayOfMonth = start % 100;
    const auto sameDayOfMonth = [&](int32_t month) {
        const int32_t year = yearOfMonthIndex(month);
        const int32_t monthOfYear = monthOfMonthIndex(month);
        // A short month would otherwise give 0, which does not stop walkMonths, so a month that
        // begins past the limit returns a value above it.
        if (year * 10000 + monthOfYear * 100 + 1 > limit)
            return limit + 1;
        // Short months are skipped, not clamped: a monthly start of 20240131 is followed by
        // 20240331.
        return startDayOfMonth <= QVDaysInMonth(monthOfYear, year)
                   ? year * 10000 + monthOfYear * 100 + startDayOfMonth
                   : 0;
    };

    switch (m_repeatIntervalType) {
    // Any committed record ends a single occurrence, whatever its date.
    case Once:
        if (m_committedEntries.isEmpty())
            found = occurrence = start;
        break;
    // Daily, weekly and biweekly dates pass false for the shift, so the alternate day style does
    // not move them; the other walks pass true.
    case Daily:
        walkDays(1, false);
        break;
    case Weekly:
        walkDays(7, false);
        break;
    case Biweekly:
        walkDays(14, false);
        break;
    case EveryNDays:
        walkDays(m_repeatInterval, true);
        break;
    case Monthly:
        walkMonths(1, sameDayOfMonth);
        break;
    case Quarterly:
        walkMonths(3, sameDayOfMonth);
        break;
    // Unlike the monthly walk, this one clamps the day: a start of 20240229 gives 20250228.
    case Yearly:
        walkMonths(12, [&](int32_t month) {
            const int32_t year = yearOfMonthIndex(month);
            const int32_t monthOfYear = monthOfMonthIndex(month);
            return year * 10000 + monthOfYear * 100 +
                   std::min(startDayOfMonth, QVDaysInMonth(monthOfYear, year));
        });
        break;
    case LastDayOfMonth:
        walkMonths(1, [](int32_t month) { return lastDayOfMonthIndex(month); });
        break;
    case LastDayOfQuarter:
        // Moves to the last month of the quarter: February 2024 has index 24289, which becomes
        // 24290, so the candidate is 20240331.
        walkMonths(3, [](int32_t month) { return lastDayOfMonthIndex(month - month % 3 + 2); });
        break;
    case EveryNWeeks:
    case EveryNMonths:
    case EveryNYears:
    case EveryNQuarters: {
        // Windows of a month, three months or a year, each asked of the engine, which applies the
        // end rule itself.
        const int32_t windowMonths =
            m_repeatIntervalType == EveryNWeeks ? 1 : (m_repeatIntervalType == EveryNMonths ? 3 : 12);
        for (int32_t window = start; window <= limit;) {
            const int32_t year = window / 10000;
            const int32_t monthIndex = monthIndexOfDateNumber(window) + windowMonths;
            const int32_t endYear = yearOfMonthIndex(monthIndex);
            const int32_t endMonth = monthOfMonthIndex(monthIndex);
            // The day is clamped to the end month, so a one-month window from 20240131 ends on
            // 20240229, and the next starts there.
            const int32_t end =
                endYear * 10000 + endMonth * 100 + std::min(window % 100, QVDaysInMonth(endMonth, endYear));
            if (year > kLastDateNumber / 10000 || endYear > kLastDateNumber / 10000)
                break;
            if (const std::vector<int32_t> dates = entryDatesFromDate(window, end); !dates.empty()) {
                found = dates.front();
                // With -1 here, the comparison of the occurrence with the end date below lets an
                // engine date through.
                occurrence = -1;
                break;
            }
            window = end;
        }
        break;
    }
    default:
        break;
    }

    if (found < 0)
        return -1;
    switch (m_repeatUntilType) {
    case NumberOfTimes:
        return m_committedEntries.size() < m_repeatUntil ? found : -1;
    case UntilDate:
        // A date from the engine already stands within the end date.
        return start <= m_repeatUntil && occurrence <= m_repeatUntil ? found : -1;
    default:
        return found;
    }
}

// The occurrence engine over 10 and 100 years of a daily schedule, a weekly one on three days (every
// week on Monday, Wednesday and Friday) and a monthly one on the second Tuesday, every other
// occurrence committed, against what the same dates cost made plainly in the same run: a loop over
// QDate making the same dates, each looked up in a sorted std::vector of the committed dates by
// binary search, then sorted. Goals: at most 3× the floor, and 100 years at most 12× the time of
// 10 (the time of each range is reported; the ratio between them is read off two lines).
#include "bench/support/BenchRatio.h"
#include "model/schedules/TLMAccountSchedule.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t startDate = 20000103; // a Monday

enum Kind { daily = 0, weekly = 1, monthlyOrdinal = 2 };

std::shared_ptr<TLMAccountSchedule> makeSchedule(Kind kind)
{
    auto schedule = std::make_shared<TLMAccountSchedule>();
    schedule->setIdee(QVUIIDMake(1, 1));
    schedule->setDate(startDate);
    switch (kind) {
    case daily:
        schedule->setRepeatIntervalType(TLMAccountSchedule::Daily);
        break;
    case weekly:
        schedule->setRepeatIntervalType(TLMAccountSchedule::EveryNWeeks);
        schedule->setRepeatInterval(1);
        schedule->setCustomIntervalData((1 << 1) | (1 << 3) | (1 << 5));
        break;
    case monthlyOrdinal:
        schedule->setRepeatIntervalType(TLMAccountSchedule::EveryNMonths);
        schedule->setRepeatInterval(1);
        schedule->setCustomIntervalType(TLMAccountSchedule::OrdinalWeekdays);
        schedule->setCustomIntervalQualifier(1 << 1);
        schedule->setCustomIntervalData(1 << 2);
        break;
    }
    return schedule;
}

int32_t number(const QDate &date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// The plain dates of the kind up to `end`: the same candidates, walked with QDate.
std::vector<int32_t> plainDates(Kind kind, const QDate &end, const std::vector<int32_t> &committed)
{
    std::vector<int32_t> dates;
    const auto take = [&](const QDate &date) {
        const int32_t day = number(date);
        if (!std::binary_search(committed.begin(), committed.end(), day))
            dates.push_back(day);
    };
    const QDate start(2000, 1, 3);
    switch (kind) {
    case daily:
        for (QDate date = start; date <= end; date = date.addDays(1))
            take(date);
        break;
    case weekly:
        for (QDate sunday = start.addDays(-1); sunday <= end; sunday = sunday.addDays(7))
            for (const int weekday : {1, 3, 5})
                if (const QDate date = sunday.addDays(weekday); date >= start && date <= end)
                    take(date);
        break;
    case monthlyOrdinal:
        for (QDate first(2000, 1, 1); first <= end; first = first.addMonths(1)) {
            // The second Tuesday: Qt numbers Tuesday 2.
            const QDate date = first.addDays((2 - first.dayOfWeek() + 7) % 7 + 7);
            if (date >= start && date <= end)
                take(date);
        }
        break;
    }
    std::sort(dates.begin(), dates.end());
    return dates;
}

void BM_EntryDates(benchmark::State &state)
{
    const auto kind = Kind(state.range(1));
    const int years = int(state.range(0));
    const QDate end = QDate(2000, 1, 3).addYears(years).addDays(-1);
    const int32_t endDate = number(end);
    const auto schedule = makeSchedule(kind);
    // Every other occurrence committed.
    std::vector<int32_t> committed;
    {
        const std::vector<int32_t> all = schedule->entryDatesFromDate(startDate, endDate);
        for (size_t i = 0; i < all.size(); i += 2) {
            TLMAccountEntry entry;
            entry.setDate(all[i]);
            schedule->commitEntry(&entry);
            committed.push_back(all[i]);
        }
    }
    size_t made = 0;
    BenchRatio::compare(
        state, [] {}, [&] { made += plainDates(kind, end, committed).size(); },
        [&] { made += schedule->entryDatesFromDate(startDate, endDate).size(); });
    benchmark::DoNotOptimize(made);
    state.counters["dates"] = double(schedule->entryDatesFromDate(startDate, endDate).size());
}

} // namespace

BENCHMARK(BM_EntryDates)
    ->ArgNames({"years", "kind"})
    ->ArgsProduct({{10, 100}, {daily, weekly, monthlyOrdinal}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The quick filter of a list of entries: the search text with the field it is looked for in, a
// date range and the cleared, tax-deductible and reconciled menus, made into one filter. The lists
// of an account, the All Accounts list and the search fields all build theirs here, from the eight
// settings the list stores. The filter is made afresh on each call, belongs to no account and is
// never stored.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class TLMFilter;

// The eight stored settings of one list.
struct TLMQuickFilterSettings
{
    // Which field the search text is looked for in: 10 description, 11 to/from, 12 type, 13 notes,
    // 14 amount, 15 check number, 16 category, 71 and 72 (All Accounts only) the description and
    // the category, read from the lines of a split entry; any other value every field ("General").
    int32_t filterType = 0;
    QString filterData;
    // 80 cleared only, 81 not cleared only; 90 and 91, 100 and 101 the same for tax-deductible and
    // reconciled; other values add no condition.
    int32_t resolvedFilterType = 82;
    int32_t taxDeductibleFilterType = 92;
    int32_t reconciledFilterType = 102;
    // 20 first entry through today, 21-22 today and yesterday, 30-33 this week, month, quarter,
    // year, 40-43 the last ones, 50-53 week to date and so on, 60 first through last entry, 61 the
    // custom range from the start through the end date number; other values: no date condition.
    int32_t dateFilterType = 60;
    int32_t dateFilterStartDate = 0;
    int32_t dateFilterEndDate = 0;
};

// The date numbers of the first and the last entry of the list's entries; none when it has none
// (types 20 and 60 then give today).
struct TLMQuickFilterEntryDates
{
    int32_t first = 0;
    int32_t last = 0;
};

// One condition group that keeps what passes every condition, in this order: the text, the date
// range's "after" the day before its first and "before" the day after its last (on the date numbers
// as integers), cleared, tax-deductible, reconciled. The filter is named after the text's field.
std::shared_ptr<TLMFilter> TLMQuickFilterMake(const TLMQuickFilterSettings &settings,
                                              const std::optional<TLMQuickFilterEntryDates> &entryDates,
                                              bool allAccounts);

// Whether `filter` keeps every entry dated from `first` through `last`, whatever else the entry
// holds: its one group narrows by every condition, and each asks for no text in a field, or for
// dates after a day before `first` or before a day after `last`. The quick filter made with no search
// text, the range of the list's first through last entry and no state menu is such a filter.
bool TLMQuickFilterKeepsEveryEntry(const TLMFilter &filter, int32_t first, int32_t last);

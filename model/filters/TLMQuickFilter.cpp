/*
 * Turns a list's stored search settings into a one-group filter, and recognises filters of that
 * shape that cannot drop an entry within a given range of dates. The builder looks up the text
 * field, the date range and the state menus in small tables and adds a condition for each that
 * applies. The check goes the other way, from conditions back to what they let through, and uses
 * the same table of text fields, so a change to that table or to the form of the date conditions
 * affects both functions. Only the date ranges depend on the current day.
 */
#include "model/filters/TLMQuickFilter.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVDateRange.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/numbers/QVLenientNumbers.h"
#include "foundation/text/TLMLocalized.h"
#include "model/filters/TLMFilter.h"
#include "model/filters/TLMFilterConditionGroup.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace {

// Ties a filter type setting to the condition category that is searched and to the untranslated
// name, which is localized only when the filter is named.
struct TextField
{
    int32_t type;
    const char *name;
    int32_t category;
};

// TLMQuickFilterKeepsEveryEntry also reads this table and takes an empty "contain" search on any
// of these categories as keeping everything, so a field added here must have a test for which that
// holds.
const TextField textFields[] = {
    {10, "Description", TLMFilterConditionCategoryDescription},
    {11, "To/From", TLMFilterConditionCategoryToFrom},
    {12, "Type", TLMFilterConditionCategoryType},
    {13, "Notes", TLMFilterConditionCategoryNotes},
    {14, "Amount", TLMFilterConditionCategoryAmountString},
    {15, "Check Number", TLMFilterConditionCategoryCheckNumber},
    {16, "Category", TLMFilterConditionCategoryCategory},
};
// The split line fields, which only the All Accounts list offers. They search the description and
// the category, whose tests read a split entry's lines instead of the entry: the split line
// categories have no test of entries and would keep every entry.
const TextField splitTextFields[] = {
    {71, "Split Description", TLMFilterConditionCategoryDescription},
    {72, "Split Category", TLMFilterConditionCategoryCategory},
};
const TextField generalField{0, "General", TLMFilterConditionCategoryGeneral};

// Falls back to the general field for any type it does not find. Type 71, for example, searches
// the split description in the All Accounts list but becomes a general search elsewhere.
TextField textField(int32_t type, bool allAccounts)
{
    for (const TextField &field : textFields) {
        if (field.type == type)
            return field;
    }
    if (allAccounts) {
        for (const TextField &field : splitTextFields) {
            if (field.type == type)
                return field;
        }
    }
    return generalField;
}

// The period presets of the date types that have one.
const std::pair<int32_t, QVDateRangePreset> presets[] = {
    {21, QVDateRangePresetToday},         {22, QVDateRangePresetYesterday},
    {30, QVDateRangePresetThisWeek},      {31, QVDateRangePresetThisMonth},
    {32, QVDateRangePresetThisQuarter},   {33, QVDateRangePresetThisYear},
    {40, QVDateRangePresetLastWeek},      {41, QVDateRangePresetLastMonth},
    {42, QVDateRangePresetLastQuarter},   {43, QVDateRangePresetLastYear},
    {50, QVDateRangePresetWeekToDate},    {51, QVDateRangePresetMonthToDate},
    {52, QVDateRangePresetQuarterToDate}, {53, QVDateRangePresetYearToDate},
};

// The first and last day of the date type's range; none for a type without one.
std::optional<std::pair<int32_t, int32_t>>
dateRange(const TLMQuickFilterSettings &settings, const std::optional<TLMQuickFilterEntryDates> &entryDates)
{
    using QVNSDateAdditions::dateNumber;
    // Read once, so that both ends of a range that uses today agree even if midnight passes during
    // the call.
    const int32_t today = dateNumber(QVCurrentDate());
    switch (settings.dateFilterType) {
    case 20:
        return entryDates ? std::pair(entryDates->first, today) : std::pair(today, today);
    case 60:
        return entryDates ? std::pair(entryDates->first, entryDates->last) : std::pair(today, today);
    case 61:
        return std::pair(settings.dateFilterStartDate, settings.dateFilterEndDate);
    default:
        break;
    }
    for (const auto &[type, preset] : presets) {
        if (type == settings.dateFilterType) {
            QDateTime start, end;
            QVDateRangeForPreset(preset, &start, &end);
            return std::pair(dateNumber(start), dateNumber(end));
        }
    }
    // With no range the builder adds neither date condition, so entries of any date can pass.
    return std::nullopt;
}

// The state menus: the setting that keeps marked entries, the one that keeps the others.
struct StateMenu
{
    // A pointer to the member lets one loop read all three settings. The value that keeps the
    // other entries is not stored: it is `marked` plus one.
    int32_t TLMQuickFilterSettings::*setting;
    int32_t marked;
    int32_t qualifier;
};
// The order of the rows is the order in which the conditions are added to the group.
const StateMenu stateMenus[] = {
    {&TLMQuickFilterSettings::resolvedFilterType, 80, TLMFilterConditionQualifierResolved},
    {&TLMQuickFilterSettings::taxDeductibleFilterType, 90, TLMFilterConditionQualifierTaxDeductible},
    {&TLMQuickFilterSettings::reconciledFilterType, 100, TLMFilterConditionQualifierReconciled},
};

} // namespace

std::shared_ptr<TLMFilter> TLMQuickFilterMake(const TLMQuickFilterSettings &settings,
                                              const std::optional<TLMQuickFilterEntryDates> &entryDates,
                                              bool allAccounts)
{
    auto filter = std::make_shared<TLMFilter>();
    auto group = std::make_shared<TLMFilterConditionGroup>();
    const TextField field = textField(settings.filterType, allAccounts);
    filter->setName(TLMLocalized(field.name));
    // This condition is added whatever the text is, so the group always has at least one. A null
    // text is replaced before it is handed on.
    group->addConditionWithCategory(field.category, 1, TLMFilterConditionQualifierContain,
                                    settings.filterData.isNull() ? QStringLiteral("") : settings.filterData);
    if (const auto range = dateRange(settings, entryDates)) {
        // The date tests compare strictly, so each bound is moved out by one day. A range of 100
        // through 130 becomes after 99 and before 131, which keeps days 100 and 130 themselves.
        group->addConditionWithCategory(TLMFilterConditionCategoryDate, 1, TLMFilterConditionQualifierAfter,
                                        QString::number(range->first - 1));
        group->addConditionWithCategory(TLMFilterConditionCategoryDate, 1, TLMFilterConditionQualifierBefore,
                                        QString::number(range->second + 1));
    }
    for (const StateMenu &menu : stateMenus) {
        const int32_t value = settings.*menu.setting;
        // For the cleared menu, 80 adds the condition with logic 1 and 81 adds it with logic 0,
        // while the default 82 matches neither and adds nothing.
        if (value == menu.marked || value == menu.marked + 1)
            group->addConditionWithCategory(TLMFilterConditionCategoryEntry, value == menu.marked ? 1 : 0,
                                            menu.qualifier, QStringLiteral(""));
    }
    // The group's own logic and qualifier are not set here; they stay as its default constructor
    // leaves them.
    filter->addConditionGroup(group);
    return filter;
}

// True is a firm answer, but false only means that the conditions do not prove it. A filter with a
// state condition gives false even if every entry in the list happens to pass.
bool TLMQuickFilterKeepsEveryEntry(const TLMFilter &filter, int32_t first, int32_t last)
{
    const auto &groups = filter.conditionGroups();
    if (groups.size() != 1 || !groups.first() ||
        groups.first()->logic() != TLMFilterConditionGroup::Narrows ||
        groups.first()->qualifier() != TLMFilterConditionGroup::EveryCondition)
        return false;
    const auto keepsEvery = [first, last](const std::shared_ptr<TLMFilterCondition> &condition) {
        // A null pointer tests nothing, so it cannot make the filter drop an entry.
        if (!condition)
            return true;
        const int32_t category = condition->category();
        const int32_t qualifier = condition->qualifier();
        if (category == TLMFilterConditionCategoryDate) {
            // The date test reads the data's first number as a date number and compares strictly.
            const int32_t day = QVLenientIntValue(condition->data().section(QLatin1Char(','), 0, 0));
            // With entries from 100 through 130, "after 99" passes because 99 is below 100, but
            // "after 100" does not, as it would drop the entries of day 100. A negated condition
            // is refused, since it would keep the opposite dates.
            return condition->logic() != TLMFilterConditionLogicIsNot &&
                   ((qualifier == TLMFilterConditionQualifierAfter && day < first) ||
                    (qualifier == TLMFilterConditionQualifierBefore && day > last));
        }
        // An empty text is in every field these fields' tests read.
        const bool textField =
            std::any_of(std::begin(textFields), std::end(textFields),
                        [category](const TextField &field) { return field.category == category; }) ||
            category == generalField.category;
        return textField && qualifier == TLMFilterConditionQualifierContain && condition->data().isEmpty();
    };
    const auto &conditions = groups.first()->conditions();
    // A group without conditions gives true, because std::all_of holds for an empty range.
    return std::all_of(conditions.begin(), conditions.end(), keepsEvery);
}

// How the smart-folder editor shows a condition: the items of its category, comparison and unit
// menus (their titles and tags), and the translations between a condition's codes and those tags.
// A comparison item stands for a logic and a qualifier at once ("is not in the last"); its tag's
// hundreds tell the menu family and the logic. The functions are pure: the editor's rows read and
// write the condition through them, and nothing here needs a display.
#pragma once

#include <cstdint>
#include <span>

// One item of an editor menu; a separator has a null title and the tag -1.
struct TLMFilterConditionMenuItem
{
    const char *title;
    int32_t tag;

    bool isSeparator() const { return title == nullptr; }
};

// Which input a category's conditions need.
enum TLMFilterConditionCategoryUIClass : int32_t {
    TLMFilterConditionCategoryUIClassText = 0,
    TLMFilterConditionCategoryUIClassDate = 100,
    TLMFilterConditionCategoryUIClassEntry = 300,
    TLMFilterConditionCategoryUIClassAmount = 400,
    TLMFilterConditionCategoryUIClassCheckNumber = 500,
};

// Which input a row shows for a condition.
enum TLMFilterConditionQualifierUIClass : int32_t {
    TLMFilterConditionQualifierUIClassText = 0,
    TLMFilterConditionQualifierUIClassAmountComparison = 1,
    TLMFilterConditionQualifierUIClassCheckNumberComparison = 2,
    TLMFilterConditionQualifierUIClassNone = 100,
    TLMFilterConditionQualifierUIClassOneDate = 101,
    TLMFilterConditionQualifierUIClassCountAndUnit = 102,
    TLMFilterConditionQualifierUIClassUnitsAgo = 103,
    TLMFilterConditionQualifierUIClassCurrentUnit = 104,
    TLMFilterConditionQualifierUIClassTwoDates = 105,
    TLMFilterConditionQualifierUIClassLastUnit = 106,
    TLMFilterConditionQualifierUIClassEntry = 300,
};

// The unit menus of date comparisons.
enum class TLMFilterConditionUnitMenu {
    // "day(s)" to "year(s)", after a count.
    counted,
    // "week" to "year", then "week to date" to "year to date": "is during this".
    duringCurrent,
    // "week" to "year": "is during last".
    duringLast,
};

// The category menu, in order.
std::span<const TLMFilterConditionMenuItem> TLMFilterConditionCategoryMenuItems();
// The comparison menu that conditions of the category show: date, number, amount, entry or text.
std::span<const TLMFilterConditionMenuItem> TLMFilterConditionLogicQualifierMenuItems(int32_t category);
std::span<const TLMFilterConditionMenuItem> TLMFilterConditionUnitMenuItems(TLMFilterConditionUnitMenu menu);
// The unit menu that a comparison tag shows, when it shows one.
bool TLMFilterConditionUnitMenuForLogicQualifierUITag(int32_t tag, TLMFilterConditionUnitMenu *menu);

int32_t conditionCategoryUIClass(int32_t category);
int32_t conditionQualifierUIClass(int32_t category, int32_t qualifier);

// The comparison item that shows a condition. Some conditions stored by older versions (a date
// "between units ago", qualifier 22 and its kin) give 205, which no item carries.
int32_t userInterface_LogicQualifierUITag(int32_t category, int32_t logic, int32_t qualifier);
// The unit item that shows a date condition's qualifier.
int32_t userInterface_SubQualifierUITag(int32_t qualifier);

// The condition's codes of a comparison item and, for the date items with units, a unit item.
int32_t conditionLogicForLogicQualifierUITag(int32_t tag);
int32_t conditionQualifierForLogicQualifierUITag(int32_t tag, int32_t subQualifierTag);
// A date qualifier moved to another unit, its kind (in the last, this, last) kept.
int32_t conditionDateQualifierModifiedBySubQualifier(int32_t qualifier, int32_t subQualifierTag);

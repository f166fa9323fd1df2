/*
 * Checks the translation between a stored condition, made of category, logic and qualifier codes,
 * and the menu tags that show it on screen. One test walks the real menus and sends each
 * comparison item and unit to codes and back; the others hold fixed tables for each direction,
 * including codes and tags that have no counterpart. The rest covers changing the unit of a date
 * qualifier, the input class chosen for a condition, and the order of the category menu.
 */
#include "model/filters/TLMFilterConditionTags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A category that shows each comparison menu.
constexpr int32_t menuCategories[] = {0, 1, 10, 11, 90};

// Item and unit together make one qualifier, while the item alone gives the logic. For example,
// tag 203 with unit 603 becomes qualifier 50 and logic 1, which must lead back to 203 and 603. A
// menu item added without its reverse mapping fails here.
TEST(TLMFilterConditionTags, EveryComparisonItemShowsItselfAgainWithEachOfItsUnits)
{
    for (int32_t category : menuCategories) {
        for (const TLMFilterConditionMenuItem &item : TLMFilterConditionLogicQualifierMenuItems(category)) {
            if (item.isSeparator())
                continue;
            SCOPED_TRACE(std::to_string(category) + " " + item.title);
            TLMFilterConditionUnitMenu menu;
            std::vector<int32_t> units;
            const bool hasUnits = TLMFilterConditionUnitMenuForLogicQualifierUITag(item.tag, &menu);
            if (hasUnits) {
                for (const TLMFilterConditionMenuItem &unit : TLMFilterConditionUnitMenuItems(menu))
                    if (!unit.isSeparator())
                        units.push_back(unit.tag);
            } else {
                // A row without a unit pop-up reads the day unit.
                units.push_back(600);
            }
            for (int32_t unit : units) {
                const int32_t qualifier = conditionQualifierForLogicQualifierUITag(item.tag, unit);
                const int32_t logic = conditionLogicForLogicQualifierUITag(item.tag);
                EXPECT_EQ(userInterface_LogicQualifierUITag(category, logic, qualifier), item.tag) << unit;
                // Without a unit pop-up the 600 passed in is only a filler, and the qualifier need
                // not lead back to it: qualifier 130 shows unit 614.
                if (hasUnits)
                    EXPECT_EQ(userInterface_SubQualifierUITag(qualifier), unit) << qualifier;
            }
        }
    }
}

TEST(TLMFilterConditionTags, ConditionsShowTheirItems)
{
    // Negation moves a date tag up by 100: qualifier 45 shows 206 with logic 1 and 306 with logic
    // 0. A logic other than 0 and 1 is shown like 1. Date qualifiers outside the known range, such
    // as 71 or -20, fall back to tag 200 with unit 614.
    const struct
    {
        const char *name;
        int32_t category, logic, qualifier;
        int32_t tag, unit;
    } cases[] = {
        {"entry unresolved", 90, 0, 130, 700, 614},
        {"month to date", 1, 1, 45, 206, 612},
        {"not month to date", 1, 0, 45, 306, 612},
        {"between days ago has no item", 1, 1, 22, 205, 600},
        {"a text's equal stands for contains", 0, 1, 7, 1, 614},
        {"date created last quarter", 70, 1, 54, 207, 603},
        {"date qualifier out of range", 80, 1, 71, 200, 614},
        {"negative date qualifier", 1, 1, -20, 200, 614},
        {"amount not greater than", 11, 0, 3, 901, 614},
        {"check number less than", 10, 1, 4, 1002, 614},
        {"retired category reads as text", 6, 1, 8, 2, 614},
        {"other logic acts as is", 0, 2, 9, 3, 614},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(userInterface_LogicQualifierUITag(c.category, c.logic, c.qualifier), c.tag);
        EXPECT_EQ(userInterface_SubQualifierUITag(c.qualifier), c.unit);
    }
}

TEST(TLMFilterConditionTags, ItemsGiveTheirCodes)
{
    // A unit that does not belong to the item must still give a usable code. The two "during"
    // items then fall back to the month, 44 for last and 43 for this, while "in the last" with
    // unit 611 gives qualifier 0. Unknown tags give qualifier 0 too.
    const struct
    {
        const char *name;
        int32_t tag, unit;
        int32_t qualifier, logic;
    } cases[] = {
        {"in the last quarters", 203, 603, 50, 1},
        {"not in the next years", 304, 604, 61, 0},
        {"in the last with a during unit", 203, 611, 0, 1},
        {"during last with a to-date unit", 207, 611, 44, 1},
        {"during this with the day unit", 206, 600, 43, 1},
        {"not during this year to date", 306, 614, 65, 0},
        {"not between", 311, 600, 70, 0},
        {"is not Imported", 707, 600, 170, 0},
        {"amount greater than", 801, 600, 3, 1},
        {"number not less than", 1102, 600, 4, 0},
        {"unknown tag", 205, 600, 0, 1},
        {"far past the families", 5000, 600, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(conditionQualifierForLogicQualifierUITag(c.tag, c.unit), c.qualifier);
        EXPECT_EQ(conditionLogicForLogicQualifierUITag(c.tag), c.logic);
    }
}

TEST(TLMFilterConditionTags, AUnitMovesADateQualifierAndKeepsItsKind)
{
    // The tens digit of a date qualifier carries the unit and the ones digit the kind, so 34 moved
    // to years becomes 64. To-date units are the exception, as they set the kind themselves: 43
    // with 613 becomes 55, and 35 with the plain month unit 602 becomes 43.
    const struct
    {
        const char *name;
        int32_t qualifier, unit, expected;
    } cases[] = {
        {"in the last weeks to months", 30, 602, 40}, {"last week to year", 34, 604, 64},
        {"week to date to this month", 35, 602, 43},  {"this month to quarter to date", 43, 613, 55},
        {"in the next days to years", 21, 604, 61},   {"unknown unit keeps it", 43, 700, 43},
    };
    for (const auto &c : cases)
        EXPECT_EQ(conditionDateQualifierModifiedBySubQualifier(c.qualifier, c.unit), c.expected) << c.name;
}

TEST(TLMFilterConditionTags, ClassesChooseTheInput)
{
    // The qualifier class depends on the category as well: qualifier 1 gives class 1 for an amount
    // but 0 for an account name. An amount or check number compared as text, with "contains" or
    // "ends with", also gets class 0.
    const struct
    {
        const char *name;
        int32_t category, qualifier;
        int32_t categoryClass, qualifierClass;
    } cases[] = {
        {"description", 0, 6, 0, 0},
        {"account name", 100, 1, 0, 0},
        {"entry", 90, 130, 300, 300},
        {"amount equal", 11, 1, 400, 1},
        {"amount contains", 11, 6, 400, 0},
        {"check number greater", 10, 3, 500, 2},
        {"check number ends with", 10, 9, 500, 0},
        {"date before", 1, 0, 100, 101},
        {"date created in the next quarters", 70, 51, 100, 102},
        {"date modified years ago", 80, 62, 100, 103},
        {"yesterday", 1, 24, 100, 100},
        {"this year to date", 1, 65, 100, 104},
        {"last month", 1, 44, 100, 106},
        {"between dates", 1, 70, 100, 105},
        {"date with an unknown qualifier", 1, 71, 100, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(conditionCategoryUIClass(c.category), c.categoryClass);
        EXPECT_EQ(conditionQualifierUIClass(c.category, c.qualifier), c.qualifierClass);
    }
}

TEST(TLMFilterConditionTags, TheCategoryMenuOffersNoSplitOrRetiredCategory)
{
    std::vector<int32_t> tags;
    for (const TLMFilterConditionMenuItem &item : TLMFilterConditionCategoryMenuItems())
        tags.push_back(item.tag);
    // Comparing whole vectors fixes order and grouping as well as membership; the -1 tags are the
    // breaks between groups.
    EXPECT_EQ(tags, (std::vector<int32_t>{90, -1, 11, 10, -1, 8, 0, 30, 5, 3, -1, 1, 70, 80, -1, 100}));
}

} // namespace

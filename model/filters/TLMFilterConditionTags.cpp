/*
 * Holds the editor's menu tables and the stateless functions that map a condition's category,
 * logic and qualifier to menu tags and back. To show a condition, its codes become a comparison
 * tag, that tag tells which unit menu appears, if one does, and the qualifier then gives the unit
 * tag. A choice takes the opposite way: the comparison tag alone gives the logic, while comparison
 * and unit tags together give the qualifier. The tables and both directions of translation share
 * one numbering, so a new or changed tag has to be carried through all of them.
 */
#include "model/filters/TLMFilterConditionTags.h"

#include "model/filters/TLMFilterCondition.h"

#include <array>

namespace {

constexpr TLMFilterConditionMenuItem separator{nullptr, -1};

constexpr TLMFilterConditionMenuItem categoryItems[] = {
    {"Entry", 90},
    separator,
    {"Amount", 11},
    {"Check number", 10},
    separator,
    {"Category", 8},
    {"Description", 0},
    {"Notes", 30},
    {"To/From", 5},
    {"Type", 3},
    separator,
    {"Date", 1},
    {"Date Created", 70},
    {"Date Modified", 80},
    separator,
    {"Account Name", 100},
};

// The negated items carry the positive tag plus 100, the offset that
// userInterface_LogicQualifierUITag adds and conditionLogicForLogicQualifierUITag reads back.
constexpr TLMFilterConditionMenuItem textItems[] = {
    {"contains", 1},
    {"starts with", 2},
    {"ends with", 3},
    {"is equal to", 0},
    separator,
    {"does not contain", 101},
    {"does not start with", 102},
    {"does not end with", 103},
    {"is not equal to", 100},
};

// The amount and the check-number menus differ only in their comparison tags.
constexpr std::array<TLMFilterConditionMenuItem, 15> comparisonItems(int32_t base)
{
    // With base 800 the comparisons get 800, 802 and 801, negated 900, 902 and 901; with base 1000
    // they get 1000 to 1002 and 1100 to 1102. The text items keep the tags of textItems in both
    // menus, so they decode through the same cases. The array size counts the separators too: a
    // larger size than the list would add zeroed items, which have null titles and so pass for
    // separators.
    return {{
        {"is equal to", base},
        {"is less than", base + 2},
        {"is greater than", base + 1},
        separator,
        {"is not equal to", base + 100},
        {"is not less than", base + 102},
        {"is not greater than", base + 101},
        separator,
        {"contains", 1},
        {"starts with", 2},
        {"ends with", 3},
        separator,
        {"does not contain", 101},
        {"does not start with", 102},
        {"does not end with", 103},
    }};
}
constexpr auto amountItems = comparisonItems(800);
constexpr auto numberItems = comparisonItems(1000);

constexpr TLMFilterConditionMenuItem dateItems[] = {
    {"is exactly", 200},
    {"is not exactly", 300},
    {"is before", 201},
    {"is after", 202},
    separator,
    {"is today", 209},
    {"is yesterday", 210},
    separator,
    {"is not today", 309},
    {"is not yesterday", 310},
    separator,
    {"is in the last", 203},
    {"is in the next", 204},
    {"is between", 211},
    separator,
    {"is not in the last", 303},
    {"is not in the next", 304},
    {"is not between", 311},
    separator,
    {"is during this", 206},
    {"is during last", 207},
    separator,
    {"is not during this", 306},
    {"is not during last", 307},
};

// The negated wordings are not all "is not": Taxable (702) negates Tax-Deductible (602), and Valid
// (703) negates Void (603). Deposit and Debit are offered only in their positive form.
constexpr TLMFilterConditionMenuItem entryItems[] = {
    {"is a Deposit", 604},
    {"is a Debit", 605},
    separator,
    {"is a Transfer", 606},
    {"is a Check", 608},
    {"is Split", 609},
    separator,
    {"is not a Transfer", 706},
    {"is not a Check", 708},
    {"is not Split", 709},
    separator,
    {"is Resolved", 600},
    {"is Reconciled", 601},
    {"is Tax-Deductible", 602},
    {"is Void", 603},
    {"is Imported", 607},
    separator,
    {"is Unresolved", 700},
    {"is Unreconciled", 701},
    {"is Taxable", 702},
    {"is Valid", 703},
    {"is not Imported", 707},
};

// Unit tags reuse numbers that entryItems also uses, such as 601. They are a separate tag space
// and must go only to the subQualifierTag parameters, never to those that take a comparison tag.
constexpr TLMFilterConditionMenuItem countedUnitItems[] = {
    {"day(s)", 600}, {"week(s)", 601}, {"month(s)", 602}, {"quarter(s)", 603}, {"year(s)", 604},
};
// A "to date" tag is its unit's tag plus 10: month 602, month to date 612. There is no day item,
// since today has its own comparison item.
constexpr TLMFilterConditionMenuItem currentUnitItems[] = {
    {"week", 601},         {"month", 602},         {"quarter", 603},         {"year", 604},         separator,
    {"week to date", 611}, {"month to date", 612}, {"quarter to date", 613}, {"year to date", 614},
};
constexpr TLMFilterConditionMenuItem lastUnitItems[] = {
    {"week", 601}, {"month", 602}, {"quarter", 603}, {"year", 604}};

bool isDateCategory(int32_t category)
{
    return category == TLMFilterConditionCategoryDate || category == TLMFilterConditionCategoryDateCreated ||
           category == TLMFilterConditionCategoryDateModified;
}

bool isIn(int32_t value, std::initializer_list<int32_t> values)
{
    for (int32_t each : values)
        if (each == value)
            return true;
    return false;
}

// Gives the positive tag; the caller adds the negation. From 20 to 69 a qualifier is built of two
// digits: the tens are the unit (2 day, 3 week, 4 month, 5 quarter, 6 year) and the ones the kind
// (0 in the last, 1 in the next, 3 this, 4 last, 5 to date). So 34 is last week and gives 207.
int32_t dateLogicQualifierUITag(int32_t qualifier)
{
    switch (qualifier) {
    case 0:
        return 201;
    case 1:
        return 200;
    case 2:
        return 202;
    case 70:
        return 211;
    // 23 and 24 lie inside the two-digit range but have items of their own, so they must be caught
    // before the digits are taken apart.
    case 23:
        return 209;
    case 24:
        return 210;
    default:
        break;
    }
    // Unknown codes, negative ones included, show as "is exactly".
    if (qualifier < 20 || qualifier > 69)
        return 200;
    const int32_t tens = qualifier / 10;
    const int32_t ones = qualifier % 10;
    // The kinds 0, 1 and 2 give 203, 204 and 205 for each unit: 51, in the next quarters, gives
    // 204.
    if (ones <= 2)
        return 203 + ones;
    // "This" and "to date" share one comparison item; the unit menu tells them apart. Days are
    // left out, so 25 ends at the fallback below.
    if (tens >= 3 && (ones == 3 || ones == 5))
        return 206;
    if (tens >= 3 && ones == 4)
        return 207;
    return 200;
}

// The equality tag depends on the menu: 0 for plain text, 800 for amounts, 1000 for check numbers.
// The text comparisons have the same tags in all three menus, and an unknown qualifier shows as
// "contains".
int32_t textLogicQualifierUITag(int32_t category, int32_t qualifier)
{
    const bool amount = category == TLMFilterConditionCategoryAmountString;
    switch (qualifier) {
    case 1:
        return amount ? 800 : category == TLMFilterConditionCategoryCheckNumber ? 1000 : 0;
    case 3:
        return amount ? 801 : 1001;
    case 4:
        return amount ? 802 : 1002;
    case 8:
        return 2;
    case 9:
        return 3;
    default:
        return 1;
    }
}

// Gives the positive tag only; an unknown qualifier shows as "is Resolved".
int32_t entryLogicQualifierUITag(int32_t qualifier)
{
    switch (qualifier) {
    case 100:
        return 604;
    case 105:
        return 605;
    case 110:
        return 606;
    case 120:
        return 608;
    case 140:
        return 601;
    case 150:
        return 603;
    case 160:
        return 602;
    case 170:
        return 607;
    case 180:
        return 609;
    default:
        return 600;
    }
}

} // namespace

// The span views a table with static storage, as do those of the two functions below, so a caller
// may keep it.
std::span<const TLMFilterConditionMenuItem> TLMFilterConditionCategoryMenuItems()
{
    return categoryItems;
}

std::span<const TLMFilterConditionMenuItem> TLMFilterConditionLogicQualifierMenuItems(int32_t category)
{
    if (isDateCategory(category))
        return dateItems;
    switch (category) {
    case TLMFilterConditionCategoryCheckNumber:
        return numberItems;
    case TLMFilterConditionCategoryAmountString:
        return amountItems;
    case TLMFilterConditionCategoryEntry:
        return entryItems;
    default:
        return textItems;
    }
}

std::span<const TLMFilterConditionMenuItem> TLMFilterConditionUnitMenuItems(TLMFilterConditionUnitMenu menu)
{
    switch (menu) {
    case TLMFilterConditionUnitMenu::counted:
        return countedUnitItems;
    case TLMFilterConditionUnitMenu::duringCurrent:
        return currentUnitItems;
    case TLMFilterConditionUnitMenu::duringLast:
        return lastUnitItems;
    }
    // Reached only with a value outside the enumeration.
    return {};
}

// A null menu is allowed and asks only whether a unit menu is shown. When the answer is false,
// *menu is left as it was, so the caller must not read it.
bool TLMFilterConditionUnitMenuForLogicQualifierUITag(int32_t tag, TLMFilterConditionUnitMenu *menu)
{
    TLMFilterConditionUnitMenu shown;
    if (isIn(tag, {203, 204, 303, 304}))
        shown = TLMFilterConditionUnitMenu::counted;
    else if (tag == 206 || tag == 306)
        shown = TLMFilterConditionUnitMenu::duringCurrent;
    else if (tag == 207 || tag == 307)
        shown = TLMFilterConditionUnitMenu::duringLast;
    else
        return false;
    if (menu)
        *menu = shown;
    return true;
}

int32_t conditionCategoryUIClass(int32_t category)
{
    if (isDateCategory(category))
        return TLMFilterConditionCategoryUIClassDate;
    switch (category) {
    case TLMFilterConditionCategoryEntry:
        return TLMFilterConditionCategoryUIClassEntry;
    case TLMFilterConditionCategoryAmountString:
        return TLMFilterConditionCategoryUIClassAmount;
    case TLMFilterConditionCategoryCheckNumber:
        return TLMFilterConditionCategoryUIClassCheckNumber;
    default:
        return TLMFilterConditionCategoryUIClassText;
    }
}

// Outside the date class the choice is simple: entries have one input, and amounts and check
// numbers leave the text input only for the comparisons 1, 3 and 4. Date qualifiers go on to the
// lists after the switch.
int32_t conditionQualifierUIClass(int32_t category, int32_t qualifier)
{
    const bool comparison = isIn(qualifier, {1, 3, 4});
    switch (conditionCategoryUIClass(category)) {
    case TLMFilterConditionCategoryUIClassEntry:
        return TLMFilterConditionQualifierUIClassEntry;
    case TLMFilterConditionCategoryUIClassCheckNumber:
        return comparison ? TLMFilterConditionQualifierUIClassCheckNumberComparison
                          : TLMFilterConditionQualifierUIClassText;
    case TLMFilterConditionCategoryUIClassAmount:
        return comparison ? TLMFilterConditionQualifierUIClassAmountComparison
                          : TLMFilterConditionQualifierUIClassText;
    case TLMFilterConditionCategoryUIClassDate:
        break;
    default:
        return TLMFilterConditionQualifierUIClassText;
    }
    if (isIn(qualifier, {0, 1, 2}))
        return TLMFilterConditionQualifierUIClassOneDate;
    if (isIn(qualifier, {20, 21, 30, 31, 40, 41, 50, 51, 60, 61}))
        return TLMFilterConditionQualifierUIClassCountAndUnit;
    if (isIn(qualifier, {22, 32, 42, 52, 62}))
        return TLMFilterConditionQualifierUIClassUnitsAgo;
    if (isIn(qualifier, {23, 24}))
        return TLMFilterConditionQualifierUIClassNone;
    // Kinds 3 and 5, such as 43 for this month and 45 for month to date, share the input because
    // one unit menu holds both.
    if (isIn(qualifier, {33, 35, 43, 45, 53, 55, 63, 65}))
        return TLMFilterConditionQualifierUIClassCurrentUnit;
    if (isIn(qualifier, {34, 44, 54, 64}))
        return TLMFilterConditionQualifierUIClassLastUnit;
    if (qualifier == 70)
        return TLMFilterConditionQualifierUIClassTwoDates;
    return TLMFilterConditionQualifierUIClassText;
}

// Negation is the same offset in each family: 203 becomes 303, 606 becomes 706 and 1000 becomes
// 1100. Any logic other than "is not" shows as positive.
int32_t userInterface_LogicQualifierUITag(int32_t category, int32_t logic, int32_t qualifier)
{
    int32_t tag;
    if (isDateCategory(category))
        tag = dateLogicQualifierUITag(qualifier);
    else if (category == TLMFilterConditionCategoryEntry)
        tag = entryLogicQualifierUITag(qualifier);
    else
        tag = textLogicQualifierUITag(category, qualifier);
    return logic == TLMFilterConditionLogicIsNot ? tag + 100 : tag;
}

// Reads the unit from the tens, with kind 5 going to the "to date" tags: 44 gives 602, 45 gives
// 612. The last return serves 65 and also whatever has no unit, such as 0 or 70, so the result
// means something only when the comparison tag shows a unit menu.
int32_t userInterface_SubQualifierUITag(int32_t qualifier)
{
    if (qualifier >= 20 && qualifier <= 24)
        return 600;
    if (qualifier >= 30 && qualifier <= 34)
        return 601;
    if (qualifier == 35)
        return 611;
    if (qualifier >= 40 && qualifier <= 44)
        return 602;
    if (qualifier == 45)
        return 612;
    if (qualifier >= 50 && qualifier <= 54)
        return 603;
    if (qualifier == 55)
        return 613;
    if (qualifier >= 60 && qualifier <= 64)
        return 604;
    return 614;
}

// Below 600 the ranges are listed one by one, because 200 is positive and 300 negated, against the
// parity rule used later. For example 702 has hundreds 7 and is negated, while 1002 has 10 and is
// positive.
int32_t conditionLogicForLogicQualifierUITag(int32_t tag)
{
    if (tag < 100)
        return TLMFilterConditionLogicIs;
    if (tag < 200)
        return TLMFilterConditionLogicIsNot;
    if (tag < 300)
        return TLMFilterConditionLogicIs;
    if (tag < 600)
        return TLMFilterConditionLogicIsNot;
    // Keeps all tags from 1100 up negated, which parity alone would not do from 1200.
    if (tag >= 1100)
        return TLMFilterConditionLogicIsNot;
    // From 600 on the hundreds alternate: even positive, odd negated.
    return (tag / 100) % 2 == 0 ? TLMFilterConditionLogicIs : TLMFilterConditionLogicIsNot;
}

// A positive tag and its negated twin share a case, as the logic is read separately. The unit tag
// matters only for 203, 204, 206 and 207 and their twins. A tag without a case, such as a
// separator's -1 or 205, gives 0.
int32_t conditionQualifierForLogicQualifierUITag(int32_t tag, int32_t subQualifierTag)
{
    const int32_t s = subQualifierTag;
    switch (tag) {
    case 0:
    case 100:
    case 200:
    case 300:
    case 800:
    case 900:
    case 1000:
    case 1100:
        return TLMFilterConditionQualifierEqualTo;
    case 1:
    case 101:
        return TLMFilterConditionQualifierContain;
    case 2:
    case 102:
        return TLMFilterConditionQualifierStartWith;
    case 3:
    case 103:
        return TLMFilterConditionQualifierEndWith;
    case 201:
        return TLMFilterConditionQualifierBefore;
    case 202:
        return TLMFilterConditionQualifierAfter;
    case 203:
    case 303:
        // Unit 603 with "in the last" gives 3 * 10 + 20 = 50; the next case gives 51 for the same
        // unit. A tag that is not a counted unit gives 0.
        return s >= 600 && s <= 604 ? (s - 600) * 10 + 20 : 0;
    case 204:
    case 304:
        return s >= 600 && s <= 604 ? (s - 600) * 10 + 21 : 0;
    case 206:
    case 306:
        switch (s) {
        // Day is not in this menu, so a day tag is taken as month.
        case 600:
        case 602:
            return 43;
        case 601:
            return 33;
        case 603:
            return 53;
        case 604:
            return 63;
        case 611:
            return 35;
        case 612:
            return 45;
        case 613:
            return 55;
        case 614:
            return 65;
        default:
            return 0;
        }
    case 207:
    case 307:
        // Unit 603 gives 2 * 10 + 34 = 54. Day and the "to date" tags are not in this menu and
        // fall back to last month, 44.
        return s >= 601 && s <= 604 ? (s - 601) * 10 + 34 : 44;
    case 209:
    case 309:
        return TLMFilterConditionQualifierToday;
    case 210:
    case 310:
        return TLMFilterConditionQualifierYesterday;
    case 211:
    case 311:
        return TLMFilterConditionQualifierBetweenDates;
    case 600:
    case 700:
        return TLMFilterConditionQualifierResolved;
    case 601:
    case 701:
        return TLMFilterConditionQualifierReconciled;
    case 602:
    case 702:
        return TLMFilterConditionQualifierTaxDeductible;
    case 603:
    case 703:
        return TLMFilterConditionQualifierVoid;
    case 604:
    case 704:
        return TLMFilterConditionQualifierDeposit;
    case 605:
    case 705:
        return TLMFilterConditionQualifierDebit;
    case 606:
    case 706:
        return TLMFilterConditionQualifierLinked;
    case 607:
    case 707:
        return TLMFilterConditionQualifierImported;
    case 608:
    case 708:
        return TLMFilterConditionQualifierCheck;
    case 609:
    case 709:
        return TLMFilterConditionQualifierSplit;
    case 801:
    case 901:
    case 1001:
    case 1101:
        return TLMFilterConditionQualifierGreaterThan;
    case 802:
    case 902:
    case 1002:
    case 1102:
        return TLMFilterConditionQualifierLessThan;
    default:
        return 0;
    }
}

// Keeps the ones digit and replaces the tens: 34 moved to quarter (603) gives (3 + 2) * 10 + 4 =
// 54. It does not check that the qualifier had a unit before: 1 with week gives 31. A unit tag
// outside both ranges leaves the qualifier alone.
int32_t conditionDateQualifierModifiedBySubQualifier(int32_t qualifier, int32_t subQualifierTag)
{
    const int32_t s = subQualifierTag;
    if (s >= 600 && s <= 604) {
        int32_t ones = qualifier % 10;
        // The remainder takes the sign of a negative qualifier.
        if (ones < 0)
            ones = -ones;
        // A "to date" kind becomes the plain "this" of the new unit.
        if (ones == 5)
            ones = 3;
        return (s - 600 + 2) * 10 + ones;
    }
    // Here the old kind is dropped, since the tag itself says "to date": 613 gives (2 + 3) * 10 +
    // 5 = 55.
    if (s >= 611 && s <= 614)
        return (s - 611 + 3) * 10 + 5;
    return qualifier;
}

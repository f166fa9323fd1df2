// The condition's fields, its diagnostic texts, and the choice of the evaluator by category.
#include "model/filters/TLMFilterCondition.h"

#include <utility>

namespace {

// These labels only feed the diagnostic texts; evaluation goes by the code itself. A category
// without a case here reads "Unknown" even when it has an evaluator.
const char *categoryText(int32_t category)
{
    switch (category) {
    case TLMFilterConditionCategoryDescription:
        return "Description";
    case TLMFilterConditionCategoryDate:
        return "Date";
    // Codes 2 and 11 share one label, so a description cannot tell them apart, while their split
    // counterparts 23 and 24 read differently.
    case TLMFilterConditionCategoryAmount:
    case TLMFilterConditionCategoryAmountString:
        return "Amount";
    case TLMFilterConditionCategoryType:
        return "Type";
    case TLMFilterConditionCategoryCheck:
        return "Check";
    case TLMFilterConditionCategoryToFrom:
        return "To/From";
    case TLMFilterConditionCategoryResolvedRetired:
        return "Resolved (Retired)";
    case TLMFilterConditionCategoryTaxDeductibleRetired:
        return "TaxDeductible (Retired)";
    case TLMFilterConditionCategoryCategory:
        return "Category";
    case TLMFilterConditionCategoryVoidRetired:
        return "Void (Retired)";
    case TLMFilterConditionCategoryCheckNumber:
        return "Check Number";
    case TLMFilterConditionCategorySplitCategory:
        return "Split Category";
    case TLMFilterConditionCategorySplitDescription:
        return "Split Description";
    case TLMFilterConditionCategorySplitToFrom:
        return "Split To/From";
    case TLMFilterConditionCategorySplitAmount:
        return "Split Amount";
    case TLMFilterConditionCategorySplitAmountString:
        return "Split Amount String";
    case TLMFilterConditionCategoryNotes:
        return "Notes";
    case TLMFilterConditionCategoryGeneral:
        return "General";
    case TLMFilterConditionCategoryReconciledRetired:
        return "Reconciled (Retired)";
    case TLMFilterConditionCategoryDateCreated:
        return "Date Created";
    case TLMFilterConditionCategoryDateModified:
        return "Date Modified";
    case TLMFilterConditionCategoryEntry:
        return "Entry";
    case TLMFilterConditionCategoryAccountName:
        return "Account Name";
    default:
        return "Unknown";
    }
}

// Pairs rather than an array indexed by code, because the codes have gaps: 9 is followed by 20,
// and 70 by 100. The wording has to read on from logicDescription, as in "is" + "a Deposit" or
// "does" + "contain".
const std::pair<int32_t, const char *> qualifierTexts[] = {
    {TLMFilterConditionQualifierBefore, "before"},
    {TLMFilterConditionQualifierEqualTo, "equal to"},
    {TLMFilterConditionQualifierAfter, "after"},
    {TLMFilterConditionQualifierGreaterThan, "greater than"},
    {TLMFilterConditionQualifierLessThan, "less than"},
    {TLMFilterConditionQualifierAround, "around"},
    {TLMFilterConditionQualifierContain, "contain"},
    {TLMFilterConditionQualifierEqual, "equal"},
    {TLMFilterConditionQualifierStartWith, "start with"},
    {TLMFilterConditionQualifierEndWith, "end with"},
    {TLMFilterConditionQualifierWithinLastDays, "within last days"},
    {TLMFilterConditionQualifierWithinNextDays, "within next days"},
    {TLMFilterConditionQualifierBetweenDaysAgo, "between days ago"},
    {TLMFilterConditionQualifierToday, "today"},
    {TLMFilterConditionQualifierYesterday, "yesterday"},
    {TLMFilterConditionQualifierWithinLastWeeks, "within last weeks"},
    {TLMFilterConditionQualifierWithinNextWeeks, "within next weeks"},
    {TLMFilterConditionQualifierBetweenWeeksAgo, "between weeks ago"},
    {TLMFilterConditionQualifierThisWeek, "this week"},
    {TLMFilterConditionQualifierLastWeek, "last week"},
    {TLMFilterConditionQualifierThisWeekToDate, "this week to date"},
    {TLMFilterConditionQualifierWithinLastMonths, "within last months"},
    {TLMFilterConditionQualifierWithinNextMonths, "within next months"},
    {TLMFilterConditionQualifierBetweenMonthsAgo, "between months ago"},
    {TLMFilterConditionQualifierThisMonth, "this month"},
    {TLMFilterConditionQualifierLastMonth, "last month"},
    {TLMFilterConditionQualifierThisMonthToDate, "this month to date"},
    {TLMFilterConditionQualifierWithinLastQuarters, "within last quarters"},
    {TLMFilterConditionQualifierWithinNextQuarters, "within next quarters"},
    {TLMFilterConditionQualifierBetweenQuartersAgo, "between quarters ago"},
    {TLMFilterConditionQualifierThisQuarter, "this quarter"},
    {TLMFilterConditionQualifierLastQuarter, "last quarter"},
    {TLMFilterConditionQualifierThisQuarterToDate, "this quarter to date"},
    {TLMFilterConditionQualifierWithinLastYears, "within last years"},
    {TLMFilterConditionQualifierWithinNextYears, "within next years"},
    {TLMFilterConditionQualifierBetweenYearsAgo, "between years ago"},
    {TLMFilterConditionQualifierThisYear, "this year"},
    {TLMFilterConditionQualifierLastYear, "last year"},
    {TLMFilterConditionQualifierThisYearToDate, "this year to date"},
    {TLMFilterConditionQualifierBetweenDates, "between dates"},
    {TLMFilterConditionQualifierDeposit, "a Deposit"},
    {TLMFilterConditionQualifierDebit, "a Debit"},
    {TLMFilterConditionQualifierLinked, "Linked"},
    {TLMFilterConditionQualifierCheck, "a Check"},
    {TLMFilterConditionQualifierResolved, "Resolved"},
    {TLMFilterConditionQualifierReconciled, "Reconciled"},
    {TLMFilterConditionQualifierVoid, "Void"},
    {TLMFilterConditionQualifierTaxDeductible, "Tax-deductible"},
    {TLMFilterConditionQualifierImported, "Imported"},
    {TLMFilterConditionQualifierSplit, "Split"},
};

// The qualifiers whose logic reads "does" rather than "is".
bool isVerbQualifier(int32_t qualifier)
{
    // Relies on the codes from contain (6) to end with (9) being contiguous. Another verb
    // qualifier numbered outside that range would read "is" unless this test is widened.
    return qualifier >= TLMFilterConditionQualifierContain && qualifier <= TLMFilterConditionQualifierEndWith;
}

} // namespace

TLMFilterCondition::TLMFilterCondition() = default;

// The parameters run category, qualifier, logic, while the dictionary, the columns and the members
// put logic before qualifier. All three are int32_t, so swapped arguments compile without an
// error.
TLMFilterCondition::TLMFilterCondition(int32_t category, int32_t qualifier, int32_t logic,
                                       const QString &data)
    : m_category(category), m_logic(logic), m_qualifier(qualifier)
{
    setData(data);
}

void TLMFilterCondition::setData(const QString &data)
{
    // A null and an empty QString compare equal but differ in isNull(); storing one form spares
    // readers of the data that distinction.
    m_data = data.isNull() ? QStringLiteral("") : data;
}

QString TLMFilterCondition::categoryDescription() const
{
    return QString::fromLatin1(categoryText(m_category));
}

QString TLMFilterCondition::qualifierDescription() const
{
    for (const auto &[code, text] : qualifierTexts) {
        if (code == m_qualifier)
            return QString::fromLatin1(text);
    }
    // Reached for a code the table does not list, such as 10.
    return QStringLiteral("Unknown");
}

QString TLMFilterCondition::logicDescription() const
{
    // Logic 0 with qualifier 6 gives "does not", to be followed by "contain"; with qualifier 1 it
    // gives "is not", to be followed by "equal to".
    const bool verb = isVerbQualifier(m_qualifier);
    switch (m_logic) {
    case TLMFilterConditionLogicIs:
        return verb ? QStringLiteral("does") : QStringLiteral("is");
    case TLMFilterConditionLogicIsNot:
        return verb ? QStringLiteral("does not") : QStringLiteral("is not");
    // A logic code such as 2 reads "Unknown" here, although retained() treats it like 1.
    default:
        return QStringLiteral("Unknown");
    }
}

QString TLMFilterCondition::description() const
{
    // The four texts go in through one arg() call, which fills all places in a single pass. With
    // chained calls, data that itself holds "%1" could be taken for a placeholder. A new condition
    // reads "Description does contain " with a trailing space, its data being empty.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(categoryDescription(), logicDescription(), qualifierDescription(), m_data);
}

TLMFilterEntryTest TLMFilterCondition::entryTest() const
{
    // The category is looked up once, when the test is made, and not again for each entry: over
    // 10,000 entries the switch runs once and the function it answers is called for each.
    switch (m_category) {
    case TLMFilterConditionCategoryDescription:
        return descriptionTest();
    case TLMFilterConditionCategoryDate:
        return dateTest();
    case TLMFilterConditionCategoryAmount:
        return amountTest();
    case TLMFilterConditionCategoryType:
        return typeTest();
    case TLMFilterConditionCategoryCheck:
        return checkTest();
    case TLMFilterConditionCategoryToFrom:
        return toFromTest();
    case TLMFilterConditionCategoryCategory:
        return categoryTest();
    case TLMFilterConditionCategoryCheckNumber:
        return checkStringTest();
    case TLMFilterConditionCategoryAmountString:
        return amountStringTest();
    case TLMFilterConditionCategoryNotes:
        return notesTest();
    case TLMFilterConditionCategoryGeneral:
        return generalTest();
    case TLMFilterConditionCategoryDateCreated:
        return dateCreatedTest();
    case TLMFilterConditionCategoryDateModified:
        return dateModifiedTest();
    case TLMFilterConditionCategoryEntry:
        return entryAttributeTest();
    case TLMFilterConditionCategoryAccountName:
        return accountNameTest();
    default:
        // Taken by the retired codes, the split codes 20 to 24 and unknown codes. The logic is not
        // consulted, so such a condition keeps every entry under "is not" as well.
        return [](const TLMAccountEntry &) { return true; };
    }
}

TLMFilterEntryList TLMFilterCondition::filterEntries(const TLMFilterEntryList &entries) const
{
    // TLMFilterKept skips null pointers before asking the test, so they drop out even when the
    // category keeps every entry.
    return TLMFilterKept(entries, entryTest());
}

TLMFilterSplitLineItemList
TLMFilterCondition::filterSplitLineItems(const TLMFilterSplitLineItemList &items) const
{
    // The general case below calls first(), which needs a list with at least one item.
    if (items.isEmpty())
        return {};
    switch (m_category) {
    case TLMFilterConditionCategoryDescription:
        return filter_SplitDescription(items);
    case TLMFilterConditionCategoryAmount:
        return filter_SplitAmount(items);
    case TLMFilterConditionCategoryToFrom:
        return filter_SplitToFrom(items);
    case TLMFilterConditionCategoryCategory:
        return filter_SplitCategory(items);
    case TLMFilterConditionCategoryAmountString:
        return filter_SplitAmountString(items);
    case TLMFilterConditionCategoryGeneral: {
        // The whole entry decides: its own texts, or those of any of its items.
        TLMAccountEntry *entry = items.first() ? items.first()->entry() : nullptr;
        // Makes the test and calls it at once. The entry comes from the first item alone, so the
        // list should hold the items of one entry; when that item or its entry is null, only the
        // items' texts decide.
        const bool entryPasses = entry && generalTest()(*entry);
        // The || binds tighter than the ?:, so either side passing answers the whole list: if one
        // of three items is kept, all three come back, otherwise none. The items are not examined
        // when the entry has passed.
        return entryPasses || !filter_SplitGeneral(items).isEmpty() ? items : TLMFilterSplitLineItemList();
    }
    default:
        // The list goes back as it came, null pointers included, unlike one made by TLMFilterKept.
        // A date condition, for instance, leaves all items in place, because dates are tested on
        // the entry.
        return items;
    }
}

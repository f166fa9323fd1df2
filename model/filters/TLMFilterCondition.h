// One condition of a filter: what is tested of an entry (its category code), how (its qualifier
// code), whether matches are kept or dropped (its logic code), and the text it is tested against
// (its data). A condition applies itself to a list of entries or of split line items and answers a
// new list of those it keeps, in input order; it changes neither the list nor the records, keeps
// nothing between calls and touches no database, so one condition may be applied on any thread as
// long as nobody changes it meanwhile. Lists hold records by identity.
#pragma once

#include "model/entries/TLMAccountEntry.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

struct sqlite3_stmt;

using TLMFilterEntryList = QList<std::shared_ptr<TLMAccountEntry>>;
using TLMFilterSplitLineItemList = TLMAccountEntry::SplitLineItems;
using TLMFilterEntryTest = std::function<bool(const TLMAccountEntry &)>;

// What a condition tests. 6, 7, 9 and 60 are retired: only data of older versions holds them, and
// they let everything pass.
enum TLMFilterConditionCategory : int32_t {
    TLMFilterConditionCategoryDescription = 0,
    TLMFilterConditionCategoryDate = 1,
    TLMFilterConditionCategoryAmount = 2,
    TLMFilterConditionCategoryType = 3,
    TLMFilterConditionCategoryCheck = 4,
    TLMFilterConditionCategoryToFrom = 5,
    TLMFilterConditionCategoryResolvedRetired = 6,
    TLMFilterConditionCategoryTaxDeductibleRetired = 7,
    TLMFilterConditionCategoryCategory = 8,
    TLMFilterConditionCategoryVoidRetired = 9,
    TLMFilterConditionCategoryCheckNumber = 10,
    TLMFilterConditionCategoryAmountString = 11,
    TLMFilterConditionCategorySplitCategory = 20,
    TLMFilterConditionCategorySplitDescription = 21,
    TLMFilterConditionCategorySplitToFrom = 22,
    TLMFilterConditionCategorySplitAmount = 23,
    TLMFilterConditionCategorySplitAmountString = 24,
    TLMFilterConditionCategoryNotes = 30,
    TLMFilterConditionCategoryGeneral = 50,
    TLMFilterConditionCategoryReconciledRetired = 60,
    TLMFilterConditionCategoryDateCreated = 70,
    TLMFilterConditionCategoryDateModified = 80,
    TLMFilterConditionCategoryEntry = 90,
    TLMFilterConditionCategoryAccountName = 100,
};

// How a condition tests.
enum TLMFilterConditionQualifier : int32_t {
    TLMFilterConditionQualifierBefore = 0,
    TLMFilterConditionQualifierEqualTo = 1,
    TLMFilterConditionQualifierAfter = 2,
    TLMFilterConditionQualifierGreaterThan = 3,
    TLMFilterConditionQualifierLessThan = 4,
    TLMFilterConditionQualifierAround = 5,
    TLMFilterConditionQualifierContain = 6,
    TLMFilterConditionQualifierEqual = 7,
    TLMFilterConditionQualifierStartWith = 8,
    TLMFilterConditionQualifierEndWith = 9,
    TLMFilterConditionQualifierWithinLastDays = 20,
    TLMFilterConditionQualifierWithinNextDays = 21,
    TLMFilterConditionQualifierBetweenDaysAgo = 22,
    TLMFilterConditionQualifierToday = 23,
    TLMFilterConditionQualifierYesterday = 24,
    TLMFilterConditionQualifierWithinLastWeeks = 30,
    TLMFilterConditionQualifierWithinNextWeeks = 31,
    TLMFilterConditionQualifierBetweenWeeksAgo = 32,
    TLMFilterConditionQualifierThisWeek = 33,
    TLMFilterConditionQualifierLastWeek = 34,
    TLMFilterConditionQualifierThisWeekToDate = 35,
    TLMFilterConditionQualifierWithinLastMonths = 40,
    TLMFilterConditionQualifierWithinNextMonths = 41,
    TLMFilterConditionQualifierBetweenMonthsAgo = 42,
    TLMFilterConditionQualifierThisMonth = 43,
    TLMFilterConditionQualifierLastMonth = 44,
    TLMFilterConditionQualifierThisMonthToDate = 45,
    TLMFilterConditionQualifierWithinLastQuarters = 50,
    TLMFilterConditionQualifierWithinNextQuarters = 51,
    TLMFilterConditionQualifierBetweenQuartersAgo = 52,
    TLMFilterConditionQualifierThisQuarter = 53,
    TLMFilterConditionQualifierLastQuarter = 54,
    TLMFilterConditionQualifierThisQuarterToDate = 55,
    TLMFilterConditionQualifierWithinLastYears = 60,
    TLMFilterConditionQualifierWithinNextYears = 61,
    TLMFilterConditionQualifierBetweenYearsAgo = 62,
    TLMFilterConditionQualifierThisYear = 63,
    TLMFilterConditionQualifierLastYear = 64,
    TLMFilterConditionQualifierThisYearToDate = 65,
    TLMFilterConditionQualifierBetweenDates = 70,
    TLMFilterConditionQualifierDeposit = 100,
    TLMFilterConditionQualifierDebit = 105,
    TLMFilterConditionQualifierLinked = 110,
    TLMFilterConditionQualifierCheck = 120,
    TLMFilterConditionQualifierResolved = 130,
    TLMFilterConditionQualifierReconciled = 140,
    TLMFilterConditionQualifierVoid = 150,
    TLMFilterConditionQualifierTaxDeductible = 160,
    TLMFilterConditionQualifierImported = 170,
    TLMFilterConditionQualifierSplit = 180,
};

// Whether matches are kept. Every value other than 0 acts as 1.
enum TLMFilterConditionLogic : int32_t {
    TLMFilterConditionLogicIsNot = 0,
    TLMFilterConditionLogicIs = 1,
};

class TLMFilterCondition
{
public:
    // The columns the condition reader takes, in this order.
    static constexpr const char *SQLite3ColumnList = "category,logic,qualifier,data";
    enum class SQLite3Column {
        category,
        logic,
        qualifier,
        data,
    };
    // {"category", "logic", "qualifier"} of the row the statement stands on, and "data" when the
    // column is not NULL; empty for a null statement.
    static QVariantMap SQLite3ToFilterConditionDictionary(sqlite3_stmt *statement);

    // Category 0 (Description), logic 1, qualifier 6 (contain), data "".
    TLMFilterCondition();
    // The keys that are present, over the values of a new condition.
    explicit TLMFilterCondition(const QVariantMap &dictionary);
    TLMFilterCondition(int32_t category, int32_t qualifier, int32_t logic, const QString &data);

    // "category" (a 64-bit integer), "logic", "qualifier" and "data".
    QVariantMap asDictionary() const;

    // For diagnostics only: the category, logic and qualifier texts and the data.
    QString description() const;
    QString categoryDescription() const;
    QString qualifierDescription() const;
    QString logicDescription() const;

    int32_t category() const { return m_category; }
    void setCategory(int32_t category) { m_category = category; }
    int32_t logic() const { return m_logic; }
    void setLogic(int32_t logic) { m_logic = logic; }
    int32_t qualifier() const { return m_qualifier; }
    void setQualifier(int32_t qualifier) { m_qualifier = qualifier; }
    QString data() const { return m_data; }
    // A null text stores "".
    void setData(const QString &data);

    // The entries the condition keeps, by its category; a category without an evaluator keeps
    // every entry.
    TLMFilterEntryList filterEntries(const TLMFilterEntryList &entries) const;
    // The same decision for one entry at a time: filterEntries keeps the entries it answers true
    // for. Every evaluator decides each entry on its own, so a group asks all its conditions about
    // an entry in one pass over its list. The test refers to the condition: use it while the
    // condition lives and is not changed.
    TLMFilterEntryTest entryTest() const;
    // The split line items the condition keeps; categories that do not look at split line items
    // keep every item.
    TLMFilterSplitLineItemList filterSplitLineItems(const TLMFilterSplitLineItemList &items) const;

    // The evaluators, one per attribute. Each answers a new list of what it keeps, in input order.
    // An entry with split line items is decided by its items where the attribute is one the items
    // have (description, to/from, category, amount): it passes when the split evaluator keeps at
    // least one of them.
    TLMFilterEntryList filter_General(const TLMFilterEntryList &entries) const;
    TLMFilterSplitLineItemList filter_SplitGeneral(const TLMFilterSplitLineItemList &items) const;
    TLMFilterEntryList filter_Description(const TLMFilterEntryList &entries) const;
    TLMFilterSplitLineItemList filter_SplitDescription(const TLMFilterSplitLineItemList &items) const;
    TLMFilterEntryList filter_ToFrom(const TLMFilterEntryList &entries) const;
    TLMFilterSplitLineItemList filter_SplitToFrom(const TLMFilterSplitLineItemList &items) const;
    TLMFilterEntryList filter_Category(const TLMFilterEntryList &entries) const;
    TLMFilterSplitLineItemList filter_SplitCategory(const TLMFilterSplitLineItemList &items) const;
    TLMFilterEntryList filter_Type(const TLMFilterEntryList &entries) const;
    TLMFilterEntryList filter_Notes(const TLMFilterEntryList &entries) const;
    TLMFilterEntryList filter_AccountName(const TLMFilterEntryList &entries) const;
    TLMFilterEntryList filter_Amount(const TLMFilterEntryList &entries) const;
    TLMFilterSplitLineItemList filter_SplitAmount(const TLMFilterSplitLineItemList &items) const;
    TLMFilterEntryList filter_AmountString(const TLMFilterEntryList &entries) const;
    TLMFilterSplitLineItemList filter_SplitAmountString(const TLMFilterSplitLineItemList &items) const;
    TLMFilterEntryList filter_Check(const TLMFilterEntryList &entries) const;
    TLMFilterEntryList filter_CheckString(const TLMFilterEntryList &entries) const;
    TLMFilterEntryList filter_CheckNumber(const TLMFilterEntryList &entries) const;
    TLMFilterEntryList filter_Entry(const TLMFilterEntryList &entries) const;
    TLMFilterEntryList filter_Date(const TLMFilterEntryList &entries) const;
    TLMFilterEntryList filter_DateCreated(const TLMFilterEntryList &entries) const;
    TLMFilterEntryList filter_DateModified(const TLMFilterEntryList &entries) const;

    // The amount comparison of qualifiers 1 (within 0.004 of the value), 3 (more than 0.004 above
    // it) and 4 (more than 0.004 below it); any other qualifier never matches.
    static bool amountMatches(int32_t qualifier, double amount, double value);

private:
    using ItemMatch = std::function<bool(const TLMAccountEntrySplitLineItem &)>;

    // An entry's amount as the amount-text qualifiers read it: two decimals, no grouping, the
    // decimal separator of the thread's locale, "-" before a negative amount.
    static QString amountText(double amount);
    // Whether a record that matches (or not) is kept: logic 0 keeps what does not match.
    bool retained(bool matches) const { return m_logic == TLMFilterConditionLogicIsNot ? !matches : matches; }
    // The text test of the qualifier against the data, letter case ignored.
    bool textMatches(const QString &text) const;
    // The data read as an amount whatever the locale: "," removed, "." as the decimal point.
    double amountValue() const;

    // The split evaluators' rules around a test of one item: no items keep nothing, nor do items
    // whose first has no entry when `itemsNeedEntry`; empty data keeps every item; otherwise each
    // item is kept by its match and the logic. anyItemKept answers whether the list would keep
    // one, without making it: that is how a split entry is decided.
    TLMFilterSplitLineItemList keptItems(const TLMFilterSplitLineItemList &items, const ItemMatch &matches,
                                         bool itemsNeedEntry) const;
    bool anyItemKept(const TLMFilterSplitLineItemList &items, const ItemMatch &matches,
                     bool itemsNeedEntry) const;
    ItemMatch itemDescriptionMatch() const;
    ItemMatch itemToFromMatch() const;
    ItemMatch itemCategoryMatch() const;
    ItemMatch itemGeneralMatch() const;
    ItemMatch itemAmountMatch() const;
    ItemMatch itemAmountTextMatch() const;

    // The decision of each evaluator for one entry, with what it needs worked out once.
    template <typename Text> TLMFilterEntryTest textTest(Text text, const ItemMatch &splitMatch) const;
    template <typename DateNumber> TLMFilterEntryTest dateTest(DateNumber dateNumber) const;
    TLMFilterEntryTest descriptionTest() const;
    TLMFilterEntryTest toFromTest() const;
    TLMFilterEntryTest categoryTest() const;
    TLMFilterEntryTest typeTest() const;
    TLMFilterEntryTest notesTest() const;
    TLMFilterEntryTest accountNameTest() const;
    TLMFilterEntryTest generalTest() const;
    TLMFilterEntryTest amountTest() const;
    TLMFilterEntryTest amountStringTest() const;
    TLMFilterEntryTest checkTest() const;
    TLMFilterEntryTest checkStringTest() const;
    TLMFilterEntryTest checkNumberTest() const;
    TLMFilterEntryTest entryAttributeTest() const;
    TLMFilterEntryTest dateTest() const;
    TLMFilterEntryTest dateCreatedTest() const;
    TLMFilterEntryTest dateModifiedTest() const;

    int32_t m_category = TLMFilterConditionCategoryDescription;
    int32_t m_logic = TLMFilterConditionLogicIs;
    int32_t m_qualifier = TLMFilterConditionQualifierContain;
    QString m_data = QStringLiteral("");
};

// The records of `list` for which `passes` answers true, in their order.
template <typename List, typename Passes> List TLMFilterKept(const List &list, Passes passes)
{
    List kept;
    for (const auto &record : list) {
        if (record && passes(*record))
            kept.append(record);
    }
    return kept;
}

// The items an account summary's report is made of: one small record per row, told apart by its
// type code, which the report view switches on to size and draw the row. The row builder makes
// them from the computed summary; the subtotal items (model/TLMAccountSummarySubtotalItem.h) are
// also the computation's own subtotal records. Amounts are rounded to cents as they are stored.
// Entries, split line items and periods are shared with the summary's result, never copied.
//
// Items that differ only in their code share a template; each code has its own type name.
#pragma once

#include "foundation/numbers/QVNumeric.h"

#include <QString>

#include <cstdint>
#include <memory>

class TLMAccountEntry;
class TLMAccountEntrySplitLineItem;
class TLMAccountSummarySubtotalPeriod;

enum TLMAccountSummaryItemType : int32_t {
    TLMAccountSummaryItemTypeBlank = -1,
    TLMAccountSummaryItemTypeSubtotal = 0,
    TLMAccountSummaryItemTypeSubtotalHeader = 1,
    TLMAccountSummaryItemTypeSubtotalByDescriptions = 3,
    TLMAccountSummaryItemTypeSubtotalByToFroms = 4,
    TLMAccountSummaryItemTypeSubtotalByTypes = 5,
    TLMAccountSummaryItemTypeSubtotalByCategories = 6,
    TLMAccountSummaryItemTypeSubtotalByCategory = 7,
    TLMAccountSummaryItemTypeCategorySubtotal = 8,
    TLMAccountSummaryItemTypeSubtotalDebitsBreakout = 30,
    TLMAccountSummaryItemTypeSubtotalDepositsBreakout = 35,
    TLMAccountSummaryItemTypeEntry = 40,
    TLMAccountSummaryItemTypeEntryDescription = 45,
    TLMAccountSummaryItemTypePositiveSplitLine = 50,
    TLMAccountSummaryItemTypeNegativeSplitLine = 60,
    TLMAccountSummaryItemTypeDepositsTotal = 101,
    TLMAccountSummaryItemTypeDebitsTotal = 102,
    TLMAccountSummaryItemTypeResolvedTotal = 104,
    TLMAccountSummaryItemTypeUnresolvedTotal = 105,
    TLMAccountSummaryItemTypeTaxDeductibleTotal = 106,
    TLMAccountSummaryItemTypeTaxableTotal = 107,
    TLMAccountSummaryItemTypeTotal = 108,
    TLMAccountSummaryItemTypeEntryCount = 150,
    TLMAccountSummaryItemTypeEndingBalance = 170,
    TLMAccountSummaryItemTypeOverallSummaryHeader = 200,
    TLMAccountSummaryItemTypeGroupEntriesHeader = 300,
};

// The localized heading of the subtotal headings (codes 3 to 6); empty for any other code.
QString TLMAccountSummaryHeadingText(int32_t type);

class TLMAccountSummaryItem
{
public:
    // Type 0.
    TLMAccountSummaryItem() = default;
    virtual ~TLMAccountSummaryItem() = default;

    int32_t type() const { return m_type; }
    void setType(int32_t type) { m_type = type; }

protected:
    explicit TLMAccountSummaryItem(int32_t type) : m_type(type) {}

private:
    int32_t m_type = 0;
};

// A row that is only its code: the blank spacer and the heading of the overall part.
template <int32_t Code> class TLMAccountSummaryCodeItem : public TLMAccountSummaryItem
{
public:
    TLMAccountSummaryCodeItem() : TLMAccountSummaryItem(Code) {}
};
using TLMAccountSummaryBlankItem = TLMAccountSummaryCodeItem<TLMAccountSummaryItemTypeBlank>;
using TLMAccountSummaryOverallSummaryHeaderItem =
    TLMAccountSummaryCodeItem<TLMAccountSummaryItemTypeOverallSummaryHeader>;

// The heading of one kind of subtotals, which answers its localized text.
template <int32_t Code> class TLMAccountSummarySubtotalHeadingItem : public TLMAccountSummaryItem
{
public:
    TLMAccountSummarySubtotalHeadingItem() : TLMAccountSummaryItem(Code) {}
    QString description() const { return TLMAccountSummaryHeadingText(Code); }
};
using TLMAccountSummarySubtotalByDescriptionsItem =
    TLMAccountSummarySubtotalHeadingItem<TLMAccountSummaryItemTypeSubtotalByDescriptions>;
using TLMAccountSummarySubtotalByToFromsItem =
    TLMAccountSummarySubtotalHeadingItem<TLMAccountSummaryItemTypeSubtotalByToFroms>;
using TLMAccountSummarySubtotalByTypesItem =
    TLMAccountSummarySubtotalHeadingItem<TLMAccountSummaryItemTypeSubtotalByTypes>;
using TLMAccountSummarySubtotalByCategoriesItem =
    TLMAccountSummarySubtotalHeadingItem<TLMAccountSummaryItemTypeSubtotalByCategories>;

// The debits or deposits part of the subtotal row just above.
template <int32_t Code> class TLMAccountSummaryBreakoutItem : public TLMAccountSummaryItem
{
public:
    TLMAccountSummaryBreakoutItem() : TLMAccountSummaryItem(Code) {}
    double amount() const { return m_amount; }
    void setAmount(double amount) { m_amount = QVRoundToCents(amount); }

private:
    double m_amount = 0;
};
using TLMAccountSummarySubtotalDebitsBreakoutItem =
    TLMAccountSummaryBreakoutItem<TLMAccountSummaryItemTypeSubtotalDebitsBreakout>;
using TLMAccountSummarySubtotalDepositsBreakoutItem =
    TLMAccountSummaryBreakoutItem<TLMAccountSummaryItemTypeSubtotalDepositsBreakout>;

// One total line of a period or of the whole range.
template <int32_t Code> class TLMAccountSummaryTotalValueItem : public TLMAccountSummaryItem
{
public:
    TLMAccountSummaryTotalValueItem() : TLMAccountSummaryItem(Code) {}
    double value() const { return m_value; }
    void setValue(double value) { m_value = QVRoundToCents(value); }

private:
    double m_value = 0;
};
using TLMAccountSummaryDepositsTotalItem =
    TLMAccountSummaryTotalValueItem<TLMAccountSummaryItemTypeDepositsTotal>;
using TLMAccountSummaryDebitsTotalItem =
    TLMAccountSummaryTotalValueItem<TLMAccountSummaryItemTypeDebitsTotal>;
using TLMAccountSummaryResolvedTotalItem =
    TLMAccountSummaryTotalValueItem<TLMAccountSummaryItemTypeResolvedTotal>;
using TLMAccountSummaryUnresolvedTotalItem =
    TLMAccountSummaryTotalValueItem<TLMAccountSummaryItemTypeUnresolvedTotal>;
using TLMAccountSummaryTaxDeductibleTotalItem =
    TLMAccountSummaryTotalValueItem<TLMAccountSummaryItemTypeTaxDeductibleTotal>;
using TLMAccountSummaryTaxableTotalItem =
    TLMAccountSummaryTotalValueItem<TLMAccountSummaryItemTypeTaxableTotal>;
using TLMAccountSummaryTotalItem = TLMAccountSummaryTotalValueItem<TLMAccountSummaryItemTypeTotal>;

// The heading of a subtotal period: its first and last day as date numbers.
class TLMAccountSummarySubtotalHeaderItem : public TLMAccountSummaryItem
{
public:
    TLMAccountSummarySubtotalHeaderItem() : TLMAccountSummaryItem(TLMAccountSummaryItemTypeSubtotalHeader) {}
    int32_t startDate() const { return m_startDate; }
    void setStartDate(int32_t date) { m_startDate = date; }
    int32_t endDate() const { return m_endDate; }
    void setEndDate(int32_t date) { m_endDate = date; }

private:
    int32_t m_startDate = 0;
    int32_t m_endDate = 0;
};

// The heading of one parent category's block: the parent's full path.
class TLMAccountSummarySubtotalByCategoryItem : public TLMAccountSummaryItem
{
public:
    TLMAccountSummarySubtotalByCategoryItem()
        : TLMAccountSummaryItem(TLMAccountSummaryItemTypeSubtotalByCategory)
    {
    }
    QString name() const { return m_name; }
    // A null text stores the empty text.
    void setName(const QString &name);

private:
    QString m_name = QStringLiteral("");
};

// An entry of the report. Never a row by itself: the split line rows derive from it.
class TLMAccountSummaryEntryItem : public TLMAccountSummaryItem
{
public:
    TLMAccountSummaryEntryItem() : TLMAccountSummaryItem(TLMAccountSummaryItemTypeEntry) {}
    std::shared_ptr<TLMAccountEntry> entry() const { return m_entry; }
    void setEntry(const std::shared_ptr<TLMAccountEntry> &entry) { m_entry = entry; }

protected:
    explicit TLMAccountSummaryEntryItem(int32_t type) : TLMAccountSummaryItem(type) {}

private:
    std::shared_ptr<TLMAccountEntry> m_entry;
};

// The second line of the entry row just above, carrying the same entry.
class TLMAccountSummaryEntryDescriptionItem : public TLMAccountSummaryItem
{
public:
    TLMAccountSummaryEntryDescriptionItem() : TLMAccountSummaryItem(TLMAccountSummaryItemTypeEntryDescription)
    {
    }
    std::shared_ptr<TLMAccountEntry> entry() const { return m_entry; }
    void setEntry(const std::shared_ptr<TLMAccountEntry> &entry) { m_entry = entry; }

private:
    std::shared_ptr<TLMAccountEntry> m_entry;
};

// A split line item of the entry above: one code for amounts from 0 up, one for those below 0.
template <int32_t Code> class TLMAccountSummarySplitLineRowItem : public TLMAccountSummaryEntryItem
{
public:
    TLMAccountSummarySplitLineRowItem() : TLMAccountSummaryEntryItem(Code) {}
    std::shared_ptr<TLMAccountEntrySplitLineItem> splitLineItem() const { return m_splitLineItem; }
    void setSplitLineItem(const std::shared_ptr<TLMAccountEntrySplitLineItem> &item)
    {
        m_splitLineItem = item;
    }

private:
    std::shared_ptr<TLMAccountEntrySplitLineItem> m_splitLineItem;
};
using TLMAccountSummaryPositiveSplitLineItem =
    TLMAccountSummarySplitLineRowItem<TLMAccountSummaryItemTypePositiveSplitLine>;
using TLMAccountSummaryNegativeSplitLineItem =
    TLMAccountSummarySplitLineRowItem<TLMAccountSummaryItemTypeNegativeSplitLine>;

// The number of entries.
class TLMAccountSummaryEntryCountItem : public TLMAccountSummaryItem
{
public:
    TLMAccountSummaryEntryCountItem() : TLMAccountSummaryItem(TLMAccountSummaryItemTypeEntryCount) {}
    int64_t numEntries() const { return m_numEntries; }
    void setNumEntries(int64_t count) { m_numEntries = count; }

private:
    int64_t m_numEntries = 0;
};

// The balance line: the drawing reads the end date and ending balance of the period it carries (a
// subtotal period, or the whole range's result).
class TLMAccountSummaryEndingBalanceItem : public TLMAccountSummaryItem
{
public:
    TLMAccountSummaryEndingBalanceItem() : TLMAccountSummaryItem(TLMAccountSummaryItemTypeEndingBalance) {}
    std::shared_ptr<TLMAccountSummarySubtotalPeriod> subtotalPeriod() const { return m_subtotalPeriod; }
    void setSubtotalPeriod(const std::shared_ptr<TLMAccountSummarySubtotalPeriod> &period)
    {
        m_subtotalPeriod = period;
    }

private:
    std::shared_ptr<TLMAccountSummarySubtotalPeriod> m_subtotalPeriod;
};

// The heading of one entry group: its name and total.
class TLMAccountSummaryGroupEntriesHeaderItem : public TLMAccountSummaryItem
{
public:
    TLMAccountSummaryGroupEntriesHeaderItem()
        : TLMAccountSummaryItem(TLMAccountSummaryItemTypeGroupEntriesHeader)
    {
    }
    QString name() const { return m_name; }
    // A null text stores the empty text.
    void setName(const QString &name);
    double amount() const { return m_amount; }
    void setAmount(double amount) { m_amount = QVRoundToCents(amount); }

private:
    QString m_name = QStringLiteral("");
    double m_amount = 0;
};

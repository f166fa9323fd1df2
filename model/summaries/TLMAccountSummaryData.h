// What computing a summary gives: the range cut into subtotal periods, and for each period and
// for the whole range its entry groups, its subtotals by type, description, to/from and category,
// its seven totals and its starting and ending balances. The report rows are built from exactly
// these containers. Amounts are rounded to cents as they are stored.
#pragma once

#include "model/summaries/TLMAccountSummarySubtotalItem.h"
#include "model/summaries/TLMAccountSummarySubtotalPeriodEntryGroup.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

using TLMSummarySubtotalItemList = QList<std::shared_ptr<TLMAccountSummarySubtotalItem>>;
using TLMSummaryCategorySubtotalList = QList<std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>>;
using TLMSummaryEntryGroupList = QList<std::shared_ptr<TLMAccountSummarySubtotalPeriodEntryGroup>>;

class TLMAccountSummarySubtotalPeriod
{
public:
    // Both dates today, no groups or subtotals, every amount 0.
    TLMAccountSummarySubtotalPeriod();
    virtual ~TLMAccountSummarySubtotalPeriod() = default;

    // Date numbers of the first and last day.
    int32_t startDate() const { return m_startDate; }
    void setStartDate(int32_t date) { m_startDate = date; }
    int32_t endDate() const { return m_endDate; }
    void setEndDate(int32_t date) { m_endDate = date; }

    // Changed in place.
    TLMSummaryEntryGroupList &entryGroups() { return m_entryGroups; }
    const TLMSummaryEntryGroupList &entryGroups() const { return m_entryGroups; }

    // Each setter keeps the given list in place of the old one; the report sorts them in place.
    TLMSummarySubtotalItemList &typesSubtotals() { return m_typesSubtotals; }
    const TLMSummarySubtotalItemList &typesSubtotals() const { return m_typesSubtotals; }
    void setTypesSubtotals(const TLMSummarySubtotalItemList &list) { m_typesSubtotals = list; }
    TLMSummarySubtotalItemList &descriptionsSubtotals() { return m_descriptionsSubtotals; }
    const TLMSummarySubtotalItemList &descriptionsSubtotals() const { return m_descriptionsSubtotals; }
    void setDescriptionsSubtotals(const TLMSummarySubtotalItemList &list) { m_descriptionsSubtotals = list; }
    TLMSummarySubtotalItemList &toFromsSubtotals() { return m_toFromsSubtotals; }
    const TLMSummarySubtotalItemList &toFromsSubtotals() const { return m_toFromsSubtotals; }
    void setToFromsSubtotals(const TLMSummarySubtotalItemList &list) { m_toFromsSubtotals = list; }
    // The top level of the category tree.
    TLMSummaryCategorySubtotalList &categoriesSubtotals() { return m_categoriesSubtotals; }
    const TLMSummaryCategorySubtotalList &categoriesSubtotals() const { return m_categoriesSubtotals; }
    void setCategoriesSubtotals(const TLMSummaryCategorySubtotalList &list) { m_categoriesSubtotals = list; }

    double debitsTotal() const { return m_debitsTotal; }
    void setDebitsTotal(double total) { m_debitsTotal = QVRoundToCents(total); }
    double depositsTotal() const { return m_depositsTotal; }
    void setDepositsTotal(double total) { m_depositsTotal = QVRoundToCents(total); }
    // Entries not cleared, and cleared ones.
    double unresolvedTotal() const { return m_unresolvedTotal; }
    void setUnresolvedTotal(double total) { m_unresolvedTotal = QVRoundToCents(total); }
    double resolvedTotal() const { return m_resolvedTotal; }
    void setResolvedTotal(double total) { m_resolvedTotal = QVRoundToCents(total); }
    double taxDeductibleTotal() const { return m_taxDeductibleTotal; }
    void setTaxDeductibleTotal(double total) { m_taxDeductibleTotal = QVRoundToCents(total); }
    double taxableTotal() const { return m_taxableTotal; }
    void setTaxableTotal(double total) { m_taxableTotal = QVRoundToCents(total); }
    double total() const { return m_total; }
    void setTotal(double total) { m_total = QVRoundToCents(total); }
    // Before the first day, and at the end of the last day.
    double startingBalance() const { return m_startingBalance; }
    void setStartingBalance(double balance) { m_startingBalance = QVRoundToCents(balance); }
    double endingBalance() const { return m_endingBalance; }
    void setEndingBalance(double balance) { m_endingBalance = QVRoundToCents(balance); }

    // A new list of every group's entries, group after group.
    QList<std::shared_ptr<TLMAccountEntry>> entries() const;
    // How many distinct entries the groups hold: a split entry standing in several groups counts once.
    qsizetype numberOfEntries() const;
    // The first group of that name, letter case ignored; null when none.
    std::shared_ptr<TLMAccountSummarySubtotalPeriodEntryGroup> entryGroupWithName(const QString &name) const;

private:
    int32_t m_startDate;
    int32_t m_endDate;
    TLMSummaryEntryGroupList m_entryGroups;
    TLMSummarySubtotalItemList m_typesSubtotals;
    TLMSummarySubtotalItemList m_descriptionsSubtotals;
    TLMSummarySubtotalItemList m_toFromsSubtotals;
    TLMSummaryCategorySubtotalList m_categoriesSubtotals;
    double m_debitsTotal = 0;
    double m_depositsTotal = 0;
    double m_unresolvedTotal = 0;
    double m_resolvedTotal = 0;
    double m_taxDeductibleTotal = 0;
    double m_taxableTotal = 0;
    double m_total = 0;
    double m_startingBalance = 0;
    double m_endingBalance = 0;
};

// The result for the whole range: its own fields describe the range, and it holds the periods.
class TLMAccountSummaryData : public TLMAccountSummarySubtotalPeriod
{
public:
    TLMAccountSummaryData() = default;

    QList<std::shared_ptr<TLMAccountSummarySubtotalPeriod>> &subtotalPeriods() { return m_subtotalPeriods; }
    const QList<std::shared_ptr<TLMAccountSummarySubtotalPeriod>> &subtotalPeriods() const
    {
        return m_subtotalPeriods;
    }
    void setSubtotalPeriods(const QList<std::shared_ptr<TLMAccountSummarySubtotalPeriod>> &periods)
    {
        m_subtotalPeriods = periods;
    }

private:
    QList<std::shared_ptr<TLMAccountSummarySubtotalPeriod>> m_subtotalPeriods;
};

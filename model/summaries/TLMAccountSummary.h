// A saved account summary: a report definition of one account, or of All Accounts when the document
// owns it. It holds a name and identifier, how its date range is found, which entries count, how
// listed entries are grouped, which subtotals the report shows, how the range is cut into subtotal
// periods and an optional text filter. A summary is one row of `summaries` and travels between
// objects as its options dictionary; neither carries the inputs its user sets before it is computed
// (entries, accounts, smart folder) nor the balance table of its last computation.
//
// The rows are written through the functions of model/TLMAccountSummaryRows.h, which the account
// and the document both call with the owner's identifier. The values derived from the inputs are
// built in TLMAccountSummaryDerivedValues.cpp, above the account and entry records.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/records/TLMSyncing.h"
#include "model/summaries/TLMAccountSummaryBalanceEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

struct sqlite3_stmt;
class TLMAccount;
class TLMAccountEntry;
class TLMAccountSummaryCategorySubtotalItem;
class TLMAccountSummaryData;
class TLMAccountSummarySubtotalPeriod;
class TLMCurrency;
class TLMFilter;
class TLMFilterCondition;

// The options of a summary by key: "name", "idee" (8 bytes), the codes and switches, "filterData",
// "modifiedDate" and "subtotalChartStyle".
using TLMSummaryOptionsDictionary = QVariantMap;

class TLMAccountSummary : public TLMSyncing
{
public:
    // How the date range is found (`dateRangeStyle`). 12 to 14, 19 and codes above 20 are unassigned.
    enum DateRangeStyle : int32_t {
        FirstEntryToLastEntry = 0,
        FirstEntryToToday = 1,
        Today = 2,
        Yesterday = 3,
        LastWeek = 4,
        LastMonth = 5,
        LastQuarter = 6,
        LastYear = 7,
        ThisWeek = 8,
        ThisMonth = 9,
        ThisQuarter = 10,
        ThisYear = 11,
        WeekToDate = 15,
        MonthToDate = 16,
        QuarterToDate = 17,
        YearToDate = 18,
        CustomRange = 20,
    };
    // `showStyle`.
    enum ShowStyle : int32_t { ShowTotalsOnly = 0, ShowEntries = 1 };
    // `showResolved`, `showTaxDeductible` and `showChecks`: only the entries that are resolved
    // (tax-deductible, checks), only those that are not, or all.
    enum ShowChoice : int32_t { ShowOnlyThose = 0, ShowOnlyOthers = 1, ShowAll = 2 };
    // `groupEntriesStyle`.
    enum GroupEntriesStyle : int32_t {
        GroupNone = 0,
        GroupByAccount = 1,
        GroupByType = 2,
        GroupByDescription = 3,
        GroupByToFrom = 4,
        GroupByCategory = 5,
    };
    // `subtotalPeriodStyle`; the last is one period for the whole range.
    enum SubtotalPeriodStyle : int32_t {
        SubtotalByDay = 0,
        SubtotalByWeek = 1,
        SubtotalByMonth = 2,
        SubtotalByQuarter = 3,
        SubtotalByYear = 4,
        SubtotalWholeRange = 5,
    };
    // What the text filter searches (`filterType`); any other code makes no condition.
    enum FilterType : int32_t {
        FilterGeneral = 0,
        FilterEntryType = 1,
        FilterDescription = 2,
        FilterToFrom = 3,
        FilterCategory = 4,
        FilterNotes = 20,
    };

    // The columns of `summaries` that every reader selects and every writer binds, in this order.
    static constexpr const char *SQLite3ColumnList =
        "accountCreator,accountNumber,name,creator,number,dateRangeStructure,startDate,endDate,showStyle,"
        "groupEntriesStyle,showDebits,showDeposits,showResolved,showTaxDeductible,showChecks,"
        "subtotalChartStyle,subtotalDescriptions,subtotalTypes,subtotalToFroms,subtotalCategories,"
        "subtotalPeriodStyle,parentCategorySubtotalsIncludeSubcategorySubtotals,filter,filterType,filterData,"
        "modifiedDate";
    enum class SQLite3Column {
        accountCreator,
        accountNumber,
        name,
        creator,
        number,
        dateRangeStructure,
        startDate,
        endDate,
        showStyle,
        groupEntriesStyle,
        showDebits,
        showDeposits,
        showResolved,
        showTaxDeductible,
        showChecks,
        subtotalChartStyle,
        subtotalDescriptions,
        subtotalTypes,
        subtotalToFroms,
        subtotalCategories,
        subtotalPeriodStyle,
        parentCategorySubtotalsIncludeSubcategorySubtotals,
        filter,
        filterType,
        filterData,
        modifiedDate,
    };
    // The options dictionary of the row the statement stands on; the owner columns are not read.
    // "name" and "filterData" are left out when their column is NULL, so that the summary made from
    // the dictionary keeps its defaults. A switch column is true when the low byte of its integer is
    // not 0. Empty for a null statement.
    static TLMSummaryOptionsDictionary SQLite3ToOptionsDictionary(sqlite3_stmt *statement);
    // A summary with the options of that row and no entries; null for a null statement.
    [[nodiscard]] static std::shared_ptr<TLMAccountSummary>
    accountSummaryWithSQLite3(sqlite3_stmt *statement);

    // "Untitled Summary", a null identifier, modified now, today only, every entry, subtotals of
    // every kind by month, the filter off.
    TLMAccountSummary();
    // A new summary with the entries, then the options present in the dictionary.
    TLMAccountSummary(const TLMSummaryOptionsDictionary &options,
                      const QList<std::shared_ptr<TLMAccountEntry>> &entries);
    // A summary carries inputs that belong to its user; duplicates go through copy().
    TLMAccountSummary(const TLMAccountSummary &) = delete;
    TLMAccountSummary &operator=(const TLMAccountSummary &) = delete;
    ~TLMAccountSummary() override;

    // The options and the entries, under the same name, identifier and modification time; no
    // accounts, smart folder, balance table or computed data. A duplicate needs a new identifier
    // and name from its caller.
    std::shared_ptr<TLMAccountSummary> copy() const;

    // Every one of the 23 option keys.
    TLMSummaryOptionsDictionary optionsAsDictionary() const;
    // Each key that is present, through the field's setter; a missing key leaves its field as it is.
    void setOptionsFromDictionary(const TLMSummaryOptionsDictionary &options);

    QString name() const { return m_name; }
    // A null text stores the empty text.
    void setName(const QString &name);
    QVUIID idee() const override { return m_idee; }
    void setIdee(const QVUIID &idee) override { m_idee = idee; }
    double modifiedDate() const override { return m_modifiedDate; }
    void setModifiedDate(double date) override { m_modifiedDate = date; }
    int32_t dateRangeStyle() const { return m_dateRangeStyle; }
    void setDateRangeStyle(int32_t style) { m_dateRangeStyle = style; }
    // Date numbers of the first and last day of the range.
    int32_t startDate() const { return m_startDate; }
    void setStartDate(int32_t date) { m_startDate = date; }
    int32_t endDate() const { return m_endDate; }
    void setEndDate(int32_t date) { m_endDate = date; }
    int32_t showStyle() const { return m_showStyle; }
    void setShowStyle(int32_t style) { m_showStyle = style; }
    bool showDebits() const { return m_showDebits; }
    void setShowDebits(bool show) { m_showDebits = show; }
    bool showDeposits() const { return m_showDeposits; }
    void setShowDeposits(bool show) { m_showDeposits = show; }
    int32_t showResolved() const { return m_showResolved; }
    void setShowResolved(int32_t choice) { m_showResolved = choice; }
    int32_t showTaxDeductible() const { return m_showTaxDeductible; }
    void setShowTaxDeductible(int32_t choice) { m_showTaxDeductible = choice; }
    int32_t showChecks() const { return m_showChecks; }
    void setShowChecks(int32_t choice) { m_showChecks = choice; }
    int32_t groupEntriesStyle() const { return m_groupEntriesStyle; }
    void setGroupEntriesStyle(int32_t style) { m_groupEntriesStyle = style; }
    bool subtotalDescriptions() const { return m_subtotalDescriptions; }
    void setSubtotalDescriptions(bool show) { m_subtotalDescriptions = show; }
    bool subtotalTypes() const { return m_subtotalTypes; }
    void setSubtotalTypes(bool show) { m_subtotalTypes = show; }
    bool subtotalToFroms() const { return m_subtotalToFroms; }
    void setSubtotalToFroms(bool show) { m_subtotalToFroms = show; }
    bool subtotalCategories() const { return m_subtotalCategories; }
    void setSubtotalCategories(bool show) { m_subtotalCategories = show; }
    int32_t subtotalPeriodStyle() const { return m_subtotalPeriodStyle; }
    void setSubtotalPeriodStyle(int32_t style) { m_subtotalPeriodStyle = style; }
    // Stored, copied and read back; nothing else reads it.
    int32_t subtotalChartStyle() const { return m_subtotalChartStyle; }
    void setSubtotalChartStyle(int32_t style) { m_subtotalChartStyle = style; }
    bool parentCategorySubtotalsIncludeSubcategorySubtotals() const
    {
        return m_parentCategorySubtotalsIncludeSubcategorySubtotals;
    }
    void setParentCategorySubtotalsIncludeSubcategorySubtotals(bool include)
    {
        m_parentCategorySubtotalsIncludeSubcategorySubtotals = include;
    }
    bool filter() const { return m_filter; }
    void setFilter(bool on) { m_filter = on; }
    int32_t filterType() const { return m_filterType; }
    void setFilterType(int32_t type) { m_filterType = type; }
    QString filterData() const { return m_filterData; }
    // A null text stores the empty text.
    void setFilterData(const QString &data);

    // The entries the summary reports on, which its user gives it.
    const QList<std::shared_ptr<TLMAccountEntry>> &entries() const { return m_entries; }
    void setEntries(const QList<std::shared_ptr<TLMAccountEntry>> &entries) { m_entries = entries; }
    // The accounts whose starting balances, entries and currency the summary uses. Not owned: the
    // document keeps them alive while the summary refers to them.
    const QList<TLMAccount *> &accounts() const { return m_accounts; }
    void setAccounts(const QList<TLMAccount *> &accounts);
    // The smart folder the entries came from; null for none. Not owned.
    TLMFilter *smartFolder() const { return m_smartFolder; }
    void setSmartFolder(TLMFilter *smartFolder) { m_smartFolder = smartFolder; }
    // The balance table of the last computation, in date order; the running-balance walks read it.
    void setBalanceEntries(const QList<TLMAccountSummaryBalanceEntry> &entries)
    {
        m_balanceEntries = entries;
    }

    // No accounts: a new default currency; one: that account's; more: the currency of the document
    // of the first account, whatever currencies the accounts use.
    std::shared_ptr<TLMCurrency> currency() const;
    // The entries that are debits (deposits), in the entries' order.
    QList<std::shared_ptr<TLMAccountEntry>> debits() const;
    QList<std::shared_ptr<TLMAccountEntry>> deposits() const;
    // The entry of the earliest (latest) date, the one listed first among those of that date; null
    // for no entries.
    std::shared_ptr<TLMAccountEntry> firstEntry() const;
    std::shared_ptr<TLMAccountEntry> lastEntry() const;
    // The accounts' starting balances, each converted into the summary's currency; 0 without accounts.
    double startingBalance() const;
    // The balance at the end of the last day before `date` (through `date`) that has entries, from
    // the balance table; the starting balance when no such day is in it.
    double runningBalanceBeforeDate(int32_t date) const;
    double runningBalanceThroughDate(int32_t date) const;
    // The text filter's condition for `filterType` and `filterData`, whether or not the filter is
    // on: "contains" the data, keeping what matches. Null for a code that searches nothing.
    std::shared_ptr<TLMFilterCondition> filterCondition() const;
    // The order of summary lists: the names by localized standard comparison; -1, 0 or 1.
    int nameIsGreaterThan(const TLMAccountSummary &other) const;

    // Computing (TLMAccountSummaryComputation.cpp). A new result from the entries, accounts and
    // options as they are now: the balance table is rebuilt and the range resolved first. It reads
    // only the summary, its entries and accounts and their document's categories and currencies,
    // and writes only the summary's balance table, range and its own result, so that it may run on
    // a worker thread while nothing else changes them.
    [[nodiscard]] std::shared_ptr<TLMAccountSummaryData> summary();
    // The filter that selects the entries of the range, of the kinds the options show, and with
    // the text filter on, those containing its text. The date conditions compare date numbers as
    // integers: after the day before the first, before the day after the last.
    std::shared_ptr<TLMFilter> selectionFilter() const;
    // Computes and keeps the result.
    void refresh();
    // Sets `startDate` and `endDate` from `dateRangeStyle` and today; an unassigned code takes the
    // range of the first entry to the last.
    void updateDateRange();
    // One subtotal period of the entries (dated within it, in date order; the list is sorted again
    // in place): the entry groups, subtotals, totals and balances from the first moment's day to
    // the last moment's.
    [[nodiscard]] std::shared_ptr<TLMAccountSummarySubtotalPeriod>
    subtotalEntries(QList<std::shared_ptr<TLMAccountEntry>> &entries, const QDateTime &startDate,
                    const QDateTime &endDate);
    // Adds one period's category tree into the whole range's: every node to the node of the same
    // path, made where missing. `parentName` is the path of the nodes' parent, null at the top.
    static void processOverallSummaryCategorySubtotals(
        const QList<std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>> &subtotals,
        const QString &parentName,
        QList<std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>> &overallCategorySubtotals);

private:
    // The walks of the balance table: the balance held when the first row for which `stop` is
    // true is reached, or after the last row.
    template <typename Stop> double runningBalance(Stop stop) const;
    // An amount of the entry converted from its account's currency, rounded to cents.
    static double amountInCurrency(const TLMAccountEntry &entry, double amount, const TLMCurrency *into);

    QString m_name;
    QVUIID m_idee;
    double m_modifiedDate = 0;
    int32_t m_dateRangeStyle = FirstEntryToLastEntry;
    int32_t m_startDate = 0;
    int32_t m_endDate = 0;
    int32_t m_showStyle = ShowTotalsOnly;
    bool m_showDebits = true;
    bool m_showDeposits = true;
    int32_t m_showResolved = ShowAll;
    int32_t m_showTaxDeductible = ShowAll;
    int32_t m_showChecks = ShowAll;
    int32_t m_groupEntriesStyle = GroupNone;
    bool m_subtotalDescriptions = true;
    bool m_subtotalTypes = true;
    bool m_subtotalToFroms = true;
    bool m_subtotalCategories = true;
    int32_t m_subtotalPeriodStyle = SubtotalByMonth;
    int32_t m_subtotalChartStyle = 1;
    bool m_parentCategorySubtotalsIncludeSubcategorySubtotals = true;
    bool m_filter = false;
    int32_t m_filterType = FilterGeneral;
    QString m_filterData = QStringLiteral("");
    QList<std::shared_ptr<TLMAccountEntry>> m_entries;
    QList<TLMAccount *> m_accounts;
    QList<TLMAccountSummaryBalanceEntry> m_balanceEntries;
    TLMFilter *m_smartFolder = nullptr;
    std::shared_ptr<TLMAccountSummaryData> m_summaryData;
};

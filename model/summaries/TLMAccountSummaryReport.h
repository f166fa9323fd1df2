// The rows of a summary's report, built without a display: the report view draws them, and the
// rebuild runs this on a worker thread. Each rebuild asks the summary to compute afresh and lays
// the result out as one list: per period a heading, the listed entries in their groups, the
// subtotal sections and the totals; then, with two periods or more, the same for the whole range.
// Rows are shared: one blank and one heading of each subtotal kind stand wherever such a row is
// due, and the description, to/from and type rows are the computed subtotals themselves, which the
// rebuild sorts and names in place.
#pragma once

#include "model/records/TLMAccountsDocumentServices.h"
#include "model/summaries/TLMAccountSummaryData.h"

#include <QList>
#include <QString>

#include <memory>

class QVDateFormatter;
class TLMAccountSummary;

// One row: a report item, or an entry listed in a group (then `item` is null).
struct TLMAccountSummaryReportRow
{
    std::shared_ptr<TLMAccountSummaryItem> item;
    std::shared_ptr<TLMAccountEntry> entry;

    bool isEntry() const { return !item; }
};
using TLMAccountSummaryReportRows = QList<TLMAccountSummaryReportRow>;

// The order of subtotal rows: the localized standard comparison of the names, ascending; names it
// finds equal (Food and food) in the order of their exact text. -1, 0 or 1.
int TLMSummaryItemNameCompare(const TLMAccountSummarySubtotalItem &a, const TLMAccountSummarySubtotalItem &b);

class TLMAccountSummaryReport
{
public:
    TLMAccountSummaryReport() = default;
    ~TLMAccountSummaryReport();

    // The summary shown and the document it belongs to; neither is owned.
    TLMAccountSummary *summary() const { return m_summary; }
    void setSummary(TLMAccountSummary *summary) { m_summary = summary; }
    TLMAccountsDocumentServices *document() const { return m_document; }
    void setDocument(TLMAccountsDocumentServices *document) { m_document = document; }

    // The rows of the last rebuild.
    const TLMAccountSummaryReportRows &summaryData() const { return m_summaryData; }
    // The short-date formatter the rows' dates are drawn with, made anew by each rebuild with the
    // short date style's pattern; null before the first.
    std::shared_ptr<QVDateFormatter> dateFormatter() const { return m_dateFormatter; }

    // Rebuilds the rows from the summary; without a summary the rows stay as they are.
    void refresh();

    // The category rows of one period's (or the whole range's) category tree.
    void processSummaryCategorySubtotals(const TLMSummaryCategorySubtotalList &subtotals);
    // Every node a row of its full path, depth first, siblings by name.
    void processSummaryCategorySubtotals_Flat(const TLMSummaryCategorySubtotalList &subtotals,
                                              const QString &parentName, double valueRangeLength);
    // Each level's nodes by name, then a block per parent headed by its path.
    void processSummaryCategorySubtotals_Extended(const TLMSummaryCategorySubtotalList &subtotals,
                                                  const QString &parentName, double valueRangeLength);
    // Every node of the trees, each followed by its descendants.
    static TLMSummaryCategorySubtotalList
    allCategorySubtotalsForCategorySubtotals(const TLMSummaryCategorySubtotalList &subtotals);

private:
    struct Rebuild;

    void append(const std::shared_ptr<TLMAccountSummaryItem> &item) { m_summaryData.append({item, nullptr}); }
    void appendPeriodBlock(const std::shared_ptr<TLMAccountSummarySubtotalPeriod> &period,
                           const Rebuild &rebuild);
    void appendEntries(TLMAccountSummarySubtotalPeriod &period, const Rebuild &rebuild);
    void appendSubtotalsAndTotals(const std::shared_ptr<TLMAccountSummarySubtotalPeriod> &period,
                                  const Rebuild &rebuild, bool overall);
    void appendSubtotalSection(const std::shared_ptr<TLMAccountSummaryItem> &heading,
                               TLMSummarySubtotalItemList &subtotals, const char *noNameLabel);
    void appendBreakouts(const TLMAccountSummarySubtotalItem &subtotal);

    TLMAccountSummary *m_summary = nullptr;
    TLMAccountsDocumentServices *m_document = nullptr;
    TLMAccountSummaryReportRows m_summaryData;
    std::shared_ptr<QVDateFormatter> m_dateFormatter;
    // The blank row shared by the whole rebuild.
    std::shared_ptr<TLMAccountSummaryItem> m_blank;
};

/*
 * Turns a computed account summary into the flat list of rows a report shows. A refresh empties
 * the list, settles what holds for the whole rebuild, and appends one block per subtotal period,
 * then an overall block when there are at least two periods. Both kinds of block share the same
 * subtotal and total steps, and categories are walked recursively, as full paths or as headed
 * blocks. Row order is simply the order of the append calls. Rows share objects with the summary,
 * and some steps sort, label or scale those objects in place.
 */
#include "model/summaries/TLMAccountSummaryReport.h"

#include "foundation/dates/TLMSharedDateFormatters.h"
#include "model/filters/TLMFilter.h"
#include "model/summaries/TLMAccountSummary.h"
#include "platform/QVDateFormatter.h"
#include "platform/QVLocalizedStandardCompare.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

using SubtotalPointer = std::shared_ptr<TLMAccountSummarySubtotalItem>;
using CategoryPointer = std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>;

QString localized(const char *text)
{
    return QCoreApplication::translate("Tallomir", text);
}

// A label in brackets, for a row that has no name of its own.
QString bracketed(const char *text)
{
    // The text is translated before the brackets go on, so translations are looked up without
    // them.
    return QStringLiteral("[%1]").arg(localized(text));
}

// The length the bars of a list are scaled against: its largest absolute amount, 1 when that is 0.
template <typename List> double valueRangeLength(const List &subtotals)
{
    // Amounts of -80 and 20 give 80, so the bars become -1 and 0.25. Answering 1 for a list of
    // zeros keeps the callers from dividing by 0.
    double largest = 0;
    for (const auto &subtotal : subtotals)
        largest = std::max(largest, std::fabs(subtotal->amount()));
    return largest == 0 ? 1.0 : largest;
}

// The list is taken by value, so the caller's order stays as it was, but the items behind the
// pointers are the same objects.
template <typename List> List sortedByName(List subtotals)
{
    std::stable_sort(subtotals.begin(), subtotals.end(),
                     [](const auto &a, const auto &b) { return TLMSummaryItemNameCompare(*a, *b) < 0; });
    return subtotals;
}

// A new subtotal row (code 0) or category row (code 8) showing a node of the tree.
template <typename Row>
std::shared_ptr<Row> rowForNode(const TLMAccountSummaryCategorySubtotalItem &node, const QString &name,
                                double range)
{
    // A separate row is filled so that the node keeps its bare name, which the walks still need to
    // build the paths of its children.
    auto row = std::make_shared<Row>();
    // The node's own name is tested, not the given one: in the flat list an unnamed child has a
    // path such as "Auto:", which is not empty, yet it must get the label.
    row->setName(node.name().isEmpty() ? bracketed("No Category") : name);
    row->setAmount(node.amount());
    row->setDebitsTotal(node.debitsTotal());
    row->setDepositsTotal(node.depositsTotal());
    row->setRelativePercentage(float(node.amount() / range));
    return row;
}

QString childPath(const QString &parentName, const QString &name)
{
    // Null and empty differ here. A null parent means the top level and gives the bare name, while
    // an empty parent is a real category without a name. "Auto" and "Fuel" give "Auto:Fuel".
    return parentName.isNull() ? name : parentName + QStringLiteral(":%1").arg(name);
}

} // namespace

int TLMSummaryItemNameCompare(const TLMAccountSummarySubtotalItem &a, const TLMAccountSummarySubtotalItem &b)
{
    // Names that are equal for the locale but differ in text are settled by the exact comparison,
    // so different names never count as equal and the order stays the same from one refresh to the
    // next.
    if (const int order = QVLocalizedStandardCompare::localizedStandardCompare(a.name(), b.name()))
        return order;
    const int exact = a.name().compare(b.name());
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

// What one rebuild settles before its first row.
struct TLMAccountSummaryReport::Rebuild
{
    // Null when the summary has no filter; the split lines are then not narrowed by text.
    std::shared_ptr<TLMFilterCondition> splitFilter;
    // A plain pointer to the summary's smart folder, not owned here; null when there is none.
    TLMFilter *smartFolder = nullptr;
    bool groupHeadings = false;
    // The four headings are made once and appended to every block that needs them, so the same
    // object can stand in several rows and must not be changed for one block.
    std::shared_ptr<TLMAccountSummaryItem> descriptionsHeading =
        std::make_shared<TLMAccountSummarySubtotalByDescriptionsItem>();
    std::shared_ptr<TLMAccountSummaryItem> toFromsHeading =
        std::make_shared<TLMAccountSummarySubtotalByToFromsItem>();
    std::shared_ptr<TLMAccountSummaryItem> typesHeading =
        std::make_shared<TLMAccountSummarySubtotalByTypesItem>();
    std::shared_ptr<TLMAccountSummaryItem> categoriesHeading =
        std::make_shared<TLMAccountSummarySubtotalByCategoriesItem>();
};

TLMAccountSummaryReport::~TLMAccountSummaryReport() = default;

// Without a summary the rows of the last refresh stay. Otherwise everything is rebuilt from the
// start, and the formatter and blank item are replaced before the first row is added.
void TLMAccountSummaryReport::refresh()
{
    if (!m_summary)
        return;
    m_summaryData = {};
    Rebuild rebuild;
    rebuild.splitFilter = m_summary->filter() ? m_summary->filterCondition() : nullptr;
    rebuild.smartFolder = m_summary->smartFolder();
    const int32_t grouping = m_summary->groupEntriesStyle();
    // Grouping by account needs at least two accounts to get headings, since with one account a
    // single heading would stand over all the entries.
    rebuild.groupHeadings =
        grouping != TLMAccountSummary::GroupNone &&
        !(grouping == TLMAccountSummary::GroupByAccount && m_summary->accounts().size() < 2);
    m_dateFormatter = std::make_shared<QVDateFormatter>(QVDateFormatter::ShortStyle, QVDateFormatter::NoStyle,
                                                        TLMShortDateFormatString());
    // One blank item serves as every spacer row, so it has to exist before the blocks are
    // appended.
    m_blank = std::make_shared<TLMAccountSummaryBlankItem>();

    const std::shared_ptr<TLMAccountSummaryData> data = m_summary->summary();
    // This refers to a list inside the data, which the local shared pointer keeps alive through
    // the loop.
    const auto &periods = data->subtotalPeriods();
    for (const auto &period : periods)
        appendPeriodBlock(period, rebuild);
    // With a single period the overall block would only repeat it, so it is left out.
    if (periods.size() < 2)
        return;
    append(m_blank);
    append(std::make_shared<TLMAccountSummaryOverallSummaryHeaderItem>());
    append(m_blank);
    // The whole result is passed where a period is expected, so the overall block goes through the
    // same code as the periods.
    appendSubtotalsAndTotals(data, rebuild, true);
}

void TLMAccountSummaryReport::appendPeriodBlock(
    const std::shared_ptr<TLMAccountSummarySubtotalPeriod> &period, const Rebuild &rebuild)
{
    const int32_t grouping = m_summary->groupEntriesStyle();
    auto &groups = period->entryGroups();
    // Looking at the first group is enough because the groups are sorted by name, which puts an
    // empty one in front. The label is written into the summary's own group, so a later refresh of
    // the same data finds a name and leaves it.
    if (rebuild.groupHeadings && !groups.isEmpty() && groups.first()->name().isEmpty()) {
        switch (grouping) {
        case TLMAccountSummary::GroupByType:
            groups.first()->setName(bracketed("No Type"));
            break;
        case TLMAccountSummary::GroupByDescription:
            groups.first()->setName(bracketed("No Description"));
            break;
        case TLMAccountSummary::GroupByToFrom:
            groups.first()->setName(bracketed("No To/From"));
            break;
        case TLMAccountSummary::GroupByCategory:
            groups.first()->setName(bracketed("No Category"));
            break;
        // Grouping by account has no label of its own, so an empty account name stays empty.
        default:
            break;
        }
    }
    auto heading = std::make_shared<TLMAccountSummarySubtotalHeaderItem>();
    heading->setStartDate(period->startDate());
    heading->setEndDate(period->endDate());
    append(heading);
    if (m_summary->showStyle() == TLMAccountSummary::ShowEntries)
        appendEntries(*period, rebuild);
    append(m_blank);
    appendSubtotalsAndTotals(period, rebuild, false);
    append(m_blank);
    append(m_blank);
}

// Each entry gives its own row, an optional second line, and then one row for each split line that
// passes the filters, in that order; the later rows belong to the entry row above them.
void TLMAccountSummaryReport::appendEntries(TLMAccountSummarySubtotalPeriod &period, const Rebuild &rebuild)
{
    for (const auto &group : std::as_const(period.entryGroups())) {
        if (rebuild.groupHeadings) {
            append(m_blank);
            auto heading = std::make_shared<TLMAccountSummaryGroupEntriesHeaderItem>();
            heading->setName(group->name());
            heading->setAmount(group->total());
            append(heading);
        }
        for (const auto &entry : std::as_const(group->entries())) {
            // An entry's row is the entry itself, stored with a null item, so code that reads the
            // list must check which of the two is set.
            m_summaryData.append({nullptr, entry});
            // The second line appears when there is a description or when the document knows the
            // entry's category. Without a document the description alone decides.
            if (!entry->description().isEmpty() ||
                (m_document && m_document->categoryWithIdee(entry->category()))) {
                auto description = std::make_shared<TLMAccountSummaryEntryDescriptionItem>();
                description->setEntry(entry);
                append(description);
            }
            // The entry still carries lines the filters reject, so they are narrowed again, smart
            // folder first, as in the computation of the totals.
            TLMAccountEntry::SplitLineItems items = entry->splitLineItems();
            if (rebuild.smartFolder)
                items = rebuild.smartFolder->filterSplitLineItems(items);
            if (rebuild.splitFilter)
                items = rebuild.splitFilter->filterSplitLineItems(items);
            for (const auto &item : std::as_const(items)) {
                if (item->amount() < 0) {
                    auto row = std::make_shared<TLMAccountSummaryNegativeSplitLineItem>();
                    row->setEntry(entry);
                    row->setSplitLineItem(item);
                    append(row);
                } else {
                    auto row = std::make_shared<TLMAccountSummaryPositiveSplitLineItem>();
                    row->setEntry(entry);
                    row->setSplitLineItem(item);
                    append(row);
                }
            }
        }
    }
}

// Appends the chosen subtotal sections, then the entry count, the chosen totals, the overall total
// and the balance line. The flag for the overall block changes nothing but one blank row before
// the categories.
void TLMAccountSummaryReport::appendSubtotalsAndTotals(
    const std::shared_ptr<TLMAccountSummarySubtotalPeriod> &period, const Rebuild &rebuild, bool overall)
{
    const TLMAccountSummary &summary = *m_summary;
    if (summary.subtotalDescriptions())
        appendSubtotalSection(rebuild.descriptionsHeading, period->descriptionsSubtotals(), "No Description");
    if (summary.subtotalToFroms()) {
        // A blank row separates sections, so it is added only when an earlier section was shown.
        if (summary.subtotalDescriptions())
            append(m_blank);
        appendSubtotalSection(rebuild.toFromsHeading, period->toFromsSubtotals(), "No To/From");
    }
    if (summary.subtotalTypes()) {
        if (summary.subtotalDescriptions() || summary.subtotalToFroms())
            append(m_blank);
        appendSubtotalSection(rebuild.typesHeading, period->typesSubtotals(), "No Type");
    }
    if (summary.subtotalCategories()) {
        if (overall || summary.subtotalDescriptions() || summary.subtotalToFroms() || summary.subtotalTypes())
            append(m_blank);
        append(rebuild.categoriesHeading);
        processSummaryCategorySubtotals(period->categoriesSubtotals());
    }

    append(m_blank);
    auto count = std::make_shared<TLMAccountSummaryEntryCountItem>();
    count->setNumEntries(period->numberOfEntries());
    append(count);
    const auto appendTotal = [this](auto total, double value) {
        total->setValue(value);
        append(total);
    };
    if (summary.showDebits())
        appendTotal(std::make_shared<TLMAccountSummaryDebitsTotalItem>(), period->debitsTotal());
    if (summary.showDeposits())
        appendTotal(std::make_shared<TLMAccountSummaryDepositsTotalItem>(), period->depositsTotal());
    // ShowOnlyThose gives the resolved total, ShowOnlyOthers the unresolved one and ShowAll both;
    // any other value gives neither. The tax deductible and taxable totals below follow the same
    // rule.
    const int32_t resolved = summary.showResolved();
    if (resolved == TLMAccountSummary::ShowOnlyOthers || resolved == TLMAccountSummary::ShowAll)
        appendTotal(std::make_shared<TLMAccountSummaryUnresolvedTotalItem>(), period->unresolvedTotal());
    if (resolved == TLMAccountSummary::ShowOnlyThose || resolved == TLMAccountSummary::ShowAll)
        appendTotal(std::make_shared<TLMAccountSummaryResolvedTotalItem>(), period->resolvedTotal());
    const int32_t taxDeductible = summary.showTaxDeductible();
    if (taxDeductible == TLMAccountSummary::ShowOnlyThose || taxDeductible == TLMAccountSummary::ShowAll)
        appendTotal(std::make_shared<TLMAccountSummaryTaxDeductibleTotalItem>(),
                    period->taxDeductibleTotal());
    if (taxDeductible == TLMAccountSummary::ShowOnlyOthers || taxDeductible == TLMAccountSummary::ShowAll)
        appendTotal(std::make_shared<TLMAccountSummaryTaxableTotalItem>(), period->taxableTotal());
    append(m_blank);
    appendTotal(std::make_shared<TLMAccountSummaryTotalItem>(), period->total());
    auto ending = std::make_shared<TLMAccountSummaryEndingBalanceItem>();
    // The row holds the period itself, not its figures, so the period lives as long as the row
    // does.
    ending->setSubtotalPeriod(period);
    append(ending);
}

void TLMAccountSummaryReport::appendSubtotalSection(const std::shared_ptr<TLMAccountSummaryItem> &heading,
                                                    TLMSummarySubtotalItemList &subtotals,
                                                    const char *noNameLabel)
{
    append(heading);
    if (subtotals.isEmpty()) {
        auto none = std::make_shared<TLMAccountSummarySubtotalItem>();
        none->setName(bracketed("No Entries"));
        append(none);
        return;
    }
    // The sorted list is written back into the period. An empty name comes first in it, which is
    // why only the first item needs the label.
    subtotals = sortedByName(subtotals);
    if (subtotals.first()->name().isEmpty())
        subtotals.first()->setName(bracketed(noNameLabel));
    const double range = valueRangeLength(subtotals);
    for (const SubtotalPointer &subtotal : std::as_const(subtotals)) {
        // The percentage is set on the subtotal itself, since that same object becomes the row. It
        // keeps the sign of the amount and lies between -1 and 1.
        subtotal->setRelativePercentage(float(subtotal->amount() / range));
        append(subtotal);
        appendBreakouts(*subtotal);
    }
}

void TLMAccountSummaryReport::appendBreakouts(const TLMAccountSummarySubtotalItem &subtotal)
{
    // When either part is 0 the other equals the whole amount, so the rows would repeat the
    // subtotal. Deposits of 50 and debits of -20 under a subtotal of 30 do give two rows, deposits
    // first.
    if (subtotal.depositsTotal() == 0 || subtotal.debitsTotal() == 0)
        return;
    auto deposits = std::make_shared<TLMAccountSummarySubtotalDepositsBreakoutItem>();
    deposits->setAmount(subtotal.depositsTotal());
    append(deposits);
    auto debits = std::make_shared<TLMAccountSummarySubtotalDebitsBreakoutItem>();
    debits->setAmount(subtotal.debitsTotal());
    append(debits);
}

void TLMAccountSummaryReport::processSummaryCategorySubtotals(const TLMSummaryCategorySubtotalList &subtotals)
{
    if (subtotals.isEmpty()) {
        auto none = std::make_shared<TLMAccountSummarySubtotalItem>();
        none->setName(bracketed("No Entries"));
        append(none);
        return;
    }
    // The range covers all levels of the tree, so the bars of parents and children can be compared
    // with each other.
    const double range = valueRangeLength(allCategorySubtotalsForCategorySubtotals(subtotals));
    // The null parent name marks the top level for both walks; an empty text would be taken for an
    // unnamed parent.
    if (m_summary && m_summary->parentCategorySubtotalsIncludeSubcategorySubtotals())
        processSummaryCategorySubtotals_Extended(subtotals, QString(), range);
    else
        processSummaryCategorySubtotals_Flat(subtotals, QString(), range);
}

// Lists each node directly before its own descendants, with the full path as its name: "Auto",
// "Auto:Fuel", then the next top category. The recursion ends at a node without children, whose
// empty list gives no rows.
void TLMAccountSummaryReport::processSummaryCategorySubtotals_Flat(
    const TLMSummaryCategorySubtotalList &subtotals, const QString &parentName, double valueRangeLength)
{
    for (const CategoryPointer &node : sortedByName(subtotals)) {
        const QString path = childPath(parentName, node->name());
        const auto row = rowForNode<TLMAccountSummaryCategorySubtotalItem>(*node, path, valueRangeLength);
        append(row);
        appendBreakouts(*row);
        processSummaryCategorySubtotals_Flat(node->children(), path, valueRangeLength);
    }
}

// Works level by level: a heading with the parent's path, the rows of all siblings, and then a
// block for each sibling that has children. Rows here carry the bare name because the heading
// already gives the path.
void TLMAccountSummaryReport::processSummaryCategorySubtotals_Extended(
    const TLMSummaryCategorySubtotalList &subtotals, const QString &parentName, double valueRangeLength)
{
    if (subtotals.isEmpty())
        return;
    const TLMSummaryCategorySubtotalList sorted = sortedByName(subtotals);
    // The top level has no parent to name; its heading was appended before the walk began.
    if (!parentName.isNull()) {
        auto heading = std::make_shared<TLMAccountSummarySubtotalByCategoryItem>();
        heading->setName(parentName);
        append(heading);
    }
    for (const CategoryPointer &node : sorted) {
        // Top categories become plain subtotal rows with code 0 and deeper ones category rows with
        // code 8, so the view can tell them apart.
        std::shared_ptr<TLMAccountSummarySubtotalItem> row;
        if (parentName.isNull())
            row = rowForNode<TLMAccountSummarySubtotalItem>(*node, node->name(), valueRangeLength);
        else
            row = rowForNode<TLMAccountSummaryCategorySubtotalItem>(*node, node->name(), valueRangeLength);
        append(row);
        appendBreakouts(*row);
    }
    // A second pass, so that the siblings' rows stay together: "Auto" and "Home" are both listed
    // before the block of "Auto" with its children starts.
    for (const CategoryPointer &node : sorted) {
        if (node->children().isEmpty())
            continue;
        // The shared blank is set by refresh; a new one stands in when the walk runs before any
        // refresh.
        append(m_blank ? m_blank : std::make_shared<TLMAccountSummaryBlankItem>());
        processSummaryCategorySubtotals_Extended(node->children(), childPath(parentName, node->name()),
                                                 valueRangeLength);
    }
}

// Flattens the tree, each node ahead of its descendants. The result shares the nodes, and the
// caller reads nothing but their amounts to find the range.
TLMSummaryCategorySubtotalList TLMAccountSummaryReport::allCategorySubtotalsForCategorySubtotals(
    const TLMSummaryCategorySubtotalList &subtotals)
{
    TLMSummaryCategorySubtotalList all;
    for (const CategoryPointer &node : subtotals) {
        all.append(node);
        all.append(allCategorySubtotalsForCategorySubtotals(node->children()));
    }
    return all;
}

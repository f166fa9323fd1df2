// The report rows built from a computed summary, told apart by their type codes ("E" for an
// entry row).
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryReport.h"
#include "platform/QVDateFormatter.h"

#include "support/TestAccountsDocument.h"
#include "support/TestCategories.h"
#include "support/TestClock.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using EntryPointer = std::shared_ptr<TLMAccountEntry>;

// Noon in New York, which is five hours behind UTC on this date.
const QDateTime kReportNow(QDate(2024, 3, 5), QTime(17, 0), Qt::UTC);

// Writes the type codes of a slice of the rows; from and count work as in mid(), so -1 reads to
// the end. The entry test comes first, so the item is read only on rows that are not entries.
QString codes(const TLMAccountSummaryReportRows &rows, qsizetype from = 0, qsizetype count = -1)
{
    QStringList list;
    for (const TLMAccountSummaryReportRow &row : rows.mid(from, count))
        list.append(row.isEntry() ? QStringLiteral("E") : QString::number(row.item->type()));
    return list.join(QLatin1Char(','));
}

// Each row's code and, for named rows, its name.
QString namedRows(const TLMAccountSummaryReportRows &rows)
{
    QStringList list;
    for (const TLMAccountSummaryReportRow &row : rows) {
        QString text = QString::number(row.item->type());
        // The casts go by class and not by code, because the plain base item shares code 0 with a
        // subtotal. Items of other classes show their code alone. Entry rows have no special case
        // here, so pass only rows that hold an item.
        if (const auto *subtotal = dynamic_cast<const TLMAccountSummarySubtotalItem *>(row.item.get()))
            text += QLatin1Char(' ') + subtotal->name();
        if (const auto *heading =
                dynamic_cast<const TLMAccountSummarySubtotalByCategoryItem *>(row.item.get()))
            text += QLatin1Char(' ') + heading->name();
        list.append(text);
    }
    return list.join(QLatin1Char(','));
}

// Builds one node of a category tree by hand, so that the layouts can be tested without computing
// a summary. The children are kept in the order given.
std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>
node(const QString &name, double amount, const TLMSummaryCategorySubtotalList &children = {})
{
    auto item = std::make_shared<TLMAccountSummaryCategorySubtotalItem>();
    item->setName(name);
    item->setAmount(amount);
    item->children() = children;
    return item;
}

// Keeps a report wired to a summary of January and February 2024. Tests change the summary or add
// entries and then call refresh(), since the rows are those of the last refresh.
class SummaryReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document.categories() = {
            std::make_shared<TLMAccountEntryCategory>(TestCategoryDictionary(QStringLiteral("Home"), 1))};
        account.setAccountsController(&document);
        summary.setAccounts({&account});
        summary.setDateRangeStyle(TLMAccountSummary::CustomRange);
        summary.setStartDate(20240101);
        summary.setEndDate(20240229);
        summary.setSubtotalPeriodStyle(TLMAccountSummary::SubtotalWholeRange);
        // With these three off, the category subtotals are the only ones left, which keeps the
        // expected row lists short. Tests that need another kind switch it on themselves.
        summary.setSubtotalDescriptions(false);
        summary.setSubtotalToFroms(false);
        summary.setSubtotalTypes(false);
        report.setSummary(&summary);
        report.setDocument(&document);
    }

    // The idee comes from the list length plus one, so it is unique as long as entries are only
    // added. As in the computation tests, an amount of 0 is marked as a deposit.
    EntryPointer add(int32_t date, double amount, const QString &description)
    {
        auto entry = std::make_shared<TLMAccountEntry>();
        entry->setIdee(QVUIIDMake(3, int(m_entries.size()) + 1));
        entry->setAccount(&account);
        entry->setDate(date);
        entry->setAmount(amount);
        entry->setDescription(description);
        if (amount < 0)
            entry->setIsDebit(true);
        else
            entry->setIsDeposit(true);
        m_entries.append(entry);
        summary.setEntries(m_entries);
        account.setEntries(m_entries);
        return entry;
    }

    TestClock clock{kReportNow};
    TestAccountsDocument document;
    TLMAccount account;
    TLMAccountSummary summary;
    TLMAccountSummaryReport report;

private:
    QList<EntryPointer> m_entries;
};

// The totals of a block with every show option at 2: count, debits, deposits, unresolved,
// resolved, tax-deductible, taxable, a blank, the total and the ending balance.
constexpr const char *kTotals = "-1,150,102,101,105,104,106,107,-1,108,170";

TEST_F(SummaryReport, ThePeriodsDecideTheBlocks)
{
    add(20240110, -50, QStringLiteral("Rent"));
    struct Case
    {
        const char *name;
        int32_t periodStyle;
        QString rows;
    };
    // A period block is a header, a blank, the category heading, one subtotal row, the 11 totals
    // and two blanks: 17 rows. The overall part also has 17, with its blanks in front.
    const QString january = QStringLiteral("1,-1,6,0,%1,-1,-1").arg(QLatin1String(kTotals));
    const QString overall = QStringLiteral("-1,200,-1,-1,6,0,%1").arg(QLatin1String(kTotals));
    // February has no entries, yet its block has the same codes as January's, so an empty period
    // still gets a row of code 0 under its heading. The overall part appears only when there is
    // more than one period.
    const Case cases[] = {
        {"no periods", 9, QString()},
        {"one period, no overall part", TLMAccountSummary::SubtotalWholeRange, january},
        {"two periods, then the overall part", TLMAccountSummary::SubtotalByMonth,
         january + QLatin1Char(',') + january + QLatin1Char(',') + overall},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        summary.setSubtotalPeriodStyle(test.periodStyle);
        report.refresh();
        EXPECT_EQ(codes(report.summaryData()), test.rows);
    }
    // The blanks are one shared row, so are the headings.
    const auto &rows = report.summaryData();
    // The rows are still those of the last case, which ends with the 11 totals. The third row from
    // the end is the blank before the total, and the thirteenth is the overall category heading.
    // The pointers are compared, not the codes.
    EXPECT_EQ(rows.at(1).item, rows.at(rows.size() - 3).item);
    EXPECT_EQ(rows.at(2).item, rows.at(rows.size() - 13).item);
    ASSERT_TRUE(report.dateFormatter());
    EXPECT_FALSE(report.dateFormatter()->dateFormat().isEmpty());
}

TEST_F(SummaryReport, AReportWithoutSummaryKeepsItsRows)
{
    add(20240110, -50, QStringLiteral("Rent"));
    report.refresh();
    const qsizetype rows = report.summaryData().size();
    // A summary without periods empties the rows, but having no summary at all makes refresh()
    // leave the previous ones alone.
    report.setSummary(nullptr);
    report.refresh();
    EXPECT_EQ(report.summaryData().size(), rows);
}

TEST_F(SummaryReport, ListedEntriesComeInTheirGroups)
{
    summary.setShowStyle(TLMAccountSummary::ShowEntries);
    summary.setGroupEntriesStyle(TLMAccountSummary::GroupByDescription);
    add(20240103, -5, QString());
    // A known category is enough to give an entry its description row, code 45, even though it has
    // no description. The entry before has neither and stands alone.
    add(20240104, -1, QString())->setCategory(QVUIIDMake(0, 1));
    const auto split = add(20240105, 0, QStringLiteral("Rent"));
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 0), QString(), QString(), -12);
    // An amount of 0 counts as positive, so this line becomes code 50 and comes after the -12 line
    // with code 60, which is listed first.
    split->addSplitLineItemWithCategory(QVUIIDMake(0, 0), QString(), QString(), 0);
    split->setIsDebit(true);
    report.refresh();
    const auto &rows = report.summaryData();
    // The nameless group first, labelled; the entry without a description or known category has
    // no second line; the split entry's lines follow it by sign.
    EXPECT_EQ(codes(rows, 0, 11), QStringLiteral("1,-1,300,E,E,45,-1,300,E,45,60"));
    EXPECT_EQ(codes(rows, 11, 3), QStringLiteral("50,-1,6"));
    const auto heading = std::dynamic_pointer_cast<TLMAccountSummaryGroupEntriesHeaderItem>(rows.at(2).item);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->name(), QStringLiteral("[No Description]"));
    EXPECT_EQ(heading->amount(), -6);
}

TEST_F(SummaryReport, SubtotalRowsAreScaledAgainstTheLargest)
{
    summary.setSubtotalDescriptions(true);
    summary.setSubtotalCategories(false);
    add(20240103, -50, QStringLiteral("A"));
    add(20240104, 20, QStringLiteral("B"));
    add(20240105, 0, QStringLiteral("C"));
    add(20240106, 30, QStringLiteral("D"));
    add(20240107, -10, QStringLiteral("D"));
    report.refresh();
    const auto &rows = report.summaryData();
    // Only D has both deposits and debits, so only D is followed by the two breakout rows,
    // deposits (35) before debits (30).
    EXPECT_EQ(codes(rows, 0, 9), QStringLiteral("1,-1,3,0,0,0,0,35,30"));
    struct Case
    {
        const char *name;
        qsizetype row;
        float relativePercentage;
    };
    // Each amount is divided by the largest size, 50, and keeps its sign: -50 / 50 = -1 and 20 /
    // 50 = 0.4. D is scaled by its net, 30 - 10 = 20, and not by its deposits.
    const Case cases[] = {
        {"A, -50.00", 3, -1.0f}, {"B, 20.00", 4, 0.4f}, {"C, 0", 5, 0.0f}, {"D, 20.00", 6, 0.4f}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto subtotal =
            std::dynamic_pointer_cast<TLMAccountSummarySubtotalItem>(rows.at(test.row).item);
        ASSERT_TRUE(subtotal);
        EXPECT_FLOAT_EQ(subtotal->relativePercentage(), test.relativePercentage);
    }
}

TEST_F(SummaryReport, CategoryTreesHaveAFlatAndAnExtendedLayout)
{
    // Both levels are out of order, so the sorting seen below is done by the report and not by the
    // tree.
    const TLMSummaryCategorySubtotalList tree{
        node(QStringLiteral("Food"), -5),
        node(QStringLiteral("Auto"), -40,
             {node(QStringLiteral("Repair"), -30), node(QStringLiteral("Fuel"), -10)}),
    };
    TLMAccountSummaryReport flat;
    // The last argument is the size that amounts are scaled against: Repair gives -30 / 40 =
    // -0.75. The flat layout names rows by full path and puts a parent before its children.
    flat.processSummaryCategorySubtotals_Flat(tree, QString(), 40);
    EXPECT_EQ(namedRows(flat.summaryData()), QStringLiteral("8 Auto,8 Auto:Fuel,8 Auto:Repair,8 Food"));
    EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<TLMAccountSummarySubtotalItem>(flat.summaryData().at(2).item)
                        ->relativePercentage(),
                    -0.75f);

    TLMAccountSummaryReport extended;
    // The extended layout lists the top level first and then, after a blank, gives each parent a
    // heading with its children under their short names. Food has no children and gets no such
    // part.
    extended.processSummaryCategorySubtotals_Extended(tree, QString(), 40);
    EXPECT_EQ(namedRows(extended.summaryData()), QStringLiteral("0 Auto,0 Food,-1,7 Auto,8 Fuel,8 Repair"));

    EXPECT_EQ(TLMAccountSummaryReport::allCategorySubtotalsForCategorySubtotals(tree).size(), 4);
    EXPECT_TRUE(TLMAccountSummaryReport::allCategorySubtotalsForCategorySubtotals({}).isEmpty());
}

TEST_F(SummaryReport, NamelessCategoriesAndEmptyTreesAreLabelled)
{
    // With this option off the report uses the flat layout, where a category row has code 8. The
    // slice skips the period header and the blank. Without any entries the label row has code 0
    // instead.
    summary.setParentCategorySubtotalsIncludeSubcategorySubtotals(false);
    add(20240103, -5, QStringLiteral("Rent"));
    report.refresh();
    EXPECT_EQ(namedRows(report.summaryData().mid(2, 2)), QStringLiteral("6,8 [No Category]"));
    summary.setEntries({});
    report.refresh();
    EXPECT_EQ(namedRows(report.summaryData().mid(2, 2)), QStringLiteral("6,0 [No Entries]"));
}

TEST(SummaryItemNameCompare, NamesSortLikeTheFileBrowserWithAFixedTie)
{
    const auto named = [](const char *name) {
        TLMAccountSummarySubtotalItem item;
        item.setName(QString::fromLatin1(name));
        return std::make_shared<TLMAccountSummarySubtotalItem>(item);
    };
    struct Case
    {
        const char *name;
        const char *a;
        const char *b;
        int order;
    };
    // Plain text order would put "Banana" before "apple" and "Item 10" before "Item 9". Names
    // equal apart from case fall back to that text order, so only identical names give 0.
    const Case cases[] = {
        {"letter case ignored", "apple", "Banana", -1},
        {"digits by value", "Item 9", "Item 10", -1},
        {"equal names by their text", "Food", "food", -1},
        {"the same text", "Food", "Food", 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TLMSummaryItemNameCompare(*named(test.a), *named(test.b)), test.order);
        // Swapping the arguments must flip the sign exactly; a comparison that does not would
        // leave the sort order of the rows undefined.
        EXPECT_EQ(TLMSummaryItemNameCompare(*named(test.b), *named(test.a)), -test.order);
    }
}

} // namespace

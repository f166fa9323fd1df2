// The printed register's pagination and layout where the page is too small for what it must hold,
// the widths that follow the printed rows, and where the balance colour goes.
#include "RegisterPrintFixture.h"

#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "reports/TLMAccountEntryPrintView.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

// Supplies what a print view is fed with: rows, columns and paper. openWithEntries() has to run
// before rows(), because the rows are read from the window that it opens.
class AccountEntryPrintViewTest : public RegisterPrintFixture
{
protected:
    // The window's entries, each followed by its split line items.
    QList<TLMRegisterPrintRow> rows() const
    {
        QList<TLMRegisterPrintRow> result;
        for (const auto &entry : window->entryOutlineViewController()->entries()) {
            // An entry's own row has a null second member, while a split line's row names both the
            // entry and the item. get() hands over plain pointers, so the entries must stay alive
            // as long as the rows are in use.
            result.append({entry.get(), nullptr});
            for (const auto &item : entry->splitLineItems())
                result.append({entry.get(), item.get()});
        }
        return result;
    }
    static QList<TLMRegisterPrintColumn> columns(const QStringList &identifiers)
    {
        QList<TLMRegisterPrintColumn> result;
        for (const QString &identifier : identifiers) {
            TLMRegisterPrintColumn column;
            column.identifier = identifier;
            column.title = identifier;
            column.titleFont = QGuiApplication::font();
            column.alignment =
                identifier == u"amount" || identifier == u"balance" ? Qt::AlignRight : Qt::AlignLeft;
            result.append(column);
        }
        return result;
    }
    // Letter, margins of 54, at the paper's width given.
    static QVariantMap paper(double width = 612)
    {
        // With the default width this leaves 612 - 108 = 504 points across and 792 - 108 = 684
        // down for printing. A test that needs a narrow page passes a width; one that needs a low
        // page overwrites the height in the returned map.
        return {{QVPrintInfo::paperWidthKey, width}, {QVPrintInfo::paperHeightKey, 792.0},
                {QVPrintInfo::leftMarginKey, 54.0},  {QVPrintInfo::rightMarginKey, 54.0},
                {QVPrintInfo::topMarginKey, 54.0},   {QVPrintInfo::bottomMarginKey, 54.0},
                {QVPrintInfo::scalingFactorKey, 1.0}};
    }
};

} // namespace

// Fitting whole rows into a page lower than one row gives zero, and with zero rows to a page the
// pagination could not advance. Both row counts must therefore be held at one, which turns three
// entries into three pages.
TEST_F(AccountEntryPrintViewTest, APageLowerThanARowPrintsOneRowOnEachPage)
{
    openWithEntries(3);
    TLMAccountEntryPrintView view(document.get());
    view.setRowData(rows());
    view.setColumnsFromTableColumns(columns({"date", "toFrom", "amount"}));
    QVariantMap low = paper();
    // The margins take 108 of the 118 points, so 10 points are left for the rows.
    low.insert(QVPrintInfo::paperHeightKey, 54 + 54 + 10.0);
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, low);
    const auto [first, last] = operation->paginate();
    EXPECT_EQ(view.rowsPerFirstPage(), 1);
    EXPECT_EQ(view.rowsPerPage(), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);
    // Pages count from 1 and rows from 0, so page 2 must give the pair (1, 1): start at the second
    // row, print one.
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(view.rowsForPage(page), (std::pair<qsizetype, qsizetype>(page - 1, 1))) << page;
}

TEST_F(AccountEntryPrintViewTest, AFontOfTenThousandPointsPrintsEveryRowOnceAndEnds)
{
    // The font's columns are far wider than the page, so the table is scaled down to its width;
    // each page still holds a whole number of rows, at least one.
    openWithEntries(3);
    TLMAccountEntryPrintView view(document.get());
    view.setRowData(rows());
    view.setColumnsFromTableColumns(columns({"date", "toFrom", "amount"}));
    view.setLayoutMode(TLMEntryPrintLayoutFitWidth);
    // The size is absurd on purpose: the layout has to survive it through scaling, without a page
    // that holds no row and without a page count that never ends.
    view.setEntryFontSize(10000);
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, paper());
    const auto [first, last] = operation->paginate();
    EXPECT_GE(view.rowsPerFirstPage(), 1);
    EXPECT_GE(view.rowsPerPage(), 1);
    // Counts the rows of the pages walked so far. Since a page's start must equal this count, a
    // skipped row and a row printed twice both fail, and the total at the end shows that no row is
    // left over.
    qsizetype printed = 0;
    for (int page = first; page <= last; ++page) {
        const auto [start, count] = view.rowsForPage(page);
        EXPECT_EQ(start, printed) << page;
        EXPECT_GE(count, 1) << page;
        printed += count;
    }
    EXPECT_EQ(printed, 3);

    // With the panel off, runOperation() goes straight to the file and the test does not wait for
    // a user.
    operation->setShowsPrintPanel(false);
    operation->setPrintInfoValue(QVPrintInfo::pdfFileKey, pdfPath("huge.pdf"));
    EXPECT_EQ(operation->runOperation(), ZARNPrintOperation::Result::printed);
    // The first page is number 1, so the last page's number is also the number of pages the file
    // must have.
    EXPECT_EQ(TestReadPdfText(pdfPath("huge.pdf")).pageCount(), last);
}

// Squeezing cannot go on below a text column's minimum. Once the columns of fixed width fill the
// page by themselves, the text column stays at its minimum plus 6 and the whole table is scaled
// instead.
TEST_F(AccountEntryPrintViewTest, FixedColumnsWiderThanThePageKeepTheTextColumnsAndScaleTheTable)
{
    openWithEntries(3);
    TLMAccountEntryPrintView view(document.get());
    view.setRowData(rows());
    view.setColumnsFromTableColumns(columns({"date", "toFrom", "amount", "balance", "cleared"}));
    view.setLayoutMode(TLMEntryPrintLayoutFitWidth);
    // Leaves 120 points between the margins, too few for five columns.
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, paper(54 + 54 + 120));
    operation->paginate();
    for (const TLMPrintColumn &column : view.columns()) {
        EXPECT_GT(column.printWidth, 0) << qPrintable(column.identifier);
        if (column.identifier == u"toFrom")
            EXPECT_EQ(column.printWidth, column.minWidth + 6);
    }
    EXPECT_LT(view.scalingFactor(), 1);
    // The laid-out width times the factor has to land on the printable width: a table 300 points
    // wide would need a factor of 0.4. One point of tolerance covers rounding.
    EXPECT_NEAR(view.layoutWidth() * view.scalingFactor(), 120, 1);
}

// The widths are measured from the rows that will print, so a long split line widens the column
// only while split lines are printed. The setter has to measure again in both directions.
TEST_F(AccountEntryPrintViewTest, TurningSplitLineItemsOnOrOffMeasuresTheColumnsAgain)
{
    // The update adds its bit to the flags the entry already has. The inserted line belongs to
    // entry 20001 and has a payee longer than the entry's own, so it decides the width of the
    // second column.
    openWithEntries(
        1, "UPDATE entries SET entryFlags=entryFlags|512 WHERE number=20001;"
           "INSERT INTO splitlineitems VALUES (0,20001,NULL,NULL,'A payee of a line with a much longer "
           "name than any entry','',1,1);");
    TLMAccountEntryPrintView view(document.get());
    view.setRowData(rows());
    view.setColumnsFromTableColumns(columns({"date", "toFrom", "amount"}));
    // Reads the column anew on each call, since the setter between two calls changes the widths.
    const auto width = [&view] { return view.columns().at(1).width; };
    // Taken before the setter is called, so this relies on a new view printing split lines.
    const double withLines = width();
    view.setPrintSplitLineItems(false);
    const double withoutLines = width();
    view.setPrintSplitLineItems(true);
    EXPECT_LT(withoutLines, withLines);
    EXPECT_EQ(width(), withLines);
}

TEST_F(AccountEntryPrintViewTest, TheBalanceColourIsTheBalanceCellsAlone)
{
    // A deposit whose running balance is below zero: its amount prints in the deposits colour,
    // its balance in the debits colour.
    openWithEntries(1, "UPDATE accounts SET startingBalance=-100;");
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // The preferences are shared by the whole process, so the former setting is kept here and put
    // back once the page is drawn.
    const bool colors = preferences.useColorsForAccountBalancesAndTotals();
    preferences.setUseColorsForAccountBalancesAndTotals(true);
    TLMAccountEntryPrintView view(document.get());
    view.setRowData(rows());
    view.setColumnsFromTableColumns(columns({"amount", "balance"}));
    // The colours below mean something only if the deposit leaves the balance negative, so the
    // starting balance of -100 is checked to outweigh it.
    ASSERT_LT(window->entryOutlineViewController()->entries().value(0)->cachedRunningBalance(), 0);
    const auto operation = ZARNPrintOperation::printOperationWithView(&view, paper());
    operation->paginate();
    // One pixel stands for one point: 72 / 0.0254 rounds to 2835 dots per metre, which is 72 dots
    // per inch. Positions in points can then be used directly as pixel positions.
    QImage page(612, 792, QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(72 / 0.0254));
    page.setDotsPerMeterY(qRound(72 / 0.0254));
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&page);
        operation->drawPage(painter, 1);
    }
    preferences.setUseColorsForAccountBalancesAndTotals(colors);
    // The darkest pixel's colour in each cell of the first row.
    const auto inkOf = [&](double left, double width) {
        const int top = 54 + view.headerHeight();
        // Starts from white, so a cell in which nothing is drawn comes back white.
        QColor ink = Qt::white;
        for (int y = top; y < top + view.rowHeight(); ++y)
            for (int x = int(left); x < int(left + width); ++x)
                if (QColor(page.pixel(x, y)).lightness() < ink.lightness())
                    ink = page.pixel(x, y);
        return ink;
    };
    // printWidth is in the table's own units; the factor turns it into the width on the page.
    const double amountWidth = view.columns().at(0).printWidth * view.scalingFactor();
    const double balanceWidth = view.columns().at(1).printWidth * view.scalingFactor();
    const QColor amountInk = inkOf(54, amountWidth);
    // The cells lie side by side, so the balance starts where the amount ends.
    const QColor balanceInk = inkOf(54 + amountWidth, balanceWidth);
    const QColor deposits = ZARNNSColorAdditions::colorWithRGBAColor(preferences.depositsColor());
    const QColor debits = ZARNNSColorAdditions::colorWithRGBAColor(preferences.debitsColor());
    // Adds up the differences of the three channels, because smoothed text seldom reaches the pure
    // colour. For example (0, 128, 0) and (20, 140, 20) differ by 20 + 12 + 20 = 52 and count as
    // near.
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <
               120;
    };
    EXPECT_TRUE(near(amountInk, deposits)) << qPrintable(amountInk.name());
    EXPECT_TRUE(near(balanceInk, debits)) << qPrintable(balanceInk.name());
}

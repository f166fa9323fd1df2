// Drawing the summary report: the header, each row by its kind, the pages of a print with their
// footers, and the print itself through a copy of the view laid out for the paper.
#include "reports/TLMAccountSummaryView.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "foundation/numbers/QVGeometry.h"
#include "foundation/text/TLMListText.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "model/summaries/TLMAccountSummary.h"
#include "model/summaries/TLMAccountSummaryItem.h"
#include "model/summaries/TLMAccountSummarySubtotalItem.h"
#include "platform/QVDateFormatter.h"
#include "platform/QVPrintInfo.h"
#include "widgets/drawing/QVNSFontAdditions.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/printing/ZARNPrintInfoPrinter.h"
#include "widgets/printing/ZARNPrintOperation.h"
#include "widgets/printing/ZARNPrintPanel.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Within a row only the first line of a text shows: every line break is doubled, so the line after
// it stays empty and the rest falls below the row.
QString firstLineOnly(QString text)
{
    // "Rent\nMay" becomes "Rent\n\nMay". rowTexts() has to undo this for the screen reader, so a
    // change to the doubling belongs in both places.
    text.replace(QLatin1Char('\r'), QStringLiteral("\r\r"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\n\n"));
    return text;
}

QString dateText(const QVDateFormatter *formatter, int32_t dateNumber)
{
    // A null formatter falls back to the shared short date format, so a date can be shown even
    // when the report has no formatter of its own.
    const QDateTime date = QVNSDateAdditions::dateWithDateNumber(dateNumber);
    return formatter ? formatter->stringFromDate(date) : TLMSharedShortDateFormatter()->stringFromDate(date);
}

QString withColon(const QString &label)
{
    return QStringLiteral("%1:").arg(label);
}

QColor preferenceColor(QVRGBAColor (TLMPreferences::*color)() const)
{
    return ZARNNSColorAdditions::colorWithRGBAColor((TLMPreferences::sharedPreferences()->*color)());
}

// One column of a row: where it starts, how wide it is, what it shows and in which style.
struct Cell
{
    double x;
    double width;
    QString text;
    TLMAccountSummaryView::Style style;
};

} // namespace

// Texts

QString TLMAccountSummaryView::titleText() const
{
    const TLMAccountSummary *shown = summary();
    if (!shown)
        return {};
    // The account's name leads when the summary covers exactly one account; with several it would
    // mislead. Both names go into a single arg() call, which fills the markers in one pass, so a
    // name that itself contains "%2" stays as typed.
    if (shown->accounts().size() == 1 && shown->accounts().first())
        return QStringLiteral("%1:  %2").arg(shown->accounts().first()->name(), shown->name());
    return shown->name();
}

QStringList TLMAccountSummaryView::headerLines() const
{
    const TLMAccountSummary *shown = summary();
    if (!shown)
        return {};
    QStringList lines{titleText()};
    // The pattern is read once, so both ends of the date range are written in the same format.
    const QString pattern = TLMShortDateFormatString();
    const auto headerDate = [&pattern](int32_t date) {
        return QVNSDateAdditions::descriptionWithFormat(QVNSDateAdditions::dateWithDateNumber(date), pattern);
    };
    lines.append(QStringLiteral("%1 - %2").arg(headerDate(shown->startDate()), headerDate(shown->endDate())));

    QString showing;
    // The order of the tests matters. With neither debits nor deposits shown there are no entries
    // to describe, whatever the limits say; "All Entries" needs both kinds and all three limits at
    // 2.
    if (!shown->showDebits() && !shown->showDeposits()) {
        showing = tr("Summary Data");
    } else if (shown->showDebits() && shown->showDeposits() && shown->showResolved() == 2 &&
               shown->showTaxDeductible() == 2 && shown->showChecks() == 2) {
        showing = tr("All Entries");
    } else {
        QStringList kinds;
        if (shown->showDebits())
            kinds.append(tr("Debits"));
        if (shown->showDeposits())
            kinds.append(tr("Deposits"));
        showing = TLMJoinStringsWithAnd(kinds);
        QStringList limits;
        // Code 0 names the first group, code 1 the opposite one, and other codes, such as 2, add
        // no limit. A summary of debits with resolved at 0, tax-deductible at 2 and checks at 1
        // lists the limits "Resolved" and "Non-Check".
        const auto limit = [&limits](int32_t code, const QString &only, const QString &others) {
            if (code == 0)
                limits.append(only);
            else if (code == 1)
                limits.append(others);
        };
        limit(shown->showResolved(), tr("Resolved"), tr("Unresolved"));
        limit(shown->showTaxDeductible(), tr("Tax-Deductible"), tr("Taxable"));
        limit(shown->showChecks(), tr("Check"), tr("Non-Check"));
        if (!limits.isEmpty())
            showing += QStringLiteral(", %1 %2 %3")
                           .arg(tr("Limited to"), TLMJoinStringsWithAnd(limits), tr("Entries"));
    }
    lines.append(QStringLiteral("%1 %2").arg(tr("Showing"), showing));

    const QStringList periods{tr("Day"),     tr("Week"), tr("Month"),
                              tr("Quarter"), tr("Year"), tr("Specified Date Range")};
    // The period style is an index into this list, so the order of the names is fixed. A style
    // outside the list gives an empty name and not a crash.
    const QString period = periods.value(shown->subtotalPeriodStyle());
    QStringList subtotals;
    if (shown->subtotalDescriptions())
        subtotals.append(tr("Descriptions"));
    if (shown->subtotalTypes())
        subtotals.append(tr("Types"));
    if (shown->subtotalToFroms())
        subtotals.append(tr("To/From Items"));
    if (shown->subtotalCategories())
        subtotals.append(tr("Categories"));
    lines.append(subtotals.isEmpty()
                     ? QStringLiteral("%1 %2").arg(tr("Subtotaled per"), period)
                     : QStringLiteral("%1 %2, %3 %4")
                           .arg(tr("Subtotaling"), TLMJoinStringsWithAnd(subtotals), tr("per"), period));

    if (shown->filter()) {
        QString label;
        // A filter type without a label still adds an empty fifth line, so the number of header
        // lines depends on the filter being on and not on its type.
        switch (shown->filterType()) {
        case 0:
            label = tr("Filtering for");
            break;
        case 1:
            label = tr("Filtering Types for");
            break;
        case 2:
            label = tr("Filtering Descriptions for");
            break;
        case 3:
            label = tr("Filtering To/From Items for");
            break;
        case 4:
            label = tr("Filtering Categories for");
            break;
        case 20:
            label = tr("Filtering Notes for");
            break;
        default:
            lines.append(QString());
            return lines;
        }
        lines.append(QStringLiteral("%1 \"%2\"").arg(label, shown->filterData()));
    }
    return lines;
}

QString TLMAccountSummaryView::amountText(double amount) const
{
    const TLMAccountSummary *shown = summary();
    const std::shared_ptr<TLMCurrency> currency = shown ? shown->currency() : nullptr;
    // Without a currency the amount is written plainly with two decimals, 1234.5 as "1234.50". The
    // amount is taken to be in the summary's currency already; an entry's amount has to go through
    // entryAmountText() first.
    return currency ? currency->formatter()->stringForObjectValue(amount) : QString::number(amount, 'f', 2);
}

QString TLMAccountSummaryView::entryAmountText(const TLMAccountEntry &entry, double amount) const
{
    const TLMAccountSummary *shown = summary();
    const std::shared_ptr<TLMCurrency> into = shown ? shown->currency() : nullptr;
    const TLMAccount *account = entry.account();
    // Conversion needs both currencies. When the summary, the entry's account or either currency
    // is absent, the amount passes through unchanged.
    if (into && account && account->currency())
        amount = account->currency()->convertAmount(amount, *into);
    return amountText(amount);
}

QString TLMAccountSummaryView::rowDateText(int32_t dateNumber) const
{
    return dateText(m_report.dateFormatter().get(), dateNumber);
}

QString TLMAccountSummaryView::categoryName(const QVUIID &idee) const
{
    TLMAccountsDocumentServices *document = m_report.document();
    // Without a document, or when the document doesn't find the category, the name is empty and
    // the column is simply left blank.
    const std::shared_ptr<TLMAccountEntryCategory> category =
        document ? document->categoryWithIdee(idee) : nullptr;
    return category ? category->name() : QString();
}

namespace {

// The cells of a row and the lines drawn with them, computed once for drawing and for reading.
struct RowLayout
{
    QList<Cell> cells;
    // The kinds differ in extent: underline spans the first cell, groupUnderline runs from margin
    // to margin below the text, and voidLine runs from margin to margin through the middle of the
    // row.
    enum class Line { none, underline, groupUnderline, voidLine };
    Line line = Line::none;
    // This has a meaning only together with voidLine; the underlines are drawn in black.
    QColor voidColor;
    // Codes 0 and 8: the subtotal's bar after its amount column.
    std::optional<double> barPercentage;
};

} // namespace

// The row's columns by its kind; an unknown row has none.
static RowLayout rowLayout(const TLMAccountSummaryView &view, const TLMAccountSummaryReportRow &row)
{
    using V = TLMAccountSummaryView;
    const auto amount = [&view](double value) { return view.amountText(value); };
    const auto entryAmount = [&view](const TLMAccountEntry &entry, double value) {
        return view.entryAmountText(entry, value);
    };
    const auto date = [&view](int32_t day) { return view.rowDateText(day); };
    const auto category = [&view](const QVUIID &idee) { return view.categoryName(idee); };
    RowLayout layout;
    // The x positions are the view's own and include the indentation. Heights are left out,
    // because drawRow() gives each cell the height of the row.
    const double i = view.xIndentation();
    const double p = V::xPadding;
    const double w = view.width();
    const V::Columns &c = view.columns();
    // With an indentation of 16 this is 148, where an entry's To/From column starts. Description
    // and split line rows begin here too, so that they stand below the entry they belong to.
    const double toFromX = i + V::entryDateColumnWidth + p + V::entryCheckNumberColumnWidth + p;
    const QColor deposits = preferenceColor(&TLMPreferences::depositsColor);
    const QColor debits = preferenceColor(&TLMPreferences::debitsColor);
    // An entry stores just the id of its type, and its account turns that into a name. Without an
    // account, or with an id it doesn't find, the column stays blank.
    const auto typeName = [](const TLMAccountEntry &entry) {
        const TLMAccountEntryType *type =
            entry.account() ? entry.account()->typeWithIdee(entry.type()) : nullptr;
        return type ? type->name() : QString();
    };
    if (row.isEntry()) {
        // A row whose entry is gone has no cells and draws nothing, but it still takes up its 18
        // points, so the rows after it keep their places.
        if (!row.entry)
            return layout;
        const TLMAccountEntry &entry = *row.entry;
        const bool debit = entry.isDebit();
        const V::Style data = debit ? V::debitDataAttributes : V::depositDataAttributes;
        // The columns run from left to right with 4 points between them. In a view 595 wide they
        // start at 16, 96, 148, 292 and 436, and the amount ends at 579, exactly the right margin.
        // That holds because calculateDrawingInfo() counts the same four gaps; a column added here
        // has to be counted there.
        double x = i;
        layout.cells.append({x, V::entryDateColumnWidth, date(entry.date()), data});
        x += V::entryDateColumnWidth + p;
        layout.cells.append({x, V::entryCheckNumberColumnWidth,
                             entry.isCheck() ? QString::number(entry.checkNumber()) : QString(), data});
        x += V::entryCheckNumberColumnWidth + p;
        layout.cells.append({x, c.entryToFrom, firstLineOnly(entry.toFrom()), data});
        x += c.entryToFrom + p;
        layout.cells.append({x, c.entryType, firstLineOnly(typeName(entry)), data});
        x += c.entryType + p;
        layout.cells.append({x, V::entryAmountColumnWidth, entryAmount(entry, entry.amount()),
                             debit ? V::debitAmountAttributes : V::depositAmountAttributes});
        if (entry.isVoid()) {
            layout.line = RowLayout::Line::voidLine;
            layout.voidColor = debit ? debits : deposits;
        }
        return layout;
    }
    const TLMAccountSummaryItem &item = *row.item;
    // Zero takes the positive style, here and in totalStyle below.
    const auto subtotalAmount = [](double value) {
        return value < 0 ? V::negativeSubtotalAmountAttributes : V::positiveSubtotalAmountAttributes;
    };
    const auto totalStyle = [](double value) {
        return value < 0 ? V::negativeTotalValueAttributes : V::positiveTotalValueAttributes;
    };
    // Totals are placed from the right edge. In a view 595 wide with a label column of 130, the
    // label starts at 302 and the value at 436, the x of the entries' amounts, so totals stand
    // below the column they add up.
    const double labelX = w - (c.totalName + p + V::entryAmountColumnWidth + i);
    const double valueX = labelX + c.totalName + p;
    const auto total = [&](const QString &label, const QString &value, V::Style style) {
        layout.cells.append({labelX, c.totalName, withColon(label), V::totalLabelAttributes});
        layout.cells.append({valueX, V::entryAmountColumnWidth, value, style});
    };
    // The cell and the line are set together because drawRow() takes the extent and font of an
    // underline from the first cell, which therefore must exist.
    const auto heading = [&](double x, double width, const QString &text, V::Style style) {
        layout.cells.append({x, width, text, style});
        layout.line = RowLayout::Line::underline;
    };
    switch (item.type()) {
    case TLMAccountSummaryItemTypeEntryDescription:
        // Here and in the cases below, the class is checked as well as the type code. An item
        // whose class doesn't fit its code gives a blank row, since nothing is appended.
        if (const auto *description = dynamic_cast<const TLMAccountSummaryEntryDescriptionItem *>(&item);
            description && description->entry()) {
            const TLMAccountEntry &entry = *description->entry();
            const V::Style style =
                entry.isDebit() ? V::debitDescriptionAttributes : V::depositDescriptionAttributes;
            layout.cells.append({toFromX, c.entryToFrom, firstLineOnly(entry.description()), style});
            layout.cells.append(
                {toFromX + c.entryToFrom + p, c.entryType, category(entry.category()), style});
            if (entry.isVoid()) {
                layout.line = RowLayout::Line::voidLine;
                layout.voidColor = entry.isDebit() ? debits : deposits;
            }
        }
        break;
    case TLMAccountSummaryItemTypePositiveSplitLine:
    case TLMAccountSummaryItemTypeNegativeSplitLine: {
        const bool positive = item.type() == TLMAccountSummaryItemTypePositiveSplitLine;
        const auto *split = dynamic_cast<const TLMAccountSummaryEntryItem *>(&item);
        std::shared_ptr<TLMAccountEntrySplitLineItem> line;
        // The two kinds of split line are separate classes, so each is cast on its own to reach
        // its line item. The entry comes through the class they share, and both have to be found
        // before the row gets cells.
        if (positive) {
            if (const auto *row50 = dynamic_cast<const TLMAccountSummaryPositiveSplitLineItem *>(&item))
                line = row50->splitLineItem();
        } else if (const auto *row60 = dynamic_cast<const TLMAccountSummaryNegativeSplitLineItem *>(&item)) {
            line = row60->splitLineItem();
        }
        if (!split || !line)
            break;
        const V::Style style =
            positive ? V::positiveSplitLineItemAttributes : V::negativeSplitLineItemAttributes;
        layout.cells.append({toFromX, c.splitLineItemDescription, firstLineOnly(line->description()), style});
        const double categoryX = toFromX + c.splitLineItemDescription + p;
        layout.cells.append({categoryX, c.splitLineItemCategory, category(line->category()), style});
        const double amountX = categoryX + c.splitLineItemCategory + p;
        // The item's own entry is preferred, with the line's entry as the substitute. It supplies
        // the currency to convert from; without either, the line's amount is written as it is and
        // the row cannot be struck through.
        const TLMAccountEntry *entry = split->entry() ? split->entry().get() : line->entry();
        layout.cells.append(
            {amountX, V::splitLineItemAmountColumnWidth,
             entry ? entryAmount(*entry, line->amount()) : amount(line->amount()),
             positive ? V::positiveSplitLineItemAmountAttributes : V::negativeSplitLineItemAmountAttributes});
        if (entry && entry->isVoid()) {
            layout.line = RowLayout::Line::voidLine;
            // The colour follows the sign of the split line and not the entry, so the strike
            // matches the row's text even where a debit contains a positive line.
            layout.voidColor = positive ? deposits : debits;
        }
        break;
    }
    case TLMAccountSummaryItemTypeSubtotal:
    case TLMAccountSummaryItemTypeCategorySubtotal:
        if (const auto *subtotal = dynamic_cast<const TLMAccountSummarySubtotalItem *>(&item)) {
            const bool byCategory = item.type() == TLMAccountSummaryItemTypeCategorySubtotal;
            // With an indentation of 16 and a name column of 225, a plain subtotal has its amount
            // at 16 + 225 + 4 = 245, and a category's at 32 + 209 + 4 = 245. The 16 here and the
            // one in calculateDrawingInfo() must stay equal.
            const double nameX = byCategory ? i + 16 : i;
            const double nameWidth = byCategory ? c.subtotalByCategoryName : c.subtotalName;
            layout.cells.append(
                {nameX, nameWidth, firstLineOnly(withColon(subtotal->name())), V::subtotalRowAttributes});
            const double amountX = nameX + nameWidth + p;
            layout.cells.append({amountX, V::subtotalAmountColumnWidth, amount(subtotal->amount()),
                                 subtotalAmount(subtotal->amount())});
            // The value is a fraction of the bar column's width, 1 filling it, and its sign
            // selects the image. The breakout rows below set none, so they have no bar.
            layout.barPercentage = subtotal->relativePercentage();
        }
        break;
    case TLMAccountSummaryItemTypeSubtotalDebitsBreakout:
        if (const auto *breakout = dynamic_cast<const TLMAccountSummarySubtotalDebitsBreakoutItem *>(&item)) {
            layout.cells.append(
                {i, c.subtotalName, withColon(V::tr("Debits")), V::subtotalDebitsRowAttributes});
            layout.cells.append({i + c.subtotalName + p, V::subtotalAmountColumnWidth,
                                 amount(breakout->amount()), subtotalAmount(breakout->amount())});
        }
        break;
    case TLMAccountSummaryItemTypeSubtotalDepositsBreakout:
        if (const auto *breakout =
                dynamic_cast<const TLMAccountSummarySubtotalDepositsBreakoutItem *>(&item)) {
            layout.cells.append(
                {i, c.subtotalName, withColon(V::tr("Deposits")), V::subtotalDepositsRowAttributes});
            layout.cells.append({i + c.subtotalName + p, V::subtotalAmountColumnWidth,
                                 amount(breakout->amount()), subtotalAmount(breakout->amount())});
        }
        break;
    case TLMAccountSummaryItemTypeSubtotalHeader:
        if (const auto *period = dynamic_cast<const TLMAccountSummarySubtotalHeaderItem *>(&item))
            heading(i, w - 2 * i,
                    QStringLiteral("%1 - %2").arg(date(period->startDate()), date(period->endDate())),
                    V::subtotalHeaderAttributes);
        break;
    case TLMAccountSummaryItemTypeOverallSummaryHeader:
        heading(i, w - 2 * i, V::tr("Overall Summary"), V::subtotalHeaderAttributes);
        break;
    case TLMAccountSummaryItemTypeSubtotalByDescriptions:
    case TLMAccountSummaryItemTypeSubtotalByToFroms:
    case TLMAccountSummaryItemTypeSubtotalByTypes:
    case TLMAccountSummaryItemTypeSubtotalByCategories:
        // The heading is as wide as the name and amount columns together, so its underline stops
        // where the amounts below it end and leaves the bars' column clear.
        heading(i, c.subtotalName + p + V::subtotalAmountColumnWidth,
                TLMAccountSummaryHeadingText(item.type()), V::subtotalHeaderAttributes);
        break;
    case TLMAccountSummaryItemTypeSubtotalByCategory:
        if (const auto *parent = dynamic_cast<const TLMAccountSummarySubtotalByCategoryItem *>(&item))
            heading(i + 16, c.subtotalByCategoryName + p + V::subtotalAmountColumnWidth, parent->name(),
                    V::subtotalCategoryHeaderAttributes);
        break;
    case TLMAccountSummaryItemTypeGroupEntriesHeader:
        if (const auto *group = dynamic_cast<const TLMAccountSummaryGroupEntriesHeaderItem *>(&item)) {
            // The amount keeps its fixed 153 points and the name gets the rest: in a view 595
            // wide, 410 points from 16 to 426. There is no gap between the two cells.
            const double nameWidth = w - 2 * i - V::groupHeaderAmountColumnWidth;
            layout.cells.append({i, nameWidth, group->name(), V::groupHeaderNameAttributes});
            layout.cells.append({i + nameWidth, V::groupHeaderAmountColumnWidth, amount(group->amount()),
                                 group->amount() < 0 ? V::negativeGroupHeaderAmountAttributes
                                                     : V::positiveGroupHeaderAmountAttributes});
            layout.line = RowLayout::Line::groupUnderline;
        }
        break;
    case TLMAccountSummaryItemTypeDepositsTotal:
        // The deposits total keeps the positive style whatever its value; the totals in the next
        // case choose theirs by sign.
        if (const auto *value = dynamic_cast<const TLMAccountSummaryDepositsTotalItem *>(&item))
            total(V::tr("Deposits Total"), amount(value->value()), V::positiveTotalValueAttributes);
        break;
    case TLMAccountSummaryItemTypeDebitsTotal:
    case TLMAccountSummaryItemTypeResolvedTotal:
    case TLMAccountSummaryItemTypeUnresolvedTotal:
    case TLMAccountSummaryItemTypeTaxDeductibleTotal:
    case TLMAccountSummaryItemTypeTaxableTotal:
    case TLMAccountSummaryItemTypeTotal: {
        // The item classes are tried in turn because the value is read from each class separately.
        // If none fits, the break leaves the switch before a label is chosen, and the row stays
        // blank.
        double value = 0;
        if (const auto *a = dynamic_cast<const TLMAccountSummaryDebitsTotalItem *>(&item))
            value = a->value();
        else if (const auto *b = dynamic_cast<const TLMAccountSummaryResolvedTotalItem *>(&item))
            value = b->value();
        else if (const auto *d = dynamic_cast<const TLMAccountSummaryUnresolvedTotalItem *>(&item))
            value = d->value();
        else if (const auto *e = dynamic_cast<const TLMAccountSummaryTaxDeductibleTotalItem *>(&item))
            value = e->value();
        else if (const auto *f = dynamic_cast<const TLMAccountSummaryTaxableTotalItem *>(&item))
            value = f->value();
        else if (const auto *g = dynamic_cast<const TLMAccountSummaryTotalItem *>(&item))
            value = g->value();
        else
            break;
        // The labels are found by the distance of the type code from the debits total's code.
        // Their order has to follow the codes, including the slot between debits and resolved, so
        // a new or renumbered code in this range needs a change here too.
        static const char *const labels[] = {
            "Debits Total",  "",     "Resolved Total", "Unresolved Total", "Tax-Deductible Total",
            "Taxable Total", "Total"};
        total(V::tr(labels[item.type() - TLMAccountSummaryItemTypeDebitsTotal]), amount(value),
              totalStyle(value));
        break;
    }
    case TLMAccountSummaryItemTypeEntryCount:
        if (const auto *count = dynamic_cast<const TLMAccountSummaryEntryCountItem *>(&item))
            total(V::tr("Entries"), QString::number(count->numEntries()), V::totalValueAttributes);
        break;
    case TLMAccountSummaryItemTypeEndingBalance:
        // The date and balance both come from the subtotal period, so an item without one gives a
        // blank row. The label has the form that calculateDrawingInfo() measures for the width of
        // the total label column.
        if (const auto *balance = dynamic_cast<const TLMAccountSummaryEndingBalanceItem *>(&item);
            balance && balance->subtotalPeriod()) {
            const TLMAccountSummarySubtotalPeriod &period = *balance->subtotalPeriod();
            total(QStringLiteral("%1 %2").arg(V::tr("Balance as of"), date(period.endDate())),
                  amount(period.endingBalance()), totalStyle(period.endingBalance()));
        }
        break;
    default:
        break;
    }
    return layout;
}

QStringList TLMAccountSummaryView::rowTexts(qsizetype row) const
{
    // Accessibility passes on indexes it has not checked against the rows, so one outside them
    // gives an empty list here.
    if (row < 0 || row >= summaryData().size())
        return {};
    QStringList texts;
    for (const Cell &cell : rowLayout(*this, summaryData().at(row)).cells) {
        QString text = cell.text;
        // The doubled breaks are reduced to single ones and the text is cut at the first, so the
        // screen reader gets the same first line that shows in the row.
        text.replace(QStringLiteral("\r\r"), QStringLiteral("\r"))
            .replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
        texts.append(text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0));
    }
    // Empty texts are dropped from the end only. An entry without a check number keeps its empty
    // second text, so the later columns hold their positions, while a description without a
    // category shrinks to one text.
    while (!texts.isEmpty() && texts.constLast().isEmpty())
        texts.removeLast();
    return texts;
}

// Drawing

void TLMAccountSummaryView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The one turn of y on screen: the report is drawn with y up from the widget's bottom.
    painter.translate(0, height());
    painter.scale(1, -1);
    const QRect dirty = event->rect();
    // The dirty rectangle arrives with y down and must be turned like the painter. In a view 1000
    // high, the top 50 points arrive as y = 0 and become y = 950, the rectangle's lower edge.
    drawRect(painter,
             QRectF(dirty.x(), height() - (dirty.y() + dirty.height()), dirty.width(), dirty.height()));
}

void TLMAccountSummaryView::drawHeader(QPainter &painter)
{
    const QStringList lines = headerLines();
    // The rectangle's y is its lower edge. With an indentation of 16 the title covers 16 to 34
    // points below the top, and a fifth line ends at 106, inside the 120 kept for the header. More
    // lines or a larger indentation would run into the first row.
    QRectF line(m_xIndentation, top() - (m_xIndentation + rowHeight), width() - 2 * m_xIndentation,
                rowHeight);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        drawTranslatedFromOriginInRect(painter, lines.at(index),
                                       m_styles[index == 0 ? titleAttributes : subtotalHeaderAttributes],
                                       line);
        line.translate(0, -rowHeight);
    }
}

void TLMAccountSummaryView::drawRect(QPainter &painter, const QRectF &rect)
{
    // The progress window lets paint events through, so this check keeps the report from being
    // drawn while the worker changes what the drawing would read.
    if (!summary() || m_showingProgress)
        return;
    // The current operation is shared by the whole program. Asking for it only in a view marked
    // for printing keeps a visible report on the screen path when it is repainted during a print.
    ZARNPrintOperation *operation = m_printing ? ZARNPrintOperation::currentOperation() : nullptr;
    if (!operation) {
        drawHeader(painter);
        const qsizetype count = summaryData().size();
        if (count == 0)
            return;
        const double t = top();
        // Only rows touching the rectangle are drawn. In a view 1000 high, a rectangle from y =
        // 500 to 700 gives first = (1000 - 120 - 700) / 18 = 10 and last = 22. Row 21 is the
        // lowest one touched; the extra row covers rectangles that begin in the middle of a row. A
        // rectangle reaching into the header is held at row 0.
        const qsizetype first = std::max<qsizetype>(
            0, qsizetype(std::trunc((t - headerHeight - (rect.y() + rect.height())) / rowHeight)));
        const qsizetype last =
            std::min<qsizetype>(count - 1, qsizetype(std::trunc(rect.height() / rowHeight + first + 1)));
        for (qsizetype row = first; row <= last; ++row)
            drawRow(painter, row,
                    QRectF(m_xIndentation, t - headerHeight - rowHeight * double(row + 1),
                           width() - 2 * m_xIndentation, rowHeight));
        return;
    }
    // A printed page: the page's rectangle is the printable area, its top the top margin; the
    // header (page 1) and the page's rows are drawn scaled from that top.
    const int page = operation->currentPage();
    const double s = m_pageLayout.scale;
    const double pageTop = rect.y() + rect.height();
    painter.save();
    // The origin moves to the page's top left corner before scaling, so the header and rows below
    // are placed in unscaled points with negative y. Scaling first would scale the page's position
    // too.
    painter.translate(rect.x(), pageTop);
    painter.scale(s, s);
    if (page == 1) {
        painter.save();
        // drawHeader() measures down from top(), so this shift brings the report's top to the
        // page's top. It is undone before the rows, which are placed from the page's top directly.
        painter.translate(0, -top());
        drawHeader(painter);
        painter.restore();
    }
    const auto [first, length] = rowsForPage(page);
    // Page 1's rows start below the header; when the header leaves no room for its one row, the
    // row is raised to the page's foot so that it still prints.
    const double offset =
        page == 1 ? std::clamp(m_pageLayout.printableHeight / s - rowHeight, 0.0, headerHeight) : 0;
    // At scale 1, a printable height of 700 puts the first row the full 120 points down. A height
    // of 100 gives 100 - 18 = 82 instead, so the row ends exactly at the foot, over the lower part
    // of the header.
    for (qsizetype k = 0; k < length; ++k)
        drawRow(painter, first + k,
                QRectF(m_xIndentation, -offset - rowHeight * double(k + 1), width() - 2 * m_xIndentation,
                       rowHeight));
    painter.restore();
}

void TLMAccountSummaryView::drawUnderline(QPainter &painter, const QRectF &textRect,
                                          const ZARNTextStyle &style, const QRectF &rowRect, double left,
                                          double right)
{
    static_cast<void>(textRect);
    const QFontMetricsF metrics(style.font, ZARNPointsPaintDevice());
    const double rowTop = rowRect.y() + rowHeight;
    // The baseline lies one ascent below the row's top, and the font's underline offset is added
    // to it. Truncating and moving by half a point centres the 1-point line within one pixel row;
    // on a whole number it would straddle two and look blurred.
    const double y =
        std::trunc(rowTop - metrics.ascent() + QVNSFontAdditions::adjustedUnderlinePosition(style.font)) -
        0.5;
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(left, y), QPointF(right, y));
}

void TLMAccountSummaryView::drawVoidLine(QPainter &painter, const QRectF &rowRect, const QColor &color)
{
    // This is half of the 18-point row, on a half point for a sharp line: a row at y = 40 is
    // struck at 49.5. The line spans the whole row, crossing the empty columns too.
    const double y = std::trunc(rowRect.y() + 9) + 0.5;
    painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(m_xIndentation, y), QPointF(width() - m_xIndentation, y));
}

void TLMAccountSummaryView::drawBar(QPainter &painter, double relativePercentage, double amountEnd,
                                    const QRectF &rowRect)
{
    // A bar shorter than one point is left out: with 185 points of room, a fraction below about
    // 0.0054. The width is tested first, because a narrow view can leave no room for bars and the
    // division needs a positive width.
    if (m_columns.subtotalBarGraph <= 0 || std::abs(relativePercentage) < 1.0 / m_columns.subtotalBarGraph)
        return;
    const QImage &image = relativePercentage < 0 ? m_debitsBarImage : m_depositsBarImage;
    if (image.isNull())
        return;
    // The bar starts 5 points after the amount, and its length is rounded up: a quarter of 185
    // points is 46.25 and draws as 47. For a row at y = 40 it covers 46 to 57. A full bar in a
    // view 595 wide runs from 393 to 578, one point short of the margin.
    const QRectF bar(amountEnd + xPadding + 1, std::trunc(rowRect.y() + 7.2) - 1,
                     std::trunc(std::ceil(m_columns.subtotalBarGraph * std::abs(relativePercentage))), 11);
    // Images are drawn y down: the bar's own box is turned back upright.
    painter.save();
    painter.translate(bar.x(), bar.y() + bar.height());
    painter.scale(1, -1);
    const QList<QImage> images{image};
    ZARNNSImageAdditions::drawInRect(painter, images, QRectF(0, 0, bar.width(), bar.height()),
                                     ZARNRectFromSize(ZARNNSImageAdditions::size(images)),
                                     QPainter::CompositionMode_SourceOver, 1, ZARNCapInsetsMake(2, 0, 3, 0));
    painter.restore();
}

// The cells come first and the lines after them, so a void line crosses over the text. Since the
// layout is computed again for each call, a changed width or preference shows without any cache to
// clear.
void TLMAccountSummaryView::drawRow(QPainter &painter, qsizetype row, const QRectF &rowRect)
{
    const RowLayout layout = rowLayout(*this, summaryData().at(row));
    for (const Cell &cell : layout.cells)
        drawTranslatedFromOriginInRect(painter, cell.text, m_styles[cell.style],
                                       QRectF(cell.x, rowRect.y(), cell.width, rowHeight));
    switch (layout.line) {
    case RowLayout::Line::underline: {
        const Cell &cell = layout.cells.first();
        drawUnderline(painter, QRectF(), m_styles[cell.style], rowRect, cell.x, cell.x + cell.width);
        break;
    }
    case RowLayout::Line::groupUnderline:
        // The style of the last cell, the amount, supplies the font that sets the underline's
        // height. The line itself runs over the full width between the margins, unlike a
        // heading's.
        drawUnderline(painter, QRectF(), m_styles[layout.cells.last().style], rowRect, m_xIndentation,
                      width() - m_xIndentation);
        break;
    case RowLayout::Line::voidLine:
        drawVoidLine(painter, rowRect, layout.voidColor);
        break;
    case RowLayout::Line::none:
        break;
    }
    // The second cell of a subtotal is its amount, and the bar begins at its right edge. The size
    // check guards the access to that cell, so a layout that sets a bar must also put the amount
    // second.
    if (layout.barPercentage && layout.cells.size() >= 2) {
        const Cell &amountCell = layout.cells.at(1);
        drawBar(painter, *layout.barPercentage, amountCell.x + amountCell.width, rowRect);
    }
}

// Pages

TLMAccountSummaryView::PageLayout TLMAccountSummaryView::pageLayout(double printableHeight, double scale)
{
    PageLayout layout;
    layout.printableHeight = printableHeight;
    // A scale of zero or less is replaced by 1, because the row counts below divide by it.
    layout.scale = scale > 0 ? scale : 1;
    // Every page holds at least one row, also when the paper is lower than a row or than the
    // header and a row: the row then runs past the page's foot rather than never printing.
    layout.rowsOnFirstPage = std::max(
        1, int(std::trunc((printableHeight - headerHeight * layout.scale) / rowHeight / layout.scale)));
    // A printable height of 700 at scale 1 holds 32 rows on page 1, below the header, and 38 on
    // later pages. At scale 0.5 the header takes 60 points and a row 9, which gives 71 and 77.
    // Partial rows are not counted, so a row is not split between pages.
    layout.rowsPerPage = std::max(1, int(std::trunc(printableHeight / rowHeight / layout.scale)));
    return layout;
}

std::pair<qsizetype, qsizetype> TLMAccountSummaryView::rowsForPage(int page) const
{
    const qsizetype count = summaryData().size();
    if (page <= 1)
        return {0, std::min<qsizetype>(m_pageLayout.rowsOnFirstPage, count)};
    // With 32 rows on page 1, 38 on later ones and 100 in all, page 3 starts at row 70 and holds
    // 30. A page past the end gets length 0 with a start beyond the rows, so callers must go by
    // the length before using the start.
    const qsizetype location = m_pageLayout.rowsOnFirstPage + qsizetype(page - 2) * m_pageLayout.rowsPerPage;
    return {location,
            std::max<qsizetype>(0, std::min<qsizetype>(m_pageLayout.rowsPerPage, count - location))};
}

bool TLMAccountSummaryView::knowsPageRange(int &firstPage, int &lastPage)
{
    QVariantMap info = documentPrintInfo();
    // A running print has its own settings, which may differ from the document's in paper, margins
    // or scale, so they take precedence.
    if (ZARNPrintOperation *operation = ZARNPrintOperation::currentOperation())
        info = operation->printInfo();
    const QSizeF paper = ZARNPrintInfo::paperSize(info);
    const QMarginsF margins = ZARNPrintInfo::margins(info);
    // The layout is stored here for rowsForPage(), rectForPage(), drawRect() and the footer. This
    // method therefore has to run before them, and again when the paper, margins or scale change.
    m_pageLayout =
        pageLayout(paper.height() - margins.top() - margins.bottom(), ZARNPrintInfo::scalingFactor(info));
    const qsizetype rest = std::max<qsizetype>(0, summaryData().size() - m_pageLayout.rowsOnFirstPage);
    firstPage = 1;
    // The rows after page 1 are divided with rounding up: 100 rows at 32 and 38 leave 68, which
    // need two more pages, so the last page is 3. An empty report still has page 1, with the
    // header alone.
    lastPage = 1 + int((rest + m_pageLayout.rowsPerPage - 1) / m_pageLayout.rowsPerPage);
    return true;
}

// Pages are the printable height each, stacked from the view's top; the drawing places the header
// and the page's rows itself, so every row prints on exactly one page at any scale.
QRectF TLMAccountSummaryView::rectForPage(int page)
{
    const double h = m_pageLayout.printableHeight;
    // With y up, a page's lower edge is page times the height below the top: for a view 2000 high
    // and pages of 700, page 1 is 1300 to 2000. Later pages may reach below 0, which is harmless
    // because drawRect() uses the rectangle's x and top edge and takes the rows from
    // rowsForPage().
    return QRectF(0, top() - h * page, width(), h);
}

QString TLMAccountSummaryView::footerText(int page) const
{
    const TLMAccountSummary *shown = summary();
    if (!shown)
        return {};
    const QString bullet(QChar(0x2022));
    const QString today = TLMSharedShortDateFormatter()->stringFromDate(QVCurrentDate());
    // The page number goes in last, after the four texts. The finished tail is then inserted as a
    // whole below, so the names of the account and summary are not searched for markers.
    const QString tail = QStringLiteral("%1  %2  %3  %4 %5").arg(bullet, today, bullet, tr("Page")).arg(page);
    if (shown->accounts().size() == 1 && shown->accounts().first())
        return QStringLiteral("%1:  %2  %3").arg(shown->accounts().first()->name(), shown->name(), tail);
    return QStringLiteral("%1  %2").arg(shown->name(), tail);
}

void TLMAccountSummaryView::drawPageBorderWithSize(QPainter &painter, const QSizeF &paperSize)
{
    ZARNPrintOperation *operation = ZARNPrintOperation::currentOperation();
    if (!operation)
        return;
    const QMarginsF margins = ZARNPrintInfo::margins(operation->printInfo());
    const double s = m_pageLayout.scale;
    const double x = margins.left();
    // The footer lies in the bottom margin, its top edge touching the printable area. With a
    // margin of 54 it covers 36 to 54 at scale 1 and 45 to 54 at scale 0.5. A margin lower than
    // the scaled row would push it off the paper.
    const double y = margins.bottom() - rowHeight * s;
    const double footerWidth = paperSize.width() - margins.left() - margins.right();
    painter.save();
    painter.translate(x, y);
    painter.scale(s, s);
    const ZARNTextStyle style{boldFontOfSize(9), Qt::AlignHCenter, Qt::black, false, true};
    drawTranslatedFromOriginInRect(painter, footerText(operation->currentPage()), style,
                                   QRectF(0, 0, footerWidth / s, rowHeight));
    painter.setPen(QPen(Qt::black, 0.25, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(0, std::trunc(rowHeight) - 0.5),
                     QPointF(footerWidth / s, std::trunc(rowHeight) - 0.5));
    painter.restore();
}

// Printing

bool TLMAccountSummaryView::printCopy(const QVariantMap &printInfo, bool showsPanel)
{
    const QSizeF paper = ZARNPrintInfo::paperSize(printInfo);
    const QMarginsF margins = ZARNPrintInfo::margins(printInfo);
    // The copy has its own width, indentation and rows, so the report on screen isn't disturbed.
    // It has no parent and thus no scroll area, which lets setFrameSize() go by the paper. Being
    // declared before the operation and the panel, it is destroyed after both of them.
    TLMAccountSummaryView copy;
    copy.setSummary(summary());
    copy.setPrinting(true);
    // The copy's constructor has already taken styles from the cached fonts, so after the caches
    // are renewed its styles must be built again.
    updateFonts();
    copy.refreshStyles();
    // The rows are built on the calling thread, without the worker or the progress window, and are
    // complete before the copy is sized. The summary must be set by then, as it is above.
    copy.m_report.refresh();
    copy.m_summaryData = copy.m_report.summaryData();
    // On paper the margins take the place of the indentation. It must be cleared before
    // setFrameSize(), which computes the columns from it: a printable width of 468 then leaves
    // (468 - 283) / 2, or 92 points, each for the To/From and type columns.
    copy.setXIndentation(0);
    copy.setFrameSize(QSizeF(paper.width() - margins.left() - margins.right(), height()));
    const std::unique_ptr<ZARNPrintOperation> operation =
        ZARNPrintOperation::printOperationWithView(&copy, printInfo);
    operation->setPrintInfoValue(QVPrintInfo::printAllPagesKey, true);
    ZARNPrintPanel panel(operation.get());
    panel.setObjectName(QStringLiteral("summaryPrintPanel"));
    operation->setShowsPrintPanel(showsPanel);
    // The call must finish before the method returns, since the operation draws through the local
    // copy. Results other than printed give false.
    return operation->runOperation(window()) == ZARNPrintOperation::Result::printed;
}

void TLMAccountSummaryView::print()
{
    if (!summary())
        return;
    printCopy(documentPrintInfo(), true);
}

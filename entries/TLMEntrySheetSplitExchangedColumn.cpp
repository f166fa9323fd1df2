// The exchanged column of a split table, shown while an entry moves money between two currencies.
// It is the model's last column, shown and hidden with the kit table's column calls. The view
// that holds the table widens by the column's width and the spacing beside it when it comes and
// narrows by as much when it goes, so that the other columns keep their widths; the width the
// user gave it is remembered for the next sheet.
#include "entries/TLMEntrySheet.h"
#include "entries/TLMEntryTransferSupport.h"

#include "model/preferences/TLMPreferences.h"
#include "widgets/tables/ZARNTableColumns.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QHeaderView>

namespace {

const QString exchangedAmountIdentifier = QStringLiteral("exchangedAmount");

// The widths of the shown columns, in their order, as whole points.
QList<int> shownColumnWidths(const ZARNTableView &table)
{
    QList<int> widths;
    for (const int logical : table.columns().shownLogicalIndexes())
        widths << table.horizontalHeader()->sectionSize(logical);
    return widths;
}

void giveShownColumnsWidths(const ZARNTableView &table, const QList<int> &widths)
{
    const QList<int> shown = table.columns().shownLogicalIndexes();
    for (int position = 0; position < widths.size() && position < shown.size(); ++position)
        table.horizontalHeader()->resizeSection(shown[position], widths[position]);
}

} // namespace

void TLMEntrySheet::entrySheetRestoreSplitExchangedColumn(ZARNTableView *table, QWidget *parentView)
{
    if (!table || table->columnWithIdentifier(exchangedAmountIdentifier) >= 0)
        return;
    ZARNTableColumns &columns = table->columns();
    const int logical = TLMSplitTableModel::columnOfIdentifier(exchangedAmountIdentifier);
    ZARNTableColumn *column = columns.column(logical);
    if (!column)
        return;
    // Its limits are the amount column's.
    if (const ZARNTableColumn *amount =
            columns.column(TLMSplitTableModel::columnOfIdentifier(QStringLiteral("amount")))) {
        column->minWidth = amount->minWidth;
        column->maxWidth = amount->maxWidth;
    }
    column->editable = true;
    const int width = TLMPreferences::sharedPreferences()->entrySplitExchangedColumnWidth();
    const QList<int> widths = shownColumnWidths(*table);
    table->showColumnWithIdentifier(exchangedAmountIdentifier);
    if (parentView)
        parentView->resize(parentView->width() + width + splitTableIntercellSpacingWidth,
                           parentView->height());
    giveShownColumnsWidths(*table, widths);
    table->horizontalHeader()->resizeSection(logical, width);
    if (auto *viewBased = dynamic_cast<ZARNViewBasedTableView *>(table))
        viewBased->reloadCellViews();
}

void TLMEntrySheet::entrySheetRemoveSplitExchangedColumn(ZARNTableView *table, QWidget *parentView)
{
    if (!table || table->columnWithIdentifier(exchangedAmountIdentifier) < 0)
        return;
    const int logical = TLMSplitTableModel::columnOfIdentifier(exchangedAmountIdentifier);
    TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    preferences->setEntrySplitExchangedColumnWidth(table->horizontalHeader()->sectionSize(logical));
    QList<int> widths = shownColumnWidths(*table);
    widths.removeLast();
    table->hideColumnWithIdentifier(exchangedAmountIdentifier);
    if (parentView)
        parentView->resize(parentView->width() - preferences->entrySplitExchangedColumnWidth() -
                               splitTableIntercellSpacingWidth,
                           parentView->height());
    giveShownColumnsWidths(*table, widths);
}

// The other sheets with a split table reach the two through the transfer support.
void TLMEntryTransferSupport::restoreSplitExchangedColumn(ZARNTableView *table, QWidget *parentView)
{
    TLMEntrySheet::entrySheetRestoreSplitExchangedColumn(table, parentView);
}

void TLMEntryTransferSupport::removeSplitExchangedColumn(ZARNTableView *table, QWidget *parentView)
{
    TLMEntrySheet::entrySheetRemoveSplitExchangedColumn(table, parentView);
}

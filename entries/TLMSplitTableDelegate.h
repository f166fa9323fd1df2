// The delegate of a split table (a view-based kit table over TLMSplitTableModel): it makes each
// cell's control, says which cells may be edited, stores a control's value in its line when its
// editing ends and shows the stored value back in the table's formatting, gives every row a kit
// row view, and hands the selection changes and a Tab out of the last cell to the sheet.
//
// The entry sheets and the schedule sheets share it; what differs between them is the owner's.
#pragma once

#include "widgets/tables/ZARNTableViewDelegateProxy.h"
#include "widgets/tables/ZARNTableViewRowViewSource.h"

#include <QObject>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QMimeData;
class QVComboBox;
class TLMAmountFieldEditor;
class TLMAmountFieldFormatter;
class TLMAmountFormatter;
class TLMSplitTableModel;
class TLMSplitTableSource;
class ZARNViewBasedTableView;

// What the delegate asks of the sheet that owns the table.
class TLMSplitTableOwner
{
public:
    virtual ~TLMSplitTableOwner() = default;
    // The amounts, or the exchanged amounts, may not be changed (a reconciled entry or mirror).
    virtual bool splitTableAmountsLocked() const = 0;
    virtual bool splitTableExchangedAmountsLocked() const = 0;
    // Whether the exchanged column edits amounts of another currency now.
    virtual bool splitTableExchangeIsActive() const = 0;
    // Tab left the last cell of the last row: a line is to be added.
    virtual void splitTableAddLineItem() = 0;
    // The user changed the table's selection.
    virtual void splitTableSelectionDidChange() = 0;
    // A completing cell was made for a column (its tag 100 to/from, 101 description, 102 category).
    virtual void splitTableSetUpCompletingCell(QVComboBox *cell) = 0;
    // A cell's editing ended with `movement` after its value was stored.
    virtual void splitTableCellDidEndEditing(QWidget *cell, int column, int movement) = 0;
    // The helper that gives amount fields their editing behaviour; null for none.
    virtual TLMAmountFieldEditor *splitTableAmountFieldEditor() = 0;
    // Copy and paste of whole rows. Whether the selected rows may be copied now; writes them into
    // `pasteboard`, answering whether it did (false: the table writes its text instead). Whether the
    // rows `pasteboard` holds may be pasted now; pastes them, answering false for a payload that
    // does not pass its check, which then changes nothing.
    virtual bool splitTableCanCopyRows() const = 0;
    virtual bool splitTableCopyRows(QMimeData &pasteboard) = 0;
    virtual bool splitTableCanPasteRows(const QMimeData &pasteboard) const = 0;
    virtual bool splitTablePasteRows(const QMimeData &pasteboard) = 0;
};

class TLMSplitTableDelegate : public QObject,
                              public ZARNTableViewDelegateProxyTarget,
                              public ZARNTableViewRowViewSource
{
    Q_OBJECT
public:
    // The tooltips of locked amount cells.
    static QString amountsLockedToolTip();
    static QString exchangedAmountsLockedToolTip();
    // The tag of a column's completing cell; 0 for an amount column.
    static int tagOfColumn(int column);

    // Installs itself (behind a proxy) as the table's delegate. The table, model and owner
    // outlive it.
    TLMSplitTableDelegate(ZARNViewBasedTableView &table, TLMSplitTableModel &model,
                          TLMSplitTableSource &source, TLMSplitTableOwner &owner);
    ~TLMSplitTableDelegate() override;

    // Cell views.
    QWidget *viewBasedTableView(ZARNTableView *table, const ZARNTableColumn &column, qint64 row) override;
    QVTableRowView *tableViewRowViewForRow(ZARNTableView *table, qint64 row) override;
    // Editing permission.
    std::optional<bool> tableViewShouldEditTableColumn(ZARNTableView *table, const ZARNTableColumn &column,
                                                       qint64 row) override;
    // Tab out of the last cell of the last row adds a line and edits its first column.
    void tableViewWillTabToColumn(ZARNTableView *table, qint64 &column, qint64 &row, qint64 fromColumn,
                                  qint64 fromRow) override;
    void tableViewUserDidChangeSelection(ZARNTableView *table) override;
    // Copy and paste go to the owner.
    std::optional<bool> canAddDataToPasteboard(const QMimeData &pasteboard, ZARNTableView *table) override;
    bool addDataToPasteboard(QMimeData &pasteboard, ZARNTableView *table) override;
    std::optional<bool> canAddDataFromPasteboard(const QMimeData &pasteboard, ZARNTableView *table) override;
    std::optional<bool> addDataFromPasteboard(const QMimeData &pasteboard, ZARNTableView *table) override;

    // The field action: the control's value into its line, and the stored value shown back.
    void split_Table_Field(QWidget *cell);
    // The row and model column of a cell's control; -1 when it is in none.
    std::pair<int, int> cellOfControl(const QWidget *control) const;
    // The value of a cell shown again in its control.
    void reloadCell(int row, int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void configureControl(QWidget *control, int row, int column);
    TLMAmountFieldFormatter *fieldFormatter(int column, bool editing);

    ZARNViewBasedTableView &table;
    TLMSplitTableModel &model;
    TLMSplitTableSource &source;
    TLMSplitTableOwner &owner;
    ZARNTableViewDelegateProxy proxy;
    // The field formatters of each amount column, made again when the currency's formatter changes.
    struct FieldFormatters
    {
        std::shared_ptr<TLMAmountFormatter> of;
        std::unique_ptr<TLMAmountFieldFormatter> shown;
        std::unique_ptr<TLMAmountFieldFormatter> editing;
    };
    FieldFormatters amountFormatters;
    FieldFormatters exchangedFormatters;
    // Formatters replaced while controls made with them may still be about.
    std::vector<std::unique_ptr<TLMAmountFieldFormatter>> retiredFormatters;
};

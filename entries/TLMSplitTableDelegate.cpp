/*
 * Makes and maintains the cell controls of a split table and carries values between them and the
 * model. viewBasedTableView creates a control once and configureControl refreshes it each time the
 * table asks again. When a control's editing ends, split_Table_Field writes its text through the
 * model, reloadCell shows the stored result across the row, and only then does the owner hear of
 * it. Locks, pasteboard work and new lines are the owner's decisions; formatters come from the
 * line source and are cached per amount column.
 */
#include "entries/TLMSplitTableDelegate.h"

#include "entries/TLMSplitTableCells.h"
#include "entries/TLMSplitTableModel.h"
#include "widgets/rowviews/QVTableRowView.h"
#include "widgets/rowviews/QVTableRowViewComboBox.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/tables/ZARNTableColumn.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

QString TLMSplitTableDelegate::amountsLockedToolTip()
{
    return tr("This Entry is reconciled so its amounts can't be changed.");
}

QString TLMSplitTableDelegate::exchangedAmountsLockedToolTip()
{
    return tr("This Transfer Entry's linked Entry is reconciled so its exchanged amounts can't be changed.");
}

// The 0 also steers viewBasedTableView: a column with a tag gets a combo box, and one without gets
// an amount field if it is an amount column.
int TLMSplitTableDelegate::tagOfColumn(int column)
{
    switch (column) {
    case TLMSplitTableModel::toFromColumn:
        return 100;
    case TLMSplitTableModel::descriptionColumn:
        return 101;
    case TLMSplitTableModel::categoryColumn:
        return 102;
    default:
        return 0;
    }
}

// The table is the QObject parent and so owns the delegate. The table reaches it only through the
// proxy, whose target is therefore set before the proxy is installed.
TLMSplitTableDelegate::TLMSplitTableDelegate(ZARNViewBasedTableView &splitTable,
                                             TLMSplitTableModel &splitModel, TLMSplitTableSource &lineSource,
                                             TLMSplitTableOwner &sheet)
    : QObject(&splitTable), table(splitTable), model(splitModel), source(lineSource), owner(sheet)
{
    proxy.setTarget(this);
    table.setModel(&model);
    table.setDelegate(&proxy);
}

// A child of its table: it goes while the table goes, when nothing asks the delegate any more.
TLMSplitTableDelegate::~TLMSplitTableDelegate() = default;

// Keeps a pair of field formatters per amount column, one for showing and one for editing, and
// rebuilds both when the source hands out a different formatter object. The comparison is by
// pointer, so a formatter changed in place does not count as new. With no current formatter the
// answer is null.
TLMAmountFieldFormatter *TLMSplitTableDelegate::fieldFormatter(int column, bool editing)
{
    FieldFormatters &formatters =
        column == TLMSplitTableModel::amountColumn ? amountFormatters : exchangedFormatters;
    const std::shared_ptr<TLMAmountFormatter> current = column == TLMSplitTableModel::amountColumn
                                                            ? source.splitTableAmountFormatter()
                                                            : source.splitTableExchangedFormatter();
    if (current != formatters.of) {
        // Fields and the amount editor were given raw pointers to these, so the old ones are moved
        // aside and live as long as the delegate instead of being destroyed here. The move also
        // leaves both slots empty, which gives the null answer when there is no new formatter.
        for (auto *kept : {&formatters.shown, &formatters.editing})
            if (*kept)
                retiredFormatters.push_back(std::move(*kept));
        formatters.of = current;
        if (current) {
            formatters.shown = std::make_unique<TLMAmountFieldFormatter>(current);
            formatters.editing = std::make_unique<TLMAmountFieldFormatter>(current, true);
        }
    }
    return editing ? formatters.editing.get() : formatters.shown.get();
}

QWidget *TLMSplitTableDelegate::viewBasedTableView(ZARNTableView *view, const ZARNTableColumn &tableColumn,
                                                   qint64 row)
{
    // The null answers here and at the end mean that this delegate has no control to offer: for
    // another table, or for a column that is neither a completing nor an amount one.
    if (view != &table)
        return nullptr;
    const int column = tableColumn.logicalIndex;
    // The table asks again whenever rows come and go: a cell keeps its control, so that an edit
    // going on in it survives.
    if (QWidget *existing = table.indexWidget(model.index(int(row), column))) {
        configureControl(existing, int(row), column);
        return existing;
    }
    QWidget *control = nullptr;
    if (const int tag = tagOfColumn(column)) {
        auto *box = new TLMSplitTableComboBox;
        box->setProperty("tag", tag);
        owner.splitTableSetUpCompletingCell(box);
        // The callback is stored inside the box itself, so it holds a guarded pointer rather than
        // assuming that the box is still there when it runs.
        const QPointer<TLMSplitTableComboBox> guarded(box);
        box->editingDidEnd = [this, guarded](int movement) {
            if (!guarded)
                return;
            // The value goes into the line before the owner is told, so the owner can read the new
            // line. The column is looked up afterwards and is -1 if the control is no longer in a
            // cell by then.
            split_Table_Field(guarded);
            const int edited = cellOfControl(guarded).second;
            owner.splitTableCellDidEndEditing(guarded, edited, movement);
        };
        control = box;
    } else if (column == TLMSplitTableModel::amountColumn ||
               column == TLMSplitTableModel::exchangedAmountColumn) {
        auto *field = new TLMSplitTableAmountField;
        const QPointer<TLMSplitTableAmountField> guarded(field);
        field->editingDidEnd = [this, guarded](int movement) {
            if (!guarded)
                return;
            split_Table_Field(guarded);
            owner.splitTableCellDidEndEditing(guarded, cellOfControl(guarded).second, movement);
        };
        control = field;
    }
    if (control) {
        // The filter lets eventFilter see the control's focus and shortcut events. It is installed
        // once, at creation; a control that is kept does not pass here again.
        control->installEventFilter(this);
        configureControl(control, int(row), column);
    }
    return control;
}

// Brings a new or kept control up to date with the sheet. It runs often, also during an edit, so
// whatever would disturb typing (the field's formatters and the text) is left alone while the
// control has the keyboard, whereas locks, tooltip, font and colour are set regardless.
void TLMSplitTableDelegate::configureControl(QWidget *control, int row, int column)
{
    const QModelIndex index = model.index(row, column);
    // The formatters and locks follow the sheet: a control kept from before may see other ones.
    if (auto *field = dynamic_cast<TLMSplitTableAmountField *>(control)) {
        const bool amount = column == TLMSplitTableModel::amountColumn;
        const bool locked =
            amount ? owner.splitTableAmountsLocked() : owner.splitTableExchangedAmountsLocked();
        if (!field->hasFocus()) {
            field->setFormatter(fieldFormatter(column, false));
            // The exchanged column gets an editing formatter only while an exchange is active;
            // otherwise null is set, which also clears one left from an earlier exchange. The
            // amount column gets its own either way.
            const bool edits = amount || owner.splitTableExchangeIsActive();
            field->setEditingFormatter(edits ? fieldFormatter(column, true) : nullptr);
            if (TLMAmountFieldEditor *editor = owner.splitTableAmountFieldEditor(); editor && edits)
                editor->setFormatterForField(field, fieldFormatter(column, true));
        }
        // Set even during an edit, so that the check made when editing ends uses the same
        // formatter as the model's setData.
        field->setReadingFormatter(amount ? source.splitTableAmountFormatter()
                                          : source.splitTableExchangedFormatter());
        field->setToolTip(locked ? (amount ? amountsLockedToolTip() : exchangedAmountsLockedToolTip())
                                 : QString());
        field->setReadOnly(locked);
        // Read-only alone would still let the field take the keyboard; without a focus policy
        // neither a click nor Tab lands in a locked amount.
        field->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    control->setFont(model.data(index, Qt::FontRole).value<QFont>());
    QPalette palette = control->palette();
    palette.setColor(QPalette::Text, model.lineColor(row));
    control->setPalette(palette);
    auto *edit = qobject_cast<QLineEdit *>(control);
    // A refresh during typing must not replace the typed text by the stored one. reloadCell sets
    // the text itself where that is wanted.
    if (edit && !edit->hasFocus())
        edit->setText(model.cellText(row, column));
}

QVTableRowView *TLMSplitTableDelegate::tableViewRowViewForRow(ZARNTableView *view, qint64)
{
    return view == &table ? new QVTableRowView : nullptr;
}

// Only the two amount columns can be locked; the text columns stay editable in a reconciled entry.
// No value, as opposed to false, is the answer for a table that is not this one.
std::optional<bool> TLMSplitTableDelegate::tableViewShouldEditTableColumn(ZARNTableView *view,
                                                                          const ZARNTableColumn &column,
                                                                          qint64)
{
    if (view != &table)
        return std::nullopt;
    if (column.identifier == QLatin1String("amount"))
        return !owner.splitTableAmountsLocked();
    if (column.identifier == QLatin1String("exchangedAmount"))
        return !owner.splitTableExchangedAmountsLocked();
    return true;
}

// Column and row are references, so writing them redirects the Tab. With three rows, a Tab out of
// the last column of row 2 has the owner add row 3 and then goes to column 0 of row 3. From any
// other cell both are left as they came.
void TLMSplitTableDelegate::tableViewWillTabToColumn(ZARNTableView *view, qint64 &column, qint64 &row,
                                                     qint64 fromColumn, qint64 fromRow)
{
    if (view != &table || fromColumn != table.numberOfColumns() - 1 || fromRow != table.numberOfRows() - 1)
        return;
    owner.splitTableAddLineItem();
    // The table counts columns in their shown order while the model counts them in logical order,
    // so the column is translated before the cell just left is shown again.
    reloadCell(int(fromRow), table.columns().logicalIndex(int(fromColumn)));
    column = 0;
    // Counted after the owner has added its line; a count taken earlier would send the Tab back to
    // the old last row.
    row = table.numberOfRows() - 1;
}

void TLMSplitTableDelegate::tableViewUserDidChangeSelection(ZARNTableView *view)
{
    if (view == &table)
        owner.splitTableSelectionDidChange();
}

std::optional<bool> TLMSplitTableDelegate::canAddDataToPasteboard(const QMimeData &, ZARNTableView *view)
{
    return view == &table && owner.splitTableCanCopyRows();
}

bool TLMSplitTableDelegate::addDataToPasteboard(QMimeData &pasteboard, ZARNTableView *view)
{
    return view == &table && owner.splitTableCopyRows(pasteboard);
}

std::optional<bool> TLMSplitTableDelegate::canAddDataFromPasteboard(const QMimeData &pasteboard,
                                                                    ZARNTableView *view)
{
    return view == &table && owner.splitTableCanPasteRows(pasteboard);
}

std::optional<bool> TLMSplitTableDelegate::addDataFromPasteboard(const QMimeData &pasteboard,
                                                                 ZARNTableView *view)
{
    return view == &table && owner.splitTablePasteRows(pasteboard);
}

// Finds the cell by geometry, from the control's centre point, so no row number is stored that
// would go stale when lines are inserted or removed. The ancestor check comes first because mapTo
// needs the viewport to be a parent of the control.
std::pair<int, int> TLMSplitTableDelegate::cellOfControl(const QWidget *control) const
{
    if (!control || !table.viewport()->isAncestorOf(control))
        return {-1, -1};
    const QModelIndex index = table.indexAt(control->mapTo(table.viewport(), control->rect().center()));
    return index.isValid() ? std::pair{index.row(), index.column()} : std::pair{-1, -1};
}

void TLMSplitTableDelegate::split_Table_Field(QWidget *cell)
{
    const auto [row, column] = cellOfControl(cell);
    auto *edit = qobject_cast<QLineEdit *>(cell);
    if (row < 0 || column < 0 || !edit)
        return;
    std::ignore = model.setData(model.index(row, column), edit->text()); // a refused amount keeps its value
    // Runs whether or not the model took the text: a refused amount is replaced by the stored one,
    // and an accepted one appears in the table's formatting.
    reloadCell(row, column);
}

void TLMSplitTableDelegate::reloadCell(int row, int column)
{
    if (row < 0 || column < 0)
        return;
    // An amount edit colours the whole line.
    for (int each = 0; each < model.columnCount(); ++each) {
        QWidget *control = table.indexWidget(model.index(row, each));
        if (!control)
            continue;
        // configureControl skips the text of a control that has the keyboard, so the edited cell's
        // text is set here explicitly. The other cells of the row keep that protection.
        if (each == column) {
            // The stored value in the table's formatting, even in the control just left.
            if (auto *edit = qobject_cast<QLineEdit *>(control))
                edit->setText(model.cellText(row, each));
        }
        configureControl(control, row, each);
    }
}

bool TLMSplitTableDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Backspace and Ctrl+Delete edit the text of a cell that has some; in an empty cell they
    // are left to the window's remove-line keys.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool removeKeys = key->modifiers() == Qt::ControlModifier &&
                                (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete);
        if (const auto *edit = qobject_cast<QLineEdit *>(watched); removeKeys && edit) {
            // Accepting a ShortcutOverride makes Qt deliver the key to the field as ordinary
            // typing instead of running a shortcut.
            if (!edit->text().isEmpty())
                event->accept();
            // Returned for an empty cell as well: it keeps the event from the line edit, which
            // could accept it as an editing key and so block the window's shortcut.
            return true;
        }
    }
    // A click into a cell of another row selects that row, as the user's change.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason) {
        // A click into a row that is already selected changes nothing, so a selection of several
        // rows survives it. The event itself is passed on in either case.
        const int row = cellOfControl(qobject_cast<QWidget *>(watched)).first;
        if (row >= 0 && !table.selectionModel()->isRowSelected(row, table.rootIndex())) {
            table.selectRowAlone(row);
            owner.splitTableSelectionDidChange();
        }
    }
    return QObject::eventFilter(watched, event);
}

// The reminder list's check box cells and amount editing.
#include "schedules/TLMScheduleReminderCellDelegate.h"

#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

// An option without a widget takes the application's style.
QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

// amountEditor is held by reference and must outlive the delegate. formatterOfRow is kept and
// asked when an amount edit begins.
TLMScheduleReminderCellDelegate::TLMScheduleReminderCellDelegate(const ZARNRowDrawingView &view,
                                                                 int commitColumn, int amountColumn,
                                                                 TLMAmountFieldEditor &amountEditor,
                                                                 FormatterOfRow formatterOfRow,
                                                                 QObject *parent)
    : ZARNTableCellDelegate(view, parent), commitColumn(commitColumn), amountColumn(amountColumn),
      amountEditor(amountEditor), formatterOfRow(std::move(formatterOfRow))
{
}

// Defined here because destroying the unique_ptr needs the complete TLMAmountFieldFormatter, which
// the header just declares.
TLMScheduleReminderCellDelegate::~TLMScheduleReminderCellDelegate() = default;

QRect TLMScheduleReminderCellDelegate::checkBoxRect(const QStyleOptionViewItem &option,
                                                    const QModelIndex &index) const
{
    // Painting and clicks both take the box from here, so a click counts where the box is drawn.
    // The style gives the size and frameOfCell the place: a 16 by 16 box in a frame 28 wide and 20
    // high starts 6 in and 2 down.
    QStyleOptionViewItem cell = option;
    cell.rect = frameOfCell(option, index);
    const QStyle *style = styleOf(cell);
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &cell, cell.widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &cell, cell.widget));
    return QStyle::alignedRect(cell.direction, Qt::AlignCenter, size, cell.rect);
}

void TLMScheduleReminderCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    if (index.column() != commitColumn) {
        ZARNTableCellDelegate::paint(painter, option, index);
        return;
    }
    // The cell's ground and selection as the kit draws them, without Qt's box at the left edge.
    QStyleOptionViewItem cell = option;
    // Fills the copy from the model, with the check state that the indicator needs below.
    initStyleOption(&cell, index);
    // Measured before cell.rect is replaced, because checkBoxRect calls frameOfCell itself and
    // would otherwise start from a frame already worked out.
    const QRect box = checkBoxRect(cell, index);
    cell.rect = frameOfCell(cell, index);
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.state &= ~QStyle::State_HasFocus;
    cell.text.clear();
    QStyle *style = styleOf(cell);
    drawItem(painter, cell, style);

    // The indicator's state is built anew, so selection and focus don't change how the box looks.
    // A state other than Qt::Checked draws as off.
    QStyleOptionViewItem indicator = cell;
    indicator.rect = box;
    indicator.state =
        QStyle::State_Enabled | (cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &indicator, painter, cell.widget);
}

// True tells the view that the event is used up, so it opens no editor for it. The action waits
// for the release; the press just claims the click.
bool TLMScheduleReminderCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                                  const QStyleOptionViewItem &option,
                                                  const QModelIndex &index)
{
    if (index.column() != commitColumn)
        return ZARNTableCellDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            checkBoxRect(option, index).contains(mouse->position().toPoint()) && commitAction)
            commitAction(index.row());
        // A release in this column counts as handled even beside the box or with another button;
        // the action alone depends on the hit.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The box takes its clicks whole: a double click neither edits nor toggles twice.
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
               checkBoxRect(option, index).contains(static_cast<QMouseEvent *>(event)->position().toPoint());
    // Other events, keys among them, end here unhandled: for this column the base class doesn't
    // see them.
    default:
        return false;
    }
}

QWidget *TLMScheduleReminderCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                       const QModelIndex &index) const
{
    QWidget *editor = ZARNTableCellDelegate::createEditor(parent, option, index);
    if (index.column() != amountColumn)
        return editor;
    // An editor that is null or no line edit goes back as the base class made it.
    if (auto *field = qobject_cast<QLineEdit *>(editor)) {
        const std::shared_ptr<TLMAmountFormatter> formatter =
            formatterOfRow ? formatterOfRow(index.row()) : nullptr;
        // The amount editor gets a bare pointer, so this member owns the formatter beyond the
        // call. The next amount edit replaces it, which means the delegate keeps one for a single
        // field at a time.
        editingFormatter = formatter ? std::make_unique<TLMAmountFieldFormatter>(formatter) : nullptr;
        if (editingFormatter)
            amountEditor.setFormatterForField(field, editingFormatter.get());
    }
    return editor;
}

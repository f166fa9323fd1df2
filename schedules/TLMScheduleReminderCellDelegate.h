// The reminder list's cells: the kit's cells, with the "commit" column drawn as a check box alone,
// centred, that marks or unmarks its row when clicked, and amounts edited through the sheet's
// amount field editor with the formatter of the row's account currency.
#pragma once

#include "widgets/tables/ZARNTableCellDelegate.h"

#include <functional>
#include <memory>

class TLMAmountFieldEditor;
class TLMAmountFieldFormatter;
class TLMAmountFormatter;

class TLMScheduleReminderCellDelegate : public ZARNTableCellDelegate
{
    Q_OBJECT
public:
    // The formatter the amount of a row is edited with; null leaves the field plain.
    using FormatterOfRow = std::function<std::shared_ptr<TLMAmountFormatter>(int row)>;

    TLMScheduleReminderCellDelegate(const ZARNRowDrawingView &view, int commitColumn, int amountColumn,
                                    TLMAmountFieldEditor &amountEditor, FormatterOfRow formatterOfRow,
                                    QObject *parent);
    ~TLMScheduleReminderCellDelegate() override;

    // What a click on a row's check box does.
    void setCommitCheckBoxAction(std::function<void(int row)> action) { commitAction = std::move(action); }
    // Where a row's check box is drawn, for clicks and tests.
    QRect checkBoxRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    int commitColumn;
    int amountColumn;
    TLMAmountFieldEditor &amountEditor;
    FormatterOfRow formatterOfRow;
    std::function<void(int row)> commitAction;
    // The formatter of the field being edited, held while the field may use it.
    mutable std::unique_ptr<TLMAmountFieldFormatter> editingFormatter;
};

// What the row controls built on the kit's line edits (QVTableRowViewTextField on QVTextField,
// QVTableRowViewComboBox on QVComboBox) share: the row cell's text and style, and the end of editing
// handed to the enclosing kit table. Return, Tab and Backtab (and the focus leaving) end editing
// there; the table decides where editing goes and then runs the control's own end of editing
// through tellSuperTextDidEndEditing. Outside a kit table the end of editing is ignored.
#pragma once

#include "widgets/rowviews/QVTableRowViewCell.h"
#include "widgets/rowviews/QVTableRowViewKeys.h"
#include "widgets/rowviews/QVTableRowViewLineEdit.h"
#include "widgets/tables/ZARNTableRowTextControl.h"
#include "widgets/tables/ZARNTableView.h"

#include <QKeyEvent>
#include <QStyleOptionFrame>

#include <functional>
#include <utility>

template <typename LineEdit>
class QVTableRowViewControl : public LineEdit, public QVTableRowViewCell, public ZARNTableRowTextControl
{
public:
    explicit QVTableRowViewControl(QWidget *parent) : LineEdit(parent)
    {
        QVTableRowViewLineEdit::showRowThrough(this);
    }
    // With what the line edit's own constructor takes besides its parent.
    template <typename First, typename... Rest>
    QVTableRowViewControl(QWidget *parent, First &&first, Rest &&...rest)
        : LineEdit(parent, std::forward<First>(first), std::forward<Rest>(rest)...)
    {
        QVTableRowViewLineEdit::showRowThrough(this);
    }

    int backgroundStyle() const override { return cellBackgroundStyle; }
    void setBackgroundStyle(int style) override { cellBackgroundStyle = style; }
    QVTableRowViewCellText cellText() const override { return lineEdit.shownText(this); }
    void setCellText(const QVTableRowViewCellText &text) override { lineEdit.setShownText(this, text); }
    QFont cellFont() const override { return this->font(); }

    // The control's inherited end of editing, run by the table once it has decided the move.
    void tellSuperTextDidEndEditing(int movement) override { LineEdit::textDidEndEditing(movement); }

protected:
    bool event(QEvent *event) override
    {
        // Tab and Backtab end editing here rather than move the focus along the window's chain.
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && this->isEditing() &&
                QVTableRowViewLineEdit::enclosingTable(this)) {
                keyPressEvent(key);
                return true;
            }
        }
        return LineEdit::event(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const std::optional<int> movement = QVTableRowViewKeys::endingMovement(event);
        if (movement && this->isEditing() && QVTableRowViewLineEdit::enclosingTable(this)) {
            event->accept();
            textDidEndEditing(*movement);
            return;
        }
        LineEdit::keyPressEvent(event);
    }

    void textDidEndEditing(int movement) override
    {
        if (!this->isEditing())
            return;
        if (ZARNTableView *table = QVTableRowViewLineEdit::enclosingTable(this))
            table->textControlDidEndEditing(this, movement);
    }

    // Paints the control, decorated in a selected row; while it is edited it shows its text as it is
    // typed, with its cursor. `drawOver` adds what the control draws over its panel and text.
    void paintRow(QPaintEvent *event, const std::function<void()> &drawOver = {})
    {
        if (this->hasFocus()) {
            LineEdit::paintEvent(event);
            return;
        }
        drawDecoratedIfNeeded(this, *this, [&] {
            if (!lineEdit.showsOtherText()) {
                LineEdit::paintEvent(event);
                return;
            }
            QStyleOptionFrame panel;
            this->initStyleOption(&panel);
            lineEdit.paint(this, panel);
            if (drawOver)
                drawOver();
        });
    }

private:
    int cellBackgroundStyle = 0;
    QVTableRowViewLineEdit lineEdit;
};

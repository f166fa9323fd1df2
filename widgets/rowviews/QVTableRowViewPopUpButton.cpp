/*
 * Paints the button in two steps, frame then title, so that decoration touches the title alone.
 * The replacement title is kept in shownText and the items are left unchanged; without one the
 * style draws the label as usual.
 */
#include "widgets/rowviews/QVTableRowViewPopUpButton.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

QVTableRowViewPopUpButton::QVTableRowViewPopUpButton(QWidget *parent) : QVPopUpButton(parent) {}

QVTableRowViewCellText QVTableRowViewPopUpButton::cellText() const
{
    return shownText ? *shownText : QVTableRowViewCellText{currentText(), {}};
}

void QVTableRowViewPopUpButton::setCellText(const QVTableRowViewCellText &text)
{
    // Putting back the plain current title clears the replacement, so a later change of item is
    // shown.
    if (text == QVTableRowViewCellText{currentText(), {}})
        shownText.reset();
    else
        shownText = text;
}

void QVTableRowViewPopUpButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    drawDecoratedIfNeeded(this, *this, [&] {
        if (!shownText) {
            painter.drawControl(QStyle::CE_ComboBoxLabel, option);
            return;
        }
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        drawText(painter, field.adjusted(2, 0, 0, 0), *shownText, font(),
                 palette().color(QPalette::ButtonText));
    });
}

#include "widgets/text/QVDimsWhenDisabledTextField.h"

QVDimsWhenDisabledTextField::QVDimsWhenDisabledTextField(QWidget *parent)
    : QLineEdit(parent), ownColor(palette().color(QPalette::Active, QPalette::Text))
{
}

void QVDimsWhenDisabledTextField::setTextColor(const QColor &color)
{
    ownColor = color;
    update();
}

void QVDimsWhenDisabledTextField::paintEvent(QPaintEvent *event)
{
    // The colour is set for this drawing only, so that the field's own colour stays for later.
    QPalette colours = palette();
    const QColor shown = isEnabled() ? ownColor : disabledTextColor();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::Text, shown);
    if (colours != palette()) {
        const bool blocked = blockSignals(true);
        setPalette(colours);
        blockSignals(blocked);
    }
    QLineEdit::paintEvent(event);
}

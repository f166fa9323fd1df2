/*
 * Gives the line edit its bullets and clear look once, at construction.
 */
#include "widgets/text/QVSecureTextField.h"

QVSecureTextField::QVSecureTextField(QWidget *parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setFrame(false);
    setAutoFillBackground(false);
    QPalette colours = palette();
    // The base must be clear in an inactive window and a disabled field too.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::Base, Qt::transparent);
    setPalette(colours);
}

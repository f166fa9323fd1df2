/*
 * Builds a row combo box whose cell comes from a factory given to the base.
 */
#include "widgets/TLMEntryDetailTableRowViewComboBox.h"

TLMEntryDetailTableRowViewComboBox::TLMEntryDetailTableRowViewComboBox(QWidget *parent)
    : QVTableRowViewComboBox(parent, [](QVComboBox *box) { return new TLMEntryDetailComboBoxCell(box); })
{
}

/*
 * Builds the row combo box with a TLMEntryDetailComboBoxCell, which entryDetailCell's cast relies
 * on.
 */
#include "widgets/rowviews/TLMEntryDetailTableRowViewComboBox.h"

TLMEntryDetailTableRowViewComboBox::TLMEntryDetailTableRowViewComboBox(QWidget *parent)
    : QVTableRowViewComboBox(parent, [](QVComboBox *box) { return new TLMEntryDetailComboBoxCell(box); })
{
}

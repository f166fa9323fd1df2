#include "widgets/comboboxes/TLMEntryDetailComboBox.h"

TLMEntryDetailComboBox::TLMEntryDetailComboBox(QWidget *parent)
    : QVComboBox(parent, [](QVComboBox *box) { return new TLMEntryDetailComboBoxCell(box); })
{
}

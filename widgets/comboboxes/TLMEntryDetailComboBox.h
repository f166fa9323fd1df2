// A completing combo box whose cell is the entry-detail cell (the to/from and description boxes).
#pragma once

#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCell.h"

class TLMEntryDetailComboBox : public QVComboBox
{
    Q_OBJECT
public:
    explicit TLMEntryDetailComboBox(QWidget *parent = nullptr);

    TLMEntryDetailComboBoxCell *entryDetailCell() const
    {
        return static_cast<TLMEntryDetailComboBoxCell *>(cell());
    }
};

// The row combo box of a table's to/from and description cells (the entry sheets' split tables,
// the import preview) whose cell is the entry-detail cell, with its case-variant replace offer.
#pragma once

#include "widgets/rowviews/QVTableRowViewComboBox.h"
#include "widgets/comboboxes/TLMEntryDetailComboBoxCell.h"

class TLMEntryDetailTableRowViewComboBox : public QVTableRowViewComboBox
{
    Q_OBJECT
public:
    explicit TLMEntryDetailTableRowViewComboBox(QWidget *parent = nullptr);

    TLMEntryDetailComboBoxCell *entryDetailCell() const
    {
        return static_cast<TLMEntryDetailComboBoxCell *>(cell());
    }
};

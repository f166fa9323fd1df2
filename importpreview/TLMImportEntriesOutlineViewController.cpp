/*
 * Puts an Import check box in front of the register's columns and answers that column's values
 * itself, leaving the others to the base class. The column list is set once, in the constructor,
 * and keeps the register's order.
 */
#include "importpreview/TLMImportEntriesOutlineViewController.h"

#include "interchange/TLMImportEntry.h"
#include "register/TLMEntryColumn.h"

namespace Col = TLMEntryColumn;

TLMImportEntriesOutlineViewController::TLMImportEntriesOutlineViewController(QObject *parent)
    : TLMAccountEntryOutlineViewController(parent)
{
    setLayoutColumns(importLayoutColumns());
}

QList<TLMAccountEntryOutlineViewController::Column>
TLMImportEntriesOutlineViewController::importLayoutColumns()
{
    QList<Column> columns{{Col::import, tr("Import"), 84}};
    for (const Column &column : registerLayoutColumns()) {
        if (column.identifier != Col::balance && column.identifier != Col::account)
            columns.append(column);
    }
    return columns;
}

QVariant TLMImportEntriesOutlineViewController::entryValue(const TLMAccountEntry &entry,
                                                           const QString &column, int row, int role) const
{
    if (column != Col::import)
        return TLMAccountEntryOutlineViewController::entryValue(entry, column, row, role);
    // An entry that is not a TLMImportEntry makes this null; its box is then unchecked and
    // disabled and reads as "Skip".
    const auto *imported = dynamic_cast<const TLMImportEntry *>(&entry);
    switch (role) {
    case Qt::CheckStateRole:
        return int(imported && imported->import() ? Qt::Checked : Qt::Unchecked);
    case CheckBoxEnabledRole:
        return imported != nullptr;
    case Qt::AccessibleTextRole:
        // Assistive technology gets what will happen to the entry, not the state of the box.
        return imported && imported->import() ? tr("Import") : tr("Skip");
    default:
        return {};
    }
}

bool TLMImportEntriesOutlineViewController::columnMayHoldCheckBoxes(const QString &column) const
{
    return column == Col::import || TLMAccountEntryOutlineViewController::columnMayHoldCheckBoxes(column);
}

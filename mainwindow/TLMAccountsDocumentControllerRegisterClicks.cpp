// A double-click in the register: on an entry's Cleared or Tax-deductible cell it works the check
// box, anywhere else on an entry or on a split line it opens the entry's editor on the field the
// clicked cell names.

#include "mainwindow/TLMAccountsDocumentController.h"

#include "mainwindow/TLMAccountEntryOutlineViewController.h"

void TLMAccountsDocumentController::currentOutlineViewController_DoubleClick(const QModelIndex &clicked)
{
    if (!entryRegister || !clicked.isValid() || clicked.model() != entryRegister)
        return;
    const QList<TLMAccountEntryOutlineViewController::Column> columns = entryRegister->columns();
    const QString column =
        clicked.column() < columns.size() ? columns[clicked.column()].identifier : QString();
    const qint64 row = entryList_Outline ? entryList_Outline->rowForItem(clicked.siblingAtColumn(0)) : -1;
    if (entryRegister->splitLineItemOfIndex(clicked)) {
        Entry_EditClicked(row, column);
        return;
    }
    TLMAccountEntry *entry = entryRegister->entryOfIndex(clicked);
    if (!entry)
        return;
    if (column == QLatin1String("cleared"))
        Entry_ReconcileToggle(entry);
    else if (column == QLatin1String("taxDeductible"))
        Entry_TaxDeductibleToggle(entry);
    else
        Entry_EditClicked(row, column);
}

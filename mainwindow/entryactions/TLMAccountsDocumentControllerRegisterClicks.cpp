// A double-click in a register: on an entry's Cleared or Tax-deductible cell it works the check
// box, anywhere else on an entry or on a split line it opens the entry's editor on the field the
// clicked cell names.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "register/TLMAccountEntryOutlineViewController.h"

void TLMAccountsDocumentController::currentOutlineViewController_DoubleClick(const QModelIndex &clicked)
{
    TLMAccountEntryOutlineViewController *list = nullptr;
    for (TLMAccountEntryOutlineViewController *candidate : {entryRegister, allAccountsRegister})
        if (candidate && clicked.model() == candidate)
            list = candidate;
    if (!list || !clicked.isValid() || !list->outlineView())
        return;
    const QList<TLMAccountEntryOutlineViewController::Column> columns = list->columns();
    const QString column =
        clicked.column() < columns.size() ? columns[clicked.column()].identifier : QString();
    const qint64 row = list->outlineView()->rowForItem(clicked.siblingAtColumn(0));
    if (list->splitLineItemOfIndex(clicked)) {
        Entry_EditClicked(row, column);
        return;
    }
    TLMAccountEntry *entry = list->entryOfIndex(clicked);
    if (!entry)
        return;
    if (column == QLatin1String("cleared"))
        Entry_ReconcileToggle(entry);
    else if (column == QLatin1String("taxDeductible"))
        Entry_TaxDeductibleToggle(entry);
    else
        Entry_EditClicked(row, column);
}

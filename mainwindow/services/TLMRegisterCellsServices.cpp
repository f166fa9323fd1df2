/*
 * Answers for register cells by keeping a register controller of its own and asking it. Columns
 * come in as identifiers and are turned into the controller's positions, where a negative one
 * means there is no such column.
 */
#include "mainwindow/services/TLMRegisterCellsServices.h"

#include "register/TLMAccountEntryOutlineViewController.h"

TLMRegisterCells::TLMRegisterCells(TLMAccountsDocument *document)
    : controller(std::make_unique<TLMAccountEntryOutlineViewController>())
{
    controller->setDocument(document);
}

TLMRegisterCells::~TLMRegisterCells() = default;

void TLMRegisterCells::setEntries(const Entries &entries)
{
    controller->setEntries(entries);
}

const TLMRegisterCells::Entries &TLMRegisterCells::entries() const
{
    return controller->entries();
}

QVariant TLMRegisterCells::data(int row, const QString &column, int role) const
{
    const int at = controller->columnWithIdentifier(column);
    // With three entries, rows 0 to 2 pass; others stop before an index is made.
    if (at < 0 || row < 0 || row >= controller->entries().size())
        return {};
    return controller->data(controller->index(row, at), role);
}

QString TLMRegisterCells::title(const QString &column) const
{
    const int at = controller->columnWithIdentifier(column);
    return at < 0 ? QString() : controller->headerData(at, Qt::Horizontal).toString();
}

bool TLMRegisterCells::sortByColumn(const QString &column, bool descending)
{
    controller->sortByColumnIdentifier(column, descending);
    // The controller holding a sort order after the call is what counts as success.
    return controller->sortOrder().has_value();
}

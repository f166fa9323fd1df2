/*
 * Feeds a table view straight from an account's type list, without a copy of its own. Since the
 * model cannot notice changes to that list, whoever adds, removes or edits a type must call
 * reloadData afterwards.
 */
#include "accounts/TLMAccountTypesTableModel.h"

#include "model/accounts/TLMAccount.h"

const char *const TLMAccountTypesTableModel::columnIdentifiers[4] = {"type", "isCheck", "isDeposit",
                                                                     "isDebit"};

TLMAccountTypesTableModel::TLMAccountTypesTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void TLMAccountTypesTableModel::setAccount(TLMAccount *shown)
{
    account = shown;
    reloadData();
}

// A full reset makes attached views read all rows again, and also drops their selection.
void TLMAccountTypesTableModel::reloadData()
{
    beginResetModel();
    endResetModel();
}

// Gives null without an account or for a row outside the list, which data() relies on. The pointer
// is borrowed from the account's list.
TLMAccountEntryType *TLMAccountTypesTableModel::typeAtRow(int row) const
{
    if (!account || row < 0 || row >= account->types().size())
        return nullptr;
    return account->types().at(row).get();
}

int TLMAccountTypesTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !account ? 0 : int(account->types().size());
}

int TLMAccountTypesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TLMAccountTypesTableModel::data(const QModelIndex &index, int role) const
{
    const TLMAccountEntryType *type = typeAtRow(index.row());
    if (!type)
        return {};
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const QString bullet(QChar(0x2022));
    switch (index.column()) {
    case 0:
        return type->name();
    case 1:
        return type->isCheck() ? bullet : QString();
    case 2:
        return type->isDeposit() ? bullet : QString();
    default:
        // Debit is the complement of deposit, so each type has a bullet in exactly one of these
        // two columns, whatever the check column shows.
        return type->isDeposit() ? QString() : bullet;
    }
}

QVariant TLMAccountTypesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("Type");
    case 1:
        return tr("Check");
    case 2:
        return tr("Deposit");
    default:
        return tr("Debit");
    }
}

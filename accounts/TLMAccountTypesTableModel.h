// The Types pane's table: one row per type of the account's list, in list order, with the name and
// a bullet in the column of each thing the type is (the check type, a deposit type, a debit type).
#pragma once

#include <QAbstractTableModel>

class TLMAccount;
class TLMAccountEntryType;

class TLMAccountTypesTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Column identifiers, in order.
    static const char *const columnIdentifiers[4];

    explicit TLMAccountTypesTableModel(QObject *parent = nullptr);
    // The account whose types are shown (none empties the table); reloads.
    void setAccount(TLMAccount *account);
    void reloadData();
    TLMAccountEntryType *typeAtRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TLMAccount *account = nullptr;
};

// The contacts picker's rows as a table model: columns "name", "address" and "picture". A person's
// name stands only on the first of its rows; headings span the row in bold.
#pragma once

#include "contacts/QVContactEntry.h"

#include <QAbstractTableModel>

class QVContactsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { nameColumn, addressColumn, pictureColumn };
    // The bold part of a name (a QPoint: start, length).
    static constexpr int boldRangeRole = Qt::UserRole + 1;

    explicit QVContactsTableModel(const QList<QVContactEntry> &rows, QObject *parent = nullptr);

    // The rows changed wholesale.
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The name cell's text: empty on every row of a person but the first.
    QString nameCellText(int row) const;

private:
    const QList<QVContactEntry> &entries;
};

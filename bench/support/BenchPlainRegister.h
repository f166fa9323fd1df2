// The floor of the register benchmarks that fill a register: a plain table model of dated amounts
// with their running balances, shown in the register's nine columns, and the painting of a view.
#pragma once

#include <QAbstractTableModel>
#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

namespace bench {

struct PlainRow
{
    int date;
    double amount;
    double balance;
};

class PlainModel : public QAbstractTableModel
{
public:
    std::vector<PlainRow> rows;
    void reset(std::vector<PlainRow> replacement)
    {
        beginResetModel();
        rows = std::move(replacement);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 9; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const PlainRow &row = rows[size_t(index.row())];
        switch (index.column()) {
        case 0:
            return row.date;
        case 7:
            return QString::number(row.amount, 'f', 2);
        case 8:
            return QString::number(row.balance, 'f', 2);
        default:
            return QString();
        }
    }
};

QImage paint(QWidget *viewport)
{
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    viewport->render(&image);
    return image;
}

} // namespace bench

// A small editable table model for the kit's table tests: rows of texts, column titles and
// identifiers in the header data, columns that refuse editing, columns aligned right, rows that drag
// and take drops, and rows it claims but does not hold (reading them throws, as a vector's checked access
// does).
#pragma once

#include "widgets/tables/ZARNTableColumn.h"

#include <QAbstractTableModel>
#include <QSet>

#include <vector>

class TestTableModel : public QAbstractTableModel
{
public:
    TestTableModel(QStringList columnTitles, std::vector<std::vector<QString>> cells)
        : titles(std::move(columnTitles)), rows(std::move(cells))
    {
    }

    QStringList titles;
    std::vector<std::vector<QString>> rows;
    QSet<int> readOnlyColumns;
    QSet<int> rightAlignedColumns;
    // Every row can be dragged, and every row and the table as a whole take drops of the model's own
    // data type.
    bool dragsAndDrops = false;
    int phantomRows = 0;
    // Each read makes a text of its own, as a model that formats its values does.
    bool freshTexts = false;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size()) + phantomRows;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(titles.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::TextAlignmentRole && rightAlignedColumns.contains(index.column()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const QString &cell = rows.at(size_t(index.row())).at(size_t(index.column()));
        return freshTexts ? QString(cell.constData(), cell.size()) : cell;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        rows.at(size_t(index.row())).at(size_t(index.column())) = value.toString();
        Q_EMIT dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        if (!readOnlyColumns.contains(index.column()))
            flags |= Qt::ItemIsEditable;
        if (dragsAndDrops)
            flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
        return flags;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= titles.size())
            return {};
        if (role == Qt::DisplayRole)
            return titles[section];
        if (role == ZARNTableColumn::identifierRole)
            return titles[section].toLower();
        return {};
    }

    void appendRow(std::vector<QString> row)
    {
        beginInsertRows({}, rowCount(), rowCount());
        rows.push_back(std::move(row));
        endInsertRows();
    }
};

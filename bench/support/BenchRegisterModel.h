// The model of the kit table benchmarks: rows of a register held in memory (date, payee, memo with
// a tab or quotes in every tenth row, category, amount, balance), so that the views' own work is
// what is measured.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <vector>

inline constexpr int benchRegisterColumns = 6;
using BenchRegisterRow = std::array<QString, benchRegisterColumns>;

// Rows of a register: date, payee, memo (some with a tab or quotes), category, amount, balance.
class BenchRegisterModel : public QAbstractTableModel
{
public:
    explicit BenchRegisterModel(int count)
    {
        rows.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            rows.push_back(BenchRegisterRow{QStringLiteral("2026-%1-%2").arg(i % 12 + 1).arg(i % 28 + 1),
                                            QStringLiteral("Payee number %1 of the register").arg(i % 997),
                                            i % 10 == 0 ? QStringLiteral("said \"thanks\"\tat %1").arg(i)
                                                        : QStringLiteral("memo %1").arg(i),
                                            QStringLiteral("Household:Groceries"),
                                            QString::number(-(i % 500) - 0.5, 'f', 2),
                                            QString::number(100000 - i, 'f', 2)});
    }

    std::vector<BenchRegisterRow> rows;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : benchRegisterColumns;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return rows[size_t(index.row())][size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("Column %1").arg(section);
        return {};
    }
};

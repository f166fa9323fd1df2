// The rows of a summaries table: one summary a row, by name, read from the list it is given each
// time the view asks, so that a reload (a model reset) shows the list as it is now.
#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <memory>

class TLMAccountSummary;

class TLMAccountSummariesTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Summaries = std::function<QList<std::shared_ptr<TLMAccountSummary>>()>;
    explicit TLMAccountSummariesTableModel(Summaries summaries, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void reloadData();

private:
    Summaries summaries;
};

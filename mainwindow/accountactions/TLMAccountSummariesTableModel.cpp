/*
 * Shows summaries as a flat table of one column, asking the source function for the list at each
 * count and each cell instead of keeping a copy. The view learns of a changed list only through
 * reloadData(), which has to follow each change.
 */
#include "mainwindow/accountactions/TLMAccountSummariesTableModel.h"

#include "model/summaries/TLMAccountSummary.h"
#include "widgets/tables/ZARNTableColumn.h"

TLMAccountSummariesTableModel::TLMAccountSummariesTableModel(Summaries source, QObject *parent)
    : QAbstractTableModel(parent), summaries(std::move(source))
{
}

int TLMAccountSummariesTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no rows, which keeps the table flat; an empty source function counts as
    // no summaries.
    return parent.isValid() || !summaries ? 0 : int(summaries().size());
}

int TLMAccountSummariesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant TLMAccountSummariesTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !summaries)
        return {};
    const QList<std::shared_ptr<TLMAccountSummary>> list = summaries();
    // The list may have become shorter since the view last counted, so the row is checked against
    // the list just fetched.
    if (index.row() >= list.size() || !list.at(index.row()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return list.at(index.row())->name();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TLMAccountSummariesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section != 0)
        return {};
    if (role == Qt::DisplayRole)
        return tr("Summaries");
    if (role == ZARNTableColumn::identifierRole)
        return QStringLiteral("name");
    return {};
}

Qt::ItemFlags TLMAccountSummariesTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TLMAccountSummariesTableModel::reloadData()
{
    beginResetModel();
    endResetModel();
}

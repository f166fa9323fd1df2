/*
 * Serves a list of contact rows to a table view without copying it: the model keeps only a
 * reference, so the list must outlive the model. After the list changes, reload has to run before
 * the view can rely on counts, cells and flags again. Cell values come straight from the entry at
 * the row, except that a name also depends on the row above.
 */
#include "contacts/QVContactsTableModel.h"

#include "widgets/tables/ZARNTableColumn.h"

#include <QFont>
#include <QPoint>

QVContactsTableModel::QVContactsTableModel(const QList<QVContactEntry> &rows, QObject *parent)
    : QAbstractTableModel(parent), entries(rows)
{
}

void QVContactsTableModel::reload()
{
    // The list has already changed by now; the reset makes attached views discard their old
    // indexes and read the counts again.
    beginResetModel();
    endResetModel();
}

int QVContactsTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would be a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : int(entries.size());
}

int QVContactsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QString QVContactsTableModel::nameCellText(int row) const
{
    const QVContactEntry &entry = entries[row];
    // Serial numbers 4, 4, 5 in successive rows show a name, nothing, then the next name. The
    // first row has none above it to compare with, and a heading keeps its text whatever stands
    // above.
    if (!entry.isGroupHeader() && row > 0 && entries[row - 1].serialNumber() == entry.serialNumber())
        return QString();
    return entry.displayName().text;
}

QVariant QVContactsTableModel::data(const QModelIndex &index, int role) const
{
    // The row check covers an index made before the list shrank.
    if (!index.isValid() || index.row() >= entries.size())
        return {};
    const QVContactEntry &entry = entries[index.row()];
    switch (index.column()) {
    case nameColumn:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return nameCellText(index.row());
        if (role == boldRangeRole && !entry.isGroupHeader())
            return QPoint(int(entry.displayName().boldStart), int(entry.displayName().boldLength));
        if (role == Qt::FontRole && entry.isGroupHeader()) {
            QFont font;
            font.setBold(true);
            return font;
        }
        break;
    case addressColumn:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return entry.displayAddress();
        break;
    case pictureColumn:
        if (role == Qt::DecorationRole && !entry.personPicture().isNull())
            return entry.personPicture();
        break;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignTop);
    return {};
}

QVariant QVContactsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    static const char *const identifiers[] = {"name", "address", "picture"};
    if (section < 0 || section > 2)
        return {};
    if (role == ZARNTableColumn::identifierRole)
        return QString::fromLatin1(identifiers[section]);
    if (role == Qt::DisplayRole) {
        switch (section) {
        case nameColumn:
            return tr("Name");
        case addressColumn:
            return tr("Address");
        default:
            return QString();
        }
    }
    return {};
}

Qt::ItemFlags QVContactsTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= entries.size())
        return Qt::NoItemFlags;
    // Headings are shown, never chosen.
    if (entries[index.row()].isGroupHeader())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

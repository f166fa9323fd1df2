/*
 * Feeds the chooser's rows to a Qt table view. The display order lives in m_rows, and a register,
 * cells, is handed the same row objects. Because data() asks the register by row number, both must
 * hold the rows in the same order, so setEntries and both sort paths bring them into step inside
 * one model reset. The tick, warning and address columns are answered here, and other columns go
 * to the register. A tick is not written here but passed to the printToggled callback.
 */
#include "checks/TLMCheckChooserOutlineViewController.h"

#include "mainwindow/services/TLMRegisterCellsServices.h"
#include "model/checks/TLMCheckChooserEntry.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

// The order of m_columns is what column numbers mean to the view. A register without a document is
// made at once, so cells can be used unchecked before setDocument is called.
TLMCheckChooserOutlineViewController::TLMCheckChooserOutlineViewController(QObject *parent)
    : QAbstractTableModel(parent), m_columns{QStringLiteral("print"),  QStringLiteral("printStatus"),
                                             QStringLiteral("date"),   QStringLiteral("check"),
                                             QStringLiteral("toFrom"), QStringLiteral("description"),
                                             QStringLiteral("amount"), QStringLiteral("address"),
                                             QStringLiteral("cleared")},
      cells(std::make_unique<TLMRegisterCells>(nullptr))
{
}

// Defined here because the header only forward-declares TLMRegisterCells, and unique_ptr needs the
// full type to delete it.
TLMCheckChooserOutlineViewController::~TLMCheckChooserOutlineViewController() = default;

void TLMCheckChooserOutlineViewController::setDocument(TLMAccountsDocument *document)
{
    // The new register is not handed the current m_rows, so setEntries must follow before cells
    // are drawn again.
    cells = std::make_unique<TLMRegisterCells>(document);
}

void TLMCheckChooserOutlineViewController::setEntries(const Rows &rows)
{
    beginResetModel();
    m_rows = rows;
    cells->setEntries({m_rows.begin(), m_rows.end()});
    endResetModel();
}

TLMCheckChooserEntry *TLMCheckChooserOutlineViewController::entryAtRow(int row) const
{
    // The index of an invalid QModelIndex is -1, which gives null here, so callers test the
    // pointer instead of the range.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).get() : nullptr;
}

void TLMCheckChooserOutlineViewController::sortByColumnIdentifier(const QString &identifier, bool descending)
{
    // A column number outside m_columns arrives from sort() as a null identifier and leaves the
    // order as it is.
    if (identifier.isNull())
        return;
    if (identifier == QLatin1String("print"))
        return sortBy(printSortCode, descending);
    if (identifier == QLatin1String("printStatus"))
        return sortBy(printStatusSortCode, descending);
    // When the register declines the column, nothing has been reset and the present order stays.
    if (!cells->sortByColumn(identifier, descending))
        return;
    // The register sorted its own copy of the rows: the same rows, in its order.
    beginResetModel();
    Rows sorted;
    // The downcast holds because setEntries and sortBy put nothing but TLMCheckChooserEntry
    // objects into the register.
    for (const auto &entry : cells->entries())
        sorted.append(std::static_pointer_cast<TLMCheckChooserEntry>(entry));
    m_rows = sorted;
    endResetModel();
}

void TLMCheckChooserOutlineViewController::sortBy(int code, bool descending)
{
    using Compare = int (TLMCheckChooserEntry::*)(const TLMCheckChooserEntry &) const;
    Compare compare = nullptr;
    if (code == printSortCode)
        compare = descending ? &TLMCheckChooserEntry::printIsGreaterThan_Reversed
                             : &TLMCheckChooserEntry::printIsGreaterThan;
    else if (code == printStatusSortCode)
        compare = descending ? &TLMCheckChooserEntry::printStatusIsGreaterThan_Reversed
                             : &TLMCheckChooserEntry::printStatusIsGreaterThan;
    // A code other than the two constants finds no comparison and changes nothing.
    if (!compare)
        return;
    beginResetModel();
    // A negative result puts a before b. The stable sort keeps rows that compare equal in their
    // present order, so sorting by date and then by tick leaves the dates in order within each
    // group.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [compare](const auto &a, const auto &b) { return ((*a).*compare)(*b) < 0; });
    // The register must take over the new order, or its columns would show the values of other
    // rows.
    cells->setEntries({m_rows.begin(), m_rows.end()});
    endResetModel();
}

void TLMCheckChooserOutlineViewController::reloadData()
{
    // Unlike a reset, dataChanged keeps the view's selection, but it suits only an unchanged set
    // of rows. With no rows there is no valid last index to name, hence the test.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TLMCheckChooserOutlineViewController::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TLMCheckChooserOutlineViewController::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TLMCheckChooserOutlineViewController::data(const QModelIndex &index, int role) const
{
    const TLMCheckChooserEntry *row = entryAtRow(index.row());
    if (!row || index.column() < 0 || index.column() >= m_columns.size())
        return {};
    const QString &column = m_columns.at(index.column());
    // The register's colour and font hold for the chooser's own columns too.
    const bool shared = role == Qt::ForegroundRole || role == Qt::FontRole;
    if (column == QLatin1String("print")) {
        if (role == Qt::CheckStateRole)
            return row->print() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return row->print() ? tr("Print") : tr("Do not print");
        // The register is asked under "toFrom", one of its own columns, to get the row's colour
        // and font for a column that is the chooser's.
        return shared ? cells->data(index.row(), QStringLiteral("toFrom"), role) : QVariant();
    }
    if (column == QLatin1String("printStatus")) {
        // A row without a warning answers nothing for any role, which also keeps the icon away.
        if (row->printStatus().isEmpty())
            return {};
        if (role == Qt::DecorationRole)
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return row->printStatus();
        return shared ? cells->data(index.row(), QStringLiteral("toFrom"), role) : QVariant();
    }
    if (column == QLatin1String("address")) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return addressTitle ? addressTitle(*row) : QString();
        // The editor receives the index of the row's pop-up item, not the title that is displayed.
        if (role == Qt::EditRole)
            return qint64(row->menuItemIndex());
        return shared ? cells->data(index.row(), QStringLiteral("toFrom"), role) : QVariant();
    }
    return cells->data(index.row(), column, role);
}

bool TLMCheckChooserOutlineViewController::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TLMCheckChooserEntry *row = entryAtRow(index.row());
    if (!row || role != Qt::CheckStateRole || m_columns.value(index.column()) != QLatin1String("print"))
        return false;
    // Calls back only on a real change: Qt::Checked on an unticked row does, Qt::Checked on a
    // ticked one does not. The row keeps its old state unless the callback changes it, and no
    // dataChanged is sent from here.
    if ((value.toInt() == Qt::Checked) != row->print() && printToggled)
        printToggled(*row);
    return true;
}

Qt::ItemFlags TLMCheckChooserOutlineViewController::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QString column = m_columns.value(index.column());
    // Without this flag a click on the box would not reach setData; the editable flag below
    // likewise lets the view open an editor on the address.
    if (column == QLatin1String("print"))
        flags |= Qt::ItemIsUserCheckable;
    if (column == QLatin1String("address"))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TLMCheckChooserOutlineViewController::headerData(int section, Qt::Orientation orientation,
                                                          int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const QString &column = m_columns.at(section);
    // The narrow columns show a symbol, while assistive tools get a word through the accessible
    // role.
    if (column == QLatin1String("print"))
        return role == Qt::DisplayRole ? QStringLiteral("\u2713") : tr("Print");
    if (column == QLatin1String("printStatus"))
        return role == Qt::DisplayRole ? QStringLiteral("!") : tr("Status");
    if (column == QLatin1String("address"))
        return tr("Address");
    return cells->title(column);
}

void TLMCheckChooserOutlineViewController::sort(int column, Qt::SortOrder order)
{
    // Qt passes -1 to ask for no sorting; value() turns that into a null string, which
    // sortByColumnIdentifier ignores.
    sortByColumnIdentifier(m_columns.value(column), order == Qt::DescendingOrder);
}

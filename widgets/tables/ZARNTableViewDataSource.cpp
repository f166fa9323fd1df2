// The generic table model. Preconditions are checked here rather than asserted, so that a caller's
// mistake costs one log line and an empty answer.

#include "widgets/tables/ZARNTableViewDataSource.h"

#include "foundation/diagnostics/QVLog.h"
#include "widgets/tables/ZARNTableColumn.h"

namespace {

void logFailedPrecondition(const char *condition)
{
    QVLog(QStringLiteral("Invalid parameter not satisfying: %@"), QString::fromLatin1(condition));
}

// A valid variant holding "", so a cell without a value stays distinct from the invalid variant
// that a failed lookup returns.
const QVariant emptyValue = QString();

} // namespace

ZARNTableViewDataSource::ZARNTableViewDataSource(QObject *parent) : QAbstractTableModel(parent)
{
    dictionary.reserve(10);
}

// Only ever lengthens a list: with 3 rows, a list of 1 gains two empty values, while a list of 5
// keeps all 5.
void ZARNTableViewDataSource::padColumn(QVariantList &values) const
{
    while (values.size() < rows)
        values.append(emptyValue);
}

void ZARNTableViewDataSource::setTableColumnIdentifiers(const QStringList &identifiers)
{
    beginResetModel();
    dictionary.clear();
    columnIdentifiers = identifiers;
    // The lists are built to the current row count, so the count survives a rebinding although the
    // old values do not.
    for (const QString &identifier : identifiers)
        dictionary.insert(identifier, QVariantList(rows, emptyValue));
    endResetModel();
}

void ZARNTableViewDataSource::setObject(const QVariantList &values, const QString &key)
{
    dictionary.insert(key, values);
    const int column = int(columnIdentifiers.indexOf(key));
    // With no rows the last index would be row -1, and a key that is not a column has no cells to
    // announce; the list is stored either way.
    if (column >= 0 && rows > 0)
        Q_EMIT dataChanged(index(0, column), index(int(rows) - 1, column));
}

bool ZARNTableViewDataSource::setObject(const QVariant &value, const QString &key, qint64 row)
{
    if (!(row >= 0 && row < rows && !key.isEmpty())) {
        logFailedPrecondition("theRow < numberOfRows && theKey");
        return false;
    }
    // A key not held yet gets a new, empty list here, which is why the padding must come before
    // the write by index.
    QVariantList &values = dictionary[key];
    padColumn(values);
    values[row] = value;
    const int column = int(columnIdentifiers.indexOf(key));
    if (column >= 0)
        Q_EMIT dataChanged(index(int(row), column), index(int(row), column));
    return true;
}

QVariant ZARNTableViewDataSource::objectForKey(const QString &key, qint64 row) const
{
    const auto found = dictionary.constFind(key);
    if (!(row >= 0 && row < rows && found != dictionary.cend())) {
        logFailedPrecondition("theRow < numberOfRows && [self objectForKey:theKey]");
        return {};
    }
    // A list set whole may be shorter than the row count: with 5 rows and 2 values, row 3 reads as
    // "".
    return row < found->size() ? found->at(row) : emptyValue;
}

bool ZARNTableViewDataSource::setNumberOfRows(qint64 numberOfRows)
{
    if (!(numberOfRows > -1)) {
        logFailedPrecondition("theNumberOfRows > -1");
        return false;
    }
    beginResetModel();
    rows = numberOfRows;
    // Runs after `rows` is set because padding reads it. Going from 5 rows to 3 leaves the lists
    // at 5, so going back to 5 shows the old values.
    for (QVariantList &values : dictionary)
        padColumn(values);
    endResetModel();
    return true;
}

void ZARNTableViewDataSource::clearAllRows()
{
    // Filling keeps each list's length, and also blanks values held past the row count, so raising
    // the count later cannot bring them back.
    for (QVariantList &values : dictionary)
        values.fill(emptyValue);
    if (rows > 0 && !columnIdentifiers.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(rows) - 1, int(columnIdentifiers.size()) - 1));
}

int ZARNTableViewDataSource::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() ? 0 : int(rows);
}

int ZARNTableViewDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers.size());
}

QVariant ZARNTableViewDataSource::data(const QModelIndex &index, int role) const
{
    // Checked before the row, so requests for other roles such as fonts or colours never reach the
    // logging.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (!(index.row() >= 0 && index.row() < rows)) {
        logFailedPrecondition("theRow >= 0 && theRow < [self numberOfRowsInTableView:theTableView]");
        return {};
    }
    return objectForKey(columnIdentifiers.value(index.column()), index.row());
}

bool ZARNTableViewDataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The one-value setter emits `dataChanged` itself, and its result tells the view whether the
    // edit was stored.
    return setObject(value.isValid() ? value : emptyValue, columnIdentifiers.value(index.column()),
                     index.row());
}

Qt::ItemFlags ZARNTableViewDataSource::flags(const QModelIndex &index) const
{
    return index.isValid() ? QAbstractTableModel::flags(index) | Qt::ItemIsEditable : Qt::NoItemFlags;
}

QVariant ZARNTableViewDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers fall through to Qt's default, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnIdentifiers.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == ZARNTableColumn::identifierRole)
        return columnIdentifiers.at(section);
    return {};
}

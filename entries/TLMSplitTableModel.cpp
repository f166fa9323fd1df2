/*
 * Presents the lines of a split entry as a table and writes edits back into them. The lines stay
 * in the source as variant maps keyed by column identifier; the model holds no copy, so each call
 * fetches the list again and copes with there being none. Amounts are stored signed but shown and
 * typed relative to the table's kind: cellText and setData apply the same sign change in opposite
 * directions. Rows must be added and removed through the methods here, or be followed by reload,
 * for the views to keep up.
 */
#include "entries/TLMSplitTableModel.h"

#include "entries/TLMEntryFieldReading.h"
#include "model/entries/TLMSplitLineDictionaryKeys.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMPreferences.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/tables/ZARNTableColumn.h"

#include <QApplication>
#include <QFont>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace TLMSplitLineDictionaryKeys;

// The small control size's font: the cells and the header of the exchanged column.
constexpr qreal smallFontPointSize = 11;

QFont smallFont(bool bold = false)
{
    QFont font = QApplication::font();
    font.setPointSizeF(smallFontPointSize);
    font.setBold(bold);
    return font;
}
} // namespace

// An identifier's position in this list is its column number, and it is also the key of the value
// in a line's map. The order must therefore agree with the column constants; a mismatch would read
// and store values under the wrong key.
const QStringList &TLMSplitTableModel::columnIdentifiers()
{
    static const QStringList identifiers{categoryKey, descriptionKey, toFromKey, amountKey,
                                         exchangedAmountKey};
    return identifiers;
}

QString TLMSplitTableModel::identifierOfColumn(int column)
{
    // A column outside the list gives an empty string rather than an error.
    return columnIdentifiers().value(column);
}

int TLMSplitTableModel::columnOfIdentifier(const QString &identifier)
{
    // An unknown identifier gives -1.
    return int(columnIdentifiers().indexOf(identifier));
}

TLMSplitTableModel::TLMSplitTableModel(TLMSplitTableSource &lineSource, const QString &payeeTitle,
                                       QObject *parent)
    : QAbstractTableModel(parent), source(lineSource), toFromTitle(payeeTitle)
{
}

// Points into the source's own list, so the result must not be kept across a change of the lines.
// It is null for a missing list or a row out of range.
const QVariantMap *TLMSplitTableModel::line(int row) const
{
    const QList<QVariantMap> *lines = source.splitTableLines();
    return lines && row >= 0 && row < lines->size() ? &lines->at(row) : nullptr;
}

int TLMSplitTableModel::rowCount(const QModelIndex &parent) const
{
    const QList<QVariantMap> *lines = source.splitTableLines();
    // Rows have no children, so a valid parent reports none, as Qt expects of a table model.
    return parent.isValid() || !lines ? 0 : int(lines->size());
}

int TLMSplitTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCountValue;
}

QString TLMSplitTableModel::cellText(int row, int column) const
{
    const QVariantMap *found = line(row);
    if (!found)
        return QString();
    const QString key = identifierOfColumn(column);
    if (column != amountColumn && column != exchangedAmountColumn)
        return found->value(key).toString();
    const std::shared_ptr<TLMAmountFormatter> formatter =
        column == amountColumn ? source.splitTableAmountFormatter() : source.splitTableExchangedFormatter();
    // A line without the value, or an exchanged amount without a transfer account, shows nothing.
    if (!found->contains(key) || !formatter)
        return QString();
    // In a debit table a stored -12.5 is shown as 12.5, and a stored 3, which runs against the
    // entry, as -3.
    const double shown = (source.splitTableIsDebit() ? -1.0 : 1.0) * found->value(key).toDouble();
    return formatter->stringForObjectValue(shown);
}

// The colour follows the sign of the stored amount, not the one shown: a line of -12.5 appears as
// 12.5 in a debit table and still takes the debit colour. The exchanged amount plays no part, and
// a missing line counts as 0.
QColor TLMSplitTableModel::lineColor(int row) const
{
    const QVariantMap *found = line(row);
    const double amount = found ? found->value(amountKey).toDouble() : 0;
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // A line of 0 takes the table's own colour: a debit's in a debit table.
    const bool debit = amount < 0 || (amount == 0 && source.splitTableIsDebit());
    return ZARNNSColorAdditions::colorWithRGBAColor(debit ? preferences.debitsColor()
                                                          : preferences.depositsColor());
}

QVariant TLMSplitTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !line(index.row()))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(index.row(), index.column());
    case Qt::ForegroundRole:
        return lineColor(index.row());
    case Qt::FontRole:
        return smallFont();
    case Qt::TextAlignmentRole:
        return index.column() == amountColumn || index.column() == exchangedAmountColumn
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

// Turns typed text into a number, or into no value when it cannot be read. The amount field checks
// its text with this same method before it ends its editing, so the field and setData agree on
// what is readable. The sign is left as typed; setData applies the table's.
std::optional<double> TLMSplitTableModel::readAmount(const QString &typed,
                                                     const TLMAmountFormatter *formatter)
{
    const QString text = typed.trimmed();
    // A cleared field counts as 0 and is not refused.
    if (text.isEmpty())
        return 0.0;
    // For "=12+3" the evaluator receives "12+3"; the formatter is not consulted.
    if (text.startsWith(QLatin1Char('=')))
        return TLMEntryFieldReading::evaluateArithmetic(text.mid(1));
    if (!formatter) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    // The amount reader refuses any text that is not wholly an amount of the formatter's currency.
    QVariant value;
    if (!formatter->getObjectValue(&value, text, nullptr) || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// Stores one cell's value in its line. False means that nothing was changed, while true is also
// returned for a text that was already there. The source is told after the store and after the
// views, so it finds the new value in the line.
bool TLMSplitTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    QList<QVariantMap> *lines = source.splitTableLines();
    if (role != Qt::EditRole || !index.isValid() || !lines || index.row() >= lines->size())
        return false;
    QVariantMap &edited = (*lines)[index.row()];
    const int column = index.column();
    const QString key = identifierOfColumn(column);
    if (column == categoryColumn || column == descriptionColumn || column == toFromColumn) {
        // The key must be present too: a missing key reads as an empty text, and an empty text
        // typed there is still stored.
        const QString text = value.toString();
        // The same text again keeps the completion lists.
        if (edited.value(key).toString() == text && edited.contains(key))
            return true;
        edited.insert(key, text);
        Q_EMIT dataChanged(index, index);
        source.splitTableDetailDidChange(key);
        return true;
    }
    if (column != amountColumn && column != exchangedAmountColumn)
        return false;
    std::optional<double> number;
    // A number passed by code skips the reader, yet it gets the same sign change below as a typed
    // one.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int)
        number = value.toDouble();
    else {
        const std::shared_ptr<TLMAmountFormatter> formatter = column == amountColumn
                                                                  ? source.splitTableAmountFormatter()
                                                                  : source.splitTableExchangedFormatter();
        number = readAmount(value.toString(), formatter.get());
    }
    // Storing 0 for a text the formatter cannot read would zero the line without a word.
    if (!number)
        return false;
    // The reverse of cellText: 20 typed in a debit table is stored as -20 and shown as 20 again.
    // Typing -20 there stores 20.
    const double stored = (source.splitTableIsDebit() ? -1.0 : 1.0) * *number;
    edited.insert(key, stored);
    // While the exchanged column is hidden the user cannot set that amount, so it is kept equal to
    // the amount. With the column shown, the two are edited separately.
    if (column == amountColumn && !source.splitTableShowsExchangedColumn())
        edited.insert(exchangedAmountKey, stored);
    // The whole row is announced because the sign of the amount colours each of its cells.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCountValue - 1));
    if (column == amountColumn)
        source.splitTableAmountDidChange();
    return true;
}

Qt::ItemFlags TLMSplitTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Locked amounts are not reflected here; the table's delegate decides whether a column may be
    // edited.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant TLMSplitTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Past this check the section is one of the model's columns, which is why the title switch can
    // leave the last one to its default case.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCountValue)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == ZARNTableColumn::identifierRole)
        return identifierOfColumn(section);
    if (role == Qt::DisplayRole) {
        switch (section) {
        case categoryColumn:
            return tr("Category");
        case descriptionColumn:
            return tr("Description");
        case toFromColumn:
            return toFromTitle;
        case amountColumn:
            return tr("Amount");
        default:
            return tr("Exchanged As");
        }
    }
    // Only the exchanged column has a header font of its own; the others return no value and keep
    // the view's.
    if (section == exchangedAmountColumn && role == Qt::FontRole)
        return smallFont(true);
    if (role == Qt::TextAlignmentRole && (section == amountColumn || section == exchangedAmountColumn))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

// For lines the source has already replaced or rearranged. Nothing stands between the two calls
// because the model has no state to rebuild; views drop their indexes and read everything again.
void TLMSplitTableModel::reload()
{
    beginResetModel();
    endResetModel();
}

// Like insertLines and removeLines, this announces the rows to the views but does not call
// splitTableAmountDidChange, so a caller that depends on the total has to see to it.
void TLMSplitTableModel::appendLine(const QVariantMap &added)
{
    QList<QVariantMap> *lines = source.splitTableLines();
    if (!lines)
        return;
    const int row = int(lines->size());
    beginInsertRows(QModelIndex(), row, row);
    lines->append(added);
    endInsertRows();
}

void TLMSplitTableModel::insertLines(int row, const QList<QVariantMap> &added)
{
    QList<QVariantMap> *lines = source.splitTableLines();
    if (!lines || added.isEmpty())
        return;
    // A row past either end is moved to the nearest one. Two lines inserted at row 9 of a list of
    // three become rows 3 and 4, in the order given.
    row = std::clamp(row, 0, int(lines->size()));
    beginInsertRows(QModelIndex(), row, row + int(added.size()) - 1);
    for (qsizetype offset = 0; offset < added.size(); ++offset)
        lines->insert(row + offset, added.at(offset));
    endInsertRows();
}

// Takes the rows in any order and with repeats. Sorted downwards and without duplicates, {1, 3, 1}
// becomes {3, 1}: removing row 3 first leaves row 1 where it was, whereas going upwards would
// shift the rows still to be removed.
void TLMSplitTableModel::removeLines(QList<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : std::as_const(rows)) {
        // The list is fetched and the row checked anew on each pass, so a row that does not exist
        // is skipped and the rest are still removed.
        QList<QVariantMap> *lines = source.splitTableLines();
        if (!lines || row < 0 || row >= lines->size())
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        lines->removeAt(row);
        endRemoveRows();
    }
}

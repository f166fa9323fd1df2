// Text of table rows. The model's extent is read once per copy, and text values are taken as they
// are (the item delegate would turn line feeds into line separators).

#include "widgets/tables/ZARNTableTextCopy.h"

#include "foundation/text/QVComboBoxCellAdditions.h"
#include "widgets/application/ZARNGuardedCall.h"
#include "widgets/tables/ZARNTableColumn.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QStyledItemDelegate>

#include <algorithm>
#include <string>

namespace ZARNTableTextCopy {

std::vector<int> selectedRows(const QItemSelectionModel &selection, const QModelIndex &parent)
{
    // Ranges, not indexes: a selection of every row is one range, whatever the number of rows.
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange &range : selection.selection())
        if (range.parent() == parent && range.isValid())
            spans.emplace_back(range.top(), range.bottom());
    std::sort(spans.begin(), spans.end());
    std::vector<int> rows;
    if (!spans.empty())
        rows.reserve(size_t(spans.back().second - spans.front().first + 1));
    int next = 0;
    for (const auto &[top, bottom] : spans) {
        for (int row = std::max(top, next); row <= bottom; ++row)
            rows.push_back(row);
        next = std::max(next, bottom + 1);
    }
    return rows;
}

namespace {

// The text of a value: text as it is, anything else as the item delegate shows it.
QString fieldText(const QAbstractItemView &view, const QAbstractItemModel &model, const Row &row, int column,
                  const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QString>() || !value.isValid())
        return value.toString();
    const QModelIndex index = model.index(row.row, column, row.parent);
    if (auto *delegate = qobject_cast<const QStyledItemDelegate *>(view.itemDelegateForIndex(index)))
        return delegate->displayText(value, view.locale());
    return value.toString();
}

} // namespace

namespace {

// The text of `count` rows, the i-th given by `rowAt(i)`.
template <typename RowAt>
QString buildText(const QAbstractItemView &view, const QList<ZARNTableColumn *> &columns, quint64 style,
                  size_t count, const RowAt &rowAt)
{
    using QVComboBoxCellAdditions::stringByFormattingAsDataFieldWithDelimiter;
    const QString tab = QStringLiteral("\t");
    const QMetaType textType = QMetaType::fromType<QString>();
    const QAbstractItemModel *model = view.model();
    // Written into a plain buffer and made a string once: appending to a string checks its sharing
    // and room on every field.
    std::u16string text;
    const auto append = [&text](const QString &piece) {
        text.append(reinterpret_cast<const char16_t *>(piece.constData()), size_t(piece.size()));
    };
    const auto appendField = [&](qsizetype position, const QString &field) {
        if (position > 0)
            text.push_back(u'\t');
        append(stringByFormattingAsDataFieldWithDelimiter(field, tab));
    };
    const auto result = [&text] {
        return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
    };
    bool firstLine = true;
    if (style == copyRowsWithTitles) {
        for (qsizetype position = 0; position < columns.size(); ++position)
            appendField(position, columns[position]->title);
        firstLine = false;
    }
    if (!model)
        return result();
    QModelIndex extentParent;
    ZARNModelExtent extent = ZARNModelExtent::of(*model, extentParent);
    for (size_t i = 0; i < count; ++i) {
        const Row row = rowAt(i);
        if (row.parent != extentParent) {
            extentParent = row.parent;
            extent = ZARNModelExtent::of(*model, extentParent);
        }
        if (!firstLine)
            text.push_back(u'\n');
        firstLine = false;
        const size_t lineStart = text.size();
        for (qsizetype position = 0; position < columns.size(); ++position) {
            const int column = columns[position]->logicalIndex;
            const QVariant value = ZARNGuardedModelData(*model, row.parent, row.row, column, extent);
            if (position == 0 && row.level > 0) {
                appendField(position, QString(4 * row.level, QLatin1Char(' ')) +
                                          fieldText(view, *model, row, column, value));
            } else if (value.data_ptr().type() == textType) {
                // Most cells are text: its type is read inline (metaType() is a call per cell), and
                // the text is read in place and lent to the quoting without sharing, which spares two
                // reference counts per cell. The value outlives the append.
                const QString &cell = *static_cast<const QString *>(value.constData());
                appendField(position, QString::fromRawData(cell.constData(), cell.size()));
            } else {
                appendField(position, fieldText(view, *model, row, column, value));
            }
        }
        // Room for the other rows at once, as long as the first: copying thousands of rows then
        // grows the text without moving it again and again.
        if (i == 0)
            text.reserve(text.size() + (text.size() - lineStart + 1) * count * 21 / 20);
    }
    return result();
}

} // namespace

QString stringFromRows(const QAbstractItemView &view, const QList<ZARNTableColumn *> &columns, quint64 style,
                       const std::vector<Row> &rows)
{
    return buildText(view, columns, style, rows.size(), [&](size_t i) { return rows[i]; });
}

QString stringFromRows(const QAbstractItemView &view, const QList<ZARNTableColumn *> &columns, quint64 style,
                       const QModelIndex &parent, const std::vector<int> &rows)
{
    return buildText(view, columns, style, rows.size(), [&](size_t i) { return Row{parent, rows[i], 0}; });
}

QMimeData *mimeDataWithText(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(tabularTextType, text.toUtf8());
    return data;
}

} // namespace ZARNTableTextCopy

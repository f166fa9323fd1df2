// Text of table rows. The model's extent is read once per copy, and text values are taken as they
// are (the item delegate would turn line feeds into line separators).

#include "widgets/ZARNTableTextCopy.h"

#include "foundation/text/QVComboBoxCellAdditions.h"
#include "widgets/ZARNGuardedCall.h"
#include "widgets/ZARNTableColumn.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ZARNTableTextCopy {

// Returns the rows directly under parent in ascending order, each once. A row counts as soon as
// one of its cells is selected.
std::vector<int> selectedRows(const QItemSelectionModel &selection, const QModelIndex &parent)
{
    // Ranges, not indexes: a selection of every row is one range, whatever the number of rows.
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange &range : selection.selection())
        if (range.parent() == parent && range.isValid())
            spans.emplace_back(range.top(), range.bottom());
    std::sort(spans.begin(), spans.end());
    std::vector<int> rows;
    // The first row not yet listed. Ranges may overlap or repeat rows in different columns: 2 to 5
    // and then 4 to 7 give 2 to 5, next becomes 6, and the second range adds only 6 and 7.
    int next = 0;
    for (const auto &[top, bottom] : spans) {
        for (int row = std::max(top, next); row <= bottom; ++row)
            rows.push_back(row);
        next = std::max(next, bottom + 1);
    }
    return rows;
}

namespace {

// Strings are returned unchanged and an invalid value gives an empty field. Other types go through
// the cell's delegate with the view's locale, or through QVariant's own conversion if the delegate
// is not a QStyledItemDelegate.
QString fieldText(const QAbstractItemView &view, const QAbstractItemModel &model, const Row &row, int column,
                  const ZARNModelExtent &extent)
{
    const QVariant value = ZARNGuardedModelData(model, row.parent, row.row, column, extent);
    if (value.typeId() == QMetaType::QString || !value.isValid())
        return value.toString();
    const QModelIndex index = model.index(row.row, column, row.parent);
    if (auto *delegate = qobject_cast<const QStyledItemDelegate *>(view.itemDelegateForIndex(index)))
        return delegate->displayText(value, view.locale());
    return value.toString();
}

} // namespace

// Builds one line per row with tabs between fields and no line feed at the end. Two columns with
// titles and one row give "A, tab, B, line feed, 1, tab, 2". The columns are written in the order
// of the list, whatever their logical indexes.
QString stringFromRows(const QAbstractItemView &view, const QList<ZARNTableColumn *> &columns, quint64 style,
                       const std::vector<Row> &rows)
{
    using QVComboBoxCellAdditions::stringByFormattingAsDataFieldWithDelimiter;
    const QString tab = QStringLiteral("\t");
    const QAbstractItemModel *model = view.model();
    QString text;
    // Each field is formatted with the tab as delimiter before it is joined, so the separators are
    // added outside the formatted text.
    const auto appendField = [&](qsizetype position, const QString &field) {
        if (position > 0)
            text += QLatin1Char('\t');
        text += stringByFormattingAsDataFieldWithDelimiter(field, tab);
    };
    bool firstLine = true;
    if (style == copyRowsWithTitles) {
        for (qsizetype position = 0; position < columns.size(); ++position)
            appendField(position, columns[position]->title);
        // The titles took the first line, so the first row must start with a line feed.
        firstLine = false;
    }
    // Without a model the result is the title line, or empty if no titles were asked for.
    if (!model)
        return text;
    QModelIndex extentParent;
    ZARNModelExtent extent = ZARNModelExtent::of(*model, extentParent);
    for (const Row &row : rows) {
        // Row numbers are relative to their parent, so an extent serves only rows under the same
        // one. Neighbouring rows with one parent share it.
        if (row.parent != extentParent) {
            extentParent = row.parent;
            extent = ZARNModelExtent::of(*model, extentParent);
        }
        if (!firstLine)
            text += QLatin1Char('\n');
        firstLine = false;
        for (qsizetype position = 0; position < columns.size(); ++position) {
            QString field = fieldText(view, *model, row, columns[position]->logicalIndex, extent);
            // Nested rows are indented by four spaces a level in the first column only, so level 2
            // gives eight. This is done before formatting, which makes the spaces part of the
            // field.
            if (position == 0 && row.level > 0)
                field.prepend(QString(4 * row.level, QLatin1Char(' ')));
            appendField(position, field);
        }
    }
    return text;
}

// The new object has no parent, so the caller owns it until it passes it on, for example to the
// clipboard. The same text is stored as plain text and, in UTF-8, under tabularTextType.
QMimeData *mimeDataWithText(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(tabularTextType, text.toUtf8());
    return data;
}

} // namespace ZARNTableTextCopy

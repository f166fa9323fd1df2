// The rows of a kit table or outline as text, for Copy: one line per row, one field per shown
// column in the order the user sees them, fields joined by tabs and lines by line feeds, nothing
// after the last line. A field holding a tab, a quote or a line end is quoted with its quotes
// doubled. With the titles style a line of the column titles comes first.
#pragma once

#include <QModelIndex>
#include <QString>

#include <vector>

class QAbstractItemView;
class QItemSelectionModel;
class QMimeData;
struct ZARNTableColumn;

namespace ZARNTableTextCopy {

// How Copy writes rows: not at all (Copy is disabled), the rows alone, or under a line of titles.
enum CopyToClipboardStyle : quint64 { copyDisabled = 0, copyRows = 1, copyRowsWithTitles = 2 };

inline const QString plainTextType = QStringLiteral("text/plain");
inline const QString tabularTextType = QStringLiteral("text/tab-separated-values");

// One row to write: its parent and row in the model, and its depth in an outline (each level puts
// four spaces before the first field).
struct Row
{
    QModelIndex parent;
    int row = 0;
    int level = 0;
};

// The rows of `parent` that hold a selected cell, ascending.
std::vector<int> selectedRows(const QItemSelectionModel &selection, const QModelIndex &parent);

// The text of `rows` in `columns` (shown columns in order). A field is the cell's display text, as
// the view's item delegate writes values that are not text; a cell the model cannot give is empty.
QString stringFromRows(const QAbstractItemView &view, const QList<ZARNTableColumn *> &columns, quint64 style,
                       const std::vector<Row> &rows);
// The same for `rows` of one parent at level 0 (a table's rows).
QString stringFromRows(const QAbstractItemView &view, const QList<ZARNTableColumn *> &columns, quint64 style,
                       const QModelIndex &parent, const std::vector<int> &rows);

// Clipboard data holding `text` as plain text and as tab-separated values.
QMimeData *mimeDataWithText(const QString &text);

} // namespace ZARNTableTextCopy

// What a header's section highlighting asks of the selection, for every column of one paint from
// one read of it: whether the selection touches a column and whether it holds the whole column, with
// the answers of QItemSelectionModel::columnIntersectsSelection and isColumnSelected. Qt asks the
// selection model once or more per section and paint, and each question walks every selected range,
// which a register with thousands of scattered selected rows feels on every repaint of its header.
#pragma once

#include <QItemSelection>
#include <QModelIndex>

#include <vector>

class QAbstractItemModel;
class QItemSelectionModel;

class ZARNTableHeaderSelection
{
public:
    // The selection of `selectionModel` under `root`, for a header of `columnCount` sections.
    ZARNTableHeaderSelection(const QItemSelectionModel *selectionModel, const QModelIndex &root, int columnCount);

    // Some selectable, enabled item of `column` is selected (a range touching the column holds one).
    bool touchesColumn(int column) const;
    // Every selectable item of `column` is selected; false for a column the header does not have.
    bool holdsColumn(int column) const;

private:
    enum class Answer : char { unknown, no, yes };
    struct Range
    {
        int top, bottom, left, right;
        bool atRoot;
    };

    bool touches(int column) const;
    bool holds(int column) const;

    const QItemSelectionModel *selectionModel = nullptr;
    const QAbstractItemModel *model = nullptr;
    QModelIndex root;
    int rowCount = 0;
    // Qt looks at the first range's parent alone before trusting any range.
    bool firstRangeAtRoot = false;
    std::vector<Range> ranges;
    // The ranges under the root, by their top row.
    std::vector<int> rootRangesByTop;
    mutable std::vector<Answer> touched, held;
};

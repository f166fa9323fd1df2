// A column is wholly selected only if no selectable row of it lies outside every range. Such a row is
// found among the first uncovered rows of a scattered selection at once and settles the answer; where
// the uncovered rows tried are not selectable, Qt's own walk answers.

#include "widgets/tables/ZARNTableHeaderSelection.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace {

// Uncovered rows tried before the selection model is asked instead.
constexpr int uncoveredRowsTried = 16;

bool selectableAndEnabled(const QModelIndex &index)
{
    constexpr Qt::ItemFlags both = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return (index.flags() & both) == both;
}

} // namespace

ZARNTableHeaderSelection::ZARNTableHeaderSelection(const QItemSelectionModel *selectionModel,
                                                   const QModelIndex &root, int columnCount)
    : selectionModel(selectionModel), root(root), touched(size_t(std::max(columnCount, 0)), Answer::no),
      held(touched.size(), Answer::no)
{
    model = selectionModel ? selectionModel->model() : nullptr;
    if (!model || (root.isValid() && root.model() != model) || !selectionModel->hasSelection())
        return;
    const QItemSelection selection = selectionModel->selection();
    if (selection.isEmpty())
        return;
    std::fill(touched.begin(), touched.end(), Answer::unknown);
    std::fill(held.begin(), held.end(), Answer::unknown);
    rowCount = model->rowCount(root);
    firstRangeAtRoot = selection.constFirst().parent() == root;
    ranges.reserve(size_t(selection.size()));
    for (const QItemSelectionRange &range : selection) {
        const bool atRoot = range.parent() == root;
        if (atRoot)
            rootRangesByTop.push_back(int(ranges.size()));
        ranges.push_back({range.top(), range.bottom(), range.left(), range.right(), atRoot});
    }
    // A selection made row by row comes in order already.
    const auto byTop = [this](int a, int b) { return ranges[size_t(a)].top < ranges[size_t(b)].top; };
    if (!std::is_sorted(rootRangesByTop.begin(), rootRangesByTop.end(), byTop))
        std::stable_sort(rootRangesByTop.begin(), rootRangesByTop.end(), byTop);
}

bool ZARNTableHeaderSelection::touchesColumn(int column) const
{
    if (column < 0 || size_t(column) >= touched.size())
        return false;
    Answer &answer = touched[size_t(column)];
    if (answer == Answer::unknown)
        answer = touches(column) ? Answer::yes : Answer::no;
    return answer == Answer::yes;
}

bool ZARNTableHeaderSelection::holdsColumn(int column) const
{
    if (column < 0 || size_t(column) >= held.size())
        return false;
    Answer &answer = held[size_t(column)];
    if (answer == Answer::unknown)
        answer = holds(column) ? Answer::yes : Answer::no;
    return answer == Answer::yes;
}

// As Qt does: once the first range is under the root, every range across the column counts, its rows
// read under the root.
bool ZARNTableHeaderSelection::touches(int column) const
{
    if (!firstRangeAtRoot)
        return false;
    for (const Range &range : ranges) {
        if (range.left > column || range.right < column)
            continue;
        for (int row = range.top; row <= range.bottom; ++row)
            if (selectableAndEnabled(model->index(row, column, root)))
                return true;
    }
    return false;
}

bool ZARNTableHeaderSelection::holds(int column) const
{
    int tried = 0;
    int next = 0; // the first row not known to be covered
    const auto uncoveredRowsBefore = [&](int end) {
        for (; next < end && tried < uncoveredRowsTried; ++next, ++tried)
            if (selectableAndEnabled(model->index(next, column, root)))
                return true;
        return false;
    };
    for (const int index : rootRangesByTop) {
        const Range &range = ranges[size_t(index)];
        if (range.left > column || range.right < column)
            continue;
        if (uncoveredRowsBefore(std::min(range.top, rowCount)))
            return false;
        if (tried == uncoveredRowsTried)
            break;
        next = std::max(next, range.bottom + 1);
    }
    if (tried < uncoveredRowsTried && uncoveredRowsBefore(rowCount))
        return false;
    return selectionModel->isColumnSelected(column, root);
}

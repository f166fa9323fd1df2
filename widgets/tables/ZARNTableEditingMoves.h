// Where editing goes when the user ends an edit in a kit table or outline: Return moves down the
// same column, Tab and Backtab across the cells of the table, each skipping cells that cannot be
// edited and wrapping around at the ends. Columns are positions among the shown columns.
#pragma once

#include <QAbstractItemDelegate>

#include <functional>
#include <optional>

namespace ZARNTableEditingMoves {

// How an edit ended, by the numbers the kit's editing has always used.
enum Movement : int { otherMovement = 0, returnMovement = 16, tabMovement = 17, backtabMovement = 18 };

// The movement of an item delegate's end-of-editing hint: Return submits, Tab edits the next item,
// Backtab the previous one; anything else (focus lost, Escape) is another movement.
int movementForHint(QAbstractItemDelegate::EndEditHint hint);

struct Cell
{
    int column = 0;
    int row = 0;
    bool operator==(const Cell &) const = default;
};

using EditableCell = std::function<bool(int column, int row)>;

// The cell that editing moves to from `edited` after `movement` in a table of `columns` × `rows`;
// nothing when no cell can take it (or for another movement). For Return, `listShowing` (a combo
// box's open list) keeps editing in the edited cell.
std::optional<Cell> targetCell(int movement, Cell edited, int columns, int rows, const EditableCell &editable,
                               bool listShowing = false);

} // namespace ZARNTableEditingMoves

// The searches of the editing moves.

#include "widgets/tables/ZARNTableEditingMoves.h"

#include <algorithm>

namespace ZARNTableEditingMoves {

int movementForHint(QAbstractItemDelegate::EndEditHint hint)
{
    switch (hint) {
    case QAbstractItemDelegate::SubmitModelCache:
        return returnMovement;
    case QAbstractItemDelegate::EditNextItem:
        return tabMovement;
    case QAbstractItemDelegate::EditPreviousItem:
        return backtabMovement;
    default:
        return otherMovement;
    }
}

namespace {

std::optional<Cell> returnTarget(Cell edited, int rows, const EditableCell &editable, bool listShowing)
{
    // The edited cell is returned without asking whether it is editable.
    if (listShowing)
        return edited;
    for (int row = edited.row + 1; row < rows; ++row)
        if (editable(edited.column, row))
            return Cell{edited.column, row};
    // The wrap runs past the edited row too, so a column's only editable cell is its own target.
    // From row 2 of 4 the order is 3, then 0, 1, 2.
    for (int row = 0; row < rows; ++row)
        if (editable(edited.column, row))
            return Cell{edited.column, row};
    return std::nullopt;
}

std::optional<Cell> tabTarget(Cell edited, int columns, int rows, const EditableCell &editable)
{
    for (int column = edited.column + 1; column < columns; ++column)
        if (editable(column, edited.row))
            return Cell{column, edited.row};
    for (int row = edited.row + 1; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (editable(column, row))
                return Cell{column, row};
    // The wrap includes the whole edited row, so Tab can come back to the edited cell. With 3
    // columns and 2 rows, from column 1 of row 0, it tries column 2, then all of row 1, then row 0
    // from column 0.
    for (int row = 0; row <= edited.row && row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (editable(column, row))
                return Cell{column, row};
    return std::nullopt;
}

std::optional<Cell> backtabTarget(Cell edited, int columns, int rows, const EditableCell &editable)
{
    // An edited column beyond the table is pulled back to its end: column 7 of 3 starts the search
    // at 2.
    for (int column = std::min(edited.column, columns) - 1; column >= 0; --column)
        if (editable(column, edited.row))
            return Cell{column, edited.row};
    for (int row = std::min(edited.row, rows) - 1; row >= 0; --row)
        for (int column = columns - 1; column >= 0; --column)
            if (editable(column, row))
                return Cell{column, row};
    // Mirrors the wrap of tabTarget, from the last cell up to the start of the edited row, the
    // edited cell included.
    for (int row = rows - 1; row >= edited.row && row >= 0; --row)
        for (int column = columns - 1; column >= 0; --column)
            if (editable(column, row))
                return Cell{column, row};
    return std::nullopt;
}

} // namespace

std::optional<Cell> targetCell(int movement, Cell edited, int columns, int rows, const EditableCell &editable,
                               bool listShowing)
{
    std::optional<Cell> target;
    switch (movement) {
    case returnMovement:
        target = returnTarget(edited, rows, editable, listShowing);
        break;
    case tabMovement:
        target = tabTarget(edited, columns, rows, editable);
        break;
    case backtabMovement:
        target = backtabTarget(edited, columns, rows, editable);
        break;
    default:
        return std::nullopt;
    }
    // The searches can hand back the edited cell's own row or column, and an open list the cell
    // itself, without a check against the table's size. An edited cell that has fallen outside,
    // such as row 5 of 3, must therefore not become a target.
    if (target && (target->column < 0 || target->column >= columns || target->row < 0 || target->row >= rows))
        return std::nullopt;
    return target;
}

} // namespace ZARNTableEditingMoves

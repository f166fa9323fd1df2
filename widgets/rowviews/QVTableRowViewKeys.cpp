/*
 * Maps a key press to the movement that ends editing, or to nothing, which leaves the key to the
 * line edit.
 */
#include "widgets/rowviews/QVTableRowViewKeys.h"

#include "widgets/tables/ZARNTableEditingMoves.h"

std::optional<int> QVTableRowViewKeys::endingMovement(const QKeyEvent *event)
{
    // The keypad modifier is let through because the number pad's Enter carries it.
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return std::nullopt;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ZARNTableEditingMoves::returnMovement;
    // Shift+Tab can arrive as either Key_Tab with Shift or Key_Backtab; both move back.
    case Qt::Key_Tab:
        return event->modifiers() & Qt::ShiftModifier ? ZARNTableEditingMoves::backtabMovement
                                                      : ZARNTableEditingMoves::tabMovement;
    case Qt::Key_Backtab:
        return ZARNTableEditingMoves::backtabMovement;
    default:
        return std::nullopt;
    }
}

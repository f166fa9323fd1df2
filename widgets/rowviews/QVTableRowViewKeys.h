// The keys that end the editing of a row control and how they move it on (ZARNTableEditingMoves):
// Return and Enter, Tab and Backtab without other modifiers than Shift.
#pragma once

#include <QKeyEvent>

#include <optional>

namespace QVTableRowViewKeys {

std::optional<int> endingMovement(const QKeyEvent *event);

} // namespace QVTableRowViewKeys

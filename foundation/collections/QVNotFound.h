// The index that answers "not found": the largest signed 64-bit integer, as stored values and
// callers that compare with it expect.
#pragma once

#include <QtGlobal>

#include <limits>

inline constexpr qint64 QVNotFound = std::numeric_limits<qint64>::max();

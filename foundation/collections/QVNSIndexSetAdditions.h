// Index sets made from row numbers and cut into ranges of consecutive indexes. An index set is a
// sorted set of non-negative indexes; a range is a first index and a count.
#pragma once

#include <QList>
#include <QVariant>

#include <set>

using QVIndexSet = std::set<qint64>;

struct QVRange
{
    qint64 location = 0;
    qint64 length = 0;
    bool operator==(const QVRange &) const = default;
};

namespace QVNSIndexSetAdditions {

// The integer value of every number; negative numbers are no row and are left out.
QVIndexSet indexSetFromRowNumbers(const QVariantList &rowNumbers);
QVIndexSet indexSetFromRowNumbers(const QList<qint64> &rowNumbers);

// One range for each run of consecutive indexes, in ascending order.
QList<QVRange> asRanges(const QVIndexSet &indexSet);

} // namespace QVNSIndexSetAdditions

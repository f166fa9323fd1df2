#pragma once

// A model that can hand the outline its top rows in one call, so that laying out a flat outline
// of 100,000 rows does not ask each row for its index and flags.

#include <QModelIndex>

#include <cstddef>
#include <vector>

class ZARNOutlineTopRows
{
public:
    virtual ~ZARNOutlineTopRows() = default;
    // Writes the first-column index of top rows from … from + count − 1, each `stride` bytes after
    // the one before, from `first`; false (nothing written) when it cannot answer those rows.
    virtual bool writeTopRowIndexes(QModelIndex *first, size_t stride, int from, int count) const = 0;
    // The top rows that may have children, ascending: every other top row cannot.
    virtual std::vector<int> topRowsThatMayHaveChildren() const = 0;
};

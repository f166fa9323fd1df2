// The register's entry rows handed to the outline's layout at once: a register of 100,000 entries
// is laid out after every reset, insertion and removal.

#include "mainwindow/TLMAccountEntryOutlineViewController.h"

bool TLMAccountEntryOutlineViewController::writeTopRowIndexes(QModelIndex *first, size_t stride, int count) const
{
    if (count < 0 || count > rows.size() || count > rowCount() || modelColumns.isEmpty())
        return false;
    auto *at = reinterpret_cast<char *>(first);
    for (int row = 0; row < count; ++row, at += stride)
        *reinterpret_cast<QModelIndex *>(at) = createIndex(row, 0);
    return true;
}

std::vector<int> TLMAccountEntryOutlineViewController::topRowsThatMayHaveChildren() const
{
    // Only an entry with split lines has rows under it (its flags say so of every other).
    std::vector<int> found;
    const std::vector<uint8_t> &lines = rowsWithLines();
    for (size_t row = 0; row < lines.size(); ++row)
        if (lines[row])
            found.push_back(int(row));
    return found;
}

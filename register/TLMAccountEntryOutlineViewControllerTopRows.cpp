// The register's entry rows handed to the outline's layout at once: a register of 100,000 entries
// is laid out after every reset, insertion and removal.

#include "register/TLMAccountEntryOutlineViewController.h"

bool TLMAccountEntryOutlineViewController::writeTopRowIndexes(QModelIndex *first, size_t stride, int from,
                                                              int count) const
{
    if (from < 0 || count < 0 || qint64(from) + count > rows.size() || qint64(from) + count > rowCount() ||
        modelColumns.isEmpty())
        return false;
    auto *at = reinterpret_cast<char *>(first);
    for (int row = from; row < from + count; ++row, at += stride)
        *reinterpret_cast<QModelIndex *>(at) = createIndex(row, 0);
    return true;
}

std::vector<int> TLMAccountEntryOutlineViewController::topRowsThatMayHaveChildren() const
{
    // Only an entry with split lines has rows under it (its flags say so of every other).
    return rowsHavingLines();
}

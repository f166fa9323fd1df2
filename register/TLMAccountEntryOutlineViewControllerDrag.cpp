// The register's rows as a drag: the entries of the dragged rows, once each, in row order.
#include "register/TLMAccountEntryOutlineViewController.h"

#include "interchange/TLMPasteboardTypes.h"

#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <memory>

QStringList TLMAccountEntryOutlineViewController::mimeTypes() const
{
    return {TLMPasteboardTypes::draggedEntryData(), TLMPasteboardTypes::entryData()};
}

QMimeData *TLMAccountEntryOutlineViewController::mimeData(const QModelIndexList &indexes) const
{
    if (!draggedEntriesWriter)
        return nullptr;
    // The view hands every cell of the rows, split rows among them, in selection order.
    std::vector<int> rowsOfEntries;
    QSet<int> seen;
    for (const QModelIndex &index : indexes)
        if (index.isValid() && !index.parent().isValid() && index.row() < rows.size() &&
            !seen.contains(index.row())) {
            seen.insert(index.row());
            rowsOfEntries.push_back(index.row());
        }
    std::sort(rowsOfEntries.begin(), rowsOfEntries.end());
    QList<TLMAccountEntry *> dragged;
    dragged.reserve(qsizetype(rowsOfEntries.size()));
    for (const int row : rowsOfEntries)
        dragged.append(rows[row].get());
    if (dragged.isEmpty())
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    draggedEntriesWriter(dragged, *data);
    if (data->formats().isEmpty())
        return nullptr;
    return data.release();
}

Qt::DropActions TLMAccountEntryOutlineViewController::supportedDragActions() const
{
    return draggedEntriesWriter ? Qt::MoveAction : Qt::IgnoreAction;
}

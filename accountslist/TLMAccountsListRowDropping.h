// What the accounts list asks its window when the user drags the list's own rows (accounts, smart
// folders, folders) within it: to write the dragged rows into the drag's pasteboard as the drag
// begins, where a drop proposed over the list would land (or whether it is refused), and to make
// the move. A place in the list is the item whose children the drop goes among (the root for no
// item) and the child index; -1 means onto the item itself.
#pragma once

#include "accountslist/TLMAccountsListItem.h"

#include <QObject>

#include <optional>

class QMimeData;

struct TLMAccountsListDropTarget
{
    TLMAccountsListItem item; // std::monostate: the root
    int childIndex = -1;
};

inline bool operator==(const TLMAccountsListDropTarget &a, const TLMAccountsListDropTarget &b)
{
    return a.item == b.item && a.childIndex == b.childIndex;
}

class TLMAccountsListRowDropping : public QObject
{
public:
    using QObject::QObject;

    // Writes the dragged items into the pasteboard; false: the drag does not begin.
    virtual bool writeRows(const QList<TLMAccountsListItem> &items, QMimeData &pasteboard) = 0;
    // Where the drop of the pasteboard's rows proposed at `proposed` lands; nothing: refused.
    // `source` is the drag's source (null for a drag from outside the program).
    virtual std::optional<TLMAccountsListDropTarget>
    validateRowDrop(const QMimeData &pasteboard, const QObject *source,
                    const TLMAccountsListDropTarget &proposed) = 0;
    // Makes the move; true when the rows moved.
    virtual bool acceptRowDrop(const QMimeData &pasteboard, const QObject *source,
                               const TLMAccountsListDropTarget &proposed) = 0;
};

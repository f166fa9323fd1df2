// What the window asks of the register on screen when it writes the entries the user expanded or
// collapsed: the outline, the row that shows an entry, and which of the entry's stored expansion
// flags belongs to this register.
#pragma once

#include <QModelIndex>

#include <memory>

class QTreeView;
class TLMAccountEntry;

class TLMRegisterOutline
{
public:
    enum class Kind { entryList, reconcileList, allAccountsEntries };

    virtual ~TLMRegisterOutline() = default;
    virtual QTreeView *outlineView() const = 0;
    // Invalid when the register shows no row for the entry (filtered out, say).
    virtual QModelIndex indexForEntry(const TLMAccountEntry &entry) const = 0;
    virtual Kind kind() const = 0;
};

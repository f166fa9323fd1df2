// What a merge decided for each record kind: the keys of the incoming records to add, to replace
// and to remove, in the order the classification found them. Currencies are keyed by their code,
// every other kind by its identifier.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "sync/TLMMergeKinds.h"

#include <QString>

#include <array>
#include <vector>

struct TLMMergeKey
{
    QVUIID idee;
    // The currency code; null for the other kinds.
    QString code;
};

inline bool operator==(const TLMMergeKey &a, const TLMMergeKey &b)
{
    return a.idee == b.idee && a.code == b.code;
}

struct TLMMergeDecisionLists
{
    std::vector<TLMMergeKey> newKeys;
    std::vector<TLMMergeKey> changedKeys;
    std::vector<TLMMergeKey> removedKeys;
};

struct TLMMergeDecisions
{
    TLMMergeDecisions()
    {
        // Room for a large register's entries from the start; the other kinds stay small.
        for (auto &lists : kinds) {
            const std::size_t room = &lists == &of(TLMMergeKind::entries) ? 10000 : 500;
            lists.newKeys.reserve(room);
            lists.changedKeys.reserve(room);
            lists.removedKeys.reserve(room);
        }
    }

    TLMMergeDecisionLists &of(TLMMergeKind kind) { return kinds[static_cast<int>(kind)]; }
    const TLMMergeDecisionLists &of(TLMMergeKind kind) const { return kinds[static_cast<int>(kind)]; }

    std::array<TLMMergeDecisionLists, TLMMergeKindCount> kinds;
};

#pragma once

// Several lists of entries (the members' lists of All Accounts) as one list in the order of
// TLMAccountEntry::dateIsGreaterThan, exactly as a stable sort of the lists joined one after the
// other would give it: entries of equal keys stay in their joined order. Each entry is read once,
// for its keys, whether it has split lines, and the list's own reference to it, so that a register
// of every account costs one walk over its entries instead of one to join them, one to sort and
// more to learn what a register needs of them.

#include "model/entries/TLMAccountEntry.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct TLMEntriesInDateOrder
{
    QList<std::shared_ptr<TLMAccountEntry>> entries;
    // One flag an entry, in the same order: whether it has split lines.
    std::vector<uint8_t> withLines;
    // The balance revision before the entries were read: what was read holds while it stays.
    uint64_t revision = 0;
};

// The entries of `lists` in date order; none when a list holds a null entry. When they come out as
// exactly the entries of `previous` in its order (a register filled again with nothing moved), the
// answer shares the data of `previous`: taking a reference to each entry and giving one back when
// the list is let go would read every entry twice more.
std::optional<TLMEntriesInDateOrder>
TLMMergeEntriesInDateOrder(const QList<QList<std::shared_ptr<TLMAccountEntry>>> &lists,
                           const QList<std::shared_ptr<TLMAccountEntry>> *previous = nullptr);

// The order of the last merge, kept: the same lists (the same data, as many entries each) at the
// same balance revision hold the same entries with the same dates, identifiers and split lines,
// so they merge into the same order without reading an entry. A list that is changed gets new
// data or moves the revision. The lists are not held: a member's list stays free to change in
// place.
class TLMEntryDateMergeKept
{
public:
    TLMEntryDateMergeKept();
    ~TLMEntryDateMergeKept();
    TLMEntryDateMergeKept(const TLMEntryDateMergeKept &) = delete;
    TLMEntryDateMergeKept &operator=(const TLMEntryDateMergeKept &) = delete;

    // As TLMMergeEntriesInDateOrder().
    std::optional<TLMEntriesInDateOrder> merge(const QList<QList<std::shared_ptr<TLMAccountEntry>>> &lists,
                                               const QList<std::shared_ptr<TLMAccountEntry>> *previous);

private:
    struct Kept;
    std::unique_ptr<Kept> m_kept;
};

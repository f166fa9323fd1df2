// The keys go into rows of integers, sorted as a stable sort orders them (TLMIntegerKeyRows): the
// members' lists mostly come each in date order already, which the rows find and merge run with
// run; a list out of order is sorted with the rest.
#include "model/entries/TLMAccountEntryDateMerge.h"

#include "model/entries/TLMEntryBalanceRevision.h"
#include "model/records/TLMIntegerKeyRows.h"

#include <cstddef>

namespace {

using Entry = TLMAccountEntry;

// A 32-bit integer as a word whose unsigned order is the integer's order.
uint64_t orderedWord(int32_t value)
{
    return uint32_t(value) ^ 0x80000000u;
}

// Where each entry's reference lies in its list, in joined order: kept for the next merge on the
// thread, unless larger than a quarter million entries need (fresh memory costs a fault a page).
using Sources = std::vector<const std::shared_ptr<Entry> *>;

void keep(Sources &sources)
{
    if (sources.capacity() > (size_t(1) << 18))
        sources = {};
}

// Asks for the lines of what the walk reads of an entry: its date, split lines and identifier lie
// in its first 80 bytes, past the table pointer and account of its first 16.
void prefetch(const Entry *entry)
{
    constexpr uintptr_t line = 64, from = 16, to = 80;
    const auto at = reinterpret_cast<uintptr_t>(entry);
    for (uintptr_t fetched = (at + from) & ~(line - 1); fetched < at + to; fetched += line)
        __builtin_prefetch(reinterpret_cast<const void *>(fetched));
}


// The joined positions of the entries in date order, with each one's split-line flag in that order.
struct Order
{
    std::vector<uint32_t> positions;
    std::vector<uint8_t> withLines;
    uint64_t revision = 0;
};

size_t countOf(const QList<QList<std::shared_ptr<Entry>>> &lists)
{
    size_t count = 0;
    for (const auto &list : lists)
        count += size_t(list.size());
    return count;
}

// Reads every entry once, for its keys and split lines, and sorts the keys; none for a null entry.
std::optional<Order> readOrder(const QList<QList<std::shared_ptr<Entry>>> &lists, size_t count)
{
    Order order;
    order.revision = TLMEntryBalanceRevision();
    if (count == 0)
        return order;
    std::vector<uint8_t> withLines(count);
    TLMIntegerKeyRows rows(count, 3);
    // Far enough ahead to cover a wait on memory; a list's last few are not fetched ahead.
    constexpr qsizetype ahead = 16;
    size_t i = 0;
    for (const auto &list : lists) {
        const std::shared_ptr<Entry> *items = list.constData();
        const qsizetype size = list.size();
        for (qsizetype at = 0; at < size; ++at, ++i) {
            if (at + ahead < size && items[at + ahead])
                prefetch(items[at + ahead].get());
            const Entry *entry = items[at].get();
            if (!entry)
                return std::nullopt;
            // The members themselves, as dateIsGreaterThan reads them.
            const QVUIID idee = entry->Entry::idee();
            uint64_t *row = rows.row(i);
            row[0] = orderedWord(entry->date());
            row[1] = orderedWord(idee.creator);
            row[2] = orderedWord(idee.number);
            withLines[i] = !entry->splitLineItems().isEmpty();
        }
    }
    const uint64_t *positions = rows.sortedPositions(false);
    order.positions.assign(positions, positions + count);
    order.withLines.resize(count);
    for (size_t place = 0; place < count; ++place)
        order.withLines[place] = withLines[positions[place]];
    return order;
}

// The entries in the order, sharing the data of `previous` when it holds exactly them.
TLMEntriesInDateOrder place(const QList<QList<std::shared_ptr<Entry>>> &lists, size_t count, const Order &order,
                            const QList<std::shared_ptr<Entry>> *previous)
{
    TLMEntriesInDateOrder merged;
    merged.revision = order.revision;
    merged.withLines = order.withLines;
    if (count == 0)
        return merged;
    thread_local Sources sources;
    if (sources.size() < count)
        sources.resize(count);
    size_t i = 0;
    for (const auto &list : lists)
        for (const std::shared_ptr<Entry> &item : list)
            sources[i++] = &item;
    const std::vector<uint32_t> &positions = order.positions;
    // The same entries in the same order as `previous`: its data is shared, and no entry's count
    // of users is touched, neither here nor when the one list left is let go.
    if (previous && size_t(previous->size()) == count) {
        const std::shared_ptr<Entry> *was = previous->constData();
        size_t at = 0;
        while (at < count && was[at] == *sources[positions[at]])
            ++at;
        if (at == count) {
            merged.entries = *previous;
            keep(sources);
            return merged;
        }
    }
    // Each reference taken counts a user more just before its entry: asked for ahead too.
    constexpr size_t ahead = 16;
    merged.entries = QList<std::shared_ptr<Entry>>(qsizetype(count), nullptr);
    std::shared_ptr<Entry> *items = merged.entries.data();
    for (size_t at = 0; at < count; ++at) {
        if (at + ahead < count)
            __builtin_prefetch(reinterpret_cast<const char *>(sources[positions[at + ahead]]->get()) - 8, 1);
        items[at] = *sources[positions[at]];
    }
    keep(sources);
    return merged;
}

} // namespace

std::optional<TLMEntriesInDateOrder>
TLMMergeEntriesInDateOrder(const QList<QList<std::shared_ptr<TLMAccountEntry>>> &lists,
                           const QList<std::shared_ptr<TLMAccountEntry>> *previous)
{
    const size_t count = countOf(lists);
    const std::optional<Order> order = readOrder(lists, count);
    if (!order)
        return std::nullopt;
    return place(lists, count, *order, previous);
}

struct TLMEntryDateMergeKept::Kept
{
    std::vector<std::pair<const void *, qsizetype>> lists;
    Order order;
};

TLMEntryDateMergeKept::TLMEntryDateMergeKept() = default;
TLMEntryDateMergeKept::~TLMEntryDateMergeKept() = default;

std::optional<TLMEntriesInDateOrder>
TLMEntryDateMergeKept::merge(const QList<QList<std::shared_ptr<TLMAccountEntry>>> &lists,
                             const QList<std::shared_ptr<TLMAccountEntry>> *previous)
{
    std::vector<std::pair<const void *, qsizetype>> identity;
    identity.reserve(size_t(lists.size()));
    for (const auto &list : lists)
        identity.emplace_back(list.constData(), list.size());
    const size_t count = countOf(lists);
    if (!m_kept || m_kept->lists != identity || m_kept->order.revision != TLMEntryBalanceRevision()) {
        m_kept.reset();
        std::optional<Order> order = readOrder(lists, count);
        if (!order)
            return std::nullopt;
        m_kept = std::make_unique<Kept>(Kept{std::move(identity), std::move(*order)});
    }
    return place(lists, count, m_kept->order, previous);
}

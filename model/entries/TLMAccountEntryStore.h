// Where the program's entries live, and the summary kept of each beside the others.
//
// A walk over the selected entries of a large register (every tenth of 100,000, say) that tests
// only their flags, category and whether they are split would otherwise read one cache line of
// each entry, scattered over tens of megabytes: it waits on memory for nearly every entry. The
// store makes entries in blocks of large aligned chunks, and keeps for each chunk a dense array of
// small summaries (those facts of the entry in each block) that the entry writes whenever it
// changes them. Whoever holds an entry's address finds its summary by arithmetic on the address,
// without reading the entry: the summaries of a whole register fill a few hundred kilobytes.
//
// An entry made elsewhere (on the stack, or by std::make_shared) has no summary: `summaryOf`
// answers null and the reader reads the entry itself.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

// What a walk over many entries tests without reading them.
struct TLMAccountEntrySummary
{
    int32_t entryFlags = 0;
    QVUIID category;
    // Whether the entry holds split lines (its split flag may say otherwise in a damaged row).
    bool hasSplitLines = false;
};

namespace TLMAccountEntryStore {

// The size of a block: an entry and the counts of its shared pointer, made together. A test
// checks that an entry made by TLMAccountEntry::make still fits.
constexpr std::size_t blockSize = 336;

// A block of `blockSize` bytes; null when no chunk could be had. Thread-safe.
void *allocateBlock();
// Gives back a block that allocateBlock answered. Thread-safe.
void deallocateBlock(void *block);
namespace detail {

// A chunk is one aligned stretch of blocks. Its address is found from any address inside it by
// masking, and it is known to be one of the store's by its place in a table, so that a summary is
// found without reading the block. Each chunk's summaries are a separate array: placed in the
// chunks, at the same offset in each, they would all fall into the same few sets of the caches.
constexpr std::size_t chunkSize = std::size_t(2) << 20;

// The chunks, placed by their address with linear probing; a slot once set is never changed, and
// its summaries are in place before its chunk's address is, so readers need no lock. Three
// quarters full, the store makes no more chunks.
struct ChunkSlot
{
    std::atomic<std::uintptr_t> chunk{0};
    TLMAccountEntrySummary *summaries = nullptr;
};
constexpr std::size_t tableSize = 8192;
extern std::array<ChunkSlot, tableSize> chunkTable;

inline std::size_t slotOf(std::uintptr_t chunk)
{
    return (chunk / chunkSize) & (tableSize - 1);
}

} // namespace detail

// The summary of the block that holds `address`; null when the address is in no block of the
// store. Reads no memory of the block itself. Inline: a walk asks it for every entry.
inline TLMAccountEntrySummary *summaryOf(const void *address)
{
    using namespace detail;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t chunk = at & ~std::uintptr_t(chunkSize - 1);
    for (std::size_t slot = slotOf(chunk); address; slot = (slot + 1) & (tableSize - 1)) {
        const ChunkSlot &entry = chunkTable[slot];
        const std::uintptr_t found = entry.chunk.load(std::memory_order_acquire);
        if (found == chunk)
            return entry.summaries + (at - chunk) / blockSize;
        if (found == 0)
            break;
    }
    return nullptr;
}

// summaryOf for a walk over many entries, most of them in the chunk of the one before: the last
// chunk found is asked first.
class SummaryReader
{
public:
    TLMAccountEntrySummary *summaryOf(const void *address)
    {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        const std::uintptr_t chunk = at & ~std::uintptr_t(detail::chunkSize - 1);
        if (chunk != m_chunk || !m_summaries) {
            TLMAccountEntrySummary *found = TLMAccountEntryStore::summaryOf(address);
            if (!found)
                return nullptr;
            m_chunk = chunk;
            m_summaries = found - (at - chunk) / blockSize;
        }
        return m_summaries + (at - chunk) / blockSize;
    }

private:
    std::uintptr_t m_chunk = 0;
    TLMAccountEntrySummary *m_summaries = nullptr;
};

// How many blocks are in use and how many the chunks hold, for tests. The blocks a thread took
// ahead for its next entries count as in use until it ends.
std::size_t blocksInUse();
std::size_t blocksMade();

} // namespace TLMAccountEntryStore

// An allocator for std::allocate_shared that puts an object and its counts in one block of the
// store when they fit, elsewhere on the heap when they do not or the store has no room.
template <class T> struct TLMAccountEntryAllocator
{
    using value_type = T;

    TLMAccountEntryAllocator() = default;
    template <class U> TLMAccountEntryAllocator(const TLMAccountEntryAllocator<U> &) {}

    T *allocate(std::size_t count)
    {
        if constexpr (sizeof(T) <= TLMAccountEntryStore::blockSize && alignof(T) <= 16) {
            if (count == 1) {
                if (void *block = TLMAccountEntryStore::allocateBlock())
                    return static_cast<T *>(block);
            }
        }
        return static_cast<T *>(::operator new(count * sizeof(T)));
    }
    void deallocate(T *object, std::size_t count)
    {
        if (TLMAccountEntryStore::summaryOf(object))
            TLMAccountEntryStore::deallocateBlock(object);
        else
            ::operator delete(object, count * sizeof(T));
    }

    template <class U> bool operator==(const TLMAccountEntryAllocator<U> &) const { return true; }
};

#include "model/entries/TLMAccountEntryStore.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <tuple>

#include <sys/mman.h>

namespace TLMAccountEntryStore {

std::array<detail::ChunkSlot, detail::tableSize> detail::chunkTable{};

namespace {

using detail::chunkSize;
using detail::slotOf;
using detail::tableSize;
constexpr std::size_t blocksPerChunk = chunkSize / blockSize;
static_assert(blockSize % 16 == 0, "blocks keep the alignment that operator new gives");

struct FreeBlock
{
    FreeBlock *next;
};

// What the allocating threads share, under the lock.
struct Blocks
{
    std::mutex lock;
    FreeBlock *freeBlocks = nullptr;
    char *newest = nullptr; // the chunk that blocks are still cut from
    std::size_t cut = 0;    // blocks cut from it so far
    std::size_t chunks = 0;
    std::size_t inUse = 0;
};

Blocks &blocks()
{
    // Never destroyed: entries may be let go of while the program exits.
    static Blocks *shared = new Blocks;
    return *shared;
}

// A new chunk, entered in the table with its summaries; null when memory or the table is out
// of room.
char *newChunk(Blocks &state)
{
    if (state.chunks >= tableSize / 4 * 3)
        return nullptr;
    auto *chunk = static_cast<char *>(std::aligned_alloc(chunkSize, chunkSize));
    auto *summaries = new (std::nothrow) TLMAccountEntrySummary[blocksPerChunk];
    if (!chunk || !summaries) {
        std::free(chunk);
        delete[] summaries;
        return nullptr;
    }
    // A chunk is one huge page where the system offers them: its first use costs one page fault
    // rather than one per 4 KiB, which a large document's first open would otherwise pay some
    // thousand times over. Only advice: without it the chunk is used as it is.
    std::ignore = madvise(chunk, chunkSize, MADV_HUGEPAGE);
    const auto address = reinterpret_cast<std::uintptr_t>(chunk);
    std::size_t slot = slotOf(address);
    while (detail::chunkTable[slot].chunk.load(std::memory_order_relaxed) != 0)
        slot = (slot + 1) & (tableSize - 1);
    detail::chunkTable[slot].summaries = summaries;
    detail::chunkTable[slot].chunk.store(address, std::memory_order_release);
    ++state.chunks;
    return chunk;
}

// One block for the caller, under the lock; null when no chunk could be had.
void *takeBlock(Blocks &state)
{
    if (FreeBlock *reused = state.freeBlocks) {
        state.freeBlocks = reused->next;
        ++state.inUse;
        return reused;
    }
    if (!state.newest || state.cut == blocksPerChunk) {
        char *chunk = newChunk(state);
        if (!chunk)
            return nullptr;
        state.newest = chunk;
        state.cut = 0;
    }
    ++state.inUse;
    return state.newest + blockSize * state.cut++;
}

// Blocks a thread took from the shared state a run at a time and has not used yet: threads that
// make many entries side by side (a document's registers read at once) would otherwise wait on the
// lock for every entry, and write the summaries of neighbouring blocks in turn. They count as in
// use until the thread ends, which gives them back.
constexpr int blocksPerRun = 256;

struct ThreadBlocks
{
    FreeBlock *unused = nullptr;
    int count = 0;

    ~ThreadBlocks()
    {
        if (!unused)
            return;
        Blocks &state = blocks();
        const std::lock_guard guard(state.lock);
        while (FreeBlock *block = unused) {
            unused = block->next;
            block->next = state.freeBlocks;
            state.freeBlocks = block;
            --state.inUse;
        }
    }
};

thread_local ThreadBlocks threadBlocks;

} // namespace

void *allocateBlock()
{
    ThreadBlocks &local = threadBlocks;
    if (!local.unused) {
        Blocks &state = blocks();
        const std::lock_guard guard(state.lock);
        // Kept in the order they were taken, so that entries made one after another lie one after
        // another in the chunk, as they did when each block was taken alone.
        FreeBlock **end = &local.unused;
        for (; local.count < blocksPerRun; ++local.count) {
            auto *block = static_cast<FreeBlock *>(takeBlock(state));
            if (!block)
                break;
            block->next = nullptr;
            *end = block;
            end = &block->next;
        }
    }
    FreeBlock *block = local.unused;
    if (!block)
        return nullptr;
    local.unused = block->next;
    --local.count;
    return block;
}

void deallocateBlock(void *block)
{
    Blocks &state = blocks();
    const std::lock_guard guard(state.lock);
    auto *freed = static_cast<FreeBlock *>(block);
    freed->next = state.freeBlocks;
    state.freeBlocks = freed;
    --state.inUse;
}

std::size_t blocksInUse()
{
    Blocks &state = blocks();
    const std::lock_guard guard(state.lock);
    return state.inUse;
}

std::size_t blocksMade()
{
    Blocks &state = blocks();
    const std::lock_guard guard(state.lock);
    return state.chunks * blocksPerChunk;
}

} // namespace TLMAccountEntryStore

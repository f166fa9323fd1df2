#pragma once

// Walks over every entry of a large register wait on memory, one entry at a time: an entry is
// rarely in the cache after another account was shown. Asking for the entries a few steps ahead
// lets the waits overlap. An entry's date, identifier, amount and lists lie in its first 128 bytes,
// which a heap block aligned to 16 bytes spreads over two or three cache lines.

#include "model/entries/TLMAccountEntry.h"

// How far ahead a walk asks: far enough to cover a wait on memory, near enough to stay cached.
constexpr qsizetype TLMAccountEntryReadAhead = 16;

inline void TLMPrefetchAccountEntry(const TLMAccountEntry *entry)
{
    const auto *bytes = reinterpret_cast<const char *>(entry);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + 127);
}

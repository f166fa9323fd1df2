// Rows of integer keys, sorted as a stable sort compares them: key by key, each smaller first (or,
// reversed, each larger first), and rows equal on every key in the order they came. The register
// sorts read each entry's keys into a row once and put the entries in the rows' order.
//
// Sorting packs each row into one to six 64-bit words. A key that is the same in every row
// decides nothing and is left out; the others take the bits their range needs, from the top of a
// word down and never split between two words, so that comparing the words in turn compares the
// keys in turn. A key's top value (all bits set) takes the place just past the key's next largest
// value, so that a key that puts some rows after all others (entries that are no checks, after the
// checks' numbers) is no wider than the others' range. The row's position takes the lowest bits
// of the last word. The words are then sorted a digit at a time, from the lowest key bit up, each
// pass keeping the order of words with equal digits (a radix sort): rows equal on every key keep
// the order of their positions.
//
// Rows that come as a few runs each in order already (the joined lists of several accounts, each
// in date order) are merged instead: their packed words, which carry their keys and are never
// equal, run with run.
//
// The buffers are kept for the next rows on the same thread: a register is sorted again and
// again, and fresh memory costs a fault on every page, more than the sort spends on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TLMIntegerKeyRows
{
public:
    static constexpr int maximumKeys = 5;
    // The value of a key that sorts after every other value of that key.
    static constexpr uint64_t top = ~uint64_t(0);

    // `count` rows of `keyCount` keys (1 … maximumKeys), to be filled through row().
    TLMIntegerKeyRows(size_t count, int keyCount);
    ~TLMIntegerKeyRows();
    TLMIntegerKeyRows(const TLMIntegerKeyRows &) = delete;
    TLMIntegerKeyRows &operator=(const TLMIntegerKeyRows &) = delete;

    uint64_t *row(size_t index) { return m_keys.data() + index * size_t(m_keyCount); }

    // Sorts the rows; answers their former positions (0 … count - 1) in sorted order, valid as
    // long as the rows.
    const uint64_t *sortedPositions(bool reversed);

private:
    size_t m_count;
    int m_keyCount;
    std::vector<uint64_t> m_keys;
    std::vector<uint64_t> m_records;
    std::vector<uint64_t> m_spare;
};

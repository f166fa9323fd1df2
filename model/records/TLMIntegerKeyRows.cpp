#include "model/records/TLMIntegerKeyRows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <numeric>
#include <utility>

namespace {

constexpr int maximumWords = TLMIntegerKeyRows::maximumKeys + 1;

// Where a key, or the position, goes in a row's words.
struct Place
{
    int word = -1; // -1: the same in every row, left out
    int shift = 0;
    uint64_t smallest = std::numeric_limits<uint64_t>::max();
    uint64_t largest = 0;
    bool reversed = false;

    // The key's largest possible value stands just past the next largest one (see the header).
    uint64_t bits(uint64_t value) const
    {
        value = std::min(value, largest);
        return (reversed ? largest - value : value - smallest) << shift;
    }
};

struct Layout
{
    std::array<Place, TLMIntegerKeyRows::maximumKeys> keys;
    Place position;
    int wordCount = 0;
    // Each word's lowest bit that belongs to a key; 64 for a word of the position alone.
    std::array<int, maximumWords> lowestKeyBit;
};

// Each key's smallest and largest value. The key count is the loop's own, so that the ranges stay
// in registers.
template <int KeyCount> void findRanges(const uint64_t *rows, size_t count, Layout &layout)
{
    std::array<uint64_t, KeyCount> smallest, largest, belowTop;
    smallest.fill(std::numeric_limits<uint64_t>::max());
    largest.fill(0);
    // One past the largest value below the top one, where a top value is placed; 0 when there is
    // none (the unsigned sum wraps the top value to 0).
    belowTop.fill(0);
    for (size_t i = 0; i < count; ++i) {
        for (int key = 0; key < KeyCount; ++key) {
            const uint64_t value = rows[i * KeyCount + size_t(key)];
            smallest[key] = std::min(smallest[key], value);
            largest[key] = std::max(largest[key], value);
            belowTop[key] = std::max(belowTop[key], value + 1);
        }
    }
    for (int key = 0; key < KeyCount; ++key) {
        Place &keyPlace = layout.keys[key];
        keyPlace.largest = largest[key] == TLMIntegerKeyRows::top ? belowTop[key] : largest[key];
        keyPlace.smallest = std::min(smallest[key], keyPlace.largest);
    }
}

Layout layOut(const uint64_t *rows, size_t count, int keyCount, bool reversed)
{
    Layout layout;
    static_assert(TLMIntegerKeyRows::maximumKeys == 5);
    using FindRanges = void (*)(const uint64_t *, size_t, Layout &);
    constexpr FindRanges findRangesOf[] = {findRanges<1>, findRanges<2>, findRanges<3>, findRanges<4>,
                                           findRanges<5>};
    findRangesOf[keyCount - 1](rows, count, layout);
    layout.position.smallest = 0;
    layout.position.largest = count - 1;
    layout.lowestKeyBit.fill(64);
    int usedBits = 64;
    const auto place = [&](Place &place) {
        const int bits = std::bit_width(place.largest - place.smallest);
        if (bits == 0)
            return false;
        if (usedBits + bits > 64) {
            ++layout.wordCount;
            usedBits = 0;
        }
        usedBits += bits;
        place.word = layout.wordCount - 1;
        place.shift = 64 - usedBits;
        return true;
    };
    for (int key = 0; key < keyCount; ++key) {
        Place &keyPlace = layout.keys[key];
        keyPlace.reversed = reversed;
        if (place(keyPlace))
            layout.lowestKeyBit[keyPlace.word] = keyPlace.shift;
    }
    place(layout.position);
    return layout;
}

void grow(std::vector<uint64_t> &buffer, size_t size)
{
    if (buffer.size() < size)
        buffer.resize(size);
}

// The lowest bit of word `word` from which the records still need sorting. In their present order
// they may already be in order by the word's lower keys (a register listed by identifier is in
// the order of the identifier that breaks its ties): passes over those bits would leave them as
// they are. Records equal in those bits are in the order of the words sorted before, so each two
// neighbours need only be in order in those bits. 64 when the word needs no sorting at all.
template <int WordCount> int unsortedFrom(const uint64_t *words, size_t count, int word, const Layout &layout)
{
    const int lowest = layout.lowestKeyBit[word];
    // The candidates, most bits first: the word's top, then where each of its keys starts (keys
    // are placed from the top down), each masking the key bits below it.
    std::array<int, TLMIntegerKeyRows::maximumKeys + 1> bounds;
    int boundCount = 0;
    bounds[boundCount++] = 64;
    for (const Place &place : layout.keys) {
        if (place.word == word && place.shift > lowest)
            bounds[boundCount++] = place.shift;
    }
    for (int bound = 0; bound < boundCount; ++bound) {
        const uint64_t mask = (bounds[bound] == 64 ? ~uint64_t(0) : (uint64_t(1) << bounds[bound]) - 1) &
                              ~((uint64_t(1) << lowest) - 1);
        const uint64_t *before = words + word, *end = words + count * WordCount;
        const uint64_t *after = before + WordCount;
        while (after < end && (*before & mask) <= (*after & mask)) {
            before = after;
            after += WordCount;
        }
        if (after >= end)
            return bounds[bound];
    }
    return lowest;
}

// Packs the rows of KeyCount keys into records of WordCount words.
template <int WordCount, int KeyCount>
void pack(const uint64_t *rows, size_t count, const Layout &layout, uint64_t *words)
{
    std::array<Place, KeyCount> places;
    std::copy_n(layout.keys.begin(), KeyCount, places.begin());
    const Place position = layout.position;
    for (size_t i = 0; i < count; ++i) {
        std::array<uint64_t, WordCount> record = {};
        for (int key = 0; key < KeyCount; ++key) {
            if (places[key].word >= 0)
                record[places[key].word] |= places[key].bits(rows[i * KeyCount + size_t(key)]);
        }
        record[position.word] |= position.bits(i);
        std::copy_n(record.begin(), WordCount, words + i * WordCount);
    }
}

// Packs the rows into records of WordCount words, sorts them, and writes the positions in sorted
// order over the first words of `rows`.
template <int WordCount>
void sortRecords(uint64_t *rows, size_t count, int keyCount, const Layout &layout,
                 std::vector<uint64_t> &records, std::vector<uint64_t> &spare)
{
    grow(records, count * WordCount);
    grow(spare, count * WordCount);
    uint64_t *words = records.data(), *other = spare.data();
    using Pack = void (*)(const uint64_t *, size_t, const Layout &, uint64_t *);
    constexpr Pack packOf[] = {pack<WordCount, 1>, pack<WordCount, 2>, pack<WordCount, 3>, pack<WordCount, 4>,
                               pack<WordCount, 5>};
    packOf[keyCount - 1](rows, count, layout, words);

    // Least significant digit first, each word's key bits that are not yet in order in passes of
    // digits as even as they come, up to 11 bits (8 for few rows). One reading counts the digits
    // of every pass of a word; a pass in which every record has the same digit changes nothing
    // and is skipped.
    const int largestDigit = count < 4096 ? 8 : 11;
    std::vector<size_t> counts;
    for (int word = WordCount - 1; word >= 0; --word) {
        if (layout.lowestKeyBit[word] == 64)
            continue;
        const int lowest = unsortedFrom<WordCount>(words, count, word, layout);
        if (lowest == 64)
            continue;
        const int passes = (64 - lowest + largestDigit - 1) / largestDigit;
        const int digitBits = (64 - lowest + passes - 1) / passes;
        const size_t digits = size_t(1) << digitBits;
        const uint64_t mask = digits - 1;
        counts.assign(size_t(passes) * digits, 0);
        for (size_t i = 0; i < count; ++i) {
            const uint64_t value = words[i * WordCount + word] >> lowest;
            for (int pass = 0; pass < passes; ++pass)
                ++counts[size_t(pass) * digits + (value >> (pass * digitBits) & mask)];
        }
        for (int pass = 0; pass < passes; ++pass) {
            size_t *starts = counts.data() + size_t(pass) * digits;
            if (std::find(starts, starts + digits, count) != starts + digits)
                continue;
            size_t start = 0;
            for (size_t digit = 0; digit < digits; ++digit)
                start += std::exchange(starts[digit], start);
            const int shift = lowest + pass * digitBits;
            for (size_t i = 0; i < count; ++i) {
                const uint64_t *record = words + i * WordCount;
                std::copy_n(record, WordCount, other + starts[record[word] >> shift & mask]++ * WordCount);
            }
            std::swap(words, other);
        }
    }

    const Place &position = layout.position;
    const uint64_t mask = ~uint64_t(0) >> (64 - std::bit_width(count - 1));
    for (size_t i = 0; i < count; ++i)
        rows[i] = words[i * WordCount + position.word] >> position.shift & mask;
}

// Rows that come as a few runs already in order, as the joined lists of several accounts do (each
// list in date order), are merged rather than sorted: neighbouring runs are merged in pairs, pass
// after pass, the left one first among equal rows, which keeps the order of a stable sort. Past
// this many runs the digit passes of the sort cost less than the merge's passes.
constexpr size_t mergedRuns = 64;

// Whether the row at `b` sorts before the row at `a`: key by key, each smaller first (larger when
// reversed); false for equal rows, so that the earlier stays first.
template <int KeyCount> bool before(const uint64_t *rows, uint64_t b, uint64_t a, bool reversed)
{
    const uint64_t *rowA = rows + a * KeyCount, *rowB = rows + b * KeyCount;
    for (int key = 0; key < KeyCount; ++key) {
        if (rowA[key] != rowB[key])
            return reversed ? rowB[key] > rowA[key] : rowB[key] < rowA[key];
    }
    return false;
}

// Where each run of rows in order starts, and the row count last; empty when there are more runs
// than are merged.
template <int KeyCount> std::vector<size_t> runStarts(const uint64_t *rows, size_t count, bool reversed)
{
    std::vector<size_t> starts{0};
    for (size_t i = 1; i < count; ++i) {
        if (before<KeyCount>(rows, i, i - 1, reversed)) {
            if (starts.size() == mergedRuns)
                return {};
            starts.push_back(i);
        }
    }
    starts.push_back(count);
    return starts;
}

// The positions of the rows in order, merged from the runs that start at `starts`, in one of the
// two buffers; null when the rows come in too many runs.
template <int KeyCount>
const uint64_t *mergedPositions(const uint64_t *rows, size_t count, bool reversed, std::vector<uint64_t> &one,
                                std::vector<uint64_t> &other)
{
    std::vector<size_t> starts = runStarts<KeyCount>(rows, count, reversed);
    if (starts.empty())
        return nullptr;
    grow(one, count);
    grow(other, count);
    uint64_t *from = one.data(), *to = other.data();
    std::iota(from, from + count, uint64_t(0));
    while (starts.size() > 2) {
        std::vector<size_t> merged{0};
        size_t run = 0;
        // std::merge takes the left run's row among equal ones.
        const auto sortsBefore = [rows, reversed](uint64_t b, uint64_t a) {
            return before<KeyCount>(rows, b, a, reversed);
        };
        for (; run + 2 < starts.size(); run += 2) {
            std::merge(from + starts[run], from + starts[run + 1], from + starts[run + 1], from + starts[run + 2],
                       to + starts[run], sortsBefore);
            merged.push_back(starts[run + 2]);
        }
        // An odd run out waits for the next pass.
        if (run + 1 < starts.size()) {
            std::copy(from + starts[run], from + count, to + starts[run]);
            merged.push_back(count);
        }
        std::swap(from, to);
        starts = std::move(merged);
    }
    return from;
}

// The buffers a thread keeps between two sorts; any larger than this (8 MiB, the keys of a
// register of a quarter million entries) is given back.
constexpr size_t keptWords = size_t(1) << 20;

struct KeptBuffers
{
    std::vector<uint64_t> keys;
    std::vector<uint64_t> records;
    std::vector<uint64_t> spare;
};
thread_local KeptBuffers keptBuffers;

std::vector<uint64_t> take(std::vector<uint64_t> &kept)
{
    return std::exchange(kept, {});
}

void giveBack(std::vector<uint64_t> &kept, std::vector<uint64_t> &buffer)
{
    if (buffer.capacity() <= keptWords && buffer.capacity() > kept.capacity())
        kept = std::move(buffer);
}

} // namespace

TLMIntegerKeyRows::TLMIntegerKeyRows(size_t count, int keyCount)
    : m_count(count), m_keyCount(keyCount), m_keys(take(keptBuffers.keys)),
      m_records(take(keptBuffers.records)), m_spare(take(keptBuffers.spare))
{
    grow(m_keys, std::max<size_t>(count * size_t(m_keyCount), 1));
}

TLMIntegerKeyRows::~TLMIntegerKeyRows()
{
    giveBack(keptBuffers.keys, m_keys);
    giveBack(keptBuffers.records, m_records);
    giveBack(keptBuffers.spare, m_spare);
}

const uint64_t *TLMIntegerKeyRows::sortedPositions(bool reversed)
{
    if (m_count < 2) {
        m_keys[0] = 0;
        return m_keys.data();
    }
    using Merged =
        const uint64_t *(*)(const uint64_t *, size_t, bool, std::vector<uint64_t> &, std::vector<uint64_t> &);
    constexpr Merged mergedByKeyCount[] = {mergedPositions<1>, mergedPositions<2>, mergedPositions<3>,
                                           mergedPositions<4>, mergedPositions<5>};
    if (const uint64_t *merged =
            mergedByKeyCount[m_keyCount - 1](m_keys.data(), m_count, reversed, m_records, m_spare))
        return merged;
    const Layout layout = layOut(m_keys.data(), m_count, m_keyCount, reversed);
    using SortRecords =
        void (*)(uint64_t *, size_t, int, const Layout &, std::vector<uint64_t> &, std::vector<uint64_t> &);
    constexpr SortRecords byWordCount[maximumWords] = {sortRecords<1>, sortRecords<2>, sortRecords<3>,
                                                       sortRecords<4>, sortRecords<5>, sortRecords<6>};
    byWordCount[layout.wordCount - 1](m_keys.data(), m_count, m_keyCount, layout, m_records, m_spare);
    return m_keys.data();
}

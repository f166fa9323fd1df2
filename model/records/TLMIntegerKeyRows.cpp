#include "model/records/TLMIntegerKeyRows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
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
    // Reversed, every bit of the key's width: its bits turned over run the other way.
    uint64_t flip = 0;

    // The key's largest possible value stands just past the next largest one (see the header).
    // A key left out gives 0 (every value is `smallest`, or the top one just past it).
    uint64_t bits(uint64_t value) const { return ((std::min(value, largest) - smallest) ^ flip) << shift; }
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
    std::array<uint64_t, KeyCount> smallest, largest;
    smallest.fill(std::numeric_limits<uint64_t>::max());
    largest.fill(0);
    for (const uint64_t *row = rows, *end = rows + count * KeyCount; row != end; row += KeyCount) {
#pragma GCC unroll 5
        for (int key = 0; key < KeyCount; ++key) {
            smallest[key] = std::min(smallest[key], row[key]);
            largest[key] = std::max(largest[key], row[key]);
        }
    }
    for (int key = 0; key < KeyCount; ++key) {
        Place &keyPlace = layout.keys[key];
        keyPlace.largest = largest[key];
        // A key that holds the top value: one past its largest value below the top, where the top
        // value is placed; 0 when there is none (the unsigned sum wraps the top value to 0).
        if (largest[key] == TLMIntegerKeyRows::top) {
            uint64_t belowTop = 0;
            for (size_t i = 0; i < count; ++i)
                belowTop = std::max(belowTop, rows[i * KeyCount + size_t(key)] + 1);
            keyPlace.largest = belowTop;
        }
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
    const auto place = [&](Place &place, bool turnedOver) {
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
        place.flip = turnedOver ? ~uint64_t(0) >> (64 - bits) : 0;
        return true;
    };
    for (int key = 0; key < keyCount; ++key) {
        Place &keyPlace = layout.keys[key];
        if (place(keyPlace, reversed))
            layout.lowestKeyBit[keyPlace.word] = keyPlace.shift;
    }
    place(layout.position, false);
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
    // A key left out gives 0, so that it may go to the first word instead of a test on each row.
    std::array<Place, KeyCount> places;
    std::copy_n(layout.keys.begin(), KeyCount, places.begin());
    for (Place &place : places)
        place.word = std::max(place.word, 0);
    const Place position = layout.position;
    for (size_t i = 0; i < count; ++i, rows += KeyCount, words += WordCount) {
        std::array<uint64_t, WordCount> record = {};
        record[position.word] = i << position.shift;
#pragma GCC unroll 5
        for (int key = 0; key < KeyCount; ++key) {
            if constexpr (WordCount == 1)
                record[0] |= places[key].bits(rows[key]);
            else
                record[places[key].word] |= places[key].bits(rows[key]);
        }
        std::copy_n(record.begin(), WordCount, words);
    }
}

// Rows that come as a few runs already in order, as the joined lists of several accounts do (each
// list in date order), are merged rather than sorted: neighbouring runs are merged in pairs, pass
// after pass. Past this many runs the digit passes of the sort cost less than the merge's passes.
constexpr size_t mergedRuns = 64;

// Whether record `b` sorts before record `a`. Records are never equal, each holding its row's
// position, so that their order is the stable order of the rows and any merge keeps it.
template <int WordCount> bool sortsBefore(const uint64_t *b, const uint64_t *a)
{
    for (int word = 0; word + 1 < WordCount; ++word) {
        if (b[word] != a[word])
            return b[word] < a[word];
    }
    return b[WordCount - 1] < a[WordCount - 1];
}

// Where each run of records in order starts, and the record count last; empty when there are more
// runs than are merged.
template <int WordCount> std::vector<size_t> runStarts(const uint64_t *words, size_t count)
{
    std::vector<size_t> starts{0};
    for (size_t i = 1; i < count; ++i) {
        if (sortsBefore<WordCount>(words + i * WordCount, words + (i - 1) * WordCount)) {
            if (starts.size() == mergedRuns)
                return {};
            starts.push_back(i);
        }
    }
    starts.push_back(count);
    return starts;
}

// Merges two runs of records into `to`.
template <int WordCount>
void mergeTwo(const uint64_t *left, const uint64_t *leftEnd, const uint64_t *right, const uint64_t *rightEnd,
              uint64_t *to)
{
    while (left != leftEnd && right != rightEnd) {
        // Neither run ends within this many records, which need no test of the ends.
        for (auto steps = std::min(leftEnd - left, rightEnd - right) / WordCount; steps > 0; --steps) {
            if (sortsBefore<WordCount>(right, left)) {
                std::copy_n(right, WordCount, to);
                right += WordCount;
            } else {
                std::copy_n(left, WordCount, to);
                left += WordCount;
            }
            to += WordCount;
        }
    }
    to = std::copy(left, leftEnd, to);
    std::copy(right, rightEnd, to);
}

// Merges the runs that start at `starts` (the count last), passing between the two buffers;
// answers the one that holds the merged records.
template <int WordCount> uint64_t *mergeRuns(uint64_t *words, uint64_t *other, std::vector<size_t> starts)
{
    const size_t count = starts.back();
    while (starts.size() > 2) {
        std::vector<size_t> merged{0};
        size_t run = 0;
        for (; run + 2 < starts.size(); run += 2) {
            mergeTwo<WordCount>(words + starts[run] * WordCount, words + starts[run + 1] * WordCount,
                                words + starts[run + 1] * WordCount, words + starts[run + 2] * WordCount,
                                other + starts[run] * WordCount);
            merged.push_back(starts[run + 2]);
        }
        // An odd run out waits for the next pass.
        if (run + 1 < starts.size()) {
            std::copy(words + starts[run] * WordCount, words + count * WordCount, other + starts[run] * WordCount);
            merged.push_back(count);
        }
        std::swap(words, other);
        starts = std::move(merged);
    }
    return words;
}

// Sorts the records a digit at a time; answers the buffer that holds them sorted.
template <int WordCount>
uint64_t *radixSort(uint64_t *words, uint64_t *other, size_t count, const Layout &layout)
{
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
    return words;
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

    std::vector<size_t> starts = runStarts<WordCount>(words, count);
    words = starts.empty() ? radixSort<WordCount>(words, other, count, layout)
                           : mergeRuns<WordCount>(words, other, std::move(starts));

    const Place &position = layout.position;
    const uint64_t mask = ~uint64_t(0) >> (64 - std::bit_width(count - 1));
    for (size_t i = 0; i < count; ++i)
        rows[i] = words[i * WordCount + position.word] >> position.shift & mask;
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
    const Layout layout = layOut(m_keys.data(), m_count, m_keyCount, reversed);
    using SortRecords =
        void (*)(uint64_t *, size_t, int, const Layout &, std::vector<uint64_t> &, std::vector<uint64_t> &);
    constexpr SortRecords byWordCount[maximumWords] = {sortRecords<1>, sortRecords<2>, sortRecords<3>,
                                                       sortRecords<4>, sortRecords<5>, sortRecords<6>};
    byWordCount[layout.wordCount - 1](m_keys.data(), m_count, m_keyCount, layout, m_records, m_spare);
    return m_keys.data();
}

// A table from 64-bit keys (identifiers, addresses) to small values whose look-up costs a few
// instructions and a probe or two. Commands that remove or move thousands of entries look up every
// entry of lists of 100,000; a QHash's hashing and buckets cost there several times the walk
// itself. Open addressing with linear probing, kept at most half full; key 0 marks a free slot, so
// its value is held aside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

template <typename Value> class QVIntegerKeyTable
{
public:
    QVIntegerKeyTable() = default;
    explicit QVIntegerKeyTable(std::size_t expected) { reserve(expected); }

    // Room for `expected` keys without growing, at most a quarter full: a look-up of a key that is
    // not there, the common one, then mostly ends at its first slot.
    void reserve(std::size_t expected)
    {
        std::size_t capacity = minimumCapacity;
        while (capacity < expected * 4)
            capacity *= 2;
        if (capacity > m_slots.size())
            rehash(capacity);
    }

    // Adds `key` with `value` when it is not there; the value held for it, and whether it was added.
    std::pair<Value *, bool> insert(std::uint64_t key, const Value &value)
    {
        if (key == 0) {
            const bool added = !m_zero.has_value();
            if (added) {
                m_zero = value;
                ++m_count;
            }
            return {&*m_zero, added};
        }
        if ((m_count + 1) * 2 > m_slots.size())
            rehash(m_slots.empty() ? minimumCapacity : m_slots.size() * 2);
        Slot &slot = m_slots[slotOf(key)];
        if (slot.key == key)
            return {&slot.value, false};
        slot = {key, value};
        ++m_count;
        return {&slot.value, true};
    }

    // The value held for `key`, or null.
    const Value *find(std::uint64_t key) const
    {
        if (key == 0)
            return m_zero ? &*m_zero : nullptr;
        if (m_count == 0)
            return nullptr;
        const Slot &slot = m_slots[slotOf(key)];
        return slot.key == key ? &slot.value : nullptr;
    }

    std::size_t size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

private:
    static constexpr std::size_t minimumCapacity = 16;

    struct Slot
    {
        std::uint64_t key = 0;
        [[no_unique_address]] Value value{};
    };

    // The slot that holds `key`, or the free one where it would go. Objects made one after another
    // lie at a fixed stride, which a multiplication alone gathers into runs of neighbouring slots:
    // the bits are mixed before and after it.
    std::size_t slotOf(std::uint64_t key) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::uint64_t bits = key;
        bits ^= bits >> 29;
        bits *= 0xBF58476D1CE4E5B9ull;
        bits ^= bits >> 32;
        std::size_t at = std::size_t(bits >> m_shift);
        while (m_slots[at].key != 0 && m_slots[at].key != key)
            at = (at + 1) & mask;
        return at;
    }

    void rehash(std::size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        m_shift = 64;
        for (std::size_t bits = capacity; bits > 1; bits /= 2)
            --m_shift;
        for (const Slot &slot : old)
            if (slot.key != 0)
                m_slots[slotOf(slot.key)] = slot;
    }

    std::vector<Slot> m_slots;
    std::optional<Value> m_zero;
    std::size_t m_count = 0;
    unsigned m_shift = 64;
};

// A set of pointers whose membership test costs a multiplication and a probe or two. The commands
// that remove or move thousands of entries test every entry of lists of 100,000 against the ones
// that go; a QSet's hashing and buckets cost there several times the walk itself. Open addressing
// with linear probing, kept at most half full; the null pointer is never a member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T> class QVPointerSet
{
public:
    QVPointerSet() = default;
    explicit QVPointerSet(std::size_t expected) { reserve(expected); }

    // Room for `expected` members without growing, at most a quarter full: a look-up of a
    // pointer that is no member, the common one, then mostly ends at its first slot.
    void reserve(std::size_t expected)
    {
        std::size_t capacity = minimumCapacity;
        while (capacity < expected * 4)
            capacity *= 2;
        if (capacity > m_slots.size())
            rehash(capacity);
    }

    // True when `pointer` was not a member before; null is never added.
    bool insert(const T *pointer)
    {
        if (!pointer)
            return false;
        if ((m_count + 1) * 2 > m_slots.size())
            rehash(m_slots.empty() ? minimumCapacity : m_slots.size() * 2);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = slotOf(pointer);; slot = (slot + 1) & mask) {
            if (m_slots[slot] == pointer)
                return false;
            if (!m_slots[slot]) {
                m_slots[slot] = pointer;
                ++m_count;
                return true;
            }
        }
    }

    bool contains(const T *pointer) const
    {
        if (m_count == 0 || !pointer)
            return false;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = slotOf(pointer);; slot = (slot + 1) & mask) {
            if (m_slots[slot] == pointer)
                return true;
            if (!m_slots[slot])
                return false;
        }
    }

    std::size_t size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

private:
    static constexpr std::size_t minimumCapacity = 16;

    // Fibonacci hashing: the multiplication spreads the address's middle bits, which differ
    // between objects, into the top bits the slot is taken from.
    std::size_t slotOf(const T *pointer) const
    {
        return std::size_t((uint64_t(reinterpret_cast<uintptr_t>(pointer)) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    void rehash(std::size_t capacity)
    {
        std::vector<const T *> old(capacity, nullptr);
        old.swap(m_slots);
        m_shift = 64;
        for (std::size_t bits = capacity; bits > 1; bits /= 2)
            --m_shift;
        m_count = 0;
        for (const T *pointer : old)
            if (pointer)
                insert(pointer);
    }

    std::vector<const T *> m_slots;
    std::size_t m_count = 0;
    unsigned m_shift = 64;
};

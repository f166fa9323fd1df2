// A set of pointers whose membership test costs a few instructions and a probe or two, for the
// commands that test every entry of lists of 100,000 against the ones that go. The null pointer is
// never a member.
#pragma once

#include "foundation/collections/QVIntegerKeyTable.h"

#include <cstdint>

template <typename T> class QVPointerSet
{
public:
    QVPointerSet() = default;
    explicit QVPointerSet(std::size_t expected) : m_table(expected) {}

    void reserve(std::size_t expected) { m_table.reserve(expected); }
    // True when `pointer` was not a member before; null is never added.
    bool insert(const T *pointer) { return pointer && m_table.insert(keyOf(pointer), {}).second; }
    bool contains(const T *pointer) const { return pointer && m_table.find(keyOf(pointer)); }
    std::size_t size() const { return m_table.size(); }
    bool isEmpty() const { return m_table.isEmpty(); }

private:
    struct Member
    {
    };
    static std::uint64_t keyOf(const T *pointer) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer)); }

    QVIntegerKeyTable<Member> m_table;
};

// Hands out the record identifiers of one creator, counting up. When the counter passes the
// largest 32-bit number it asks its delegate for a fresh start; without one it starts again at 0.
// Used on the main thread only, so it has no lock.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "foundation/identifiers/QVUIIDGeneratorDelegate.h"

class QVUIIDGenerator
{
public:
    QVUIIDGenerator() = default;
    QVUIIDGenerator(int32_t creator, int32_t counter);
    static QVUIIDGenerator initWithCreator(int32_t creator, int32_t counter) { return {creator, counter}; }

    void setCreator(int32_t creator) { m_creator = creator; }
    int32_t creator() const { return m_creator; }
    void setCounter(int32_t counter) { m_counter = counter; }
    int32_t counter() const { return m_counter; }
    int32_t savedCounter() const { return m_savedCounter; }

    QVUIID nextID();

    // An edit that may be abandoned saves the counter; cancelling restores it, so the numbers it
    // took are handed out again.
    void saveCounter() { m_savedCounter = m_counter; }
    void restoreCounter() { m_counter = m_savedCounter; }

    // Not owned.
    QVUIIDGeneratorDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVUIIDGeneratorDelegate *delegate) { m_delegate = delegate; }

private:
    int32_t m_creator = QVUIIDNullCreator;
    int32_t m_counter = 0;
    int32_t m_savedCounter = 0;
    QVUIIDGeneratorDelegate *m_delegate = nullptr;
};

#include "foundation/identifiers/QVUIIDGenerator.h"

QVUIIDGenerator::QVUIIDGenerator(int32_t creator, int32_t counter)
    : m_creator(creator), m_counter(counter), m_savedCounter(counter)
{
}

QVUIID QVUIIDGenerator::nextID()
{
    const QVUIID result = QVUIIDMake(m_creator, m_counter);
    // The counter wraps at 32 bits; a negative counter means the numbers of this creator are used up.
    m_counter = int32_t(uint32_t(m_counter) + 1u);
    if (m_counter < 0) {
        if (m_delegate)
            m_delegate->UIIDGeneratorDidResetCounter(this);
        if (m_counter < 0)
            m_counter = 0;
    }
    return result;
}

/*
 * Collects received bytes in a fixed array, keeps the places past m_count zero, and can shed bytes
 * from the front one at a time.
 */
#include "device/ReceiveBuffer.h"

namespace device {

bool ReceiveBuffer::append(char byte)
{
    if (isFull())
        return false;
    m_bytes.at(m_count) = byte;
    ++m_count;
    return true;
}

void ReceiveBuffer::clear()
{
    m_bytes.fill(0);
    m_count = 0;
}

void ReceiveBuffer::dropFirst()
{
    if (m_count < 2) {
        clear();
        return;
    }
    for (std::size_t i = 1; i < m_count; ++i)
        m_bytes.at(i - 1) = m_bytes.at(i);
    --m_count;
    m_bytes.at(m_count) = 0;
}

}

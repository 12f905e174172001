#pragma once

#include "device/DeviceProtocol.h"

#include <QByteArrayView>

#include <array>
#include <cstddef>

namespace device {

// The bytes received since the last clear. It holds at most kReceiveBufferSize bytes; every
// access goes through checked indices, so a fault shows up as an exception, not as a byte
// written past the end.
class ReceiveBuffer {
public:
    static constexpr std::size_t kCapacity = kReceiveBufferSize;

    int count() const { return static_cast<int>(m_count); }
    bool isFull() const { return m_count == kCapacity; }
    char last() const { return m_bytes.at(m_count - 1); }
    QByteArrayView bytes() const { return {m_bytes.data(), static_cast<qsizetype>(m_count)}; }

    // False (and the byte dropped) when the buffer is full.
    bool append(char byte);
    // Empties the buffer and zeroes every byte.
    void clear();
    // Drops the first byte and moves the others one place forward; with fewer than two bytes
    // the buffer becomes empty.
    void dropFirst();

private:
    std::array<char, kCapacity> m_bytes{};
    std::size_t m_count = 0;
};

}

#pragma once

#include "remote/RemoteProtocol.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

namespace remote {

// The bytes received from the served client and not yet taken as a request. It holds at most
// kReceiveBufferSize bytes; when more come, the oldest are dropped first, so a line that never
// ends keeps only its newest bytes.
class ReceiveBuffer {
public:
    static constexpr qsizetype kCapacity = kReceiveBufferSize;

    // Empties the buffer and zeroes its bytes.
    void clear();

    // Appends the bytes, in parts of at most kCapacity, dropping the oldest held bytes to make room.
    void append(QByteArrayView bytes);

    // Cuts out the bytes before the first carriage return and drops that carriage return;
    // nothing when no carriage return is held.
    std::optional<QByteArray> takeRequest();

    qsizetype heldLength() const { return m_held; }
    QByteArrayView held() const;

private:
    void appendPart(QByteArrayView part);
    void dropFront(qsizetype count);
    // Every copy into or inside the buffer goes through here, so none can reach past its end.
    char *at(qsizetype from, qsizetype count);

    std::array<char, kCapacity> m_bytes{};
    qsizetype m_held = 0;
};

}

/*
 * Keeps the held bytes packed at the front of a fixed array, with m_held as their count. Appending
 * writes behind them; taking a request or making room shifts the rest down to offset 0, so the
 * oldest byte is always first.
 */
#include "remote/ReceiveBuffer.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace remote {

void ReceiveBuffer::clear()
{
    m_bytes.fill('\0');
    m_held = 0;
}

void ReceiveBuffer::append(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qsizetype partLength = std::min(bytes.size(), kCapacity);
        appendPart(bytes.first(partLength));
        bytes = bytes.sliced(partLength);
    }
}

std::optional<QByteArray> ReceiveBuffer::takeRequest()
{
    const qsizetype end = held().indexOf(kTerminator);
    if (end < 0)
        return std::nullopt;
    // Copied out before dropFront moves later bytes over it; a lone carriage return gives an empty
    // request, not nullopt.
    QByteArray request(at(0, end), end);
    dropFront(end + 1);
    return request;
}

QByteArrayView ReceiveBuffer::held() const
{
    return QByteArrayView(m_bytes.data(), m_held);
}

void ReceiveBuffer::appendPart(QByteArrayView part)
{
    // With 1000 bytes held and 100 arriving, 76 are dropped and the buffer ends full at 1024.
    const qsizetype overflow = m_held + part.size() - kCapacity;
    if (overflow > 0)
        dropFront(overflow);
    std::memcpy(at(m_held, part.size()), part.data(), static_cast<size_t>(part.size()));
    m_held += part.size();
}

void ReceiveBuffer::dropFront(qsizetype count)
{
    const qsizetype kept = m_held - count;
    // The two ranges can overlap, which memcpy does not allow.
    std::memmove(at(0, kept), at(count, kept), static_cast<size_t>(kept));
    m_held = kept;
}

char *ReceiveBuffer::at(qsizetype from, qsizetype count)
{
    // An empty range at the very end passes, as when a full buffer is dropped whole.
    if (from < 0 || count < 0 || from + count > kCapacity)
        qFatal("Receive buffer access %lld+%lld outside its %lld bytes", static_cast<long long>(from),
               static_cast<long long>(count), static_cast<long long>(kCapacity));
    return m_bytes.data() + from;
}

}

#include "remote/ServedClient.h"

#include "remote/KeepAlive.h"
#include "remote/RemoteProtocol.h"

#include <QTcpSocket>

#include <array>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>

#include <cerrno>
#endif

namespace {

// Peeks at the socket without taking anything: 0 bytes is the end of the client's stream, and
// an error other than "nothing yet" is a connection reset or lost. The socket is non-blocking,
// so nothing waits here.
bool streamEnded(qintptr descriptor)
{
    char byte = 0;
#ifdef Q_OS_WIN
    const int peeked = ::recv(SOCKET(descriptor), &byte, 1, MSG_PEEK);
    return peeked == 0 || (peeked < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK);
#else
    const ssize_t peeked = ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
#endif
}

}

ServedClient::ServedClient(QTcpSocket *socket, QObject *parent) : QObject(parent), m_socket(socket)
{
    m_socket->setParent(this);
    // Each answer leaves in one write; without this Nagle's algorithm would hold it back.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    remote::enableKeepAlive(m_socket->socketDescriptor(),
                            {remote::kKeepAliveIdleSeconds, remote::kKeepAliveIntervalSeconds, remote::kKeepAliveProbes});
    m_duplicate = remote::SocketDuplicate::of(m_socket->socketDescriptor());
}

bool ServedClient::isExecuting() const
{
    return m_phase == Phase::Executing || m_phase == Phase::ExecutingMore || m_phase == Phase::ExecutingGone;
}

// Read in buffer-sized parts, so a burst larger than the buffer drops its oldest bytes first.
// Nothing the connection sent counts once it showed an HTTP request, neither the offending line
// nor what came with it.
ServedClient::Arrival ServedClient::storeArrival()
{
    std::array<char, remote::ReceiveBuffer::kCapacity> part;
    qint64 length = m_socket->read(part.data(), qint64(part.size()));
    while (length > 0) {
        const QByteArrayView bytes(part.data(), length);
        if (m_crossProtocolScanner.feed(bytes)) {
            m_receiveBuffer.clear();
            return Arrival::CrossProtocol;
        }
        m_receiveBuffer.append(bytes);
        length = m_socket->read(part.data(), qint64(part.size()));
    }
    return Arrival::Stored;
}

bool ServedClient::beginRequest()
{
    std::optional<QByteArray> request = m_receiveBuffer.takeRequest();
    if (!request)
        return false;
    m_request = std::move(*request);
    m_phase = Phase::Executing;
    return true;
}

void ServedClient::noteArrival()
{
    if (m_phase == Phase::Executing)
        m_phase = Phase::ExecutingMore;
}

void ServedClient::noteLeft()
{
    if (isExecuting())
        m_phase = Phase::ExecutingGone;
}

ServedClient::Phase ServedClient::endRequest()
{
    const Phase ended = m_phase;
    m_request.clear();
    m_phase = Phase::Waiting;
    return ended;
}

void ServedClient::noteLeaving()
{
    m_phase = Phase::Leaving;
}

bool ServedClient::answer(const QByteArray &answer)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        if (m_duplicate)
            m_duplicate->send(answer);
        return true;
    }
    m_socket->write(answer);
    m_socket->flush();
    return m_socket->bytesToWrite() <= remote::kUnsentReplyLimit;
}

bool ServedClient::hasClosed() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0 &&
           streamEnded(m_socket->socketDescriptor());
}

void ServedClient::abort()
{
    m_duplicate.reset();
    m_socket->abort();
}

// Also called while the socket reports its own disconnection, when there is nothing left to close.
void ServedClient::silence()
{
    m_duplicate.reset();
    m_socket->disconnect(this);
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
}

/*
 * Gathers incoming bytes through the socket's signals and cuts answers out of them, while the
 * waits keep the shared event loop running.
 */
#include "tests/remote/TestClient.h"

#include "tests/support/WaitUntil.h"

#include <QHostAddress>

TestClient::TestClient()
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
    QObject::connect(&m_socket, &QTcpSocket::connected, [this] { m_everConnected = true; });
}

bool TestClient::connectTo(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return testsupport::waitUntil([this] { return m_everConnected; }, 10000);
}

void TestClient::send(QByteArrayView bytes)
{
    m_socket.write(bytes.data(), bytes.size());
    // write() only queues the bytes; waiting hands them to the system now, so successive sends are
    // not gathered in the socket's buffer.
    if (isConnected())
        m_socket.waitForBytesWritten(10000);
}

std::optional<QByteArray> TestClient::nextReply(int timeoutMs)
{
    if (!testsupport::waitUntil([this] { return m_received.contains('\r'); }, timeoutMs))
        return std::nullopt;
    const qsizetype end = m_received.indexOf('\r');
    QByteArray reply = m_received.first(end);
    // From "IDLE\rSC" this takes "IDLE", removes five bytes and leaves "SC" for later.
    m_received.remove(0, end + 1);
    return reply;
}

bool TestClient::waitClosed(int timeoutMs)
{
    return testsupport::waitUntil([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                                  timeoutMs);
}

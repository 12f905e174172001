#pragma once

#include <QByteArray>
#include <QTcpSocket>

#include <optional>

// A remote-control client for tests, running on the test's own thread: every wait processes
// events, so the server in the same thread keeps working.
class TestClient {
public:
    TestClient();

    // True once the connection was made, even if the server closed it again at once.
    bool connectTo(quint16 port);
    void send(QByteArrayView bytes);
    // The next answer without its carriage return, or nothing when none came in time.
    std::optional<QByteArray> nextReply(int timeoutMs = 10000);
    // Bytes received and not yet taken as an answer.
    QByteArray unread() const { return m_received; }
    bool waitClosed(int timeoutMs = 10000);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void disconnect() { m_socket.abort(); }
    qintptr descriptor() const { return m_socket.socketDescriptor(); }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_everConnected = false;
};

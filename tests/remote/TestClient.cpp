#include "TestClient.h"

#include "WaitUntil.h"

#include <QHostAddress>

TestClient::TestClient()
{
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
    QObject::connect(&socket_, &QTcpSocket::connected, [this] { everConnected_ = true; });
}

bool TestClient::connectTo(quint16 port)
{
    socket_.connectToHost(QHostAddress::LocalHost, port);
    return testsupport::waitUntil([this] { return everConnected_; }, 10000);
}

void TestClient::send(QByteArrayView bytes)
{
    socket_.write(bytes.data(), bytes.size());
    if (isConnected())
        socket_.waitForBytesWritten(10000);
}

std::optional<QByteArray> TestClient::nextReply(int timeoutMs)
{
    if (!testsupport::waitUntil([this] { return received_.contains('\r'); }, timeoutMs))
        return std::nullopt;
    const qsizetype end = received_.indexOf('\r');
    QByteArray reply = received_.first(end);
    received_.remove(0, end + 1);
    return reply;
}

bool TestClient::waitClosed(int timeoutMs)
{
    return testsupport::waitUntil([this] { return socket_.state() == QAbstractSocket::UnconnectedState; },
                                  timeoutMs);
}

/*
 * Checks on Windows that keep-alive is switched on for an accepted loopback connection and that an
 * invalid socket is reported as a failure.
 */
#include "remote/KeepAlive.h"

#include "tests/support/WaitUntil.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <winsock2.h>

namespace {

TEST(KeepAliveWindowsTest, ConnectedSocketGetsTheProbes)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    ASSERT_TRUE(testsupport::waitUntil([&] { return listener.hasPendingConnections(); }));
    QTcpSocket *accepted = listener.nextPendingConnection();

    const qintptr descriptor = accepted->socketDescriptor();
    ASSERT_TRUE(remote::enableKeepAlive(descriptor, {10, 5, 3}));

    BOOL on = FALSE;
    int size = sizeof on;
    // Asks the system itself instead of relying on the returned true. Only the on switch is read
    // back, not the three numbers passed above.
    ASSERT_EQ(0, ::getsockopt(SOCKET(descriptor), SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char *>(&on), &size));
    EXPECT_TRUE(on);
}

TEST(KeepAliveWindowsTest, InvalidSocketIsReported)
{
    EXPECT_FALSE(remote::enableKeepAlive(qintptr(INVALID_SOCKET), {10, 5, 3}));
}

}

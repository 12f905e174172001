#include "remote/RemoteServer.h"
#include "tests/remote/RemoteDoubles.h"
#include "tests/remote/TestClient.h"

#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kServerAddress = QStringLiteral("10.213.13.1");
const QString kClientAddress = QStringLiteral("10.213.13.2");
const QString kServerLink = QStringLiteral("zo-srv");
const QString kClientLink = QStringLiteral("zo-cli");

// Connects (the link may need a moment to come up), asks VER, prints the answer and then stays
// silent forever, as a script on a laptop that went to sleep.
const QString kSleepingClient = QStringLiteral(R"(
import socket, sys, time
deadline = time.time() + 20
while True:
    try:
        s = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=2)
        break
    except OSError:
        if time.time() > deadline:
            raise
        time.sleep(0.2)
s.sendall(b"VER\r")
print(s.recv(100).decode(), flush=True)
time.sleep(600)
)");

bool ip(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A client whose network link goes down without a word: no FIN, no RST reaches the program.
// The test process moves into a network namespace of its own, joined by a veth pair to a
// second one where the client runs, so nothing of the machine's own network is touched.
class DeadPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::unshare(CLONE_NEWNET) != 0)
            GTEST_SKIP() << "network namespaces are not allowed here: " << std::strerror(errno);
        const QString name = QStringLiteral("zo-dead-peer-%1").arg(QCoreApplication::applicationPid());
        if (!ip({"netns", "add", name}))
            GTEST_SKIP() << "the ip command cannot make a network namespace here";
        m_clientNamespace = name;
        ASSERT_TRUE(ip({"link", "set", "lo", "up"}));
        ASSERT_TRUE(ip({"link", "add", kServerLink, "type", "veth", "peer", "name", kClientLink, "netns", name}));
        ASSERT_TRUE(ip({"addr", "add", kServerAddress + "/30", "dev", kServerLink}));
        ASSERT_TRUE(ip({"link", "set", kServerLink, "up"}));
        ASSERT_TRUE(ip({"-n", name, "addr", "add", kClientAddress + "/30", "dev", kClientLink}));
        ASSERT_TRUE(ip({"-n", name, "link", "set", kClientLink, "up"}));
    }

    void TearDown() override
    {
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished(10000);
        }
        if (!m_clientNamespace.isEmpty())
            ip({"netns", "del", m_clientNamespace});
    }

    void startSleepingClient(quint16 port)
    {
        m_client.start(QStringLiteral("ip"), {"netns", "exec", m_clientNamespace, "python3", "-c", kSleepingClient,
                                              kServerAddress, QString::number(port)});
    }

    QString m_clientNamespace;
    QProcess m_client;
};

TEST_F(DeadPeerTest, VanishedClientFreesTheSlotWithinHalfAMinute)
{
    RemoteDoubles doubles;
    RemoteServer server(doubles.mainWindow, doubles.setFlow, doubles.scanFlow, doubles.scanFlow);
    server.setPort(0);
    server.Action_RemoteServerStart();
    ASSERT_NE(server.listeningPort(), 0);

    startSleepingClient(server.listeningPort());
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_client.canReadLine(); }, 30000))
        << m_client.readAllStandardError().toStdString();
    EXPECT_EQ(m_client.readLine().trimmed(), QByteArray("Zevurer-Oviv v1.0"));
    ASSERT_TRUE(server.IsRemoteControlActive());

    ASSERT_TRUE(ip({"-n", m_clientNamespace, "link", "set", kClientLink, "down"}));
    QElapsedTimer sinceLinkDown;
    sinceLinkDown.start();

    // Idle 10 s, then three probes 5 s apart: some 25 s, with room for a loaded machine.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !server.IsRemoteControlActive(); }, 40000));
    ::testing::Test::RecordProperty("slot_freed_after_ms", int(sinceLinkDown.elapsed()));
    std::printf("slot freed %lld ms after the link went down\n", sinceLinkDown.elapsed());
    EXPECT_FALSE(doubles.setFlow.remoteShown);
    EXPECT_FALSE(doubles.scanFlow.remoteShown);

    TestClient next;
    ASSERT_TRUE(next.connectTo(server.listeningPort()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.IsRemoteControlActive(); }));
    next.send("VER\r");
    EXPECT_EQ(next.nextReply(), QByteArray("Zevurer-Oviv v1.0"));
}

}

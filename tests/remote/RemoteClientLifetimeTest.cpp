#include "remote/KeepAlive.h"
#include "remote/RemoteProtocol.h"
#include "remote/ServedClient.h"
#include "tests/remote/RemoteServerFixture.h"

#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTimer>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <functional>
#include <utility>

namespace {

// How the served client goes away while its request runs.
enum class Leaving { Abort, HalfClose };

// One row of the table: the request, how its client leaves, and what must be logged and answered
// afterwards.
struct LeavingCase {
    const char *name;
    QByteArray request;
    Leaving leaving;
    // What the panel action the request runs does before it waits on the instrument.
    std::function<void(RemoteDoubles &)> slowAction;
    // Logged when the action's wait is over.
    QString completedCall;
    // Calls expected once the client is gone and its request finished.
    QStringList endCalls;
    // The request's answer.
    QByteArray answer;
};

// The fixture is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ClientLeavingMidRequest : public RemoteServerFixture, public ::testing::WithParamInterface<LeavingCase> {};

// A half close goes straight to the descriptor: SHUT_WR tells the server that no more requests
// will come but leaves the client able to read its answer.
void leave(TestClient &client, Leaving leaving)
{
    if (leaving == Leaving::Abort)
        client.disconnect();
    else
        ::shutdown(int(client.descriptor()), SHUT_WR);
}

// The client goes while the panel waits on the instrument, so the server sees the departure in
// the middle of the request.
TEST_P(ClientLeavingMidRequest, RequestRunsToItsEndAndTheSlotIsFreedAfterIt)
{
    const LeavingCase &c = GetParam();
    auto client = servedClient();
    bool stillServedDuringTheRequest = false;
    c.slowAction(doubles);
    // Only the request's own action waits; what runs after it is over answers at once.
    bool waited = false;
    const auto answerAfterLeaving = [&](const RemoteDone &done) {
        if (std::exchange(waited, true)) {
            done();
            return;
        }
        leave(*client, c.leaving);
        QTimer::singleShot(200, &server, [&, done] {
            stillServedDuringTheRequest = server.IsRemoteControlActive();
            doubles.log.calls << c.completedCall;
            done();
        });
    };
    doubles.setFlow.answer = answerAfterLeaving;
    doubles.scanFlow.answer = answerAfterLeaving;
    doubles.log.calls.clear();

    client->send(c.request + '\r');

    ASSERT_TRUE(testsupport::waitUntil([this] { return !server.IsRemoteControlActive(); }));
    EXPECT_TRUE(stillServedDuringTheRequest) << "the slot is held until the request is done";
    const qsizetype completed = doubles.log.calls.indexOf(c.completedCall);
    ASSERT_GE(completed, 0);
    EXPECT_EQ(doubles.log.calls.mid(completed + 1), c.endCalls);
    EXPECT_FALSE(doubles.scanFlow.running);
    // A client that only shut down its sending side still reads its answer.
    if (c.leaving == Leaving::HalfClose) {
        EXPECT_EQ(client->nextReply(), c.answer);
    }

    auto next = servedClient();
    next->send("VER\r");
    EXPECT_EQ(next->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
    expectSilence(*next);
}

void slowGo(RemoteDoubles &d)
{
    d.setFlow.onGo = [&d] { d.setFlow.makes("SETC OK", {}, {}); };
}

void slowReset(RemoteDoubles &d)
{
    d.setFlow.onReset = [&d] { d.setFlow.makes("RESET OK", {}, {}); };
}

// The scan is running once the start is over; the departure must still stop it.
void slowScanStart(RemoteDoubles &d)
{
    d.scanFlow.onScan = [&d] {
        d.scanFlow.running = true;
        d.scanFlow.makes("SCAN OK", {}, {});
    };
}

// STOP waits for the scan to end.
void slowStop(RemoteDoubles &d)
{
    d.scanFlow.running = true;
    d.scanFlow.onStop = [&d] {
        const bool wasRunning = d.scanFlow.running;
        d.scanFlow.running = false;
        d.scanFlow.makes(wasRunning ? "STOP OK" : "STOP FAIL", {}, {});
    };
}

const QStringList kRemoteModeEnds{"set.Disable", "scan.Disable"};
// The scan is stopped before the panels leave remote mode. Only ScanStart expects this list; after
// StopWait the scan has already ended, so no second scan.Stop may appear.
const QStringList kScanStoppedThenRemoteModeEnds{"scan.Stop", "set.Disable", "scan.Disable"};

INSTANTIATE_TEST_SUITE_P(
    Requests, ClientLeavingMidRequest,
    ::testing::Values(LeavingCase{"Setc", "SETC,500.0,10.0", Leaving::Abort, slowGo, "go done", kRemoteModeEnds, {}},
                      LeavingCase{"SetcThenHalfClose", "SETC,500.0,10.0", Leaving::HalfClose, slowGo, "go done",
                                  kRemoteModeEnds, "SETC OK"},
                      LeavingCase{"Reset", "RESET", Leaving::Abort, slowReset, "reset done", kRemoteModeEnds, {}},
                      LeavingCase{"ResetThenHalfClose", "RESET", Leaving::HalfClose, slowReset, "reset done",
                                  kRemoteModeEnds, "RESET OK"},
                      LeavingCase{"ScanStart", "SCAN,500,510,10,1,0.5", Leaving::Abort, slowScanStart,
                                  "scan started", kScanStoppedThenRemoteModeEnds, {}},
                      LeavingCase{"StopWait", "STOP", Leaving::Abort, slowStop, "scan stopped", kRemoteModeEnds, {}}),
    [](const ::testing::TestParamInfo<LeavingCase> &info) { return std::string(info.param.name); });

using RemoteClientLifetimeTest = RemoteServerFixture;

// The client keeps sending and never reads: once the kernel's buffers are full the answers
// would pile up in the program. Each request arrives on its own, so each is answered; long
// answers fill the kernel's buffers (megabytes on loopback) in a moment.
TEST_F(RemoteClientLifetimeTest, ClientThatNeverReadsIsLetGoBeforeItsAnswersPassTheLimit)
{
    doubles.setFlow.onGo = [this] { doubles.setFlow.makes(QByteArray(16 * 1024, 'x'), {}, {}); };
    QTcpSocket client;
    client.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    client.setReadBufferSize(1);
    client.connectToHost(QHostAddress::LocalHost, server.listeningPort());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.IsRemoteControlActive(); }));
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);

    qint64 requests = 0;
    QDeadlineTimer deadline(60000);
    while (server.IsRemoteControlActive() && !deadline.hasExpired()) {
        if (client.state() == QAbstractSocket::ConnectedState && client.bytesToWrite() == 0) {
            client.write("SETC,1,2\r");
            ++requests;
        }
        QCoreApplication::processEvents();
    }

    ASSERT_FALSE(server.IsRemoteControlActive()) << "still served after " << requests << " requests";
    ::testing::Test::RecordProperty("requests_until_let_go", int(requests));
    // The client learns of it once it reads again.
    client.setReadBufferSize(0);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        client.readAll();
        return client.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(doubles.log.calls.mid(doubles.log.calls.size() - 2), (QStringList{"set.Disable", "scan.Disable"}));
    auto next = servedClient();
    next->send("VER\r");
    EXPECT_EQ(next->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
}

TEST_F(RemoteClientLifetimeTest, TakeBackLetsTheClientGoAndTurnsLaterOnesAwayUntilAllowedAgain)
{
    auto client = servedClient();
    doubles.log.calls.clear();

    server.takeBack();

    EXPECT_TRUE(client->waitClosed());
    EXPECT_FALSE(server.IsRemoteControlActive());
    EXPECT_FALSE(server.clientsAllowed());
    // Refuse instead of Disable: the panels learn that clients are kept out, not merely that one
    // has left.
    EXPECT_EQ(doubles.log.calls, (QStringList{"set.Refuse", "scan.Refuse"}));

    TestClient late;
    // The server goes on listening after a take-back, so connecting works and the refusal shows
    // only in the closing that follows.
    ASSERT_TRUE(late.connectTo(server.listeningPort()));
    late.send("VER\r");
    EXPECT_TRUE(late.waitClosed());
    EXPECT_EQ(late.unread(), QByteArray()) << "turned away like a second client, without a word";
    EXPECT_FALSE(server.IsRemoteControlActive());

    doubles.log.calls.clear();
    server.allowClients();
    // Allowing clients again moves the panels from refusing to plain local control, with nobody
    // connected yet.
    EXPECT_EQ(doubles.log.calls, (QStringList{"set.Disable", "scan.Disable"}));
    auto next = servedClient();
    next->send("VER\r");
    EXPECT_EQ(next->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
}

// Remote mode is a client held: one that left a scan running is held until the stop is over,
// so the next client finds the instrument at rest, and then freed, once.
TEST_F(RemoteClientLifetimeTest, ClientThatLeftAScanIsHeldUntilTheStopIsOverThenFreedOnce)
{
    auto client = servedClient();
    client->send("SCAN,500,510,10,1,0.5\r");
    ASSERT_EQ(client->nextReply(), QByteArray("SCAN OK"));
    const QList<ServedClient *> held = server.findChildren<ServedClient *>();
    ASSERT_EQ(held.size(), 1);
    int freed = 0;
    QObject::connect(held.first(), &QObject::destroyed, [&freed] { ++freed; });
    RemoteDone stopOver;
    doubles.scanFlow.answer = [&stopOver](const RemoteDone &over) { stopOver = over; };

    client->disconnect();
    ASSERT_TRUE(testsupport::waitUntil([&] { return bool(stopOver); }));
    TestClient early;
    ASSERT_TRUE(early.connectTo(server.listeningPort()));
    EXPECT_TRUE(early.waitClosed()) << "turned away while the scan is being stopped";
    // Outside an event loop of its own the test hands the server's deferred deletions over itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(server.IsRemoteControlActive());
    EXPECT_EQ(freed, 0);

    stopOver();
    EXPECT_FALSE(server.IsRemoteControlActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(server.findChildren<ServedClient *>().isEmpty());
    auto next = servedClient();
    next->send("VER\r");
    EXPECT_EQ(next->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
    EXPECT_EQ(freed, 1);
}

// A port probe just before a script: the probe connects and closes without a word, and the
// script connects at once, before the server has run at all, so the server meets the probe's
// connection already closed and the script's waiting behind it.
TEST_F(RemoteClientLifetimeTest, ClientConnectingTheMomentASilentOneClosedIsServed)
{
    enum class Close { Close, Reset, ShutDownSending };
    for (const Close close : {Close::Close, Close::Reset, Close::ShutDownSending}) {
        SCOPED_TRACE(int(close));
        doubles.log.calls.clear();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server.listeningPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(probe, 0);
        ASSERT_EQ(::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        if (close == Close::Reset) {
            const linger resetOnClose{1, 0};
            ::setsockopt(probe, SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
        }
        if (close == Close::ShutDownSending)
            ::shutdown(probe, SHUT_WR);
        else
            ::close(probe);

        TestClient script;
        ASSERT_TRUE(script.connectTo(server.listeningPort()));
        script.send("VER\r");
        EXPECT_EQ(script.nextReply(), QByteArray("Zevurer-Oviv v1.0"));
        EXPECT_TRUE(server.IsRemoteControlActive());
        EXPECT_EQ(doubles.log.calls, (QStringList{"set.Enable", "scan.Enable", "set.Disable", "scan.Disable",
                                                  "set.Enable", "scan.Enable"}));
        if (close == Close::ShutDownSending)
            ::close(probe);
        script.disconnect();
        ASSERT_TRUE(testsupport::waitUntil([this] { return !server.IsRemoteControlActive(); }));
    }
}

// The operator may answer the question while a remote request waits on the instrument.
TEST_F(RemoteClientLifetimeTest, TakeBackDuringARequestEndsRemoteModeOnceTheRequestIsDone)
{
    auto client = servedClient();
    bool goCompleted = false;
    doubles.setFlow.onGo = [&] { server.takeBack(); };
    doubles.setFlow.answer = [&](const RemoteDone &done) {
        QTimer::singleShot(100, &server, [&, done] {
            goCompleted = true;
            doubles.setFlow.makes("SETC OK", {}, {});
            done();
        });
    };
    doubles.log.calls.clear();

    client->send("SETC,500.0,10.0\r");

    ASSERT_TRUE(testsupport::waitUntil([this] { return !server.IsRemoteControlActive(); }));
    EXPECT_TRUE(goCompleted);
    EXPECT_TRUE(client->waitClosed());
    EXPECT_EQ(client->unread(), QByteArray());
    EXPECT_EQ(doubles.log.calls.mid(doubles.log.calls.size() - 2), (QStringList{"set.Refuse", "scan.Refuse"}));
}

TEST_F(RemoteClientLifetimeTest, RestartAllowsClientsAgain)
{
    server.takeBack();
    server.Action_RemoteServerStop();
    // Starting must lift the refusal by itself, as allowClients() is not called here.
    server.Action_RemoteServerStart();

    EXPECT_TRUE(server.clientsAllowed());
    auto client = servedClient();
    client->send("VER\r");
    EXPECT_EQ(client->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
}

// Every address of 127.0.0.0/8 is this machine; a server bound to one of them is not reachable
// on another, as it is not from the network.
TEST(RemoteListenAddressTest, ServerBoundToOneAddressIsReachableThereOnly)
{
    struct Case {
        QHostAddress listen;
        bool reachableOnSecondAddress;
    };
    const QHostAddress second(QStringLiteral("127.0.0.2"));
    for (const Case &c : {Case{QHostAddress::LocalHost, false}, Case{QHostAddress::Any, true}}) {
        SCOPED_TRACE(c.listen.toString().toStdString());
        RemoteDoubles doubles;
        RemoteServer server(doubles.mainWindow, doubles.setFlow, doubles.scanFlow, doubles.scanFlow);
        server.setListenAddress(c.listen);
        server.setPort(0);
        server.Action_RemoteServerStart();
        ASSERT_NE(server.listeningPort(), 0);

        QTcpSocket there;
        there.connectToHost(QHostAddress::LocalHost, server.listeningPort());
        EXPECT_TRUE(testsupport::waitUntil([&] { return server.IsRemoteControlActive(); }));
        there.abort();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !server.IsRemoteControlActive(); }));

        QTcpSocket elsewhere;
        elsewhere.connectToHost(second, server.listeningPort());
        const bool ended = testsupport::waitUntil([&] {
            return elsewhere.state() == QAbstractSocket::ConnectedState ||
                   elsewhere.state() == QAbstractSocket::UnconnectedState;
        });
        ASSERT_TRUE(ended);
        EXPECT_EQ(elsewhere.state() == QAbstractSocket::ConnectedState, c.reachableOnSecondAddress);
    }
}

int tcpOption(qintptr descriptor, int level, int name)
{
    // If getsockopt fails the value stays -1, which matches none of the expected settings.
    int value = -1;
    socklen_t length = sizeof value;
    ::getsockopt(int(descriptor), level, name, &value, &length);
    return value;
}

TEST(KeepAliveTest, ConnectedSocketGetsTheProbesAndTheDeadline)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    // The listener accepts through the event loop; before that nextPendingConnection() would
    // return null.
    ASSERT_TRUE(testsupport::waitUntil([&] { return listener.hasPendingConnections(); }));
    QTcpSocket *accepted = listener.nextPendingConnection();

    // The three numbers are the idle time and the interval in seconds, and the count of probes, as
    // the options read back below show.
    ASSERT_TRUE(remote::enableKeepAlive(accepted->socketDescriptor(), {10, 5, 3}));

    const qintptr descriptor = accepted->socketDescriptor();
    EXPECT_EQ(tcpOption(descriptor, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(tcpOption(descriptor, IPPROTO_TCP, TCP_KEEPIDLE), 10);
    EXPECT_EQ(tcpOption(descriptor, IPPROTO_TCP, TCP_KEEPINTVL), 5);
    EXPECT_EQ(tcpOption(descriptor, IPPROTO_TCP, TCP_KEEPCNT), 3);
    // This option is in milliseconds, unlike the two times above: 10 + 3 * 5 = 25 seconds. It
    // covers a peer that vanishes with data still unacknowledged, when keep-alive probes are not
    // sent.
    EXPECT_EQ(tcpOption(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT), 25000);
}

TEST(KeepAliveTest, ClosedDescriptorIsReported)
{
    // -1 is never an open descriptor, so setting the options must fail and the caller must hear of
    // it.
    EXPECT_FALSE(remote::enableKeepAlive(-1, {10, 5, 3}));
}

}

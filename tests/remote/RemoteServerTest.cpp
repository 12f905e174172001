/*
 * Talks to a running RemoteServer over real connections and checks what it answers and what it
 * asks of the panel doubles. A request ends with a carriage return and gets one reply; one client
 * is served at a time, and the panels are remote for as long as it is. The server works from this
 * thread's event loop, so tests wait with waitUntil() or processEventsFor() to let it run. The
 * later tests let curl or a Host header reach the port and expect the connection to close with no
 * command run.
 */
#include "tests/remote/RemoteServerFixture.h"

#include "tests/support/WaitUntil.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <vector>

namespace {

using RemoteServerTest = RemoteServerFixture;

TEST_F(RemoteServerTest, ConnectingClientTurnsBothPanelsRemoteAndLeavingTurnsThemBack)
{
    doubles.log.calls.clear();
    auto client = servedClient();
    EXPECT_EQ(doubles.log.calls, (QStringList{"set.Enable", "scan.Enable"}));

    client->disconnect();
    ASSERT_TRUE(testsupport::waitUntil([this] { return !server.IsRemoteControlActive(); }));
    EXPECT_EQ(doubles.log.calls, (QStringList{"set.Enable", "scan.Enable", "set.Disable", "scan.Disable"}));
}

TEST_F(RemoteServerTest, RequestSentOneByteAtATimeIsAnsweredOnce)
{
    auto client = servedClient();
    for (char byte : QByteArray("SETC, 500.0 ,10.0\r")) {
        client->send(QByteArrayView(&byte, 1));
        testsupport::processEventsFor(5);
    }

    EXPECT_EQ(client->nextReply(), QByteArray("SETC OK"));
    EXPECT_EQ(doubles.setFlow.text1, "500.0");
    EXPECT_EQ(doubles.setFlow.text2, "10.0");
    expectSilence(*client);
}

TEST_F(RemoteServerTest, ThousandRequestsInARowGetThousandAnswers)
{
    auto client = servedClient();
    for (int i = 0; i < 1000; ++i) {
        client->send("VER\r");
        ASSERT_EQ(client->nextReply(), QByteArray("Zevurer-Oviv v1.0")) << "request " << i;
    }
    expectSilence(*client);
}

TEST_F(RemoteServerTest, LineLongerThanTheBufferKeepsItsNewestBytes)
{
    auto client = servedClient();
    client->send(QByteArray(100000, ' '));
    client->send("VER\r");

    // The 100000 blanks came without a carriage return, so they belong to the same line as VER,
    // and the line is still understood once its oldest bytes are dropped.
    EXPECT_EQ(client->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
    client->send(QByteArray(100000, 'x') + "\r");
    EXPECT_EQ(client->nextReply(), QByteArray("UNKNOWN COMMAND"));
    client->send("STATE\r");
    EXPECT_EQ(client->nextReply(), QByteArray("IDLE"));
    expectSilence(*client);
}

TEST_F(RemoteServerTest, RandomBytesWithNulAndHighBytesAreAnsweredPerCarriageReturn)
{
    auto client = servedClient();
    // The length of 12 is given because the data holds NUL bytes, at which a plain literal would
    // end. The one carriage return makes it one request.
    client->send(QByteArray("\0\xFF\x80 SETC\0,\x01\r", 12));
    EXPECT_EQ(client->nextReply(), QByteArray("UNKNOWN COMMAND"));
    client->send("VER\r");
    EXPECT_EQ(client->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
}

TEST_F(RemoteServerTest, SecondClientIsRefusedWhileTheFirstKeepsRemoteMode)
{
    auto first = servedClient();
    TestClient second;
    // Connecting succeeds even for a client that is turned away; the refusal shows as a close
    // without an answer.
    ASSERT_TRUE(second.connectTo(server.listeningPort()));
    second.send("VER\r");

    EXPECT_TRUE(second.waitClosed());
    EXPECT_EQ(second.unread(), QByteArray());
    first->send("VER\r");
    EXPECT_EQ(first->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
    EXPECT_TRUE(server.IsRemoteControlActive());
    EXPECT_EQ(doubles.log.calls.count("set.Enable"), 1);

    first->disconnect();
    EXPECT_TRUE(testsupport::waitUntil([this] { return !server.IsRemoteControlActive(); }));
    EXPECT_FALSE(doubles.setFlow.remoteShown);
    EXPECT_FALSE(doubles.scanFlow.remoteShown);
}

TEST_F(RemoteServerTest, HundredConnectionAttemptsWhileOneClientIsServedAreAllRefused)
{
    auto served = servedClient();
    std::vector<std::unique_ptr<TestClient>> others;
    for (int i = 0; i < 100; ++i) {
        others.push_back(std::make_unique<TestClient>());
        ASSERT_TRUE(others.back()->connectTo(server.listeningPort()));
    }

    for (auto &other : others)
        EXPECT_TRUE(other->waitClosed());
    served->send("STATE\r");
    EXPECT_EQ(served->nextReply(), QByteArray("IDLE"));
    EXPECT_TRUE(server.IsRemoteControlActive());
}

TEST_F(RemoteServerTest, ServedClientLeavingDuringAScanStopsIt)
{
    auto client = servedClient();
    client->send("SCAN,500,510,10,1,0.5\r");
    ASSERT_EQ(client->nextReply(), QByteArray("SCAN OK"));
    doubles.log.calls.clear();

    client->disconnect();

    ASSERT_TRUE(testsupport::waitUntil([this] { return !server.IsRemoteControlActive(); }));
    // The scan is stopped first and the panels are given back afterwards, set before scan as when
    // they were taken.
    EXPECT_EQ(doubles.log.calls, (QStringList{"scan.Stop", "set.Disable", "scan.Disable"}));
    EXPECT_FALSE(doubles.scanFlow.running);
}

// A client may send its next request the moment it reads an answer, and that request can land
// while the server still works on the previous one; it must be answered all the same.
TEST_F(RemoteServerTest, RequestArrivingDuringAnotherIsAnsweredAfterIt)
{
    auto client = servedClient();
    doubles.setFlow.onGo = [&] { client->send("VER\r"); };
    doubles.setFlow.answer = [&](const RemoteDone &done) {
        // The reply must be made before done(), which takes it. done is copied into the timer's
        // function because the reference may not outlive this call.
        QTimer::singleShot(100, &server, [&, done] {
            doubles.setFlow.makes("SETC OK", {}, {});
            done();
        });
    };

    client->send("SETC,500.0,10.0\r");

    EXPECT_EQ(client->nextReply(), QByteArray("SETC OK"));
    EXPECT_EQ(client->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
    expectSilence(*client);
}

// The supervision timer may report a scan's end while the server processes events right after
// an answer; that outcome is the answer to the next empty request.
TEST_F(RemoteServerTest, ScanEndStoredRightAfterAnAnswerIsKeptForTheNextRequest)
{
    auto client = servedClient();
    doubles.scanFlow.onScan = [&] {
        doubles.scanFlow.running = true;
        doubles.scanFlow.makes("SCAN OK", {}, {});
        // The zero timer fires on a later pass of the event loop, once this hook has returned and
        // SCAN OK has been told.
        QTimer::singleShot(0, [&] { doubles.scanFlow.finishScan(); });
    };
    client->send("SCAN,500,502,10,1,0.1\r");
    ASSERT_EQ(client->nextReply(), QByteArray("SCAN OK"));
    testsupport::processEventsFor(50);

    client->send("\r");
    EXPECT_EQ(client->nextReply(), QByteArray("SCAN SUCCESS"));
    client->send("ETEXT\r");
    EXPECT_EQ(client->nextReply(), QByteArray("Scan successful."));
    expectSilence(*client);
}

TEST_F(RemoteServerTest, ExceptionInAPanelIsAnsweredAsUnknownError)
{
    auto client = servedClient();
    // The throw leaves act() before `answer` is called, so the flow never tells a reply and the
    // server has to answer on its own.
    doubles.setFlow.onGo = [] { throw std::bad_alloc(); };
    client->send("SETC,500.0,10.0\r");

    EXPECT_EQ(client->nextReply(), QByteArray("UNKNOWN ERROR"));
    client->send("ETEXT\r");
    EXPECT_EQ(client->nextReply(), QByteArray("Unknown Error."));
}

TEST_F(RemoteServerTest, StopClosesTheClientAndEndsRemoteModeAndStartServesAgain)
{
    auto client = servedClient();
    server.Action_RemoteServerStop();

    EXPECT_FALSE(server.IsRemoteControlActive());
    EXPECT_FALSE(doubles.setFlow.remoteShown);
    EXPECT_TRUE(client->waitClosed());

    server.Action_RemoteServerStart();
    auto next = servedClient();
    next->send("VER\r");
    EXPECT_EQ(next->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
}

TEST_F(RemoteServerTest, StartWhileListeningChangesNothing)
{
    auto client = servedClient();
    const quint16 port = server.listeningPort();
    server.Action_RemoteServerStart();

    EXPECT_EQ(server.listeningPort(), port);
    EXPECT_TRUE(server.IsRemoteControlActive());
    client->send("VER\r");
    EXPECT_EQ(client->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
}

TEST_F(RemoteServerTest, PortInUseLeavesTheProgramWithoutRemoteControl)
{
    RemoteDoubles otherDoubles;
    RemoteServer other(otherDoubles.mainWindow, otherDoubles.setFlow, otherDoubles.scanFlow, otherDoubles.scanFlow);
    other.setPort(server.listeningPort());
    other.Action_RemoteServerStart();

    // The port already belongs to the fixture's server, so this one does not listen and its port
    // reads 0, while its panels are told to leave remote mode.
    EXPECT_EQ(other.listeningPort(), 0);
    EXPECT_FALSE(other.IsRemoteControlActive());
    EXPECT_EQ(otherDoubles.log.calls, (QStringList{"set.Disable", "scan.Disable"}));
}

// Adds to the server fixture a way to reach the port with curl and a check of whether anything
// beyond turning remote mode on or off came to the panels.
class CrossProtocolTest : public RemoteServerFixture {
protected:
    // Runs curl against the server while this thread keeps serving; returns curl's exit code.
    int curl(const QStringList &arguments, QByteArray &output)
    {
        QProcess process;
        process.start(QStringLiteral("curl"),
                      QStringList{"-s", "--max-time", "20"} + arguments
                          + QStringList{QStringLiteral("http://127.0.0.1:%1/").arg(server.listeningPort())});
        EXPECT_TRUE(process.waitForStarted());
        // Waits by processing events: the server runs on this thread and could not react to curl
        // during a blocking wait.
        EXPECT_TRUE(testsupport::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000));
        output = process.readAllStandardOutput();
        return process.exitCode();
    }

    bool panelsReceivedACommand() const
    {
        // Any entry other than an Enable or Disable counts, so inputs that were only handed over,
        // as in set.SetRemoteInputs, are found too.
        for (const QString &call : doubles.log.calls)
            if (!call.endsWith(QStringLiteral("Enable")) && !call.endsWith(QStringLiteral("Disable")))
                return true;
        return false;
    }
};

// curl sends the body slowly, in many small packets, as a page's form post may arrive: without
// the guard every packet would take one more line and the body's commands would run.
TEST_F(CrossProtocolTest, BrowserPostIsClosedWithoutExecutingItsBody)
{
    QTemporaryFile body;
    ASSERT_TRUE(body.open());
    // Each line is 16 bytes, so the body is 300 * 16 = 4800 bytes, more than one second's worth at
    // 4K.
    body.write(QByteArray("SETC,500.0,10.0\r").repeated(300));
    body.close();

    QByteArray output;
    // The empty Expect: header keeps curl from asking for a go-ahead before it sends the body.
    const int exitCode = curl({"-X", "POST", "-H", "Expect:", "--limit-rate", "4K", "--data-binary",
                               "@" + body.fileName()},
                              output);

    EXPECT_NE(exitCode, 0);
    EXPECT_EQ(output, QByteArray());
    EXPECT_FALSE(panelsReceivedACommand()) << doubles.log.calls.join(", ").toStdString();
    // Shows that curl was really taken on as the served client, so that the missing commands are
    // not due to a refused connection.
    EXPECT_TRUE(doubles.log.calls.contains("set.Enable"));
    EXPECT_FALSE(server.IsRemoteControlActive());

    auto client = servedClient();
    client->send("VER\r");
    EXPECT_EQ(client->nextReply(), QByteArray("Zevurer-Oviv v1.0"));
}

TEST_F(CrossProtocolTest, BrowserGetIsClosed)
{
    QByteArray output;
    EXPECT_NE(curl({}, output), 0);
    EXPECT_EQ(output, QByteArray());
    EXPECT_FALSE(server.IsRemoteControlActive());
}

TEST_F(CrossProtocolTest, HostHeaderClosesTheConnectionAndDropsWhatFollows)
{
    auto client = servedClient();
    // GET alone is only an unknown command; it is the Host line that closes the connection.
    client->send("GET\r");
    EXPECT_EQ(client->nextReply(), QByteArray("UNKNOWN COMMAND"));

    // Both lines go out in one send, so SETC may already have arrived when the Host line is
    // handled, and still must not run.
    client->send("Host: 127.0.0.1\rSETC,500.0,10.0\r");

    EXPECT_TRUE(client->waitClosed());
    EXPECT_EQ(client->unread(), QByteArray());
    EXPECT_FALSE(panelsReceivedACommand());
}

}

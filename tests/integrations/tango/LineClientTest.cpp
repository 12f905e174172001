/*
 * Runs a line client over real loopback TCP against a peer whose thread plays a script, and checks
 * how an exchange ends: with an answer, a closed connection, a time-out or a cancellation, or with
 * no connection at all. The peer is constructed before the client connects, because its port is
 * known only then. Its destructor waits for the script, so a client must have connected and the
 * script must be able to end.
 */
#include "integrations/tango/LineClient.h"
#include "tests/integrations/tango/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using namespace zotango;
using zotango::testing::LoopbackPeer;
using namespace std::chrono_literals;

TEST(LineClient, AnswerArrivingInPiecesEndsAtTheCarriageReturn)
{
    std::string received;
    LoopbackPeer peer([&](int connection) {
        received = LoopbackPeer::readLine(connection);
        LoopbackPeer::write(connection, "GETP SCAN,3,");
        std::this_thread::sleep_for(50ms);
        LoopbackPeer::write(connection, "11,502.0,4.5\r");
        // Keeps the connection open until the client closes it, because the peer closes its end as
        // soon as the script returns.
        LoopbackPeer::readLine(connection);
    });
    LineClient client;
    ASSERT_TRUE(client.open("127.0.0.1", peer.port(), 5s)) << client.error();
    std::string answer;
    EXPECT_EQ(client.exchange("GETP", answer, 5s), LineClient::Result::Answered);
    EXPECT_EQ(received, "GETP");
    EXPECT_EQ(answer, "GETP SCAN,3,11,502.0,4.5");
    client.close();
}

TEST(LineClient, ConnectionClosedBeforeAnyAnswerIsTold)
{
    LoopbackPeer peer([](int) {});
    LineClient client;
    ASSERT_TRUE(client.open("127.0.0.1", peer.port(), 5s)) << client.error();
    std::string answer;
    EXPECT_EQ(client.exchange("*IDN?", answer, 5s), LineClient::Result::Closed);
    EXPECT_FALSE(client.isOpen());
}

TEST(LineClient, SilenceTimesOutAndDropsTheConnectionThatIsNowOutOfStep)
{
    LoopbackPeer peer([](int connection) {
        LoopbackPeer::readLine(connection);
        LoopbackPeer::readLine(connection);
    });
    LineClient client;
    ASSERT_TRUE(client.open("127.0.0.1", peer.port(), 5s)) << client.error();
    std::string answer;
    // An answer that came after the time-out would be taken for the answer to the next request, so
    // the client gives up the connection as well as the wait.
    EXPECT_EQ(client.exchange("RESET", answer, 200ms), LineClient::Result::TimedOut);
    EXPECT_FALSE(client.isOpen());
}

TEST(LineClient, CancellingEndsTheWaitForAnAnswerLongBeforeItsTimeOut)
{
    LoopbackPeer peer([](int connection) {
        LoopbackPeer::readLine(connection);
        LoopbackPeer::readLine(connection);
    });
    std::atomic<bool> cancelled = false;
    LineClient client([&] { return cancelled.load(); });
    ASSERT_TRUE(client.open("127.0.0.1", peer.port(), 5s)) << client.error();
    // Started after the last ASSERT: an early return past a joinable std::thread would end the
    // whole test program.
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancelled = true;
    });
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.exchange("RESET", answer, 600s), LineClient::Result::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    EXPECT_FALSE(client.isOpen());
    canceller.join();
}

TEST(LineClient, NobodyListeningFailsTheConnectionWithTheReason)
{
    int port = 0;
    {
        // Lends a port number that has no listener once the block ends. The one connection is
        // needed, as the peer's destructor would otherwise wait for its accept forever.
        LoopbackPeer gone([](int) {});
        port = gone.port();
        LineClient once;
        ASSERT_TRUE(once.open("127.0.0.1", port, 5s));
    }
    LineClient client;
    EXPECT_FALSE(client.open("127.0.0.1", port, 5s));
    EXPECT_EQ(client.error(), "Connection refused");
}

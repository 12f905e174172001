/*
 * Starts the server on port 0, so the system picks a free one, and hands out clients only after
 * waiting for remote mode, which needs this thread's event loop to run.
 */
#include "tests/remote/RemoteServerFixture.h"

#include "tests/support/WaitUntil.h"

RemoteServerFixture::RemoteServerFixture()
{
    server.setPort(0);
    server.Action_RemoteServerStart();
}

std::unique_ptr<TestClient> RemoteServerFixture::servedClient()
{
    auto client = std::make_unique<TestClient>();
    EXPECT_TRUE(client->connectTo(server.listeningPort()));
    EXPECT_TRUE(testsupport::waitUntil([this] { return server.IsRemoteControlActive(); }));
    return client;
}

void RemoteServerFixture::expectSilence(TestClient &client)
{
    testsupport::processEventsFor(150);
    EXPECT_EQ(client.unread(), QByteArray());
}

#pragma once

#include "remote/RemoteServer.h"
#include "tests/remote/RemoteDoubles.h"
#include "tests/remote/TestClient.h"

#include <gtest/gtest.h>

#include <memory>

// A started server on a free port with stand-in panels, and a way to connect clients to it.
class RemoteServerFixture : public ::testing::Test {
protected:
    RemoteServerFixture();

    // A client that the server serves (remote mode on); fails the test otherwise.
    std::unique_ptr<TestClient> servedClient();
    // Expects no answer to arrive for a while.
    void expectSilence(TestClient &client);

    RemoteDoubles doubles;
    RemoteServer server{doubles.mainWindow, doubles.setFlow, doubles.scanFlow, doubles.scanFlow};
};

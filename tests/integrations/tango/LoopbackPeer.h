/*
 * Gives tests a TCP peer that listens on construction, accepts one client on its own thread, hands
 * the connection to a script and closes it when the script returns. Destruction joins that thread,
 * so it blocks until a client has connected and the script has ended.
 */
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace zotango::testing {

// A peer on a loopback port that accepts one connection and plays a script on it.
class LoopbackPeer {
public:
    using Script = std::function<void(int connection)>;

    explicit LoopbackPeer(Script script)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the system picks a free one, which getsockname then
        // reads back.
        bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        listen(m_listener, 1);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Listening has begun by now, so a client may connect before the thread reaches accept.
        m_thread = std::thread([this, script] {
            const int connection = accept(m_listener, nullptr, nullptr);
            script(connection);
            close(connection);
        });
    }
    ~LoopbackPeer()
    {
        m_thread.join();
        close(m_listener);
    }
    int port() const { return m_port; }

    // Returns what it has when the connection closes, so a closed connection looks like an empty
    // or shortened line; readRequest tells them apart.
    static std::string readLine(int connection)
    {
        std::string line;
        char c = 0;
        while (recv(connection, &c, 1, 0) == 1 && c != '\r')
            line += c;
        return line;
    }
    // The next line up to its carriage return; nothing once the other side closed.
    static std::optional<std::string> readRequest(int connection)
    {
        std::string line;
        char c = 0;
        while (true) {
            if (recv(connection, &c, 1, 0) != 1)
                return std::nullopt;
            if (c == '\r')
                return line;
            line += c;
        }
    }
    static void write(int connection, const std::string &bytes) { send(connection, bytes.data(), bytes.size(), 0); }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

}

#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace zotango {

// One TCP connection to the program's remote-control port: a request line goes out with its
// carriage return, and the bytes up to the next carriage return come back as its answer.
class LineClient {
public:
    using Duration = std::chrono::milliseconds;

    // cancelled is asked while waiting for an answer; when it says true the wait ends as TimedOut,
    // so a connection to a program that hangs never holds up the device server's shutdown.
    explicit LineClient(std::function<bool()> cancelled = [] { return false; });
    ~LineClient();
    LineClient(const LineClient &) = delete;
    LineClient &operator=(const LineClient &) = delete;

    // Opens the connection; on failure returns false and leaves the reason in error().
    bool open(const std::string &host, int port, Duration timeout);
    void close();
    bool isOpen() const { return m_socket >= 0; }

    enum class Result {
        Answered,
        Closed,   // the program closed the connection (or reset it) before answering
        TimedOut, // no whole answer in time; the connection is out of step and was closed
        Failed,   // a socket error; the connection was closed
    };
    // Sends one request and waits for its answer. Anything but Answered closes the connection.
    Result exchange(const std::string &request, std::string &answer, Duration timeout);

    const std::string &error() const { return m_error; }

private:
    bool sendAll(const std::string &bytes);
    Result receiveLine(std::string &answer, Duration timeout);
    Result fail(Result result, const std::string &reason);

    std::function<bool()> m_cancelled;
    int m_socket = -1;
    std::string m_pending;
    std::string m_error;
};

}

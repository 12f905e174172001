/*
 * Exchanges one request line for one answer line at a time over TCP, with a deadline on connecting
 * and on each answer. open takes the first address of the host that accepts; exchange then sends a
 * request and reads up to the next terminator, keeping surplus bytes for the following call. A
 * failed exchange closes the socket and leaves its reason in m_error, so the caller must open
 * again.
 */
#include "integrations/tango/LineClient.h"

#include "integrations/tango/ProtocolRequests.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace zotango {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for an answer looks whether it was cancelled.
constexpr int kCancelCheckMs = 200;

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll would take that as a wait without end.
    return left > 0 ? static_cast<int>(left) : 0;
}

// A non-blocking connect bounded by the deadline; the socket is left blocking again.
bool connectWithin(int socket, const addrinfo &address, Clock::time_point deadline, std::string &error)
{
    const int flags = fcntl(socket, F_GETFL);
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    if (::connect(socket, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            error = std::strerror(errno);
            return false;
        }
        pollfd waiting{socket, POLLOUT, 0};
        if (poll(&waiting, 1, millisecondsLeft(deadline)) <= 0) {
            error = "connection timed out";
            return false;
        }
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
        int status = 0;
        socklen_t length = sizeof status;
        getsockopt(socket, SOL_SOCKET, SO_ERROR, &status, &length);
        if (status != 0) {
            error = std::strerror(status);
            return false;
        }
    }
    fcntl(socket, F_SETFL, flags);
    return true;
}

}

// FilterLink passes a check that locks its mutex, so exchange must not be called with that mutex
// held.
LineClient::LineClient(std::function<bool()> cancelled) : m_cancelled(std::move(cancelled))
{
}

LineClient::~LineClient()
{
    close();
}

bool LineClient::open(const std::string &host, int port, Duration timeout)
{
    close();
    // One deadline covers all addresses: with 3 s, an address that uses up 2 s leaves 1 s for the
    // next.
    const auto deadline = Clock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses);
    if (lookup != 0) {
        m_error = gai_strerror(lookup);
        return false;
    }
    for (const addrinfo *address = addresses; address && m_socket < 0; address = address->ai_next) {
        const int candidate = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (candidate < 0) {
            m_error = std::strerror(errno);
            continue;
        }
        if (connectWithin(candidate, *address, deadline, m_error))
            m_socket = candidate;
        else
            ::close(candidate);
    }
    freeaddrinfo(addresses);
    if (m_socket < 0)
        return false;
    // Requests are single short lines that wait for their answers: send each at once.
    const int on = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // An address that failed before this one may have left its reason here.
    m_error.clear();
    return true;
}

void LineClient::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_pending.clear();
}

LineClient::Result LineClient::exchange(const std::string &request, std::string &answer, Duration timeout)
{
    if (m_socket < 0)
        return fail(Result::Failed, "not connected");
    // A peer found gone while sending gives Closed, as an end of stream does in receiveLine;
    // FilterLink::openSession takes that result as being turned away.
    if (!sendAll(request + kTerminator))
        return errno == EPIPE || errno == ECONNRESET ? fail(Result::Closed, "connection closed by the program")
                                                     : fail(Result::Failed, std::strerror(errno));
    return receiveLine(answer, timeout);
}

bool LineClient::sendAll(const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a broken connection into EPIPE instead of a signal that would end the
        // process. send may take only part of the bytes, hence the loop.
        const ssize_t n = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

LineClient::Result LineClient::receiveLine(std::string &answer, Duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // An earlier read may already have brought a whole line, so the buffer is searched before
        // waiting.
        const std::size_t end = m_pending.find(kTerminator);
        if (end != std::string::npos) {
            answer = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return Result::Answered;
        }
        pollfd waiting{m_socket, POLLIN, 0};
        const int left = millisecondsLeft(deadline);
        const int ready = poll(&waiting, 1, std::min(left, kCancelCheckMs));
        // With 150 ms left, an empty poll means the deadline has passed; with 500 ms left it means
        // only that a 200 ms slice has, and the wait goes on unless cancelled. A cancelled wait is
        // reported as TimedOut too.
        if (ready == 0 && (left <= kCancelCheckMs || m_cancelled()))
            return fail(Result::TimedOut, "no answer in time");
        if (ready == 0)
            continue;
        if (ready < 0 && errno == EINTR)
            continue;
        char chunk[512];
        const ssize_t n = ready < 0 ? -1 : ::recv(m_socket, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            return fail(Result::Closed, "connection closed by the program");
        if (n < 0)
            return fail(Result::Failed, std::strerror(errno));
        m_pending.append(chunk, static_cast<std::size_t>(n));
    }
}

LineClient::Result LineClient::fail(Result result, const std::string &reason)
{
    m_error = reason;
    // An answer that comes after a timeout would otherwise be read as the reply to the next
    // request.
    close();
    return result;
}

}

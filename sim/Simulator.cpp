#include "sim/Simulator.h"

#include "sim/SimProtocol.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <iostream>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace sim {
namespace {

// The system clock, which the program's records share, so their times can be compared.
long long microsecondsSinceEpoch()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Control bytes and high bytes of a reply as \xHH, so that a trace line stays one line.
std::string printable(const std::string &text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out.push_back(c);
            continue;
        }
        out += "\\x";
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0x0F]);
    }
    return out;
}

}

Simulator::Simulator(const Options &options)
    : m_options(options)
    , m_instrument(options)
{
    if (!options.serialDir.empty())
        m_link.emplace(options.serialDir, options.port);
    if (options.handOnStdin)
        m_handInput.emplace(STDIN_FILENO);
}

Simulator::~Simulator()
{
    if (m_signalFd >= 0)
        ::close(m_signalFd);
}

int Simulator::run()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    m_signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_signalFd < 0 || !plugIn())
        return 1;

    bool stopRequested = false;
    while (waitForWork(stopRequested) && !stopRequested) {
        if (m_unplugAsked) {
            m_unplugAsked = false;
            if (m_pty.isOpen())
                unplug();
        }
        if (m_replugAt && Clock::now() >= *m_replugAt) {
            m_replugAt.reset();
            if (!plugIn())
                return 1;
        }
        if (m_handInputReady)
            takeHandMoves();
        if (m_pty.isOpen()) {
            receive();
            sendDue();
        }
    }
    if (m_link)
        m_link->remove();
    m_pty.close();
    return stopRequested ? 0 : 1;
}

bool Simulator::plugIn()
{
    std::string error;
    if (!m_pty.open(error) || (m_link && !m_link->pointTo(m_pty.devicePath(), error))) {
        std::cerr << "zevurer-oviv-sim: " << error << "\n";
        m_pty.close();
        return false;
    }
    // Back to the clock's epoch, so traffic from before an unplug can't delay the first bytes on
    // the new line.
    m_receiveLineFree = {};
    m_sendLineFree = {};
    // Printed only once the link points to the device, and flushed, so a reader can take this line
    // as the sign that the port is ready.
    std::cout << m_pty.devicePath() << std::endl;
    return true;
}

// Like pulling the adapter: the line and its port name disappear, and whatever was on its way is lost.
void Simulator::unplug()
{
    m_pty.close();
    if (m_link)
        m_link->remove();
    if (m_options.trace) {
        if (m_options.traceTimes)
            std::cout << kTraceTime << microsecondsSinceEpoch() << '\n';
        std::cout << kTraceUnplug << std::endl;
    }
    dropOutgoing();
    m_line.clear();
    m_lineTooLong = false;
    m_sendBlocked = false;
    m_replugAt = Clock::now() + std::chrono::milliseconds(m_options.replugMs);
}

bool Simulator::waitForWork(bool &stopRequested)
{
    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    fds[count++] = {m_signalFd, POLLIN, 0};
    if (m_pty.isOpen())
        fds[count++] = {m_pty.masterFd(), static_cast<short>(POLLIN | (m_sendBlocked ? POLLOUT : 0)), 0};
    const nfds_t handSlot = count;
    if (m_handInput && m_handInput->isOpen())
        fds[count++] = {m_handInput->fd(), POLLIN, 0};
    timespec timeout{};
    const auto deadline = nextDeadline();
    if (deadline) {
        const auto wait = std::max(Clock::duration::zero(), *deadline - Clock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    }
    if (ppoll(fds.data(), count, deadline ? &timeout : nullptr, nullptr) < 0 && errno != EINTR) {
        std::cerr << "zevurer-oviv-sim: poll failed\n";
        return false;
    }
    m_handInputReady = handSlot < count && fds[handSlot].revents != 0;
    signalfd_siginfo info{};
    const bool signalled = ::read(m_signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
    m_unplugAsked = signalled && info.ssi_signo == SIGUSR1;
    stopRequested = signalled && !m_unplugAsked;
    return true;
}

// A hand move answers nothing on the line; the trace shows the positions it left, so a caller
// knows the next position query will read them.
void Simulator::takeHandMoves()
{
    for (const std::string &line : m_handInput->readLines()) {
        if (!m_instrument.moveByHand(line)) {
            std::cerr << "zevurer-oviv-sim: ignored \"" << printable(line) << "\" on standard input, which takes "
                      << kWordHand << " P1 P2 P3 with each position 0 to " << kMaxPosition << "\n";
            continue;
        }
        if (m_options.trace) {
            const auto &positions = m_instrument.positions();
            std::cout << kTraceHand << positions[0] << ' ' << positions[1] << ' ' << positions[2] << std::endl;
        }
    }
}

std::optional<Simulator::Clock::time_point> Simulator::nextDeadline() const
{
    std::optional<Clock::time_point> deadline = m_replugAt;
    // Blocked bytes are already due and would make every wait zero; for them POLLOUT does the
    // waking. The front byte is enough, as due times never decrease along the queue.
    if (!m_outgoing.empty() && !m_sendBlocked && (!deadline || m_outgoing.front().due < *deadline))
        deadline = m_outgoing.front().due;
    return deadline;
}

void Simulator::receive()
{
    std::array<char, 4096> chunk{};
    while (m_pty.isOpen()) {
        const ssize_t count = ::read(m_pty.masterFd(), chunk.data(), chunk.size());
        if (count <= 0)
            return;
        const auto now = Clock::now();
        // A command in the chunk may unplug the line; the bytes behind it are then lost with it.
        for (ssize_t i = 0; i < count && m_pty.isOpen(); ++i)
            takeByte(chunk[static_cast<std::size_t>(i)], now);
    }
}

// With pacing, a byte counts as received once the wire could have carried it, so a command is
// complete only a byte time per character after its first byte came in.
void Simulator::takeByte(char byte, Clock::time_point now)
{
    Clock::time_point arrived = now;
    if (m_options.pacing) {
        // A byte takes 260,416 ns, so HOME and its terminator, read in one chunk, are complete
        // about 1.3 ms later.
        m_receiveLineFree = std::max(now, m_receiveLineFree) + kByteTime;
        arrived = m_receiveLineFree;
    }
    if (byte == kTerminator) {
        // A copy, because m_line is cleared before the command runs and again if it unplugs. Empty
        // and overlong lines end here without being counted.
        const std::string line = m_line;
        const bool usable = !m_lineTooLong && !line.empty();
        m_line.clear();
        m_lineTooLong = false;
        if (usable)
            onCommand(line, arrived);
        return;
    }
    if (m_line.size() >= kMaxCommandLength)
        m_lineTooLong = true;
    else
        m_line.push_back(byte);
}

void Simulator::onCommand(const std::string &line, Clock::time_point completedAt)
{
    ++m_commandCount;
    // Tested before this command's own reply is queued, so it counts only replies still owed to
    // earlier ones.
    const bool overlaps = !m_answering.empty();
    if (overlaps)
        ++m_overlapCount;
    if (m_options.trace) {
        if (m_options.traceTimes)
            std::cout << kTraceTime << microsecondsSinceEpoch() << '\n';
        std::cout << kTraceReceived << line << std::endl;
        if (overlaps)
            std::cout << kTraceOverlap << m_overlapCount << " while answering " << printable(m_answering.front())
                      << std::endl;
    }
    // The count starts at 1 here, so an option of 0 never matches. The command that unplugs is
    // traced but doesn't reach the instrument.
    if (m_options.unplugAt == m_commandCount) {
        unplug();
        return;
    }
    if (m_options.silentFrom > 0 && m_commandCount >= m_options.silentFrom)
        return;
    const Reaction reaction = m_instrument.handle(line);
    schedule(reaction.reply, completedAt + reaction.busy);
}

// With pacing, a byte is handed over when its stop bit would have left the wire.
void Simulator::schedule(const std::string &reply, Clock::time_point readyAt)
{
    const std::string bytes = m_options.noise + reply + kTerminator;
    // Starts after the last queued byte, so replies never mix on the line even when a later one is
    // ready sooner.
    Clock::time_point due = std::max(readyAt, m_sendLineFree);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The position counts noise bytes too. With no noise, a split at 1 in the reply G puts the
        // pause between G and its terminator.
        if (m_options.splitAt > 0 && i == m_options.splitAt)
            due += std::chrono::milliseconds(m_options.splitPauseMs);
        if (m_options.pacing)
            due += kByteTime;
        m_outgoing.push_back({due, bytes[i], i + 1 == bytes.size()});
    }
    m_answering.push_back(reply);
    m_sendLineFree = due;
}

void Simulator::sendDue()
{
    const auto now = Clock::now();
    std::string chunk;
    for (const auto &outgoing : m_outgoing) {
        if (outgoing.due > now)
            break;
        chunk.push_back(outgoing.byte);
    }
    if (chunk.empty())
        return;
    // Taken before the bytes go, so no reader of the reply can have seen it earlier than its time.
    const long long handedAtUs = microsecondsSinceEpoch();
    const ssize_t written = ::write(m_pty.masterFd(), chunk.data(), chunk.size());
    if (written < 0) {
        m_sendBlocked = errno == EAGAIN;
        if (!m_sendBlocked)
            dropOutgoing();
        return;
    }
    m_sendBlocked = static_cast<std::size_t>(written) < chunk.size();
    traceSent(static_cast<std::size_t>(written), handedAtUs);
    m_outgoing.erase(m_outgoing.begin(), m_outgoing.begin() + written);
}

void Simulator::dropOutgoing()
{
    // The two queues go together: each waiting reply has exactly one end byte among the outgoing
    // bytes, and traceSent relies on that pairing.
    m_outgoing.clear();
    m_answering.clear();
}

// A reply is answered once its last byte is on the line; the trace says so before the program
// can have read that byte.
void Simulator::traceSent(std::size_t byteCount, long long handedAtUs)
{
    for (std::size_t i = 0; i < byteCount; ++i) {
        if (!m_outgoing[i].endsReply || m_answering.empty())
            continue;
        if (m_options.trace) {
            if (m_options.traceTimes)
                std::cout << kTraceTime << handedAtUs << '\n';
            std::cout << kTraceSent << printable(m_answering.front()) << std::endl;
        }
        m_answering.pop_front();
    }
}

}

#pragma once

#include "sim/Instrument.h"
#include "sim/LineInput.h"
#include "sim/Pty.h"
#include "sim/SimOptions.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>

namespace sim {

// The instrument on its line: takes command bytes and sends reply bytes at the wire's pace,
// applies the fault options, and plugs itself in and out. One thread, one poll loop.
class Simulator {
public:
    explicit Simulator(const Options &options);
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;
    ~Simulator();

    // Runs until SIGINT or SIGTERM; returns the process exit code.
    int run();

private:
    using Clock = std::chrono::steady_clock;

    struct OutgoingByte {
        Clock::time_point due;
        char byte;
        bool endsReply;
    };

    bool plugIn();
    void unplug();
    void receive();
    void takeByte(char byte, Clock::time_point now);
    void onCommand(const std::string &line, Clock::time_point completedAt);
    void schedule(const std::string &reply, Clock::time_point readyAt);
    void sendDue();
    void dropOutgoing();
    void traceSent(std::size_t byteCount, long long handedAtUs);
    void takeHandMoves();
    std::optional<Clock::time_point> nextDeadline() const;
    bool waitForWork(bool &stopRequested);

    const Options &m_options;
    Instrument m_instrument;
    Pty m_pty;
    std::optional<PortLinkFile> m_link;
    int m_signalFd = -1;
    // Standard input with --hand-on-stdin; ready when the last poll found something to read there.
    std::optional<LineInput> m_handInput;
    bool m_handInputReady = false;

    std::string m_line;
    bool m_lineTooLong = false;
    int m_commandCount = 0;
    Clock::time_point m_receiveLineFree{};
    Clock::time_point m_sendLineFree{};
    std::deque<OutgoingByte> m_outgoing;
    // The replies not yet wholly on the line, oldest first. A command that arrives meanwhile
    // overlaps the answer: a real instrument may garble one or the other.
    std::deque<std::string> m_answering;
    int m_overlapCount = 0;
    bool m_sendBlocked = false;
    std::optional<Clock::time_point> m_replugAt;
    // SIGUSR1 came: the adapter is pulled now, and plugged in again after --replug-ms.
    bool m_unplugAsked = false;
};

}

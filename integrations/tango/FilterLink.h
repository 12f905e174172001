#pragma once

#include "integrations/tango/FilterSnapshot.h"
#include "integrations/tango/LineClient.h"
#include "integrations/tango/ProtocolRequests.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zotango {

struct LinkSettings {
    std::string host = "127.0.0.1";
    int port = 5050;
    DecimalSeparator separator = DecimalSeparator::Point;
};

// The device server's one connection to the program, kept by a thread of its own: it connects
// (again, with a growing pause, whenever the program is away or turns it away), reads the
// program's state a few times a second into a snapshot, and sends the commands handed to it.
// The connection carries one request at a time, and only this thread uses it.
class FilterLink {
public:
    explicit FilterLink(LinkSettings settings);
    ~FilterLink();
    FilterLink(const FilterLink &) = delete;
    FilterLink &operator=(const FilterLink &) = delete;

    FilterSnapshot snapshot() const;
    std::string address() const;

    // A command handed to the link: either its coming outcome, or why it was not taken.
    struct Submission {
        std::optional<std::future<CommandOutcome>> outcome;
        enum class Refusal { None, NotConnected, Busy } refusal = Refusal::None;
        std::string reason;
    };
    Submission submit(const std::string &request);

private:
    struct Job {
        std::string request;
        std::promise<CommandOutcome> outcome;
    };

    void run();
    bool openSession();
    void serveSession();
    void runJob(Job &job);
    CommandOutcome execute(const std::string &request);
    // Reads scan progress, identity and, when due, the band and the grid. False when the
    // connection was lost.
    bool refresh(bool bandDue);
    bool refreshProgress();
    bool refreshIdentity();
    bool refreshBand();
    bool refreshGrid();
    std::optional<CommandOutcome> readStoredError(const std::string &reply);
    // One exchange; nothing when the connection was lost (the snapshot then says why).
    std::optional<std::string> ask(const std::string &request);
    void sleepFor(std::chrono::milliseconds pause);
    void dropPendingJob(const std::string &reason);
    bool stopping() const;

    template <typename Change>
    void update(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_snapshot);
    }

    const LinkSettings m_settings;
    LineClient m_client;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::optional<Job> m_job;
    bool m_jobRunning = false;
    FilterSnapshot m_snapshot;

    std::thread m_thread;
};

}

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
#include <vector>

namespace zotango {

struct LinkSettings {
    std::string host = "127.0.0.1";
    int port = 5050;
    DecimalSeparator separator = DecimalSeparator::Point;
    // While the program is ready and nothing was asked of the instrument for this long, the link
    // reads the band back (GETB), so an instrument that fell silent is found without a command.
    // Zero: never; nothing then reaches the instrument unless a client asks.
    std::chrono::milliseconds idleCheck{0};
};

// The device server's one connection to the program, kept by a thread of its own: it connects
// (again, with a growing pause, whenever the program is away or turns it away), follows the
// program's condition a few times a second with words the program answers from what it knows,
// and sends the requests handed to it. Following never puts a word on the instrument's line;
// only a client's request does. The connection carries one request at a time, and only this
// thread uses it. A client's request is handed over and its outcome told through a future, so
// no caller waits while holding anything the link needs.
class FilterLink {
public:
    explicit FilterLink(LinkSettings settings);
    ~FilterLink();
    FilterLink(const FilterLink &) = delete;
    FilterLink &operator=(const FilterLink &) = delete;

    FilterSnapshot snapshot() const;
    std::string address() const;

    // A request handed to the link: its coming outcome, or why it was not taken.
    struct Submission {
        std::optional<std::future<CommandOutcome>> outcome;
        std::string reason;
    };
    // Queues a command (SETC, SCAN, RESET, ...) or the band's read-back (GETB); the snapshot shows
    // it as pending from this moment until its outcome is known. Refused while not connected, or
    // while another request is pending.
    Submission submit(const std::string &request);
    // Queues requests that go out one after another as one pending request (a list loaded band
    // by band); the first that fails ends the series, then onFailure (if any) is sent and the
    // failure is the outcome. Otherwise the outcome is the last request's.
    Submission submitSeries(std::vector<std::string> requests, std::string onFailure);
    // Takes the pending request back if it has not gone out to the program yet; false once it has.
    bool withdraw();

private:
    struct Job {
        std::vector<std::string> requests;
        std::string onFailure;
        std::promise<CommandOutcome> outcome;
    };

    void run();
    bool openSession();
    void serveSession();
    void runJob(Job &job);
    CommandOutcome runSeries(const Job &job);
    bool idleCheckDue() const;
    void runIdleCheck();
    CommandOutcome execute(const std::string &request);
    void record(const std::string &request, const CommandOutcome &outcome);
    // Follows the program's condition and what depends on it; the instrument's identity and table
    // are read again when the condition changed, or always when everything is due. False when the
    // connection was lost.
    bool refresh(bool everythingDue);
    struct ProgramView;
    bool readInstrument(ProgramCondition condition, ProgramView &view);
    bool readProgress(ProgramCondition condition, ProgramView &view);
    bool readBand(ProgramCondition condition, ProgramView &view);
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
    // A scan of this connection has been seen running (or started); its outcome is read once the
    // program no longer reports it. Only the link's thread uses it.
    bool m_scanWatched = false;
    // When the instrument was last asked something or was last busy; the idle check counts from it.
    std::chrono::steady_clock::time_point m_instrumentLastBusy;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::optional<Job> m_job;
    FilterSnapshot m_snapshot;

    std::thread m_thread;
};

}

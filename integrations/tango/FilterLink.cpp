#include "integrations/tango/FilterLink.h"

#include "integrations/tango/NarrowText.h"
#include "integrations/tango/RetryPause.h"

namespace zotango {
namespace {

using namespace std::chrono_literals;

constexpr auto kConnectTimeout = 3s;
// Long enough for the slowest command the program answers only when the instrument is done
// (a home move); a program that stays silent longer is treated as gone.
constexpr auto kAnswerTimeout = 120s;
constexpr auto kFirstRetryPause = 500ms;
constexpr auto kLongestRetryPause = 8s;
constexpr auto kRefreshInterval = 200ms;
// An idle band read makes the program ask the instrument for its positions; a few seconds
// apart is enough to notice an instrument that stopped answering.
constexpr auto kIdleBandInterval = 2s;

constexpr char kLostBeforeAnswer[] = "The connection to Zevurer-Oviv was lost before it answered.";

}

FilterLink::FilterLink(LinkSettings settings)
    : m_settings(std::move(settings)), m_client([this] { return stopping(); }), m_thread([this] { run(); })
{
}

FilterLink::~FilterLink()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    dropPendingJob("The device server is shutting down.");
}

FilterSnapshot FilterLink::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_snapshot;
}

std::string FilterLink::address() const
{
    return m_settings.host + ":" + std::to_string(m_settings.port);
}

FilterLink::Submission FilterLink::submit(const std::string &request)
{
    Submission submission;
    {
        std::lock_guard lock(m_mutex);
        if (m_snapshot.link != LinkStatus::Connected) {
            submission.refusal = Submission::Refusal::NotConnected;
            submission.reason = "Not connected to Zevurer-Oviv at " + address() + ".";
        } else if (m_job || m_jobRunning) {
            submission.refusal = Submission::Refusal::Busy;
            submission.reason = "Another command is still waiting for Zevurer-Oviv's answer.";
        } else {
            m_job.emplace(Job{request, {}});
            submission.outcome = m_job->outcome.get_future();
        }
    }
    m_wake.notify_all();
    return submission;
}

void FilterLink::run()
{
    RetryPause pause(kFirstRetryPause, kLongestRetryPause);
    while (true) {
        if (openSession()) {
            pause.reset();
            serveSession();
        }
        dropPendingJob(kLostBeforeAnswer);
        if (stopping())
            break;
        sleepFor(pause.next());
    }
    m_client.close();
}

bool FilterLink::openSession()
{
    if (!m_client.open(m_settings.host, m_settings.port, kConnectTimeout)) {
        update([&](FilterSnapshot &s) {
            s.link = LinkStatus::Unreachable;
            s.linkError = m_client.error();
        });
        return false;
    }
    // The program turns a client away by closing the connection at once, before any answer.
    std::string answer;
    const auto result = m_client.exchange(kIdentify, answer, kAnswerTimeout);
    if (result != LineClient::Result::Answered) {
        update([&](FilterSnapshot &s) {
            s.link = result == LineClient::Result::Closed ? LinkStatus::TurnedAway : LinkStatus::Unreachable;
            s.linkError = m_client.error();
        });
        return false;
    }
    update([&](FilterSnapshot &s) {
        s.link = LinkStatus::Connected;
        s.linkError.clear();
        s.identity = readIdentityReply(answer);
        s.grid = {};
    });
    return refreshGrid() && refresh(true);
}

void FilterLink::serveSession()
{
    auto bandDue = std::chrono::steady_clock::now() + kIdleBandInterval;
    while (true) {
        std::optional<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, kRefreshInterval, [this] { return m_stopping || m_job.has_value(); });
            if (m_stopping)
                return;
            if (m_job) {
                job.emplace(std::move(*m_job));
                m_job.reset();
                m_jobRunning = true;
            }
        }
        if (job) {
            runJob(*job);
            bandDue = std::chrono::steady_clock::now() + kIdleBandInterval;
        } else {
            const bool due = std::chrono::steady_clock::now() >= bandDue;
            if (due)
                bandDue = std::chrono::steady_clock::now() + kIdleBandInterval;
            if (!refresh(due))
                return;
        }
        if (!m_client.isOpen())
            return;
    }
}

void FilterLink::runJob(Job &job)
{
    update([&](FilterSnapshot &s) { s.commandInFlight = job.request; });
    CommandOutcome outcome = execute(job.request);
    update([&](FilterSnapshot &s) {
        s.commandInFlight.clear();
        s.lastMessage = describe(outcome);
        if (outcome.succeeded)
            s.deviceFault.reset();
        else if (isDeviceError(outcome.code))
            s.deviceFault = outcome;
    });
    // The band and progress are read before the outcome is handed over, so a client that reads
    // them after its command returned sees where the command left the filter.
    if (m_client.isOpen())
        refresh(true);
    {
        std::lock_guard lock(m_mutex);
        m_jobRunning = false;
    }
    job.outcome.set_value(std::move(outcome));
}

CommandOutcome FilterLink::execute(const std::string &request)
{
    const auto reply = ask(request);
    if (!reply)
        return {false, "", "", kLostBeforeAnswer};
    if (isSuccessReply(request, *reply))
        return {true, *reply, "", ""};
    if (auto stored = readStoredError(*reply))
        return *stored;
    return {false, *reply, "", kLostBeforeAnswer};
}

std::optional<CommandOutcome> FilterLink::readStoredError(const std::string &reply)
{
    const auto code = ask(kErrorCode);
    const auto text = code ? ask(kErrorText) : std::nullopt;
    if (!text)
        return std::nullopt;
    return CommandOutcome{false, reply, *code, *text};
}

bool FilterLink::refresh(bool bandDue)
{
    const auto moving = [](const FilterSnapshot &s) { return s.progress.scanning || s.run.running; };
    const bool wasScanning = moving(snapshot());
    if (!refreshProgress() || !refreshIdentity())
        return false;
    const bool scanning = moving(snapshot());
    if (wasScanning && !scanning) {
        // The scan's outcome is stored for ECODE and ETEXT, and queries that succeed keep it.
        const auto outcome = readStoredError("");
        if (!outcome)
            return false;
        update([&](FilterSnapshot &s) {
            if (!outcome->text.empty())
                s.lastMessage = describe(*outcome);
            if (isDeviceError(outcome->code))
                s.deviceFault = *outcome;
        });
    }
    if (bandDue || scanning || wasScanning)
        return refreshBand();
    return true;
}

bool FilterLink::refreshProgress()
{
    const auto reply = ask(kReadProgress);
    if (!reply)
        return false;
    const auto progress = readProgressReply(*reply);
    const auto run = readRunProgressReply(*reply);
    update([&](FilterSnapshot &s) {
        if (progress)
            s.progress = *progress;
        if (run)
            s.run = *run;
        if (run && run->running)
            s.progress = ScanProgress{};
    });
    return true;
}

bool FilterLink::refreshIdentity()
{
    const auto reply = ask(kIdentify);
    if (!reply)
        return false;
    const auto identity = readIdentityReply(*reply);
    const FilterSnapshot before = snapshot();
    update([&](FilterSnapshot &s) { s.identity = identity; });
    const bool sameInstrument = before.identity && identity && before.identity->model == identity->model
        && before.identity->serial == identity->serial;
    // Another instrument (or none) means another calibration table; the table of a new
    // instrument is loaded a moment after it is identified.
    return (sameInstrument && !before.grid.columns.empty()) || refreshGrid();
}

bool FilterLink::refreshBand()
{
    const auto reply = ask(kReadBand);
    if (!reply)
        return false;
    const auto reading = readBandReply(*reply);
    if (!reading)
        return true;
    std::optional<CommandOutcome> failure;
    if (reading->kind == BandReading::Kind::Failed) {
        failure = readStoredError(*reply);
        if (!failure)
            return false;
    }
    update([&](FilterSnapshot &s) {
        s.bandFailure = failure;
        if (reading->kind != BandReading::Kind::Failed)
            s.band = reading;
        else
            s.band.reset();
    });
    return true;
}

bool FilterLink::refreshGrid()
{
    const auto reply = ask(kReadGrid);
    if (!reply)
        return false;
    const auto grid = readGridReply(*reply);
    update([&](FilterSnapshot &s) { s.grid = grid.value_or(Grid{}); });
    return true;
}

std::optional<std::string> FilterLink::ask(const std::string &request)
{
    std::string answer;
    if (m_client.exchange(request, answer, kAnswerTimeout) == LineClient::Result::Answered)
        return utf8FromCp949(answer);
    update([&](FilterSnapshot &s) {
        s.link = LinkStatus::Unreachable;
        s.linkError = "connection lost: " + m_client.error();
        s.commandInFlight.clear();
    });
    return std::nullopt;
}

void FilterLink::sleepFor(std::chrono::milliseconds pause)
{
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, pause, [this] { return m_stopping; });
}

bool FilterLink::stopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void FilterLink::dropPendingJob(const std::string &reason)
{
    std::optional<Job> job;
    {
        std::lock_guard lock(m_mutex);
        if (m_job) {
            job.emplace(std::move(*m_job));
            m_job.reset();
        }
    }
    if (job)
        job->outcome.set_value({false, "", "", reason});
}

}

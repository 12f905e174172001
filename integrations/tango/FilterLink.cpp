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

constexpr char kLostBeforeAnswer[] = "The connection to Zevurer-Oviv was lost before it answered.";

// The program has an instrument whose confirmed band and table it can tell.
bool instrumentThere(ProgramCondition condition)
{
    switch (condition) {
    case ProgramCondition::NoTable:
    case ProgramCondition::Ready:
    case ProgramCondition::Moving:
    case ProgramCondition::LateReply:
    case ProgramCondition::Scanning:
    case ProgramCondition::Other:
        return true;
    case ProgramCondition::NoInstrument:
    case ProgramCondition::Connecting:
        break;
    }
    return false;
}

}

// What one refresh read from the program; it replaces the snapshot's part as a whole, so a
// reader never sees a new condition beside an old band.
struct FilterLink::ProgramView {
    std::optional<ProgramCondition> program;
    std::string programWord;
    std::optional<Identity> identity;
    Grid grid;
    ScanProgress progress;
    RunProgress run;
    std::optional<BandReading> band;
    std::optional<CommandOutcome> scanOutcome;
};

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
    return submitSeries({request}, "");
}

FilterLink::Submission FilterLink::submitSeries(std::vector<std::string> requests, std::string onFailure)
{
    Submission submission;
    {
        std::lock_guard lock(m_mutex);
        if (m_snapshot.link != LinkStatus::Connected) {
            submission.reason = "Not connected to Zevurer-Oviv at " + address() + ".";
        } else if (m_snapshot.pending) {
            submission.reason = m_snapshot.pending->request + " is still pending.";
        } else if (requests.empty()) {
            submission.reason = "Nothing to send.";
        } else {
            m_snapshot.pending = PendingRequest{requests.front(), false};
            m_job.emplace(Job{std::move(requests), std::move(onFailure), {}});
            submission.outcome = m_job->outcome.get_future();
        }
    }
    m_wake.notify_all();
    return submission;
}

bool FilterLink::withdraw()
{
    std::lock_guard lock(m_mutex);
    if (!m_job)
        return false;
    m_job.reset();
    m_snapshot.pending.reset();
    return true;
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
    // What an earlier connection read may no longer hold: the program may have been restarted,
    // its instrument replaced, and its messages are gone with it.
    m_scanWatched = false;
    m_instrumentLastBusy = std::chrono::steady_clock::now();
    update([](FilterSnapshot &s) {
        FilterSnapshot fresh;
        fresh.link = s.link;
        fresh.linkError = s.linkError;
        fresh.connectedAt = std::chrono::steady_clock::now();
        s = fresh;
    });
    if (!refresh(true))
        return false;
    update([](FilterSnapshot &s) {
        s.link = LinkStatus::Connected;
        s.linkError.clear();
    });
    return true;
}

void FilterLink::serveSession()
{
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
                m_snapshot.pending->sent = true;
            }
        }
        if (job)
            runJob(*job);
        else if (idleCheckDue())
            runIdleCheck();
        else if (!refresh(false))
            return;
        if (!m_client.isOpen())
            return;
    }
}

void FilterLink::runJob(Job &job)
{
    CommandOutcome outcome = runSeries(job);
    m_instrumentLastBusy = std::chrono::steady_clock::now();
    // What the request changed is read before it stops being pending and before its outcome is
    // handed over, so a client that reads after its command returned, or once State left MOVING,
    // sees where the command left the filter.
    if (m_client.isOpen())
        refresh(true);
    update([](FilterSnapshot &s) { s.pending.reset(); });
    job.outcome.set_value(std::move(outcome));
}

CommandOutcome FilterLink::runSeries(const Job &job)
{
    CommandOutcome outcome;
    for (std::size_t i = 0; i < job.requests.size(); ++i) {
        const std::string &request = job.requests[i];
        if (i > 0)
            update([&](FilterSnapshot &s) { s.pending->request = request; });
        outcome = execute(request);
        record(request, outcome);
        if (outcome.succeeded)
            continue;
        // The client is told the failure, not how the clean-up went.
        if (!job.onFailure.empty() && m_client.isOpen())
            execute(job.onFailure);
        break;
    }
    return outcome;
}

bool FilterLink::idleCheckDue() const
{
    if (m_settings.idleCheck.count() <= 0 || std::chrono::steady_clock::now() - m_instrumentLastBusy < m_settings.idleCheck)
        return false;
    std::lock_guard lock(m_mutex);
    return m_snapshot.program == ProgramCondition::Ready && !m_snapshot.pending;
}

// Only a device error is news: a program busy for a moment, or an instrument just unplugged
// (which the program's condition tells), says nothing about the instrument's silence.
void FilterLink::runIdleCheck()
{
    update([](FilterSnapshot &s) { s.idleCheck = true; });
    const CommandOutcome outcome = execute(kReadBand);
    update([](FilterSnapshot &s) { s.idleCheck = false; });
    m_instrumentLastBusy = std::chrono::steady_clock::now();
    if (isDeviceError(outcome.code))
        record(kReadBand, outcome);
}

CommandOutcome FilterLink::execute(const std::string &request)
{
    const auto reply = ask(request);
    if (!reply)
        return {false, "", "", kLostBeforeAnswer};
    if (request == kReadBand) {
        const auto reading = readBandReply(*reply);
        if (reading && reading->kind != BandReading::Kind::Failed) {
            update([&](FilterSnapshot &s) { s.band = reading; });
            return {true, *reply, "", ""};
        }
    } else if (isSuccessReply(request, *reply)) {
        return {true, *reply, "", ""};
    }
    if (auto stored = readStoredError(*reply))
        return *stored;
    return {false, *reply, "", kLostBeforeAnswer};
}

// A command's outcome is the last message; a read-back that succeeded says nothing new. A device
// error is held as the fault until a command succeeds.
void FilterLink::record(const std::string &request, const CommandOutcome &outcome)
{
    const bool readBack = request == kReadBand;
    // A timed run of the list ends as a scan does, its outcome stored the same way.
    if (outcome.succeeded && (commandWord(request) == kScan || commandWord(request) == kListRun))
        m_scanWatched = true;
    update([&](FilterSnapshot &s) {
        if (!(readBack && outcome.succeeded))
            s.lastMessage = describe(outcome);
        if (isDeviceError(outcome.code))
            s.deviceFault = outcome;
        else if (outcome.succeeded && !readBack)
            s.deviceFault.reset();
    });
}

std::optional<CommandOutcome> FilterLink::readStoredError(const std::string &reply)
{
    const auto code = ask(kErrorCode);
    const auto text = code ? ask(kErrorText) : std::nullopt;
    if (!text)
        return std::nullopt;
    return CommandOutcome{false, reply, *code, *text};
}

bool FilterLink::refresh(bool everythingDue)
{
    const auto reply = ask(kReadCondition);
    if (!reply)
        return false;
    ProgramView view;
    view.program = readConditionReply(*reply);
    if (view.program == ProgramCondition::Other)
        view.programWord = reply->substr(std::string_view("GETS ").size());
    // The instrument is not idle while the program uses it.
    if (view.program != ProgramCondition::Ready)
        m_instrumentLastBusy = std::chrono::steady_clock::now();
    // The end of a scan leaves its outcome for ECODE and ETEXT, and the queries that succeed keep
    // it; it is read before any query that could store another. A word the device does not know
    // may still be the scan's.
    if (m_scanWatched && view.program != ProgramCondition::Scanning && view.program != ProgramCondition::Other) {
        view.scanOutcome = readStoredError("");
        if (!view.scanOutcome)
            return false;
        m_scanWatched = false;
    }
    if (view.program == ProgramCondition::Scanning)
        m_scanWatched = true;
    const FilterSnapshot before = snapshot();
    view.identity = before.identity;
    view.grid = before.grid;
    if (view.program) {
        const bool changed = before.program != view.program;
        if ((changed || everythingDue) && !readInstrument(*view.program, view))
            return false;
        if (!readProgress(*view.program, view) || !readBand(*view.program, view))
            return false;
    }
    update([&](FilterSnapshot &s) {
        s.program = view.program;
        s.programWord = view.programWord;
        if (view.program && *view.program != ProgramCondition::NoInstrument)
            s.instrumentSeen = true;
        s.identity = view.identity;
        s.grid = view.grid;
        s.progress = view.progress;
        s.run = view.run;
        s.band = view.band;
        if (view.scanOutcome) {
            if (!view.scanOutcome->text.empty())
                s.lastMessage = describe(*view.scanOutcome);
            if (isDeviceError(view.scanOutcome->code))
                s.deviceFault = view.scanOutcome;
        }
        // A fault of an instrument that went away, or is being connected again, is not the present one's.
        if (view.program == ProgramCondition::NoInstrument || view.program == ProgramCondition::Connecting)
            s.deviceFault.reset();
    });
    return true;
}

bool FilterLink::readInstrument(ProgramCondition condition, ProgramView &view)
{
    const auto identity = ask(kIdentify);
    if (!identity)
        return false;
    view.identity = readIdentityReply(*identity);
    view.grid = {};
    if (!instrumentThere(condition))
        return true;
    const auto grid = ask(kReadGrid);
    if (!grid)
        return false;
    view.grid = readGridReply(*grid).value_or(Grid{});
    return true;
}

bool FilterLink::readProgress(ProgramCondition condition, ProgramView &view)
{
    if (condition != ProgramCondition::Scanning)
        return true;
    const auto reply = ask(kReadProgress);
    if (!reply)
        return false;
    // GETP tells a scan's steps or a run's entries; the program counts a run as a scan.
    view.run = readRunProgressReply(*reply).value_or(RunProgress{});
    if (!view.run.running)
        view.progress = readProgressReply(*reply).value_or(ScanProgress{});
    return true;
}

bool FilterLink::readBand(ProgramCondition condition, ProgramView &view)
{
    if (!instrumentThere(condition))
        return true;
    const auto reply = ask(kReadConfirmedBand);
    if (!reply)
        return false;
    const auto reading = readConfirmedBandReply(*reply);
    if (reading && reading->kind != BandReading::Kind::Failed)
        view.band = reading;
    return true;
}

std::optional<std::string> FilterLink::ask(const std::string &request)
{
    update([](FilterSnapshot &s) { s.askedAt = std::chrono::steady_clock::now(); });
    std::string answer;
    if (m_client.exchange(request, answer, kAnswerTimeout) == LineClient::Result::Answered) {
        update([](FilterSnapshot &s) { s.askedAt.reset(); });
        return utf8FromCp949(answer);
    }
    update([&](FilterSnapshot &s) {
        s.link = LinkStatus::Unreachable;
        s.linkError = "connection lost: " + m_client.error();
        s.askedAt.reset();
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
            m_snapshot.pending.reset();
        }
    }
    if (job)
        job->outcome.set_value({false, "", "", reason});
}

}

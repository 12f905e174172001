#include "scan/SequenceEngine.h"

#include "common/CodedFailure.h"
#include "common/DeviceMessages.h"
#include "common/MainServices.h"
#include "common/PanelFlow.h"
#include "common/StatusColors.h"
#include "common/SteadyClock.h"
#include "common/WallClock.h"
#include "scan/ScanConstants.h"

#include <QPointer>

#include <algorithm>
#include <utility>

using sequence::End;

namespace {

const CodedFailure kStepFailure{scantext::kScanFailureCode, scantext::kScanFailure};

}

SequenceEngine::SequenceEngine(MainServices &services, QObject *parent)
    : QObject(parent), m_services(services)
{
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_holdTimer, &QTimer::timeout, this, &SequenceEngine::onHoldOver);
    m_stopDeadline.setSingleShot(true);
    m_stopDeadline.setInterval(scan::kStopDeadlineMs);
    connect(&m_stopDeadline, &QTimer::timeout, this, [this] { tellStopWaiters(false); });
}

// Whoever waits goes away with the program; a sequence that is still going is not reported.
SequenceEngine::~SequenceEngine()
{
    m_stepWaiting = nullptr;
    m_stepAsked = nullptr;
    m_stopWaiters.clear();
}

void SequenceEngine::start(sequence::Sequence sequence)
{
    m_sequence = std::move(sequence);
    m_phase = Phase::Starting;
    m_index = 0;
    m_stopRequested = false;
    m_finished.reset();
    m_endBeingTold = false;
    ++m_serial;
    m_stepBeganUs = steadyclock::nowUs();
    m_holdEndsUs.reset();
    m_holdTimer.start(0);
}

std::optional<End> SequenceEngine::pendingEnd() const
{
    if (m_phase != Phase::Finished)
        return std::nullopt;
    return m_stopRequested ? End::Aborted : *m_finished;
}

std::optional<End> SequenceEngine::finishedAs() const
{
    if (m_phase != Phase::Finished)
        return std::nullopt;
    return m_finished;
}

void SequenceEngine::instrumentLost()
{
    if (m_phase == Phase::Starting || m_phase == Phase::Holding) {
        if (m_phase == Phase::Holding && m_index + 1 < m_sequence.steps.size())
            ++m_index;
        finish(End::Failed);
    }
    if (m_phase == Phase::Finished)
        reportEnd();
}

void SequenceEngine::onHoldOver()
{
    if (m_phase == Phase::Starting) {
        if (m_sequence.steps.isEmpty())
            finish(End::Succeeded);
        else
            makeStep(0);
    } else if (m_phase == Phase::Holding) {
        if (m_holdEndsUs && steadyclock::msUntil(*m_holdEndsUs) > 0)
            m_holdTimer.start(steadyclock::msUntil(*m_holdEndsUs));
        else
            advance();
    }
}

// A move that throws has failed like one the instrument did not confirm, but goes unrecorded:
// nothing is known of it.
void SequenceEngine::makeStep(int index)
{
    m_phase = Phase::Moving;
    m_index = index;
    m_stepBeganUs = steadyclock::nowUs();
    m_holdEndsUs.reset();
    emit stepBegun(index);
    MoveRecordEntry move = MoveRecordEntry::asked(m_sequence.source, m_sequence.stepAction, step(index).band);
    move.index = index + 1;
    const quint64 serial = m_serial;
    try {
        panelflow::moveToBand(m_services, this, move, m_sequence.settleMs, kStepFailure,
                              [this, serial](const MoveResult &result) { finishStep(serial, result); });
    } catch (...) {
        if (serial == m_serial && m_phase == Phase::Moving)
            finish(End::Failed);
    }
}

// A sequence ends only between steps, so a step's answer belongs to the running sequence unless
// it was dropped meanwhile.
void SequenceEngine::finishStep(quint64 serial, const MoveResult &result)
{
    if (serial != m_serial || m_phase != Phase::Moving)
        return;
    if (!result.confirmed) {
        finish(End::Failed);
        return;
    }
    const ListPosition position{m_index + 1, step(m_index).band, result.reached.value_or(MotorPositionTriple{})};
    emit stepReached(m_index, position);
    if (m_stepWaiting) {
        ListStepOutcome moved;
        moved.kind = ListStepOutcome::Kind::Moved;
        moved.index = m_index + 1;
        moved.reached = position;
        std::exchange(m_stepWaiting, nullptr)(moved);
        if (serial != m_serial || m_phase != Phase::Moving)
            return;
    }
    if (m_stopRequested) {
        finish(End::Aborted);
    } else if (m_stepAsked) {
        m_stepWaiting = std::exchange(m_stepAsked, nullptr);
        advance();
    } else {
        hold(result);
    }
}

// The scan's hold runs from its step's beginning: a move longer than the dwell has the next step
// follow at once. The list's runs from the moment the instrument's confirmation was judged, not
// from when this runs, so a band is never held shorter than its dwell and settle time; a wall
// clock that jumps meanwhile cuts the hold to at most its length. The hold ends on the steady
// clock, which the timer is asked again for when it fires early.
void SequenceEngine::hold(const MoveResult &result)
{
    m_phase = Phase::Holding;
    const std::optional<qint64> holdMs = step(m_index).holdMs;
    if (!holdMs) {
        m_holdEndsUs.reset();
        return;
    }
    const std::int64_t holdUs = *holdMs * 1000;
    if (m_sequence.holdFrom == sequence::HoldFrom::StepBeginning) {
        m_holdEndsUs = m_stepBeganUs + holdUs;
    } else {
        const std::int64_t wallNow = wallclock::nowUs();
        const std::int64_t passedUs = wallNow - result.answeredAtUs.value_or(wallNow);
        const std::int64_t leftUs = std::clamp<std::int64_t>(holdUs - passedUs, 0, holdUs);
        m_holdEndsUs = steadyclock::nowUs() + leftUs;
    }
    m_holdTimer.start(steadyclock::msUntil(*m_holdEndsUs));
}

void SequenceEngine::advance()
{
    if (m_index + 1 >= m_sequence.steps.size()) {
        finish(End::Succeeded);
        return;
    }
    makeStep(m_index + 1);
}

void SequenceEngine::stop(std::function<void(bool ended)> told)
{
    if (!isRunning()) {
        if (told)
            told(false);
        return;
    }
    m_stopRequested = true;
    if (told) {
        m_stopWaiters.append(std::move(told));
        if (!m_stopDeadline.isActive())
            m_stopDeadline.start();
    }
    if (m_phase == Phase::Starting || m_phase == Phase::Holding)
        finish(End::Aborted);
}

void SequenceEngine::stepOn(ListStepTold told)
{
    const auto busy = [](const ListStepTold &refused) {
        ListStepOutcome outcome;
        outcome.failure = {devicetext::kNoErrorCode, devicetext::kDeviceBusy};
        refused(outcome);
    };
    switch (m_phase) {
    case Phase::Holding:
        m_holdTimer.stop();
        m_stepWaiting = std::move(told);
        advance();
        return;
    case Phase::Starting:
    case Phase::Moving:
        // Until the first step is reached the sequence is starting: a step asked for then is
        // told that first step, which is then held like any other.
        if (m_index == 0 && !m_stepWaiting) {
            m_stepWaiting = std::move(told);
            return;
        }
        if (m_stepAsked)
            busy(told);
        else
            m_stepAsked = std::move(told);
        return;
    case Phase::Idle:
    case Phase::Finished:
        busy(told);
        return;
    }
}

void SequenceEngine::finish(End end)
{
    m_holdTimer.stop();
    m_holdEndsUs.reset();
    m_phase = Phase::Finished;
    m_finished = end;
    emit cameToEnd();
    if (m_sequence.report == sequence::Report::AtOnce)
        reportEnd();
}

// The state is settled before anyone waiting is told: a caller told may already start the next
// scan or run.
void SequenceEngine::reportEnd()
{
    const std::optional<End> end = pendingEnd();
    if (!end)
        return;
    const sequence::EndWords &words = m_sequence.words;
    m_endBeingTold = true;
    RemoteReply reply;
    switch (*end) {
    case End::Succeeded:
        reply = {words.succeededReply, devicetext::kNoErrorCode, words.succeededText};
        break;
    case End::Aborted:
        reply = {words.abortedReply, devicetext::kNoErrorCode, words.abortedText};
        break;
    case End::Failed:
        reply = {words.failedReply, kStepFailure.code, kStepFailure.text};
        if (words.failedReplyNamesStep)
            reply.reply += ',' + narrowtext::Text::number(m_index + 1);
        break;
    }
    if (m_endSink)
        m_endSink(reply);

    // A sequence that ran to its end is the one outcome recorded as confirmed.
    MoveRecordEntry record = MoveRecordEntry::asked(m_sequence.source, m_sequence.endAction);
    if (*end != End::Succeeded)
        record.errorCode = reply.errorCode;
    record.message = reply.errorText;
    m_services.RecordMove(record);

    const CodedFailure told{reply.errorCode, reply.errorText};
    if (*end == End::Succeeded)
        m_services.ShowStatusMessage(told.text, statuscolor::kSuccess);
    else if (*end == End::Aborted)
        m_services.ShowStatusMessage(told.text, statuscolor::kProgress);
    else
        m_services.ShowStatusMessage(told.message(), statuscolor::kError);

    m_phase = Phase::Idle;
    m_endBeingTold = false;
    m_holdTimer.stop();
    m_services.EndDeviceOperation();
    emit ended(m_sequence.kind, *end, told);
    tellStepWaiters(*end, told);
    tellStopWaiters(true);
}

// A step that waits is told how the sequence ended: past its last step as the end of the list,
// with the success's code and text, so a script reads the run's outcome from the step's reply
// too; otherwise as refused, naming the step whose move failed.
void SequenceEngine::tellStepWaiters(End end, const CodedFailure &failure)
{
    ListStepOutcome outcome;
    outcome.failure = failure;
    if (end == End::Succeeded)
        outcome.kind = ListStepOutcome::Kind::End;
    else
        outcome.index = end == End::Failed ? m_index + 1 : 0;
    for (ListStepTold *waiter : {&m_stepWaiting, &m_stepAsked})
        if (*waiter)
            std::exchange(*waiter, nullptr)(outcome);
}

void SequenceEngine::tellStopWaiters(bool ended)
{
    m_stopDeadline.stop();
    for (const std::function<void(bool)> &waiter : std::exchange(m_stopWaiters, {}))
        waiter(ended);
}

void SequenceEngine::abandon()
{
    m_holdTimer.stop();
    m_stopDeadline.stop();
    m_stopWaiters.clear();
    m_stepWaiting = nullptr;
    m_stepAsked = nullptr;
    m_phase = Phase::Idle;
    ++m_serial;
}

std::optional<SequenceProgress::Kind> SequenceEngine::Running() const
{
    if (!isRunning())
        return std::nullopt;
    return m_sequence.kind;
}

qint64 SequenceEngine::holdMsOf(int index) const
{
    return step(index).holdMs.value_or(0);
}

qint64 SequenceEngine::currentHoldLeftMs() const
{
    switch (m_phase) {
    case Phase::Moving:
        if (m_sequence.holdFrom == sequence::HoldFrom::StepBeginning)
            return std::min<qint64>(steadyclock::msUntil(m_stepBeganUs + holdMsOf(m_index) * 1000), holdMsOf(m_index));
        return holdMsOf(m_index);
    case Phase::Holding:
        return m_holdEndsUs ? steadyclock::msUntil(*m_holdEndsUs) : 0;
    case Phase::Starting:
    case Phase::Idle:
    case Phase::Finished:
        break;
    }
    return 0;
}

// Once its end is being told the sequence has no step left to report, though it counts as
// running until the message bar has shown that end; once it came to its end nothing is left.
SequenceProgress SequenceEngine::Progress() const
{
    if (!isRunning() || m_endBeingTold)
        return {};
    const int stepsDone = m_phase == Phase::Starting ? 0 : m_index + 1;
    SequenceProgress progress = sequence::progressOf(m_sequence.kind, m_sequence.steps, stepsDone, currentHoldLeftMs());
    if (m_phase == Phase::Finished)
        progress.secondsLeft = 0.0;
    return progress;
}

void SequenceEngine::Action_RemoteControl_Stop(RemoteTold told)
{
    if (!m_services.IsDeviceOpen()) {
        m_services.ShowStatusMessage(devicetext::kDeviceNotReady, statuscolor::kProgress);
        told(RemoteReply{scantext::kReplyStopFail, devicetext::kNoErrorCode, devicetext::kDeviceNotReady});
        return;
    }
    if (!isRunning()) {
        told(RemoteReply{scantext::kReplyStopFail, devicetext::kNoErrorCode, scantext::kNoScan});
        return;
    }
    // The stop's reply replaces the end's, stored as the sequence ended. A stop past its deadline
    // leaves the stop asked for: the sequence is still reported aborted later.
    stop([told = std::move(told)](bool ended) {
        told(ended ? RemoteReply{scantext::kReplyStopOk, {}, {}}
                   : RemoteReply{scantext::kReplyStopFail, devicetext::kNoErrorCode, scantext::kCantStop});
    });
}

#include "scan/BandListRun.h"

#include "common/DeviceMessages.h"
#include "common/MainServices.h"
#include "common/StatusColors.h"
#include "common/WallClock.h"
#include "scan/BandListConstants.h"
#include "scan/ScanConstants.h"
#include "wavelength/SetTexts.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

CodedFailure notice(const char *text)
{
    return {devicetext::kNoErrorCode, text};
}

void tell(const ListStepTold &told, const ListStepOutcome &outcome)
{
    if (told)
        told(outcome);
}

}

BandListRun::BandListRun(MainServices &services, const CalibrationTable &table, QObject *parent)
    : QObject(parent), m_services(services), m_table(table)
{
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_holdTimer, &QTimer::timeout, this, &BandListRun::onHoldOver);
    m_stopDeadline.setSingleShot(true);
    m_stopDeadline.setInterval(bandlist::kStopDeadlineMs);
    connect(&m_stopDeadline, &QTimer::timeout, this, [this] { tellStopWaiters(false); });
}

// Whoever waits goes away with the program; a run that is still going is not reported.
BandListRun::~BandListRun()
{
    m_stepAsked = nullptr;
    m_stepWaiting = nullptr;
    m_stopWaiters.clear();
}

bool BandListRun::isRunning() const
{
    return m_phase == Phase::Starting || m_phase == Phase::Moving || m_phase == Phase::Holding;
}

int BandListRun::activeEntry() const
{
    if (m_phase == Phase::Stepping)
        return m_stepIndex + 1;
    if (m_phase == Phase::Moving || m_phase == Phase::Holding)
        return m_runIndex + 1;
    return 0;
}

// --- the list ------------------------------------------------------------------------------

std::optional<CodedFailure> BandListRun::refusalOfEdit(MoveSource source) const
{
    if (source == MoveSource::Operator && m_services.IsRemoteControlActive())
        return notice(devicetext::kRemoteControlActive);
    if (isRunning())
        return notice(bandlisttext::kNowScanning);
    if (m_phase == Phase::Stepping)
        return notice(devicetext::kDeviceBusy);
    return std::nullopt;
}

// A changed list is stepped from its start again.
ListEditOutcome BandListRun::edited(int index)
{
    m_next = 0;
    m_current.reset();
    emit listChanged();
    return {true, index, {}};
}

ListEditOutcome BandListRun::clear(MoveSource source)
{
    if (const std::optional<CodedFailure> refusal = refusalOfEdit(source))
        return {false, 0, *refusal};
    m_list.clear();
    m_leftOut.reset();
    return edited(0);
}

ListEditOutcome BandListRun::add(MoveSource source, InputMode mode, QStringView first, QStringView second,
                                 QStringView dwellSeconds)
{
    const int index = m_list.size() + 1;
    if (const std::optional<CodedFailure> refusal = refusalOfEdit(source))
        return {false, index, *refusal};
    const bandlist::EntryCheck check = m_list.add(mode, first, second, dwellSeconds, m_table);
    if (!check.passed) {
        // A full list holds every entry it was given so far; it is only cut short.
        if (!m_leftOut && check.failure.code != bandlisttext::kListFullCode)
            m_leftOut = BandList::Refusal{index - 1, check.failure};
        showFailure(check.failure);
        return {false, index, check.failure};
    }
    return edited(index);
}

ListEditOutcome BandListRun::load(MoveSource source, const QList<BandListEntry> &entries)
{
    if (const std::optional<CodedFailure> refusal = refusalOfEdit(source))
        return {false, 0, *refusal};
    BandList loaded;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const BandListEntry &entry = entries.at(i);
        const bool edges = entry.mode == InputMode::SwLw;
        const bandlist::EntryCheck check =
            loaded.add(entry.mode, QString::number(edges ? entry.band.sw : entry.band.cwl, 'f', 2),
                       QString::number(edges ? entry.band.lw : entry.band.fwhm, 'f', 2),
                       bandlist::dwellSecondsText(entry.dwellMs), m_table);
        if (!check.passed)
            return {false, int(i) + 1, check.failure};
    }
    m_list = loaded;
    m_leftOut.reset();
    return edited(m_list.size());
}

CheckResult<int> BandListRun::setSettle(QStringView milliseconds)
{
    const CheckResult<int> check = bandlist::checkSettle(milliseconds);
    if (check.passed)
        m_settleMs = check.value;
    else
        showFailure(check.failure);
    return check;
}

// --- refusals ------------------------------------------------------------------------------

std::optional<CodedFailure> BandListRun::refusalBeforeMove(MoveSource source) const
{
    if (source == MoveSource::Operator && m_services.IsRemoteControlActive())
        return notice(devicetext::kRemoteControlActive);
    if (!m_services.IsDeviceOpen())
        return notice(devicetext::kDeviceNotReady);
    return std::nullopt;
}

// A coded failure is red in the message bar, a notice silver; a busy instrument says nothing,
// as the panels' flows do.
void BandListRun::showFailure(const CodedFailure &failure) const
{
    if (failure.code != devicetext::kNoErrorCode)
        m_services.ShowStatusMessage(failure.message(), statuscolor::kError);
    else if (failure.text != devicetext::kDeviceBusy)
        m_services.ShowStatusMessage(failure.text, statuscolor::kProgress);
}

void BandListRun::refuse(const ListStepTold &told, int index, const CodedFailure &failure) const
{
    showFailure(failure);
    ListStepOutcome outcome;
    outcome.index = index;
    outcome.failure = failure;
    tell(told, outcome);
}

bool BandListRun::refusedForALeftOutEntry(const ListStepTold &told) const
{
    if (!m_leftOut)
        return false;
    refuse(told, m_leftOut->index + 1, m_leftOut->failure);
    return true;
}

// --- steps ---------------------------------------------------------------------------------

void BandListRun::step(MoveSource source, ListStepTold told)
{
    if (const std::optional<CodedFailure> refusal = refusalBeforeMove(source)) {
        refuse(told, 0, *refusal);
        return;
    }
    if (isRunning()) {
        joinRun(std::move(told));
        return;
    }
    stepAlone(source, std::move(told));
}

void BandListRun::stepAlone(MoveSource source, ListStepTold told)
{
    if (refusedForALeftOutEntry(told))
        return;
    if (m_list.isEmpty()) {
        refuse(told, 0, {bandlisttext::kListEmptyCode, bandlisttext::kListEmpty});
        return;
    }
    if (m_phase == Phase::Stepping) {
        refuse(told, 0, notice(devicetext::kDeviceBusy));
        return;
    }
    if (m_next >= m_list.size()) {
        m_next = 0;
        m_current.reset();
        m_services.ShowStatusMessage(bandlisttext::kListEnd, statuscolor::kProgress);
        ListStepOutcome end;
        end.kind = ListStepOutcome::Kind::End;
        tell(told, end);
        return;
    }
    const int index = m_next;
    const bandlist::EntryCheck check = bandlist::recheckEntry(m_list.at(index), m_table);
    if (!check.passed) {
        MoveRecordEntry refused = recordOf(source, MoveAction::ListStep, index, {});
        refused.errorCode = check.failure.code;
        refused.message = check.failure.text;
        m_services.RecordMove(refused);
        refuse(told, index + 1, check.failure);
        return;
    }
    if (!m_services.TryBeginDeviceOperation()) {
        refuse(told, 0, notice(devicetext::kDeviceBusy));
        return;
    }
    m_phase = Phase::Stepping;
    m_stepIndex = index;
    emit entryBegun(index + 1);
    const QPointer<BandListRun> self(this);
    const BandValues &band = m_list.at(index).band;
    m_services.MoveToSetting(band.cwl, band.fwhm, [self, source, index, told = std::move(told)](const MoveResult &result) {
        if (self)
            self->finishStep(source, index, result, told);
    });
}

void BandListRun::finishStep(MoveSource source, int index, const MoveResult &result, const ListStepTold &told)
{
    m_phase = Phase::Idle;
    m_services.EndDeviceOperation();
    MoveRecordEntry record = recordOf(source, MoveAction::ListStep, index, result);
    if (!result.confirmed) {
        const CodedFailure failure{wavelength::kGoFailedCode, wavelength::kGoFailedText};
        record.errorCode = failure.code;
        record.message = failure.text;
        m_services.RecordMove(record);
        refuse(told, index + 1, failure);
        return;
    }
    m_services.RecordMove(record);
    m_current = positionOf(index, result);
    m_next = index + 1;
    emit entryReached(index + 1);
    ListStepOutcome moved;
    moved.kind = ListStepOutcome::Kind::Moved;
    moved.index = index + 1;
    moved.reached = *m_current;
    tell(told, moved);
}

// A step asked for during a run ends the hold now, or once the move under way was confirmed,
// and is told the move to the entry after it.
void BandListRun::joinRun(ListStepTold told)
{
    if (m_phase == Phase::Holding) {
        m_holdTimer.stop();
        m_stepWaiting = std::move(told);
        advanceRun();
        return;
    }
    if (m_stepAsked) {
        refuse(told, 0, notice(devicetext::kDeviceBusy));
        return;
    }
    m_stepAsked = std::move(told);
}

// --- runs ----------------------------------------------------------------------------------

void BandListRun::run(MoveSource source, ListStepTold told)
{
    if (const std::optional<CodedFailure> refusal = refusalBeforeMove(source)) {
        refuse(told, 0, *refusal);
        return;
    }
    if (isRunning()) {
        refuse(told, 0, notice(bandlisttext::kNowScanning));
        return;
    }
    if (refusedForALeftOutEntry(told))
        return;
    if (m_list.isEmpty()) {
        refuse(told, 0, {bandlisttext::kListEmptyCode, bandlisttext::kListEmpty});
        return;
    }
    if (const std::optional<BandList::Refusal> refused = m_list.firstRefused(m_table)) {
        refuse(told, refused->index + 1, refused->failure);
        return;
    }
    if (m_phase == Phase::Stepping || !m_services.TryBeginDeviceOperation()) {
        refuse(told, 0, notice(devicetext::kDeviceBusy));
        return;
    }
    startRun(source);
    ListStepOutcome started;
    started.kind = ListStepOutcome::Kind::Started;
    tell(told, started);
}

// The first move follows as soon as events run again, after the start has been told.
void BandListRun::startRun(MoveSource source)
{
    m_phase = Phase::Starting;
    m_runSource = source;
    m_runSettleMs = m_settleMs;
    m_runIndex = 0;
    m_next = 0;
    m_current.reset();
    m_stopRequested = false;
    m_holdEndsAtUs.reset();
    ++m_runSerial;
    MoveRecordEntry start = MoveRecordEntry::asked(source, MoveAction::RunStart, m_list.at(0).band);
    start.message = bandlisttext::kRunning;
    m_services.RecordMove(start);
    m_services.ShowStatusMessage(bandlisttext::kRunning, statuscolor::kScanning);
    emit runStateChanged(true);
    m_holdTimer.start(0);
}

void BandListRun::onHoldOver()
{
    if (m_phase == Phase::Starting)
        moveRunEntry(0);
    else if (m_phase == Phase::Holding)
        advanceRun();
}

void BandListRun::moveRunEntry(int index)
{
    m_phase = Phase::Moving;
    m_runIndex = index;
    m_holdEndsAtUs.reset();
    emit entryBegun(index + 1);
    const QPointer<BandListRun> self(this);
    const quint64 runSerial = m_runSerial;
    const BandValues &band = m_list.at(index).band;
    m_services.MoveToSetting(band.cwl, band.fwhm, [self, runSerial](const MoveResult &result) {
        if (self)
            self->finishRunMove(runSerial, result);
    });
}

void BandListRun::finishRunMove(quint64 runSerial, const MoveResult &result)
{
    if (runSerial != m_runSerial || m_phase != Phase::Moving)
        return;
    MoveRecordEntry record = recordOf(m_runSource, MoveAction::RunStep, m_runIndex, result);
    if (!result.confirmed) {
        record.errorCode = scantext::kScanFailureCode;
        record.message = scantext::kScanFailure;
        m_services.RecordMove(record);
        endRun(RunEnd::Failed);
        return;
    }
    m_services.RecordMove(record);
    m_current = positionOf(m_runIndex, result);
    emit entryReached(m_runIndex + 1);
    if (m_stepWaiting) {
        ListStepOutcome moved;
        moved.kind = ListStepOutcome::Kind::Moved;
        moved.index = m_runIndex + 1;
        moved.reached = *m_current;
        std::exchange(m_stepWaiting, nullptr)(moved);
        if (m_phase != Phase::Moving || runSerial != m_runSerial)
            return;
    }
    if (m_stopRequested) {
        endRun(RunEnd::Aborted);
    } else if (m_stepAsked) {
        m_stepWaiting = std::exchange(m_stepAsked, nullptr);
        advanceRun();
    } else {
        hold(result.answeredAtUs);
    }
}

// The hold is counted from the moment the instrument's confirmation was judged, not from when
// this runs, and the timer is asked for whole milliseconds rounded up: a band is never held
// shorter than its dwell and settle time. A clock that jumps meanwhile cuts the hold to at most
// its length.
void BandListRun::hold(std::optional<std::int64_t> confirmedAtUs)
{
    m_phase = Phase::Holding;
    const qint64 holdMs = holdMsOf(m_runIndex);
    if (m_list.at(m_runIndex).dwellMs == 0) {
        m_holdEndsAtUs.reset();
        return;
    }
    const std::int64_t now = wallclock::nowUs();
    const std::int64_t holdUs = holdMs * 1000;
    const std::int64_t endsAt = confirmedAtUs.value_or(now) + holdUs;
    const std::int64_t leftUs = std::clamp<std::int64_t>(endsAt - now, 0, holdUs);
    m_holdEndsAtUs = now + leftUs;
    m_holdTimer.start(int((leftUs + 999) / 1000));
}

void BandListRun::advanceRun()
{
    if (m_runIndex + 1 >= m_list.size()) {
        endRun(RunEnd::Succeeded);
        return;
    }
    moveRunEntry(m_runIndex + 1);
}

void BandListRun::stop(std::function<void(bool ended)> told)
{
    if (!isRunning()) {
        if (told)
            told(false);
        return;
    }
    m_stopRequested = true;
    if (told)
        m_stopWaiters.append(std::move(told));
    if (m_phase != Phase::Moving) {
        endRun(RunEnd::Aborted);
        return;
    }
    if (!m_stopDeadline.isActive())
        m_stopDeadline.start();
}

void BandListRun::instrumentLost()
{
    if (m_phase == Phase::Holding && m_runIndex + 1 < m_list.size())
        ++m_runIndex;
    if (m_phase == Phase::Starting || m_phase == Phase::Holding)
        endRun(RunEnd::Failed);
}

// The state is settled before anyone is told: a caller told may already ask for the next step or run.
void BandListRun::endRun(RunEnd end)
{
    const int entry = m_runIndex + 1;
    m_phase = Phase::Idle;
    m_holdTimer.stop();
    m_stopDeadline.stop();
    m_holdEndsAtUs.reset();
    m_next = 0;
    m_services.EndDeviceOperation();

    CodedFailure failure;
    MoveRecordEntry record = MoveRecordEntry::asked(m_runSource, MoveAction::RunEnd);
    switch (end) {
    case RunEnd::Succeeded:
        failure = notice(bandlisttext::kRunSuccessful);
        storeEnd({bandlisttext::kReplyRunSuccess, failure.code, failure.text});
        m_services.ShowStatusMessage(failure.text, statuscolor::kSuccess);
        break;
    case RunEnd::Aborted:
        failure = notice(bandlisttext::kRunAborted);
        record.errorCode = failure.code;
        storeEnd({bandlisttext::kReplyRunAbort, failure.code, failure.text});
        m_services.ShowStatusMessage(failure.text, statuscolor::kProgress);
        break;
    case RunEnd::Failed:
        failure = {scantext::kScanFailureCode, scantext::kScanFailure};
        record.errorCode = failure.code;
        storeEnd({narrowtext::Text(bandlisttext::kReplyRunFail) + ',' + narrowtext::Text::number(entry), failure.code,
                  failure.text});
        m_services.ShowStatusMessage(failure.message(), statuscolor::kError);
        break;
    }
    record.message = failure.text;
    m_services.RecordMove(record);
    emit runStateChanged(false);
    tellStepWaiters(end, failure);
    tellStopWaiters(true);
}

void BandListRun::tellStepWaiters(RunEnd end, const CodedFailure &failure)
{
    ListStepOutcome outcome;
    if (end == RunEnd::Succeeded) {
        outcome.kind = ListStepOutcome::Kind::End;
    } else {
        outcome.index = end == RunEnd::Failed ? m_runIndex + 1 : 0;
        outcome.failure = failure;
    }
    for (ListStepTold *waiter : {&m_stepWaiting, &m_stepAsked})
        if (*waiter)
            std::exchange(*waiter, nullptr)(outcome);
}

void BandListRun::storeEnd(const RemoteReply &reply) const
{
    if (m_endSink)
        m_endSink(reply);
}

void BandListRun::tellStopWaiters(bool ended)
{
    m_stopDeadline.stop();
    const QList<std::function<void(bool)>> waiters = std::exchange(m_stopWaiters, {});
    for (const std::function<void(bool)> &waiter : waiters)
        waiter(ended);
}

// --- readings ------------------------------------------------------------------------------

ListProgress BandListRun::RunProgress() const
{
    ListProgress progress;
    if (!isRunning())
        return progress;
    progress.running = true;
    progress.entryCount = m_list.size();
    progress.entry = m_phase == Phase::Starting ? 0 : m_runIndex + 1;
    progress.cwl = m_list.at(m_runIndex).band.cwl;
    progress.fwhm = m_list.at(m_runIndex).band.fwhm;
    qint64 leftMs = 0;
    if (m_phase != Phase::Holding)
        leftMs = holdMsOf(m_runIndex);
    else if (m_holdEndsAtUs)
        leftMs = std::max<std::int64_t>(0, (*m_holdEndsAtUs - wallclock::nowUs()) / 1000);
    for (int i = m_runIndex + 1; i < m_list.size(); ++i)
        leftMs += holdMsOf(i);
    progress.secondsLeft = double(leftMs) / 1000.0;
    return progress;
}

qint64 BandListRun::holdMsOf(int index) const
{
    const qint32 dwellMs = m_list.at(index).dwellMs;
    return dwellMs == 0 ? 0 : qint64(dwellMs) + m_runSettleMs;
}

ListPosition BandListRun::positionOf(int index, const MoveResult &result) const
{
    return {index + 1, m_list.at(index).band, *result.reached};
}

MoveRecordEntry BandListRun::recordOf(MoveSource source, MoveAction action, int index, const MoveResult &result) const
{
    MoveRecordEntry entry = MoveRecordEntry::asked(source, action, m_list.at(index).band);
    entry.index = index + 1;
    entry.takeMove(result);
    return entry;
}

// --- the remote words' view ----------------------------------------------------------------

ListEditOutcome BandListRun::ClearList()
{
    return clear(MoveSource::Remote);
}

ListEditOutcome BandListRun::AddListEntry(InputMode mode, const narrowtext::Text &first, const narrowtext::Text &second,
                                          const narrowtext::Text &dwellSeconds)
{
    return add(MoveSource::Remote, mode, narrowtext::toDisplay(first), narrowtext::toDisplay(second),
               narrowtext::toDisplay(dwellSeconds));
}

void BandListRun::StepList(ListStepTold told)
{
    step(MoveSource::Remote, std::move(told));
}

void BandListRun::RunList(ListStepTold told)
{
    run(MoveSource::Remote, std::move(told));
}

void BandListRun::StopList(std::function<void(bool ended)> told)
{
    stop(std::move(told));
}

CheckResult<int> BandListRun::SetSettle(const narrowtext::Text &milliseconds)
{
    return setSettle(narrowtext::toDisplay(milliseconds));
}

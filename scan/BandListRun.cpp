/*
 * Owns the list and its place in it, and moves the instrument through it either one step at a time
 * or as a timed run. A single step is moved from here and ends in finishStep, while a run is
 * handed to the sequence engine, whose signals update the current entry. Edits, steps and runs
 * each pass their refusals first, and nothing changes the list while a step or a run is under way.
 * Positions inside count from 0 and those told outside from 1, with 0 for no entry.
 */
#include "scan/BandListRun.h"

#include "common/DeviceMessages.h"
#include "common/MainServices.h"
#include "common/PanelFlow.h"
#include "common/StatusColors.h"
#include "scan/BandListConstants.h"
#include "scan/SequenceEngine.h"

#include <utility>

namespace {

// The no-error code is what makes showFailure treat this as a notice and not as an error.
CodedFailure notice(const char *text)
{
    return {devicetext::kNoErrorCode, text};
}

void tell(const ListStepTold &told, const ListStepOutcome &outcome)
{
    if (told)
        told(outcome);
}

const sequence::EndWords kRunEndWords{bandlisttext::kReplyRunSuccess, bandlisttext::kRunSuccessful,
                                      bandlisttext::kReplyRunAbort,   bandlisttext::kRunAborted,
                                      bandlisttext::kReplyRunFail,    true};

}

BandListRun::BandListRun(MainServices &services, const CalibrationTable &table, SequenceEngine &sequence,
                         QObject *parent)
    : QObject(parent), m_services(services), m_table(table), m_sequence(sequence)
{
    // The engine also works for sequences that are not runs, so its signals are passed on just
    // while a run is running. Its index counts from 0.
    connect(&m_sequence, &SequenceEngine::stepBegun, this, [this](int index) {
        if (isRunning())
            emit entryBegun(index + 1);
    });
    connect(&m_sequence, &SequenceEngine::stepReached, this, [this](int index, const ListPosition &position) {
        if (!isRunning())
            return;
        // Set before the signal, so a listener that asks for the current entry gets the one just
        // reached.
        m_current = position;
        emit entryReached(index + 1);
    });
    connect(&m_sequence, &SequenceEngine::ended, this,
            [this](SequenceProgress::Kind kind, sequence::End end, const CodedFailure &told) {
                // The kind comes with the signal, so this does not depend on the engine still
                // counting as running at its end.
                if (kind == SequenceProgress::Kind::Run)
                    afterRunEnd(end, told);
            });
}

bool BandListRun::isRunning() const
{
    return m_sequence.isRunning(SequenceProgress::Kind::Run);
}

int BandListRun::activeEntry() const
{
    if (m_stepping)
        return *m_stepping + 1;
    return isRunning() ? m_sequence.Progress().step : 0;
}

SequenceProgress BandListRun::RunProgress() const
{
    return isRunning() ? m_sequence.Progress() : SequenceProgress{};
}

// --- the list ------------------------------------------------------------------------------

std::optional<CodedFailure> BandListRun::refusalOfEdit(MoveSource source) const
{
    // Remote control blocks the operator alone; a client's edit goes on to the tests below.
    if (source == MoveSource::Operator && m_services.IsRemoteControlActive())
        return notice(devicetext::kRemoteControlActive);
    if (isRunning())
        return notice(bandlisttext::kNowScanning);
    // finishStep reads the entry from the list by its index once the move is over, so the list
    // must not change in between.
    if (m_stepping)
        return notice(devicetext::kDeviceBusy);
    return std::nullopt;
}

// A changed list is stepped from its start again.
ListEditOutcome BandListRun::edited(int index)
{
    // Place and current entry are reset before the signal, because both refer to the old list.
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
    // Forgetting the entry left out is what allows steps and runs again; apart from this, just a
    // successful load does so.
    m_leftOut.reset();
    return edited(0);
}

ListEditOutcome BandListRun::add(MoveSource source, InputMode mode, QStringView first, QStringView second,
                                 QStringView dwellSeconds)
{
    // The number the entry would take, given even when it is refused: with 4 entries in the list
    // it is 5.
    const int index = m_list.size() + 1;
    if (const std::optional<CodedFailure> refusal = refusalOfEdit(source))
        return {false, index, *refusal};
    const bandlist::EntryCheck check = m_list.add(mode, first, second, dwellSeconds, m_table);
    // The first entry refused for its values is remembered and blocks steps and runs, since the
    // list then lacks a band its sender counts on. If the third is refused, index 2 is kept; a
    // good entry added next takes number 3, but the list still does not start.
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
    // The new list is built aside, so a refusal halfway leaves the old list, its place and any
    // entry left out as they were.
    BandList loaded;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const BandListEntry &entry = entries.at(i);
        // The entry goes through add again as text, checked against the table of this moment.
        // Giving edges as edges keeps its mode, and the band is cut to two decimals on the way.
        const bool edges = entry.mode == InputMode::SwLw;
        const bandlist::EntryCheck check =
            loaded.add(entry.mode, QString::number(edges ? entry.band.sw : entry.band.cwl, 'f', 2),
                       QString::number(edges ? entry.band.lw : entry.band.fwhm, 'f', 2),
                       bandlist::dwellSecondsText(entry.dwellMs), m_table);
        if (!check.passed)
            return {false, int(i) + 1, check.failure};
    }
    // At this point each entry has passed, so the list is replaced in one go and an earlier left
    // out entry no longer matters.
    m_list = loaded;
    m_leftOut.reset();
    return edited(m_list.size());
}

int BandListRun::SettleMs() const
{
    return m_services.SettleMs();
}

// The settle time follows every move, not only a run's; a run keeps the one it started with.
CheckResult<int> BandListRun::setSettle(QStringView milliseconds)
{
    const CheckResult<int> check = bandlist::checkSettle(milliseconds);
    if (check.passed) {
        // The value is kept by the services. startRun takes its own copy, so a run under way is
        // not affected.
        m_services.SetSettleMs(check.value);
        emit settleChanged(check.value);
    } else {
        showFailure(check.failure);
    }
    return check;
}

// --- refusals ------------------------------------------------------------------------------

std::optional<CodedFailure> BandListRun::refusalBeforeMove(MoveSource source) const
{
    if (source == MoveSource::Operator && m_services.IsRemoteControlActive())
        return notice(devicetext::kRemoteControlActive);
    // Tested for clients and the operator alike, before any look at the list.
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

// The one way a step or a run is turned down: the message bar first, then the caller. An index of
// 0 means that no entry is to blame.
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
    // When this gives true the caller has already been told, so the method that asked must return
    // without telling again.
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
    // A step during a run belongs to the engine, which takes over the callback; m_next is left
    // alone, as a run does not use it.
    if (isRunning()) {
        m_sequence.stepOn(std::move(told));
        return;
    }
    stepAlone(source, std::move(told));
}

void BandListRun::stepAlone(MoveSource source, ListStepTold told)
{
    // This comes before the test for an empty list: when the one entry sent was refused, the reply
    // names that entry and its failure and not merely an empty list.
    if (refusedForALeftOutEntry(told))
        return;
    if (m_list.isEmpty()) {
        refuse(told, 0, {bandlisttext::kListEmptyCode, bandlisttext::kListEmpty});
        return;
    }
    if (m_stepping) {
        refuse(told, 0, notice(devicetext::kDeviceBusy));
        return;
    }
    // Going past the end takes a step of its own that moves nothing. With 3 entries the fourth
    // step tells the end and the fifth moves to entry 1 again.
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
    const BandListEntry &entry = m_list.at(index);
    // Made before the check so that a refused entry is recorded too, with its failure.
    MoveRecordEntry move = MoveRecordEntry::asked(source, MoveAction::ListStep, entry.band);
    move.index = index + 1;
    const bandlist::EntryCheck check = bandlist::recheckEntry(entry, m_table);
    // m_next stays where it is, so the next step tries this entry again and does not skip it.
    if (!check.passed) {
        move.errorCode = check.failure.code;
        move.message = check.failure.text;
        m_services.RecordMove(move);
        refuse(told, index + 1, check.failure);
        return;
    }
    // Taken after the last check that can refuse, so no refusal returns while holding the
    // instrument. finishStep gives it back.
    if (!m_services.TryBeginDeviceOperation()) {
        refuse(told, 0, notice(devicetext::kDeviceBusy));
        return;
    }
    // Set before the signal and the move, so that activeEntry names this entry and edits are
    // refused from here on.
    m_stepping = index;
    emit entryBegun(index + 1);
    panelflow::moveToBand(m_services, this, std::move(move), m_services.SettleMs(),
                          {devicetext::kMoveFailedCode, devicetext::kMoveFailedText},
                          [this, index, told = std::move(told)](const MoveResult &result) {
                              finishStep(index, result, told);
                          });
}

void BandListRun::finishStep(int index, const MoveResult &result, const ListStepTold &told)
{
    // The step is closed and the instrument given back before anyone is told, so a listener or the
    // callback may ask for the next step at once.
    m_stepping.reset();
    m_services.EndDeviceOperation();
    if (!result.confirmed) {
        // After a failed move both m_next and m_current keep their values, so the same entry is
        // tried again.
        refuse(told, index + 1, {devicetext::kMoveFailedCode, devicetext::kMoveFailedText});
        return;
    }
    // The asked band and the reached one are both kept. Reading reached relies on a confirmed
    // result carrying it.
    m_current = ListPosition{index + 1, m_list.at(index).band, *result.reached};
    m_next = index + 1;
    emit entryReached(index + 1);
    ListStepOutcome moved;
    moved.kind = ListStepOutcome::Kind::Moved;
    moved.index = index + 1;
    moved.reached = *m_current;
    tell(told, moved);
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
    // The whole list is checked before the first move, so a band refused at entry 40 stops the run
    // before the instrument goes to entry 1.
    if (const std::optional<BandList::Refusal> refused = m_list.firstRefused(m_table)) {
        refuse(told, refused->index + 1, refused->failure);
        return;
    }
    // With a step under way the second test is not made, so the instrument is not taken by a run
    // that is refused.
    if (m_stepping || !m_services.TryBeginDeviceOperation(InstrumentHolder::ListRun)) {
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
    m_next = 0;
    m_current.reset();
    // Read once, so that the hold times and the run's own settle time agree even if the setting
    // changes later.
    const int settleMs = m_services.SettleMs();
    sequence::Sequence run;
    run.kind = SequenceProgress::Kind::Run;
    run.source = source;
    // The hold is counted from the confirmed move and includes the settle time: a dwell of 2000 ms
    // with 150 ms to settle gives 2150 ms. A dwell of 0 gives no time at all, and the band is held
    // until a step is asked for.
    for (const BandListEntry &entry : m_list.entries())
        run.steps.append({entry.band, entry.dwellMs == 0 ? std::nullopt : std::optional<qint64>(entry.dwellMs + settleMs)});
    run.holdFrom = sequence::HoldFrom::Confirmation;
    run.settleMs = settleMs;
    run.stepAction = MoveAction::RunStep;
    run.endAction = MoveAction::RunEnd;
    run.words = kRunEndWords;
    run.report = sequence::Report::AtOnce;
    // The sequence is moved into the engine and must not be read after this. The record below
    // takes the first entry from the list, which run has found not to be empty.
    m_sequence.start(std::move(run));
    MoveRecordEntry start = MoveRecordEntry::asked(source, MoveAction::RunStart, m_list.at(0).band);
    start.message = bandlisttext::kRunning;
    m_services.RecordMove(start);
    m_services.ShowStatusMessage(bandlisttext::kRunning, statuscolor::kScanning);
    emit runStateChanged(true);
}

// The next step begins the list again; once the run went past its last entry no entry is current.
void BandListRun::afterRunEnd(sequence::End end, const CodedFailure &told)
{
    // An aborted or failed run keeps m_current, the last entry it reached, if it reached one.
    // Listeners hear how the run ended before they hear that the state changed.
    m_next = 0;
    if (end == sequence::End::Succeeded)
        m_current.reset();
    emit runEnded(end, told);
    emit runStateChanged(false);
}

void BandListRun::stop(std::function<void(bool ended)> told)
{
    // With no run to stop, the caller hears false at once; otherwise the engine takes the callback
    // over.
    if (isRunning())
        m_sequence.stop(std::move(told));
    else if (told)
        told(false);
}

/*
 * Carries out one remote request: execute() picks a handler by the command word and field count,
 * the handler calls the window, a flow, the sequence or the list, and the reply ends up in the
 * shared reply store. That store also holds the last error code and text, which store() replaces
 * and storeKeepingError() carries over. The request's end, `done`, travels by reference: a handler
 * that finishes at once leaves it for execute() to run, while one that waits gives it away through
 * handOver(). A reply must be stored before `done` runs.
 */
#include "remote/RemoteCommands.h"

#include "remote/QueryReplies.h"
#include "remote/RemoteProtocol.h"

#include <memory>
#include <utility>

namespace remote {

// The targets are kept by reference or pointer and are not owned. They and this object must
// outlive any action under way, because the callbacks given to them capture `this`.
RemoteCommands::RemoteCommands(RemoteMainWindow &mainWindow, RemoteReplyStore &replies, RemoteSetTarget &setFlow,
                               RemoteScanTarget &scanFlow, RemoteSequenceTarget &sequence, RemoteListTarget *list)
    : m_mainWindow(mainWindow)
    , m_replies(replies)
    , m_setFlow(setFlow)
    , m_scanFlow(scanFlow)
    , m_sequence(sequence)
    , m_list(list)
{
}

// A command answered at once leaves `done` to be run here; one that waits for the instrument
// takes it along and runs it when it is over.
void RemoteCommands::execute(const QList<QByteArray> &fields, RemoteDone done)
{
    try {
        // List words are tested before the field count, because their counts overlap the other
        // shapes: "LADC" with two values has three fields, just like "SETC", and would otherwise
        // end in executeBand() as unknown.
        if (isListWord(fields)) {
            executeList(fields, done);
            if (done)
                done();
            return;
        }
        switch (fields.size()) {
        case kWordFields:
            executeWord(fields.at(0), done);
            break;
        case kBandFields:
            executeBand(fields, done);
            break;
        case kScanFields:
            executeScan(fields, done);
            break;
        // A request without fields also lands here, since isListWord() answers false for it.
        default:
            storeUnknownCommand();
            break;
        }
    } catch (...) {
        // If the exception came out of an action, handOver() has put `done` back by now, so this
        // reply is still delivered below.
        store(kUnknownError, devicetext::kNoErrorCode, kUnknownErrorText);
    }
    // Empty when handOver() gave it to an action that is still to tell, or has already told;
    // running it here as well would answer the request twice.
    if (done)
        done();
}

// Words answered through store() without a code, such as VER and STATE, clear the stored error;
// the queries answered through storeKeepingError() leave it readable.
void RemoteCommands::executeWord(const QByteArray &command, RemoteDone &done)
{
    if (command == kVer)
        store(kVersionReply);
    else if (command == kReset)
        reset(done);
    else if (command == kStop)
        stop(done);
    else if (command == kState)
        store(scanning() ? kStateScanning : kStateIdle);
    else if (command == kEcode)
        storeKeepingError(m_replies.StoredRemoteReply().errorCode);
    else if (command == kEtext)
        storeKeepingError(m_replies.StoredRemoteReply().errorText);
    else if (command == kEclear)
        store(kClearedReply);
    else if (command == kGetBand)
        readBand(done);
    else if (command == kGetProgress)
        storeKeepingError(progressReply(m_sequence.Progress()));
    else if (command == kGetGrid)
        readGrid();
    else if (command == kIdentify)
        storeKeepingError(identityReply(m_mainWindow.Identity()));
    else if (command == kGetCondition)
        storeKeepingError(conditionReply(m_mainWindow.Condition()));
    else if (command == kGetConfirmedBand)
        readConfirmedBand();
    else if (command == kGetRunRecord)
        storeKeepingError(runRecordReply(m_mainWindow.RunRecordPath()));
    else
        storeUnknownCommand();
}

void RemoteCommands::executeBand(const QList<QByteArray> &fields, RemoteDone &done)
{
    const QByteArray &command = fields.at(0);
    const bool cwlFwhm = command == kSetc;
    if (!cwlFwhm && command != kSetr) {
        storeUnknownCommand();
        return;
    }
    const char *failReply = cwlFwhm ? kSetcFail : kSetrFail;
    // Refused before the tab or the inputs are touched, so a command sent during a scan or a timed
    // run leaves the panel as it was.
    if (scanning()) {
        store(failReply, devicetext::kNoErrorCode, kNowScanningText);
        return;
    }
    m_mainWindow.SelectTab(kSetTab);
    // The inputs must be in place before the action starts, since the action is given no values of
    // its own.
    m_setFlow.SetRemoteInputs(cwlFwhm ? InputMode::CwlFwhm : InputMode::SwLw, fields.at(1), fields.at(2));
    runAnswered(failReply, [this](RemoteTold told) { m_setFlow.Action_RemoteControl_Go(std::move(told)); }, done);
}

void RemoteCommands::executeScan(const QList<QByteArray> &fields, RemoteDone &done)
{
    if (fields.at(0) != kScan) {
        storeUnknownCommand();
        return;
    }
    if (scanning()) {
        store(kScanFail, devicetext::kNoErrorCode, kNowScanningText);
        return;
    }
    m_mainWindow.SelectTab(kScanTab);
    m_scanFlow.SetScanInputs(fields.at(1), fields.at(2), fields.at(3), fields.at(4), fields.at(5));
    runAnswered(kScanFail, [this](RemoteTold told) { m_scanFlow.Action_RemoteControl_Scan(std::move(told)); }, done);
}

void RemoteCommands::reset(RemoteDone &done)
{
    if (scanning()) {
        store(devicetext::kResetFailReply, devicetext::kNoErrorCode, kNowScanningText);
        return;
    }
    const auto scanReset = [this](RemoteTold told) { m_scanFlow.Action_RemoteControl_Reset(std::move(told)); };
    const auto setReset = [this](RemoteTold told) { m_setFlow.Action_RemoteControl_Reset(std::move(told)); };
    // The tab in front decides which flow is reset. On a tab that is neither Set nor Scan, the Set
    // tab is brought forward and its flow is reset.
    switch (m_mainWindow.TabIndex()) {
    case kScanTab:
        runAnswered(devicetext::kResetFailReply, scanReset, done);
        break;
    case kSetTab:
        runAnswered(devicetext::kResetFailReply, setReset, done);
        break;
    default:
        m_mainWindow.SelectTab(kSetTab);
        runAnswered(devicetext::kResetFailReply, setReset, done);
        break;
    }
}

// A scan's stop is shown on its panel; a run's list has a window of its own.
void RemoteCommands::stop(RemoteDone &done)
{
    // Read once, so that the refusal and the choice of tab rest on the same answer.
    const std::optional<SequenceProgress::Kind> running = m_sequence.Running();
    if (!running) {
        store(kStopFail, devicetext::kNoErrorCode, kNoScanText);
        return;
    }
    if (*running == SequenceProgress::Kind::Scan)
        m_mainWindow.SelectTab(kScanTab);
    handOver(done, [this](RemoteDone stopDone) {
        m_sequence.Action_RemoteControl_Stop([this, stopDone = std::move(stopDone)](const RemoteOutcome &outcome) {
            if (outcome)
                m_replies.SetRemoteReply(*outcome);
            stopDone();
        });
    });
}

void RemoteCommands::storeKeepingError(const narrowtext::Text &replyText)
{
    // Taken before the write, because store() replaces reply, code and text together.
    const RemoteReply stored = m_replies.StoredRemoteReply();
    store(replyText, stored.errorCode, stored.errorText);
}

// Not refused during a scan or a run, unlike the commands that move the instrument. The reply is
// stored from the callback, before the request is ended.
void RemoteCommands::readBand(RemoteDone &done)
{
    handOver(done, [this](RemoteDone readDone) {
        m_mainWindow.ReadBand([this, readDone = std::move(readDone)](const BandReading &band) {
            storeBand(band, bandReply(band));
            readDone();
        });
    });
}

void RemoteCommands::readConfirmedBand()
{
    // Answered from what the window already holds, so there is nothing to wait for and execute()
    // ends the request.
    const BandReading band = m_mainWindow.ConfirmedBand();
    storeBand(band, confirmedBandReply(band));
}

// A query that succeeds keeps the stored code and text, so a script can still read those of
// an earlier failure; one that fails stores its own like any command.
void RemoteCommands::storeBand(const BandReading &band, const narrowtext::Text &replyText)
{
    if (band.kind == BandReading::Kind::Failed)
        store(replyText, band.errorCode, band.errorText);
    else
        storeKeepingError(replyText);
}

void RemoteCommands::readGrid()
{
    if (const std::optional<CalibrationGrid> grid = m_mainWindow.TableGrid())
        storeKeepingError(gridReply(*grid));
    else if (!m_mainWindow.IsDeviceOpen())
        store(kGridFail, devicetext::kNoErrorCode, devicetext::kDeviceNotReady);
    else
        store(kGridFail, kNoTableCode, kNoTableText);
}

bool RemoteCommands::scanning() const
{
    return m_sequence.Running().has_value();
}

bool RemoteCommands::scanRunning() const
{
    // With nothing running the optional is empty and compares unequal, so this is false. It is
    // also false during a timed run, where scanning() is true.
    return m_sequence.Running() == SequenceProgress::Kind::Scan;
}

bool RemoteCommands::isListWord(const QList<QByteArray> &fields) const
{
    // Without a list the word goes on to the ordinary dispatch, which does not know it and answers
    // UNKNOWN COMMAND. This test also guards every use of m_list in the list handlers.
    if (!m_list || fields.isEmpty())
        return false;
    const QByteArray &word = fields.at(0);
    for (const char *listWord : {kListClear, kListAddCwl, kListAddEdges, kListRead, kListCurrent, kListStep, kListRun,
                                 kSettle})
        if (word == listWord)
            return true;
    return false;
}

// The order of the tests matters: words that take values are matched with their counts first, then
// any other count is turned away, and what remains are single words. The last branch is left for
// SETTLE alone, which reads the settle time.
void RemoteCommands::executeList(const QList<QByteArray> &fields, RemoteDone &done)
{
    const QByteArray &word = fields.at(0);
    const qsizetype count = fields.size();
    const bool adds = word == kListAddCwl || word == kListAddEdges;
    if (adds && (count == kListAddFields || count == kListAddWithDwellFields))
        addToList(fields);
    else if (word == kSettle && count == kSettleSetFields)
        setSettle(fields.at(1));
    else if (count != kWordFields || adds)
        storeUnknownCommand();
    else if (word == kListClear)
        clearList();
    else if (word == kListRead)
        storeKeepingError(listReply(m_list->ListEntries()));
    else if (word == kListCurrent)
        storeKeepingError(currentEntryReply(m_list->CurrentListEntry()));
    else if (word == kListStep)
        stepList(done);
    else if (word == kListRun)
        runList(done);
    else
        storeKeepingError(settleReply(m_list->SettleMs()));
}

void RemoteCommands::clearList()
{
    const ListEditOutcome outcome = m_list->clear(MoveSource::Remote);
    if (outcome.accepted)
        store(kListClearOk);
    else
        store(kListClearFail, outcome.failure.code, outcome.failure.text);
}

void RemoteCommands::addToList(const QList<QByteArray> &fields)
{
    const bool cwlFwhm = fields.at(0) == kListAddCwl;
    // value(3) gives an empty array when the request has no dwell field, where at(3) would reach
    // past the end of a three-field request.
    const ListEditOutcome outcome =
        m_list->add(MoveSource::Remote, cwlFwhm ? InputMode::CwlFwhm : InputMode::SwLw,
                    narrowtext::toDisplay(fields.at(1)), narrowtext::toDisplay(fields.at(2)),
                    narrowtext::toDisplay(fields.value(3)));
    if (outcome.accepted)
        store(numbered(cwlFwhm ? kListAddCwlOk : kListAddEdgesOk, outcome.index));
    else
        store(numbered(cwlFwhm ? kListAddCwlFail : kListAddEdgesFail, outcome.index), outcome.failure.code,
              outcome.failure.text);
}

// A step is answered once the instrument confirmed its move. A scan holds the instrument; a
// timed run does too, but a step then moves the run on to its next entry.
void RemoteCommands::stepList(RemoteDone &done)
{
    // Tests for a scan only; with scanning() a step could not move a timed run on.
    if (scanRunning()) {
        store(kStepFail, devicetext::kNoErrorCode, kNowScanningText);
        return;
    }
    handOver(done, [this](RemoteDone stepDone) {
        m_list->step(MoveSource::Remote, [this, stepDone = std::move(stepDone)](const ListStepOutcome &outcome) {
            // The failure's code and text are stored whatever the outcome, so they replace an
            // earlier error even when the step moved.
            store(stepReply(outcome), outcome.failure.code, outcome.failure.text);
            stepDone();
        });
    });
}

void RemoteCommands::runList(RemoteDone &done)
{
    // A timed run already under way is not refused here; the list decides about it.
    if (scanRunning()) {
        store(kRunFail, devicetext::kNoErrorCode, kNowScanningText);
        return;
    }
    handOver(done, [this](RemoteDone runDone) {
        m_list->run(MoveSource::Remote, [this, runDone = std::move(runDone)](const ListStepOutcome &outcome) {
            // The request is over once the run has started, not when it ends, so "RUN OK" comes
            // early and the client follows the rest with GETP.
            if (outcome.kind == ListStepOutcome::Kind::Started)
                store(kRunOk);
            else
                store(numbered(kRunFail, outcome.index), outcome.failure.code, outcome.failure.text);
            runDone();
        });
    });
}

void RemoteCommands::setSettle(const QByteArray &milliseconds)
{
    const CheckResult<int> check = m_list->setSettle(narrowtext::toDisplay(milliseconds));
    if (check.passed)
        store(settleReply(check.value));
    else
        store(kSettleFail, check.failure.code, check.failure.text);
}

void RemoteCommands::store(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                           const narrowtext::Text &errorText)
{
    // Replaces the whole stored reply: a caller that leaves out code and text clears the earlier
    // error.
    m_replies.SetRemoteReply(reply, errorCode, errorText);
}

void RemoteCommands::storeUnknownCommand()
{
    store(kUnknownCommand, devicetext::kNoErrorCode, kUnknownCommandText);
}

// A flow's remote action makes no reply when the position probe finds the instrument gone (the
// device is closed then), when another operation holds the device, or when a scan started
// meanwhile. A client must still get a line it can act on: the state once the action is over
// tells which it was.
void RemoteCommands::runAnswered(const char *failReply, const std::function<void(RemoteTold)> &action,
                                 RemoteDone &done)
{
    // `action` may be captured by reference because handOver() calls this lambda before it
    // returns. The inner callback can run much later, so it holds `failReply` by value, and that
    // pointer must name a text that lasts, such as the protocol's constants.
    handOver(done, [this, failReply, &action](RemoteDone actionDone) {
        action([this, failReply, actionDone = std::move(actionDone)](const RemoteOutcome &outcome) {
            // The reason is looked up when the action ends, as the device may have closed or a
            // scan begun since it started.
            m_replies.SetRemoteReply(outcome ? *outcome : unansweredReply(failReply));
            actionDone();
        });
    });
}

RemoteReply RemoteCommands::unansweredReply(const char *failReply) const
{
    // A closed device is tested first, so a lost connection is reported even if a sequence still
    // counts as running. Busy is what remains when neither holds.
    if (!m_mainWindow.IsDeviceOpen())
        return {failReply, devicetext::kConnectionLostCode, devicetext::kConnectionLostText};
    if (scanning())
        return {failReply, devicetext::kNoErrorCode, kNowScanningText};
    return {failReply, devicetext::kNoErrorCode, kDeviceBusyText};
}

// The request's end goes with the action; an action that throws before it tells gives it back,
// so the request is still answered, with the failure execute() stores.
void RemoteCommands::handOver(RemoteDone &done, const std::function<void(RemoteDone)> &action)
{
    // The exchange empties the caller's `done`, which is how execute() knows not to run it. The
    // holder is shared because std::function may be copied, and all copies must see the same
    // single use.
    const auto pending = std::make_shared<RemoteDone>(std::exchange(done, nullptr));
    try {
        action([pending] {
            // Emptied before it is called, so a second or nested call finds nothing and the
            // request ends once.
            if (*pending)
                std::exchange(*pending, nullptr)();
        });
    } catch (...) {
        // If the action had already told before it threw, this is empty and execute() does not end
        // the request again. Otherwise the end goes back to the caller, and a late call from a
        // kept copy does nothing.
        done = std::exchange(*pending, nullptr);
        throw;
    }
}

}

/*
 * Logs service calls by name in `calls` and works out their outcomes from fields the test sets.
 * Refresh, home, move and BKEN commands each wrap their outcome in a closure and hand it to
 * answer(), which runs it at once or queues it for answerNext(). The closure reads the fields when
 * it runs, so a change made while an answer is held still decides that answer. Replies enter
 * through the callbacks from replyTaker() and endTaker() and share the same log, which lets a test
 * check their order against the device calls.
 */
#include "tests/support/FakeMainServices.h"

#include "common/WallClock.h"

namespace testsupport {

FakeMainServices::FakeMainServices()
{
    m_clock.start();
}

FakeMainServices::StatusMessage FakeMainServices::lastMessage() const
{
    return messages.empty() ? StatusMessage{} : messages.back();
}

RemoteReply FakeMainServices::lastReply() const
{
    return replies.empty() ? RemoteReply{} : replies.back();
}

bool FakeMainServices::answerNext()
{
    if (m_heldAnswers.isEmpty())
        return false;
    // The entry leaves the list before it runs, so a reply that issues another command can append
    // to the list meanwhile.
    m_heldAnswers.takeFirst()();
    return true;
}

void FakeMainServices::answer(std::function<void()> reply)
{
    // The flag is read when the command is made: clearing it later does not release answers
    // already held.
    if (holdAnswers)
        m_heldAnswers.append(std::move(reply));
    else
        reply();
}

void FakeMainServices::ShowStatusMessage(const narrowtext::Text &text, QRgb colour)
{
    calls << QStringLiteral("ShowStatusMessage");
    // Stored before the callback runs, so the callback already finds this message in the list.
    messages.append({text, colour});
    if (onStatusMessage)
        onStatusMessage(text);
}

bool FakeMainServices::IsDeviceOpen() const
{
    return deviceOpen;
}

bool FakeMainServices::IsDeviceBusy() const
{
    return busy;
}

bool FakeMainServices::TryBeginDeviceOperation(InstrumentHolder holder)
{
    calls << QStringLiteral("TryBeginDeviceOperation");
    // A refused attempt is still logged, but leaves `lastHolder` as it was.
    if (!deviceOpen || busy)
        return false;
    busy = true;
    lastHolder = holder;
    return true;
}

bool FakeMainServices::EndDeviceOperation()
{
    calls << QStringLiteral("EndDeviceOperation");
    if (!deviceOpen || !busy)
        return false;
    busy = false;
    return true;
}

void FakeMainServices::RefreshDevicePosition(CommandDone done)
{
    calls << QStringLiteral("RefreshDevicePosition");
    ++refreshCount;
    answer([this, done = std::move(done)] { done(refreshSucceeds); });
}

bool FakeMainServices::IsRemoteControlActive() const
{
    return remoteActive;
}

void FakeMainServices::takeReply(const RemoteReply &reply)
{
    calls << QStringLiteral("TellReply");
    replies.append(reply);
}

RemoteTold FakeMainServices::replyTaker()
{
    // The callback holds a plain pointer to this object, so it must not be called after the object
    // is gone.
    return [this](const RemoteOutcome &outcome) {
        ++actionsOver;
        if (outcome)
            takeReply(*outcome);
    };
}

RemoteEndSink FakeMainServices::endTaker()
{
    return [this](const RemoteReply &reply) { takeReply(reply); };
}

QString FakeMainServices::ProductLabelText() const
{
    return productLabel;
}

void FakeMainServices::HomeDevice(CommandDone done)
{
    calls << QStringLiteral("HomeDevice");
    ++homeCount;
    answer([this, done = std::move(done)] { done(deviceOpen && homeSucceeds); });
}

void FakeMainServices::MoveToSetting(double cwl, double fwhm, MoveDone done)
{
    calls << QStringLiteral("MoveToSetting");
    // Noted on request, before the outcome is known, so a move that fails or finds the device
    // closed is listed too.
    moves.append({cwl, fwhm, m_clock.elapsed()});
    answer([this, cwl, fwhm, done = std::move(done)] {
        MoveResult result;
        if (deviceOpen) {
            result.sent = movePositions(cwl, fwhm);
            // As the session tells it: only a line that went out is confirmed, and a confirmed
            // move says where the instrument reported being.
            result.confirmed = result.sent && moveAnswer(cwl, fwhm);
            if (result.confirmed)
                result.reached = reachedPositions(*result.sent);
        }
        // A line that went out is written and answered at once here.
        if (result.sent)
            result.sentAtUs = result.answeredAtUs = wallclock::nowUs();
        done(result);
    });
}

void FakeMainServices::SetBkenMode(bool on, CommandDone done)
{
    calls << QStringLiteral("SetBkenMode");
    bkenCalls.append(on);
    answer([this, done = std::move(done)] { done(deviceOpen); });
}

void FakeMainServices::RecordMove(const MoveRecordEntry &entry)
{
    calls << QStringLiteral("RecordMove");
    records.append(entry);
}

void FakeMainServices::Action_DeviceClose()
{
    calls << QStringLiteral("Action_DeviceClose");
    ++deviceCloseCount;
    deviceOpen = false;
    // Closing also drops the busy flag, so a later EndDeviceOperation() is logged but returns
    // false.
    busy = false;
}

void FakeMainServices::Action_UpdateUI()
{
    calls << QStringLiteral("Action_UpdateUI");
}

}

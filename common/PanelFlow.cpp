#include "common/PanelFlow.h"

#include "common/DeviceMessages.h"
#include "common/MainServices.h"
#include "common/StatusColors.h"

namespace panelflow {

void closeLostInstrument(MainServices &services)
{
    const CodedFailure lost{devicetext::kConnectionLostCode, devicetext::kConnectionLostText};
    services.ShowStatusMessage(lost.message(), statuscolor::kError);
    services.Action_DeviceClose();
}

bool instrumentAnswers(MainServices &services, Origin origin, const NotReady &notReady)
{
    if (origin == Origin::Operator && services.IsRemoteControlActive()) {
        services.ShowStatusMessage(devicetext::kRemoteControlActive, statuscolor::kProgress);
        return false;
    }
    if (!services.IsDeviceOpen()) {
        if (origin == Origin::Remote)
            services.SetRemoteReply(notReady.reply, devicetext::kNoErrorCode, notReady.text);
        services.ShowStatusMessage(notReady.text, statuscolor::kProgress);
        return false;
    }
    if (!services.RefreshDevicePosition()) {
        closeLostInstrument(services);
        return false;
    }
    return true;
}

void runDeviceFlow(MainServices &services, const DeviceFlow &flow)
{
    if (!instrumentAnswers(services, flow.origin, flow.notReady) || !services.TryBeginDeviceOperation())
        return;
    flow.pressButton();
    services.ShowStatusMessage(flow.waitText, statuscolor::kProgress);
    flow.work();
    flow.releaseButton();
    services.EndDeviceOperation();
}

namespace {

void recordMove(MainServices &services, const Move &move, const narrowtext::Text &errorCode,
                const narrowtext::Text &message)
{
    MoveRecordEntry entry;
    entry.source = move.origin;
    entry.action = move.action;
    entry.band = move.band;
    entry.positionsSent = move.positionsSent;
    entry.errorCode = errorCode;
    entry.message = message;
    services.RecordMove(entry);
}

void homeInstrument(MainServices &services, Origin origin, const std::function<void()> &onHome)
{
    using namespace devicetext;
    const Move reset{origin, MoveAction::Reset, std::nullopt, false};
    if (!services.HomeDevice()) {
        reportFailure(services, reset, kResetFailReply, {kResetFailedCode, kResetFailedText});
        return;
    }
    onHome();
    reportSuccess(services, reset, kResetOkReply, kResetDone);
}

}

void reportFailure(MainServices &services, const Move &move, const char *failReply, const CodedFailure &failure)
{
    recordMove(services, move, failure.code, failure.text);
    if (move.origin == Origin::Remote)
        services.SetRemoteReply(failReply, failure.code, failure.text);
    services.ShowStatusMessage(failure.message(), statuscolor::kError);
}

void reportSuccess(MainServices &services, const Move &move, const char *okReply, const char *text)
{
    recordMove(services, move, {}, text);
    if (move.origin == Origin::Remote)
        services.SetRemoteReply(okReply, {}, {});
    services.ShowStatusMessage(text, statuscolor::kSuccess);
}

void runReset(MainServices &services, Origin origin, const std::function<void()> &pressButton,
              const std::function<void()> &releaseButton, const std::function<void()> &onHome)
{
    using namespace devicetext;
    runDeviceFlow(services, {origin, {kResetNotReady, kResetFailReply}, kResetWait, pressButton, releaseButton,
                             [&services, origin, &onHome] { homeInstrument(services, origin, onHome); }});
}

}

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

void homeInstrument(MainServices &services, Origin origin, const std::function<void()> &onHome)
{
    using namespace devicetext;
    const MoveRecordEntry reset = MoveRecordEntry::asked(origin, MoveAction::Reset);
    if (!services.HomeDevice()) {
        reportFailure(services, reset, kResetFailReply, {kResetFailedCode, kResetFailedText});
        return;
    }
    onHome();
    reportSuccess(services, reset, kResetOkReply, kResetDone);
}

}

void reportFailure(MainServices &services, MoveRecordEntry move, const char *failReply, const CodedFailure &failure)
{
    move.errorCode = failure.code;
    move.message = failure.text;
    services.RecordMove(move);
    if (move.source == Origin::Remote)
        services.SetRemoteReply(failReply, failure.code, failure.text);
    services.ShowStatusMessage(failure.message(), statuscolor::kError);
}

void reportSuccess(MainServices &services, MoveRecordEntry move, const char *okReply, const char *text)
{
    move.message = text;
    services.RecordMove(move);
    if (move.source == Origin::Remote)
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

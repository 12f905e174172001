#include "PanelFlow.h"

#include "DeviceMessages.h"
#include "MainServices.h"
#include "StatusColors.h"

namespace panelflow {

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
        const CodedFailure lost{devicetext::kConnectionLostCode, devicetext::kConnectionLostText};
        services.ShowStatusMessage(lost.message(), statuscolor::kError);
        services.Action_DeviceClose();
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

void reportFailure(MainServices &services, Origin origin, const char *failReply, const CodedFailure &failure)
{
    if (origin == Origin::Remote)
        services.SetRemoteReply(failReply, failure.code, failure.text);
    services.ShowStatusMessage(failure.message(), statuscolor::kError);
}

void reportSuccess(MainServices &services, Origin origin, const char *okReply, const char *text)
{
    if (origin == Origin::Remote)
        services.SetRemoteReply(okReply, {}, {});
    services.ShowStatusMessage(text, statuscolor::kSuccess);
}

void homeInstrument(MainServices &services, Origin origin, const std::function<void()> &onHome)
{
    using namespace devicetext;
    if (!services.HomeDevice()) {
        reportFailure(services, origin, kResetFailReply, {kResetFailedCode, kResetFailedText});
        return;
    }
    onHome();
    reportSuccess(services, origin, kResetOkReply, kResetDone);
}

}

#include "common/PanelFlow.h"

#include "common/DeviceMessages.h"
#include "common/MainServices.h"
#include "common/StatusColors.h"

#include <memory>
#include <utility>

namespace panelflow {

namespace {

RemoteOutcome replyOf(Origin origin, const char *reply, const narrowtext::Text &code, const narrowtext::Text &text)
{
    if (origin != Origin::Remote)
        return std::nullopt;
    return RemoteReply{reply, code, text};
}

}

// Told after the close, which ends a scan or run waiting between its moves with its own failure:
// the cause stays the last word.
void closeLostInstrument(MainServices &services)
{
    const CodedFailure lost{devicetext::kConnectionLostCode, devicetext::kConnectionLostText};
    if (services.IsDeviceOpen())
        services.Action_DeviceClose();
    services.ShowStatusMessage(lost.message(), statuscolor::kError);
}

void whenInstrumentAnswers(MainServices &services, Origin origin, const NotReady &notReady,
                           std::function<void()> answered, Finished refused)
{
    if (origin == Origin::Operator && services.IsRemoteControlActive()) {
        services.ShowStatusMessage(devicetext::kRemoteControlActive, statuscolor::kProgress);
        refused(std::nullopt);
        return;
    }
    if (!services.IsDeviceOpen()) {
        const RemoteOutcome reply = replyOf(origin, notReady.reply, devicetext::kNoErrorCode, notReady.text);
        services.ShowStatusMessage(notReady.text, statuscolor::kProgress);
        refused(reply);
        return;
    }
    // The flow holding the instrument talks to it and notices a loss itself; a probe would only
    // stand between its commands, and this flow cannot take the busy flag anyway.
    if (services.IsDeviceBusy()) {
        answered();
        return;
    }
    services.RefreshDevicePosition(
        [&services, answered = std::move(answered), refused = std::move(refused)](bool confirmed) {
            if (!confirmed) {
                closeLostInstrument(services);
                refused(std::nullopt);
                return;
            }
            answered();
        });
}

void runDeviceFlow(MainServices &services, DeviceFlow flow, Finished finished)
{
    const auto shared = std::make_shared<DeviceFlow>(std::move(flow));
    whenInstrumentAnswers(
        services, shared->origin, shared->notReady,
        [&services, shared, finished] {
            if (!services.TryBeginDeviceOperation()) {
                finished(std::nullopt);
                return;
            }
            shared->pressButton();
            services.ShowStatusMessage(shared->waitText, statuscolor::kProgress);
            shared->work([&services, shared, finished](const RemoteOutcome &outcome) {
                shared->releaseButton();
                services.EndDeviceOperation();
                finished(outcome);
            });
        },
        finished);
}

RemoteOutcome reportFailure(MainServices &services, MoveRecordEntry move, const char *failReply,
                            const CodedFailure &failure)
{
    move.errorCode = failure.code;
    move.message = failure.text;
    services.RecordMove(move);
    const RemoteOutcome reply = replyOf(move.source, failReply, failure.code, failure.text);
    services.ShowStatusMessage(failure.message(), statuscolor::kError);
    return reply;
}

RemoteOutcome reportSuccess(MainServices &services, MoveRecordEntry move, const char *okReply, const char *text)
{
    move.message = text;
    services.RecordMove(move);
    const RemoteOutcome reply = replyOf(move.source, okReply, {}, {});
    services.ShowStatusMessage(text, statuscolor::kSuccess);
    return reply;
}

namespace {

void homeInstrument(MainServices &services, Origin origin, Finished workDone)
{
    using namespace devicetext;
    services.HomeDevice([&services, origin, workDone = std::move(workDone)](bool homed) {
        const MoveRecordEntry reset = MoveRecordEntry::asked(origin, MoveAction::Reset);
        workDone(homed ? reportSuccess(services, reset, kResetOkReply, kResetDone)
                       : reportFailure(services, reset, kResetFailReply, {kResetFailedCode, kResetFailedText}));
    });
}

}

void runReset(MainServices &services, Origin origin, std::function<void()> pressButton,
              std::function<void()> releaseButton, Finished finished)
{
    using namespace devicetext;
    runDeviceFlow(services,
                  {origin, {kResetNotReady, kResetFailReply}, kResetWait, std::move(pressButton),
                   std::move(releaseButton),
                   [&services, origin](Finished workDone) { homeInstrument(services, origin, std::move(workDone)); }},
                  std::move(finished));
}

}

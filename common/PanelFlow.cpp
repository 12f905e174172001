/*
 * Runs instrument work as a chain of callbacks, because answers may come after the starting call
 * has returned. runReset describes its work as a DeviceFlow; runDeviceFlow has the instrument
 * checked, takes the busy flag, starts the work and cleans up when the work reports back. The
 * callbacks keep MainServices by reference, so it must outlive every pending command. Refusals end
 * in the same finished callback as completed work.
 */
#include "common/PanelFlow.h"

#include "common/DeviceMessages.h"
#include "common/MainServices.h"
#include "common/StatusColors.h"

#include <memory>
#include <utility>

namespace panelflow {

void closeLostInstrument(MainServices &services)
{
    const CodedFailure lost{devicetext::kConnectionLostCode, devicetext::kConnectionLostText};
    services.ShowStatusMessage(lost.message(), statuscolor::kError);
    if (services.IsDeviceOpen())
        services.Action_DeviceClose();
}

void whenInstrumentAnswers(MainServices &services, Origin origin, const NotReady &notReady,
                           std::function<void()> answered, Finished refused)
{
    // Tested first, so under remote control the operator gets this message even when no instrument
    // is connected.
    if (origin == Origin::Operator && services.IsRemoteControlActive()) {
        services.ShowStatusMessage(devicetext::kRemoteControlActive, statuscolor::kProgress);
        refused();
        return;
    }
    if (!services.IsDeviceOpen()) {
        // The reply is stored before refused runs, since a remote client is answered from there.
        if (origin == Origin::Remote)
            services.SetRemoteReply(notReady.reply, devicetext::kNoErrorCode, notReady.text);
        services.ShowStatusMessage(notReady.text, statuscolor::kProgress);
        refused();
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
                refused();
                return;
            }
            answered();
        });
}

void runDeviceFlow(MainServices &services, DeviceFlow flow, Finished finished)
{
    // Shared ownership keeps the button callbacks, texts and work alive until the last callback
    // holding them is gone.
    const auto shared = std::make_shared<DeviceFlow>(std::move(flow));
    whenInstrumentAnswers(
        services, shared->origin, shared->notReady,
        [&services, shared, finished] {
            // Another flow may have taken the flag while the query was under way. Nothing has been
            // pressed yet, so there is nothing to undo.
            if (!services.TryBeginDeviceOperation()) {
                finished();
                return;
            }
            shared->pressButton();
            services.ShowStatusMessage(shared->waitText, statuscolor::kProgress);
            shared->work([&services, shared, finished] {
                shared->releaseButton();
                // Given back before finished runs, so whatever starts from there does not meet
                // this flow's own busy flag.
                services.EndDeviceOperation();
                finished();
            });
        },
        finished);
}

// The entry is a private copy, completed here. A failed reset stores "ERRDV03" and "Reset
// failure." apart in the record and the remote reply, while the message bar shows "ERRDV03 : Reset
// failure."
void reportFailure(MainServices &services, MoveRecordEntry move, const char *failReply, const CodedFailure &failure)
{
    move.errorCode = failure.code;
    move.message = failure.text;
    services.RecordMove(move);
    if (move.source == Origin::Remote)
        services.SetRemoteReply(failReply, failure.code, failure.text);
    services.ShowStatusMessage(failure.message(), statuscolor::kError);
}

// The error code is not cleared here: the entry must arrive with it empty, which is how the record
// tells a confirmed move.
void reportSuccess(MainServices &services, MoveRecordEntry move, const char *okReply, const char *text)
{
    move.message = text;
    services.RecordMove(move);
    if (move.source == Origin::Remote)
        services.SetRemoteReply(okReply, {}, {});
    services.ShowStatusMessage(text, statuscolor::kSuccess);
}

namespace {

void homeInstrument(MainServices &services, Origin origin, std::function<void()> onHome, Finished workDone)
{
    using namespace devicetext;
    services.HomeDevice([&services, origin, onHome = std::move(onHome), workDone = std::move(workDone)](bool homed) {
        // Carries neither band nor sent positions, so the record shows none for a reset.
        const MoveRecordEntry reset = MoveRecordEntry::asked(origin, MoveAction::Reset);
        if (homed) {
            onHome();
            reportSuccess(services, reset, kResetOkReply, kResetDone);
        } else {
            reportFailure(services, reset, kResetFailReply, {kResetFailedCode, kResetFailedText});
        }
        // Comes after the report, so the outcome is recorded and shown while this flow still holds
        // the busy flag.
        workDone();
    });
}

}

void runReset(MainServices &services, Origin origin, std::function<void()> pressButton,
              std::function<void()> releaseButton, std::function<void()> onHome, Finished finished)
{
    using namespace devicetext;
    runDeviceFlow(services,
                  {origin, {kResetNotReady, kResetFailReply}, kResetWait, std::move(pressButton),
                   std::move(releaseButton),
                   [&services, origin, onHome = std::move(onHome)](Finished workDone) {
                       homeInstrument(services, origin, onHome, std::move(workDone));
                   }},
                  std::move(finished));
}

}

/*
 * Runs an instrument flow as a chain of callbacks: check that it may start, probe the instrument,
 * take hold of it, do the work, give it back and report. Nothing here blocks, so what a later step
 * needs travels in the lambdas, and services must outlive every pending answer. Moves to a band
 * take their own path, which adds the settle wait and writes the record entry before the caller
 * hears of the outcome. Replies for remote clients are returned as values and passed on through
 * the finishing callback.
 */
#include "common/PanelFlow.h"

#include "common/DeviceMessages.h"
#include "common/MainServices.h"
#include "common/StatusColors.h"
#include "common/SteadyClock.h"
#include "common/WallClock.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace panelflow {

namespace {

// An operator's flow yields no reply at all, which is how the finishing callback tells it from a
// remote outcome.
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

// Ends in either answered or refused. Both may run before this returns, since only the position
// query waits for the instrument, so a caller must have its state ready beforehand.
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
                // Unlike the not-ready case above, a loss found by the probe ends even a remote
                // flow without a reply.
                refused(std::nullopt);
                return;
            }
            answered();
        });
}

void runDeviceFlow(MainServices &services, DeviceFlow flow, Finished finished)
{
    // Shared because the start and the end of the flow both need it, long after this call has
    // returned, and std::function requires captures that can be copied.
    const auto shared = std::make_shared<DeviceFlow>(std::move(flow));
    whenInstrumentAnswers(
        services, shared->origin, shared->notReady,
        [&services, shared, finished] {
            // Still needed after the checks: a busy instrument skips the probe and comes straight
            // here, and another flow may have taken hold while the probe was waiting.
            if (!services.TryBeginDeviceOperation()) {
                finished(std::nullopt);
                return;
            }
            shared->pressButton();
            services.ShowStatusMessage(shared->waitText, statuscolor::kProgress);
            // The work must call this back exactly once on every path, or the button stays pressed
            // and the instrument held. The hold is given back before finished runs, so whatever
            // finished starts can take the instrument again.
            shared->work([&services, shared, finished](const RemoteOutcome &outcome) {
                shared->releaseButton();
                services.EndDeviceOperation();
                finished(outcome);
            });
        },
        finished);
}

namespace {

// Waits on the steady clock until endUs has passed, asking the timer again whenever it fires
// early, then calls then unless context went away meanwhile.
void waitUntilPassed(const QPointer<QObject> &guard, std::int64_t endUs, std::function<void()> then)
{
    QTimer::singleShot(steadyclock::msUntil(endUs), Qt::PreciseTimer, guard,
                       [guard, endUs, then = std::move(then)]() mutable {
                           if (!guard)
                               return;
                           if (steadyclock::msUntil(endUs) > 0)
                               waitUntilPassed(guard, endUs, std::move(then));
                           else
                               then();
                       });
}

// Counted from the instrument's confirmation, not from when this runs, so the filter is never
// left less than its settle time.
void settleThen(QObject *context, MoveResult result, int settleMs, std::function<void(MoveResult)> then)
{
    const std::int64_t now = wallclock::nowUs();
    if (settleMs <= 0) {
        result.settledAtUs = now;
        then(std::move(result));
        return;
    }
    const std::int64_t settleUs = std::int64_t(settleMs) * 1000;
    // With settleMs 500 and a confirmation 120 ms ago, 120000 of 500000 µs have passed and 380000
    // remain. The clamp counts a wall clock set back as no time passed, so the wait is never
    // longer than the settle time. A result without an answer time waits in full.
    const std::int64_t passedUs = std::clamp<std::int64_t>(now - result.answeredAtUs.value_or(now), 0, settleUs);
    // The remainder is moved onto the steady clock, so a change of the wall clock during the wait
    // does not shift its end.
    waitUntilPassed(QPointer<QObject>(context), steadyclock::nowUs() + settleUs - passedUs,
                    [result = std::move(result), then = std::move(then)]() mutable {
                        result.settledAtUs = wallclock::nowUs();
                        then(std::move(result));
                    });
}

}

void moveToBand(MainServices &services, QObject *context, MoveRecordEntry move, int settleMs,
                const CodedFailure &failure, MoveDone done)
{
    // Without a band there is nothing to ask for: the caller gets an unconfirmed result and no
    // record entry is written.
    if (!move.band) {
        done({});
        return;
    }
    const QPointer<QObject> guard(context);
    services.MoveToSetting(move.band->cwl, move.band->fwhm,
                           [&services, guard, move = std::move(move), settleMs, failure,
                            done = std::move(done)](const MoveResult &result) mutable {
                               // Once the context is gone, the move is neither recorded nor
                               // answered, because done may refer to the vanished object.
                               if (!guard)
                                   return;
                               // A failure skips the settle wait. The entry still takes the result
                               // first, so the record shows which positions went out and whether a
                               // late reply is awaited.
                               if (!result.confirmed) {
                                   move.takeMove(result);
                                   move.errorCode = failure.code;
                                   move.message = failure.text;
                                   services.RecordMove(move);
                                   done(result);
                                   return;
                               }
                               settleThen(guard, result, settleMs,
                                          [&services, move = std::move(move), done = std::move(done)](
                                              const MoveResult &settled) mutable {
                                              // Taken from the settled result rather than the
                                              // first one, because only this one carries the
                                              // settle time.
                                              move.takeMove(settled);
                                              services.RecordMove(move);
                                              done(settled);
                                          });
                           });
}

// Writes no record entry, so it suits a move that moveToBand has already recorded; reportFailure
// would record that move a second time.
RemoteOutcome tellFailure(MainServices &services, Origin origin, const char *failReply, const CodedFailure &failure)
{
    const RemoteOutcome reply = replyOf(origin, failReply, failure.code, failure.text);
    services.ShowStatusMessage(failure.message(), statuscolor::kError);
    return reply;
}

RemoteOutcome tellSuccess(MainServices &services, Origin origin, const char *okReply, const char *text)
{
    const RemoteOutcome reply = replyOf(origin, okReply, {}, {});
    services.ShowStatusMessage(text, statuscolor::kSuccess);
    return reply;
}

// The entry's source also decides whether a reply is made. The entry is a copy, so the code and
// text set here do not reach the caller's own.
RemoteOutcome reportFailure(MainServices &services, MoveRecordEntry move, const char *failReply,
                            const CodedFailure &failure)
{
    move.errorCode = failure.code;
    move.message = failure.text;
    services.RecordMove(move);
    return tellFailure(services, move.source, failReply, failure);
}

// The error code is left as passed in, and the record reads an empty one as a confirmed move, so
// hand in an entry without a code.
RemoteOutcome reportSuccess(MainServices &services, MoveRecordEntry move, const char *okReply, const char *text)
{
    move.message = text;
    services.RecordMove(move);
    return tellSuccess(services, move.source, okReply, text);
}

namespace {

void homeInstrument(MainServices &services, Origin origin, Finished workDone)
{
    using namespace devicetext;
    services.HomeDevice([&services, origin, workDone = std::move(workDone)](bool homed) {
        // HomeDevice tells only whether it succeeded, so the entry carries no band, positions or
        // times. It is recorded and the outcome shown before workDone releases the button and the
        // instrument.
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
    // The flow is filled by position. The press and release callbacks have the same type, as do
    // the two not-ready texts, so swapping either pair would still compile.
    runDeviceFlow(services,
                  {origin, {kResetNotReady, kResetFailReply}, kResetWait, std::move(pressButton),
                   std::move(releaseButton),
                   [&services, origin](Finished workDone) { homeInstrument(services, origin, std::move(workDone)); }},
                  std::move(finished));
}

}

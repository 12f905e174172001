#pragma once

#include "common/CodedFailure.h"
#include "common/MoveRecordEntry.h"
#include "common/RemoteTargets.h"

#include <functional>

class MainServices;
class QObject;

// The frame every device flow of the set and scan flows runs in, for the operator's buttons and
// the remote actions alike: whether it may run, and how its outcome is recorded and told. A flow
// continues from the instrument's answers; `Finished` runs once it is over, whatever the outcome,
// with the reply a remote flow made (none for the operator's, and none where a remote flow ends
// without one), and a remote request answers its client from there.
namespace panelflow {

// Who asked for the flow: the operator at the panel or a remote client. The record of every move
// names it the same way.
using Origin = MoveSource;

// Runs once when a flow is over.
using Finished = std::function<void(const RemoteOutcome &outcome)>;

// An operator's flow tells its outcome to nobody; the message bar has it.
inline void toNobody(const RemoteOutcome &)
{
}

// What a flow tells when no instrument is connected: the message, and for a remote flow the
// failure reply made with it.
struct NotReady {
    const char *text;
    const char *reply;
};

// The checks before a flow touches the instrument: an operator flow is refused while a remote
// client is in control; a flow without an instrument says it is not ready; an instrument that
// does not answer the position query is reported lost and closed. `answered` runs once the
// instrument has just answered, or at once while another flow holds it (no query is sent then),
// `refused` when the flow ends here.
void whenInstrumentAnswers(MainServices &services, Origin origin, const NotReady &notReady,
                           std::function<void()> answered, Finished refused);

// An instrument that stopped answering: the instrument is closed unless that happened already,
// and the message bar tells the connection is lost, in red.
void closeLostInstrument(MainServices &services);

// A device flow: once the instrument answered and the busy flag is taken, its button is shown
// pressed and its wait text shown, then the work runs; once the work says it is done the
// button is released and the busy flag given back. A busy instrument ends the flow without a
// word.
struct DeviceFlow {
    Origin origin;
    NotReady notReady;
    const char *waitText;
    std::function<void()> pressButton;
    std::function<void()> releaseButton;
    std::function<void(Finished workDone)> work;
};
void runDeviceFlow(MainServices &services, DeviceFlow flow, Finished finished);

// A move to a band, for the Go flows, a list's step and every step of a scan or a run: the
// instrument is asked for the band; once it confirmed, the settle time counted from its
// confirmation is waited on a single-shot timer (none for 0) and the move is answered then; a
// failure is answered at once. Before the answer the move goes to the record with its outcome,
// a failure with the code and text given; the caller fills in the rest of the entry, a
// success's message included. An answer due after `context` went away is dropped.
void moveToBand(MainServices &services, QObject *context, MoveRecordEntry move, int settleMs,
                const CodedFailure &failure, MoveDone done);

// A remote flow makes the failure reply with the failure's code and text, then the message bar
// shows the coded message in red.
RemoteOutcome tellFailure(MainServices &services, Origin origin, const char *failReply, const CodedFailure &failure);

// A remote flow makes the success reply, then the message bar shows the text in lime.
RemoteOutcome tellSuccess(MainServices &services, Origin origin, const char *okReply, const char *text);

// A failed move: it goes to the record with the failure's code and text, a remote flow makes the
// failure reply with them, then the message bar shows the coded message in red. The move names
// who asked, the action, the band as read and the positions that went out, if any.
RemoteOutcome reportFailure(MainServices &services, MoveRecordEntry move, const char *failReply,
                            const CodedFailure &failure);

// A move done: it goes to the record with the text, a remote flow makes the success reply, then
// the message bar shows the text in lime.
RemoteOutcome reportSuccess(MainServices &services, MoveRecordEntry move, const char *okReply, const char *text);

// The Reset flow of both panels: home the instrument, then tell the outcome.
void runReset(MainServices &services, Origin origin, std::function<void()> pressButton,
              std::function<void()> releaseButton, Finished finished);

}

/*
 * Turns a snapshot of the link and the program into one condition, a sentence explaining it, and
 * the requests it permits. The checks run from the outside in: the connection, then a request
 * under way, then a program that has gone silent, and only then what the program says of itself.
 * The first that applies decides, because the later facts are stale or unknown while an earlier
 * one holds. The caller passes in the time, so the judgement depends on its arguments alone.
 */
#include "integrations/tango/FilterCondition.h"

#include <cstdio>

namespace zotango {
namespace {

std::string oneDecimal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Leaves every permission false, so moves, Stop and steps are all refused; readyReason builds its
// own fault where commands must stay open.
ConditionReport fault(std::string status)
{
    return {Condition::Fault, std::move(status)};
}

// Stop is refused unless the caller asks for it: a scan does, a pending request or a silent
// program does not.
ConditionReport moving(std::string status, bool allowsStop = false)
{
    return {Condition::Moving, std::move(status), false, allowsStop};
}

// Reached only without a connection. Being turned away gives DISABLE, since the program did
// respond; other link troubles give UNKNOWN with the link's error.
ConditionReport linkReason(const FilterSnapshot &snapshot, const std::string &address)
{
    if (snapshot.link == LinkStatus::TurnedAway)
        return {Condition::Disable, "Zevurer-Oviv at " + address
                                        + " turned the connection away: another client holds remote control, or "
                                          "the operator has taken the instrument back. Trying again."};
    return {Condition::Unknown,
            "Zevurer-Oviv at " + address + " cannot be reached (" + snapshot.linkError + "); trying again."};
}

// Both cases are MOVING and refuse further commands, Stop included; the text tells whether the
// request has gone out.
ConditionReport pendingReason(const PendingRequest &pending)
{
    if (pending.sent)
        return moving("Waiting for the answer to " + pending.request + ".");
    return moving("Waiting to send " + pending.request
                  + ": Zevurer-Oviv has not answered the device's last request yet.");
}

// Step 3 of 10 at 550 nm with 12.5 s left reads "Scanning: step 3 of 10 at CWL 550.0 nm, 12.5 s
// left."
ConditionReport scanReason(const ScanProgress &p)
{
    return moving("Scanning: step " + std::to_string(p.step) + " of " + std::to_string(p.steps) + " at CWL "
                      + oneDecimal(p.cwl) + " nm, " + oneDecimal(p.secondsLeft) + " s left.",
                  true);
}

ConditionReport runReason(const RunProgress &r)
{
    // A step during a run ends the current hold, so the run allows it beside Stop.
    return {Condition::Moving,
            "Running the list: entry " + std::to_string(r.entry) + " of " + std::to_string(r.entries) + " at CWL "
                + oneDecimal(r.cwl) + " nm, FWHM " + oneDecimal(r.fwhm) + " nm, " + oneDecimal(r.secondsLeft)
                + " s left.",
            false, true, true};
}

ConditionReport readyReason(const FilterSnapshot &snapshot, const std::string &address)
{
    // A failed command leaves the filter where the program can still move it: every command
    // stays open, so Reset or a new band can end the fault.
    if (snapshot.deviceFault)
        return {Condition::Fault, describe(*snapshot.deviceFault) + " (Reset, or a band that is set, clears it.)",
                true, true};
    // allowsStep can stay false here, because a step is also permitted wherever moves are.
    return {Condition::On, "Connected to Zevurer-Oviv at " + address + "; the filter is ready.", true, true};
}

// Needs all three: no instrument seen, a known connection time, and less than the grace since
// then. After 4.9 s the device is still in INIT; at exactly 5 s it becomes FAULT.
bool searchingAfterStart(const FilterSnapshot &snapshot, std::chrono::steady_clock::time_point now)
{
    return !snapshot.instrumentSeen && snapshot.connectedAt && now - *snapshot.connectedAt < kInstrumentSearchGrace;
}

ConditionReport programReason(const FilterSnapshot &snapshot, const std::string &address,
                              std::chrono::steady_clock::time_point now)
{
    // Without a condition from the program nothing can be judged, and the switch below must not
    // dereference an empty value.
    if (!snapshot.program)
        return fault("Zevurer-Oviv at " + address + " does not tell its condition (GETS); it needs a newer version.");
    switch (*snapshot.program) {
    case ProgramCondition::NoInstrument:
        if (searchingAfterStart(snapshot, now))
            return {Condition::Init, "Zevurer-Oviv is looking for its instrument."};
        return fault("No instrument is connected to Zevurer-Oviv; it connects one by itself once it is plugged in.");
    case ProgramCondition::Connecting:
        return {Condition::Init, "Zevurer-Oviv is connecting the instrument (reading its information and "
                                 "calibration table, then homing it)."};
    case ProgramCondition::NoTable:
        return fault("Zevurer-Oviv has no calibration table for the instrument (ERRDV10 : No calibration data "
                     "file.); load it in the window, or connect the instrument again.");
    // The program uses the same condition for a scan and a timed run of the list; the run's own
    // flag tells them apart, and only the run permits a step.
    case ProgramCondition::Scanning:
        return snapshot.run.running ? runReason(snapshot.run) : scanReason(snapshot.progress);
    case ProgramCondition::Moving:
        return moving("Zevurer-Oviv is busy with the instrument.");
    // A condition word without a case of its own counts as busy, so commands are refused, and the
    // word is shown as received.
    case ProgramCondition::Other:
        return moving("Zevurer-Oviv is busy with the instrument (GETS " + snapshot.programWord + ").");
    case ProgramCondition::LateReply:
        return moving("Zevurer-Oviv waits for the instrument's late answer to a command whose time ran out.");
    case ProgramCondition::Ready:
        break;
    }
    return readyReason(snapshot, address);
}

ConditionReport silenceReason(const FilterSnapshot &snapshot, std::chrono::duration<double> silence)
{
    if (snapshot.idleCheck)
        return moving("Zevurer-Oviv has not answered the idle read-back of the band (GETB) for "
                      + oneDecimal(silence.count())
                      + " s: the instrument may be silent. Commands are taken again once it answers.");
    return moving("Zevurer-Oviv has not answered for " + oneDecimal(silence.count())
                  + " s: it is stopped or overloaded. Commands are taken again once it answers.");
}

ConditionReport reason(const FilterSnapshot &snapshot, const std::string &address,
                       std::chrono::steady_clock::time_point now)
{
    // Must come first: without a connection, the other fields describe a program that can no
    // longer be asked.
    if (snapshot.link != LinkStatus::Connected)
        return linkReason(snapshot, address);
    if (snapshot.pending)
        return pendingReason(*snapshot.pending);
    // Exactly 2 s of waiting still counts as normal; 2.1 s is silence. A client's pending request
    // is judged before this and keeps its own text.
    if (snapshot.askedAt && now - *snapshot.askedAt > kProgramSilentAfter)
        return silenceReason(snapshot, now - *snapshot.askedAt);
    return programReason(snapshot, address, now);
}

}

ConditionReport judgeCondition(const FilterSnapshot &snapshot, const std::string &address,
                               std::chrono::steady_clock::time_point now)
{
    ConditionReport report = reason(snapshot, address, now);
    // The message goes on a second line, which stateAndReason in the device cuts off, so
    // exceptions carry only the reason.
    if (!snapshot.lastMessage.empty())
        report.status += "\nLast message: " + snapshot.lastMessage;
    return report;
}

// A moving filter gives Changing for the band but Valid for the grid. Fault gives Invalid for
// both, even when the fault still permits commands.
Quality readingQuality(Condition condition, bool followsMotion)
{
    switch (condition) {
    case Condition::On:
        return Quality::Valid;
    case Condition::Moving:
        return followsMotion ? Quality::Changing : Quality::Valid;
    case Condition::Fault:
    case Condition::Init:
    case Condition::Disable:
    case Condition::Unknown:
        break;
    }
    return Quality::Invalid;
}

}

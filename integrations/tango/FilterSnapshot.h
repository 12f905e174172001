#pragma once

#include "integrations/tango/ProtocolReplies.h"

#include <chrono>
#include <optional>
#include <string>

namespace zotango {

enum class LinkStatus {
    Unreachable, // no connection: the program is not running, or not listening there
    TurnedAway,  // the program closed the connection at once: remote control is not ours now
    Connected,
};

// What the program answered to a command; code and text were read with ECODE and ETEXT after
// a failure (the text in UTF-8).
struct CommandOutcome {
    bool succeeded = false;
    std::string reply;
    std::string code;
    std::string text;
};

// A coded refusal or failure is shown as the program shows it: "ERRSE07 : The decimal ...".
std::string describe(const CommandOutcome &outcome);
bool isDeviceError(const std::string &code);

// A request a client handed to the device, from the moment it was queued until its outcome.
struct PendingRequest {
    std::string request;
    // It has gone out to the program; until then it can still be taken back.
    bool sent = false;
};

// Everything the device shows, as read from the program over the present connection; a new
// connection starts from nothing, since the program at its other end may have been restarted.
struct FilterSnapshot {
    LinkStatus link = LinkStatus::Unreachable;
    std::string linkError = "not tried yet";
    // Nothing when the program's answer to GETS was no condition at all (an older program).
    std::optional<ProgramCondition> program;
    // The program's own word for a condition the device does not know ("GETS WAITING").
    std::string programWord;
    // When the present connection was made, and whether the program has had an instrument (or
    // been connecting one) since: a program that has just started looks for its instrument first.
    std::optional<std::chrono::steady_clock::time_point> connectedAt;
    bool instrumentSeen = false;
    std::optional<Identity> identity;
    std::optional<BandReading> band;
    ScanProgress progress;
    // A timed run of the program's list; the instrument moves as during a scan.
    RunProgress run;
    Grid grid;
    std::optional<PendingRequest> pending;
    // When the request now on the connection went out; nothing while no request waits.
    std::optional<std::chrono::steady_clock::time_point> askedAt;
    // The request on the connection is the device's own idle read-back of the band.
    bool idleCheck = false;
    // The last device error (ERRDV) of a command or a scan of the instrument connected now; held
    // until a command succeeds or the instrument is connected again.
    std::optional<CommandOutcome> deviceFault;
    std::string lastMessage;
};

}

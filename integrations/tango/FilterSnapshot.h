#pragma once

#include "integrations/tango/ProtocolReplies.h"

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

// Everything the device shows, as last read from the program.
struct FilterSnapshot {
    LinkStatus link = LinkStatus::Unreachable;
    std::string linkError = "not tried yet";
    std::optional<Identity> identity;
    std::optional<BandReading> band;
    // GETB's code and text when it failed.
    std::optional<CommandOutcome> bandFailure;
    ScanProgress progress;
    // A timed run of the program's list; the instrument moves as during a scan.
    RunProgress run;
    Grid grid;
    // A command sent and not answered yet.
    std::string commandInFlight;
    // The last device error (ERRDV) of a command or a scan; held until a command succeeds.
    std::optional<CommandOutcome> deviceFault;
    std::string lastMessage;
};

}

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

bool instrumentPresent(const FilterSnapshot &snapshot)
{
    return snapshot.identity && !snapshot.identity->model.empty();
}

ConditionReport reason(const FilterSnapshot &snapshot, const std::string &address)
{
    switch (snapshot.link) {
    case LinkStatus::Unreachable:
        return {Condition::Unknown, "Zevurer-Oviv at " + address + " cannot be reached (" + snapshot.linkError
                                        + "); trying again."};
    case LinkStatus::TurnedAway:
        return {Condition::Disable, "Zevurer-Oviv at " + address
                                        + " turned the connection away: another client holds remote control, or "
                                          "the operator has taken the instrument back. Trying again."};
    case LinkStatus::Connected:
        break;
    }
    if (!instrumentPresent(snapshot))
        return {Condition::Fault, "No instrument is connected to Zevurer-Oviv."};
    if (snapshot.bandFailure && isDeviceError(snapshot.bandFailure->code))
        return {Condition::Fault, describe(*snapshot.bandFailure)};
    if (snapshot.deviceFault)
        return {Condition::Fault, describe(*snapshot.deviceFault)};
    if (!snapshot.commandInFlight.empty())
        return {Condition::Moving, "Waiting for the answer to " + snapshot.commandInFlight + "."};
    if (snapshot.progress.scanning) {
        const ScanProgress &p = snapshot.progress;
        return {Condition::Moving, "Scanning: step " + std::to_string(p.step) + " of " + std::to_string(p.steps)
                                       + " at CWL " + oneDecimal(p.cwl) + " nm, " + oneDecimal(p.secondsLeft)
                                       + " s left."};
    }
    if (snapshot.run.running) {
        const RunProgress &r = snapshot.run;
        return {Condition::Moving, "Running the list: entry " + std::to_string(r.entry) + " of "
                                       + std::to_string(r.entries) + " at CWL " + oneDecimal(r.cwl) + " nm, FWHM "
                                       + oneDecimal(r.fwhm) + " nm, " + oneDecimal(r.secondsLeft) + " s left."};
    }
    return {Condition::On, "Connected to Zevurer-Oviv at " + address + "; the instrument is in remote mode."};
}

}

ConditionReport judgeCondition(const FilterSnapshot &snapshot, const std::string &address)
{
    ConditionReport report = reason(snapshot, address);
    if (!snapshot.lastMessage.empty())
        report.status += "\nLast message: " + snapshot.lastMessage;
    return report;
}

}

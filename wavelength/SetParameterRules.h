#pragma once

#include "common/PanelFlow.h"
#include "wavelength/SetBandCheck.h"

class CalibrationTable;
class MainServices;

namespace wavelength {

// The set flow's input check, in its two ways of reporting a failure: the operator's (message
// bar) and the remote client's (the request's reply first, then the message bar). Both keep the
// accepted band, which only a passing check replaces.
class SetParameterRules {
public:
    SetParameterRules(MainServices &services, const CalibrationTable &table);

    bool CheckSetParameters(InputMode mode, QStringView firstText, QStringView secondText);
    // A failure is made the request's reply; a pass leaves the reply to the caller.
    bool CheckRemoteSetParameters(InputMode mode, QStringView firstText, QStringView secondText,
                                  RemoteOutcome &reply);

    const TargetBand &targetBand() const { return m_targetBand; }

private:
    bool check(panelflow::Origin origin, InputMode mode, QStringView firstText, QStringView secondText,
               RemoteOutcome &reply);

    MainServices &m_services;
    const CalibrationTable &m_table;
    TargetBand m_targetBand;
};

// The remote reply words of a set request in this mode: SETC for CWL/FWHM, SETR for SW/LW.
const char *setFailReply(InputMode mode);
const char *setOkReply(InputMode mode);

}

#pragma once

#include "common/FlowControls.h"
#include "common/PanelFlow.h"
#include "common/RemoteTargets.h"
#include "wavelength/SetParameterRules.h"

class CalibrationTable;
class MainServices;

// Setting one band, without a widget: the input mode and the two field texts as values, the Reset
// and Go flows for the operator's buttons and for the remote RESET, SETC and SETR requests, and
// who has the instrument. The set panel shows what the flow holds and presses through it; a
// remote request fills the same inputs and runs the same flows, so its texts appear in the fields.
// Whatever a flow finds is told through the main window's services; a remote action tells its
// reply to the caller once it is over.
class SetFlow final : public FlowControls, public RemoteSetTarget {
    Q_OBJECT
public:
    // Field 0 holds the CWL or SW, field 1 the FWHM or LW.
    static constexpr int kFieldCount = 2;

    SetFlow(MainServices &services, const CalibrationTable &table, QObject *parent = nullptr);

    InputMode inputMode() const { return m_inputMode; }
    const wavelength::TargetBand &targetBand() const { return m_rules.targetBand(); }

    // A mode button: the mode is chosen and both fields start empty, even when it is unchanged.
    void chooseMode(InputMode mode);

    // The operator's buttons.
    void pressReset();
    void pressGo();

    void SetRemoteInputs(InputMode mode, const narrowtext::Text &text1, const narrowtext::Text &text2) override;
    void Action_RemoteControl_Reset(RemoteTold told) override;
    void Action_RemoteControl_Go(RemoteTold told) override;

private:
    void runReset(panelflow::Origin origin, panelflow::Finished finished);
    void runGo(panelflow::Origin origin, panelflow::Finished finished);
    void goWork(panelflow::Origin origin, panelflow::Finished workDone);
    bool checkInputs(panelflow::Origin origin, InputMode mode, RemoteOutcome &reply);

    MainServices &m_services;
    wavelength::SetParameterRules m_rules;
    InputMode m_inputMode = InputMode::CwlFwhm;
};

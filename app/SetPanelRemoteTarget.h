#pragma once

#include "RemoteTargets.h"

class TForm_ControlSet;

// The set panel as the remote server drives it. The panel keeps its own input-mode type and
// knows nothing of the server; this hands the server's requests on to its remote actions.
class SetPanelRemoteTarget : public RemoteSetTarget {
public:
    explicit SetPanelRemoteTarget(TForm_ControlSet &panel) : m_panel(panel) {}

    void SetRemoteInputs(int mode, const narrowtext::Text &text1, const narrowtext::Text &text2) override;
    void Action_RemoteControl_Reset() override;
    void Action_RemoteControl_Go() override;
    void Action_RemoteControl_Enable() override;
    void Action_RemoteControl_Disable() override;
    void Action_RemoteControl_Refuse() override;

private:
    TForm_ControlSet &m_panel;
};

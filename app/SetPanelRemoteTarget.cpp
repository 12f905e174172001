/*
 * Forwards the remote server's calls to the set panel unchanged, except for the input mode, which
 * arrives as a number and leaves as the panel's own type.
 */
#include "SetPanelRemoteTarget.h"

#include "Unit_FormControlSet.h"

void SetPanelRemoteTarget::SetRemoteInputs(int mode, const narrowtext::Text &text1, const narrowtext::Text &text2)
{
    // Any number but kRemoteInputModeSwLw selects CwlFwhm; an unknown mode is not reported.
    const wavelength::InputMode inputMode =
        mode == kRemoteInputModeSwLw ? wavelength::InputMode::SwLw : wavelength::InputMode::CwlFwhm;
    m_panel.SetRemoteInputs(inputMode, text1, text2);
}

void SetPanelRemoteTarget::Action_RemoteControl_Reset()
{
    m_panel.Action_RemoteControl_Reset();
}

void SetPanelRemoteTarget::Action_RemoteControl_Go()
{
    m_panel.Action_RemoteControl_Go();
}

void SetPanelRemoteTarget::Action_RemoteControl_Enable()
{
    m_panel.Action_RemoteControl_Enable();
}

void SetPanelRemoteTarget::Action_RemoteControl_Disable()
{
    m_panel.Action_RemoteControl_Disable();
}

void SetPanelRemoteTarget::Action_RemoteControl_Refuse()
{
    m_panel.Action_RemoteControl_Refuse();
}

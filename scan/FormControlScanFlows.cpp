// The scan panel's device flows: operator and remote reset, operator start or stop, remote start.
#include "Unit_FormControlScan.h"

#include "CalibrationTable.h"
#include "MainServices.h"
#include "ScanConstants.h"
#include "ScanParameterRules.h"
#include "StatusColors.h"
#include "Unit_FormControlView.h"

#include <QTimer>

using narrowtext::Text;

void TForm_ControlScan::Image_Button3Click()
{
    if (m_services.IsRemoteControlActive()) {
        showMessage(scantext::kRemoteActive, statuscolor::kProgress);
        return;
    }
    if (!m_services.IsDeviceOpen()) {
        showMessage(scantext::kResetNotReady, statuscolor::kProgress);
        return;
    }
    if (!deviceAnswers())
        return;
    if (!m_services.TryBeginDeviceOperation())
        return;
    resetInstrument(false);
}

void TForm_ControlScan::Action_RemoteControl_Reset()
{
    if (!m_services.IsDeviceOpen()) {
        m_services.SetRemoteReply(scantext::kReplyResetFail, scantext::kCodeNone, scantext::kResetNotReady);
        showMessage(scantext::kResetNotReady, statuscolor::kProgress);
        return;
    }
    if (!deviceAnswers())
        return;
    if (!m_services.TryBeginDeviceOperation())
        return;
    resetInstrument(true);
}

// Probes the instrument; one that no longer answers is closed.
bool TForm_ControlScan::deviceAnswers()
{
    if (m_services.RefreshDevicePosition())
        return true;
    showMessage(scantext::kConnectionLost, statuscolor::kError);
    m_services.Action_DeviceClose();
    return false;
}

void TForm_ControlScan::resetInstrument(bool remote)
{
    Action_Button3_Down();
    showMessage(scantext::kRestarting, statuscolor::kProgress);
    if (m_services.HomeDevice()) {
        m_view.ShowRange(m_table.CalMinCwl() - scan::kViewMarginNm, m_table.CalMaxCwl() + scan::kViewMarginNm);
        if (remote)
            m_services.SetRemoteReply(scantext::kReplyResetOk, Text(), Text());
        showMessage(scantext::kResetComplete, statuscolor::kSuccess);
    } else {
        if (remote)
            m_services.SetRemoteReply(scantext::kReplyResetFail, scantext::kResetFailureCode, scantext::kResetFailure);
        showMessage(Text(scantext::kResetFailureCode) + scantext::kCodeSeparator + scantext::kResetFailure,
                    statuscolor::kError);
    }
    Action_Button3_Up();
    m_services.EndDeviceOperation();
}

void TForm_ControlScan::Image_Button4Click()
{
    if (m_services.IsRemoteControlActive()) {
        showMessage(scantext::kRemoteActive, statuscolor::kProgress);
        return;
    }
    if (!m_services.IsDeviceOpen()) {
        showMessage(scantext::kDeviceNotReady, statuscolor::kProgress);
        return;
    }
    if (!deviceAnswers())
        return;
    // The button of a running scan stops it; the supervision reports the abort.
    if (m_flags->ScanRunning) {
        m_flags->StopRequested = true;
        return;
    }
    if (!m_services.TryBeginDeviceOperation())
        return;
    Action_Button4_Down();
    m_services.SetBkenMode(false);
    if (!CheckScanParameters(m_services, m_table, inputTexts(), m_ScanParameters)) {
        EndScanState();
        return;
    }
    BeginScan();
    showMessage(scantext::kScanning, statuscolor::kScanning);
    Timer_CheckScan->start();
}

void TForm_ControlScan::Action_RemoteControl_Scan()
{
    if (!m_services.IsDeviceOpen()) {
        m_services.SetRemoteReply(scantext::kReplyScanFail, scantext::kCodeNone, scantext::kDeviceNotReady);
        showMessage(scantext::kDeviceNotReady, statuscolor::kProgress);
        return;
    }
    if (!deviceAnswers())
        return;
    if (m_flags->ScanRunning)
        return;
    if (!m_services.TryBeginDeviceOperation())
        return;
    Action_Button4_Down();
    m_services.SetBkenMode(false);
    if (!CheckRemoteScanParameters(m_services, m_table, inputTexts(), m_ScanParameters)) {
        EndScanState();
        return;
    }
    BeginScan();
    m_services.SetRemoteReply(scantext::kReplyScanOk, Text(), Text());
    showMessage(scantext::kScanning, statuscolor::kScanning);
    Timer_CheckScan->start();
}

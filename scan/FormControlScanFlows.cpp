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

// The remote-control check comes first, so a refused click never reaches the instrument. The
// device operation is claimed last because each return after that point would have to release it;
// resetInstrument does so at its end.
void TForm_ControlScan::Image_Button3Click()
{
    if (m_services.IsRemoteControlActive()) {
        showMessage(devicetext::kRemoteControlActive, statuscolor::kProgress);
        return;
    }
    if (!m_services.IsDeviceOpen()) {
        showMessage(devicetext::kResetNotReady, statuscolor::kProgress);
        return;
    }
    if (!deviceAnswers())
        return;
    if (!m_services.TryBeginDeviceOperation())
        return;
    resetInstrument(false);
}

// A closed device is answered through the remote reply as well as the message bar, since the
// remote side cannot see the panel.
void TForm_ControlScan::Action_RemoteControl_Reset()
{
    if (!m_services.IsDeviceOpen()) {
        m_services.SetRemoteReply(devicetext::kResetFailReply, devicetext::kNoErrorCode, devicetext::kResetNotReady);
        showMessage(devicetext::kResetNotReady, statuscolor::kProgress);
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
    showMessage(Text(devicetext::kConnectionLostCode) + devicetext::kCodeSeparator + devicetext::kConnectionLostText,
                statuscolor::kError);
    m_services.Action_DeviceClose();
    return false;
}

// The caller must already have begun the device operation. Success and failure both run to the
// end, where the button comes up and the operation is ended; an early return here would leave both
// as they are.
void TForm_ControlScan::resetInstrument(bool remote)
{
    Action_Button3_Down();
    showMessage(devicetext::kResetWait, statuscolor::kProgress);
    const MoveSource source = remote ? MoveSource::Remote : MoveSource::Operator;
    if (m_services.HomeDevice()) {
        recordMove(source, MoveAction::Reset, Text(), devicetext::kResetDone);
        // With a table from 400 to 700 nm the view shows 390 to 710 nm.
        m_view.ShowRange(m_table.CalMinCwl() - scan::kViewMarginNm, m_table.CalMaxCwl() + scan::kViewMarginNm);
        if (remote)
            m_services.SetRemoteReply(devicetext::kResetOkReply, Text(), Text());
        showMessage(devicetext::kResetDone, statuscolor::kSuccess);
    } else {
        recordMove(source, MoveAction::Reset, devicetext::kResetFailedCode, devicetext::kResetFailedText);
        if (remote)
            m_services.SetRemoteReply(devicetext::kResetFailReply, devicetext::kResetFailedCode,
                                      devicetext::kResetFailedText);
        showMessage(Text(devicetext::kResetFailedCode) + devicetext::kCodeSeparator + devicetext::kResetFailedText,
                    statuscolor::kError);
    }
    Action_Button3_Up();
    m_services.EndDeviceOperation();
}

// Callers pass an empty error code for a move that succeeded.
void TForm_ControlScan::recordMove(MoveSource source, MoveAction action, const Text &errorCode, const Text &message)
{
    MoveRecordEntry entry;
    entry.source = source;
    entry.action = action;
    entry.errorCode = errorCode;
    entry.message = message;
    m_services.RecordMove(entry);
}

void TForm_ControlScan::Image_Button4Click()
{
    if (m_services.IsRemoteControlActive()) {
        showMessage(devicetext::kRemoteControlActive, statuscolor::kProgress);
        return;
    }
    if (!m_services.IsDeviceOpen()) {
        showMessage(devicetext::kDeviceNotReady, statuscolor::kProgress);
        return;
    }
    if (!deviceAnswers())
        return;
    // The button of a running scan stops it; the supervision reports the abort.
    if (m_flags->ScanRunning) {
        // Only the flag is set here. This branch stands before TryBeginDeviceOperation because the
        // stopping click begins no operation of its own.
        m_flags->StopRequested = true;
        return;
    }
    if (!m_services.TryBeginDeviceOperation())
        return;
    Action_Button4_Down();
    m_services.SetBkenMode(false);
    // The check has already reported a refusal, so all that is left is to leave the state entered
    // above; EndScanState is the only call made for that on this path.
    if (!CheckScanParameters(m_services, m_table, inputTexts(), m_ScanParameters)) {
        EndScanState();
        return;
    }
    BeginScan(MoveSource::Operator);
    showMessage(scantext::kScanning, statuscolor::kScanning);
    Timer_CheckScan->start();
}

void TForm_ControlScan::Action_RemoteControl_Scan()
{
    if (!m_services.IsDeviceOpen()) {
        m_services.SetRemoteReply(scantext::kReplyScanFail, devicetext::kNoErrorCode, devicetext::kDeviceNotReady);
        showMessage(devicetext::kDeviceNotReady, statuscolor::kProgress);
        return;
    }
    if (!deviceAnswers())
        return;
    // A remote start never acts as a stop: where the operator's button would set StopRequested, a
    // running scan is left untouched.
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
    BeginScan(MoveSource::Remote);
    // This answers the start, not the outcome: the scan has only just begun when the reply is
    // stored.
    m_services.SetRemoteReply(scantext::kReplyScanOk, Text(), Text());
    showMessage(scantext::kScanning, statuscolor::kScanning);
    Timer_CheckScan->start();
}

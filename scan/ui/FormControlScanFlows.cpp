// The scan panel's device flows: operator and remote reset, operator start or stop, remote start.
#include "scan/ui/Unit_FormControlScan.h"

#include "calibration/CalibrationTable.h"
#include "common/MainServices.h"
#include "common/PanelFlow.h"
#include "common/StatusColors.h"
#include "scan/ScanConstants.h"
#include "scan/ScanParameterRules.h"
#include "wavelength/ui/Unit_FormControlView.h"

#include <QTimer>

using narrowtext::Text;
using panelflow::Origin;

void TForm_ControlScan::Image_Button3Click()
{
    runReset(Origin::Operator);
}

void TForm_ControlScan::Action_RemoteControl_Reset()
{
    runReset(Origin::Remote);
}

void TForm_ControlScan::runReset(Origin origin)
{
    panelflow::runReset(m_services, origin, [this] { Action_Button3_Down(); }, [this] { Action_Button3_Up(); },
                        [this] {
                            m_view.ShowRange(m_table.CalMinCwl() - scan::kViewMarginNm,
                                             m_table.CalMaxCwl() + scan::kViewMarginNm);
                        });
}

void TForm_ControlScan::Image_Button4Click()
{
    runScan(Origin::Operator);
}

void TForm_ControlScan::Action_RemoteControl_Scan()
{
    runScan(Origin::Remote);
}

// Go starts a scan; pressed while one runs, it asks that scan to stop (the supervision then
// reports the abort). A remote SCAN leaves a running scan alone.
void TForm_ControlScan::runScan(Origin origin)
{
    if (!panelflow::instrumentAnswers(m_services, origin, {devicetext::kDeviceNotReady, scantext::kReplyScanFail}))
        return;
    if (m_flags->ScanRunning) {
        if (origin == Origin::Operator)
            m_flags->StopRequested = true;
        return;
    }
    if (!m_services.TryBeginDeviceOperation())
        return;
    Action_Button4_Down();
    m_services.SetBkenMode(false);
    const bool accepted = origin == Origin::Remote
        ? CheckRemoteScanParameters(m_services, m_table, inputTexts(), m_ScanParameters)
        : CheckScanParameters(m_services, m_table, inputTexts(), m_ScanParameters);
    if (!accepted) {
        EndScanState();
        return;
    }
    BeginScan(origin);
    if (origin == Origin::Remote)
        m_services.SetRemoteReply(scantext::kReplyScanOk, Text(), Text());
    showMessage(scantext::kScanning, statuscolor::kScanning);
    Timer_CheckScan->start();
}

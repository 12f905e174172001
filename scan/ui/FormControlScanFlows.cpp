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

#include <utility>

using narrowtext::Text;
using panelflow::Origin;

namespace {

// An operator's click has nobody waiting for its end, yet the flows call finished without testing
// it, so they need something callable.
void nothingMore()
{
}

}

void TForm_ControlScan::Image_Button3Click()
{
    runReset(Origin::Operator, nothingMore);
}

void TForm_ControlScan::Action_RemoteControl_Reset(RemoteDone done)
{
    runReset(Origin::Remote, std::move(done));
}

void TForm_ControlScan::runReset(Origin origin, panelflow::Finished finished)
{
    panelflow::runReset(
        m_services, origin, [this] { Action_Button3_Down(); }, [this] { Action_Button3_Up(); },
        [this] {
            // The view goes back to the table's whole CWL range, widened by the same margin at
            // both ends.
            m_view.ShowRange(m_table.CalMinCwl() - scan::kViewMarginNm, m_table.CalMaxCwl() + scan::kViewMarginNm);
        },
        std::move(finished));
}

void TForm_ControlScan::Image_Button4Click()
{
    runScan(Origin::Operator, nothingMore);
}

void TForm_ControlScan::Action_RemoteControl_Scan(RemoteDone done)
{
    runScan(Origin::Remote, std::move(done));
}

// Go starts a scan; pressed while one runs, it asks that scan to stop (the supervision then
// reports the abort). A remote SCAN leaves a running scan alone.
void TForm_ControlScan::runScan(Origin origin, panelflow::Finished finished)
{
    // finished is copied into the callback because the flow also receives it as an argument of its
    // own.
    panelflow::whenInstrumentAnswers(
        m_services, origin, {devicetext::kDeviceNotReady, scantext::kReplyScanFail},
        [this, origin, finished] {
            if (m_flags->ScanRunning) {
                // Only the wish is noted here. Timer_CheckScanTimer ends the scan once no move is
                // under way, so finished runs before the scan has stopped.
                if (origin == Origin::Operator)
                    m_flags->StopRequested = true;
                finished();
                return;
            }
            startScan(origin, finished);
        },
        finished);
}

// BKEN goes off before the inputs are checked, whatever the instrument answers.
void TForm_ControlScan::startScan(Origin origin, panelflow::Finished finished)
{
    // The device operation taken here is held for the whole scan; EndScanState gives it back,
    // after refused inputs as well as at the scan's end.
    if (!m_services.TryBeginDeviceOperation()) {
        finished();
        return;
    }
    Action_Button4_Down();
    m_services.SetBkenMode(false, [this, origin, finished = std::move(finished)](bool) {
        // The check and the start come before finished, so a remote caller finds its reply already
        // stored.
        checkAndBeginScan(origin);
        finished();
    });
}

void TForm_ControlScan::checkAndBeginScan(Origin origin)
{
    // An accepted check leaves its values in m_ScanParameters, which BeginScan then loads into the
    // scan thread.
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
    // Starting a running timer begins its interval anew, so the first tick comes a full interval
    // after the scan began.
    Timer_CheckScan->start();
}

// Runs on the thread's stepMoved signal, which follows a confirmed move, so a failed step is not
// drawn.
void TForm_ControlScan::drawStep(double rangeLow, double rangeHigh, double cwl, double fwhm, double sw, double lw)
{
    m_view.ShowSetting(rangeLow, rangeHigh, cwl, fwhm, sw, lw);
}

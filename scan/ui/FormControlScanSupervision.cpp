// The scan panel's supervision: starting a scan, reporting its end, stopping it, and ending the
// scan thread when the panel closes.
#include "scan/ui/Unit_FormControlScan.h"

#include "common/CodedFailure.h"
#include "common/MainServices.h"
#include "common/NumberText.h"
#include "common/StatusColors.h"
#include "scan/ScanConstants.h"
#include "scan/ScanProgress.h"
#include "scan/Unit_ThreadAutoScan.h"

#include <QLabel>
#include <QTimer>

#include <string_view>
#include <utility>

using narrowtext::Text;

void TForm_ControlScan::BeginScan(MoveSource source)
{
    m_scanSource = source;
    m_scanEndTold = false;
    if (m_thread)
        m_thread->LoadScan(m_ScanParameters, source);
    m_flags->ScanFinished = false;
    m_flags->ScanSucceeded = false;
    m_flags->StopRequested = false;
    m_flags->ScanRunning = true;
    recordScanStart();
    showProgress();
}

void TForm_ControlScan::recordScanStart()
{
    const double start = numbertext::roundToTenth(m_ScanParameters.start);
    const double fwhm = numbertext::roundToTenth(m_ScanParameters.fwhm);
    MoveRecordEntry entry = MoveRecordEntry::asked(m_scanSource, MoveAction::ScanStart,
                                                   BandValues{start, fwhm, numbertext::roundToHundredth(start - fwhm * 0.5),
                                                              numbertext::roundToHundredth(start + fwhm * 0.5)});
    entry.message = scantext::kScanning;
    m_services.RecordMove(entry);
}

// A scan that ran to its end is the one outcome recorded as confirmed.
void TForm_ControlScan::recordScanEnd(const char *reply, const char *code, const char *text)
{
    MoveRecordEntry entry = MoveRecordEntry::asked(m_scanSource, MoveAction::ScanEnd);
    if (std::string_view(reply) != scantext::kReplyScanSuccess)
        entry.errorCode = code;
    entry.message = text;
    m_services.RecordMove(entry);
}

void TForm_ControlScan::showProgress()
{
    Label_Progress->setText(scan::progressLine(Progress()));
}

ScanProgress TForm_ControlScan::Progress() const
{
    // Once its end is told the scan has no step left to report, though it counts as running
    // until the message bar has shown that end.
    if (!m_flags->ScanRunning || m_scanEndTold || !m_thread)
        return {};
    return m_thread->Progress();
}

void TForm_ControlScan::EndScanState()
{
    Action_Button4_Up();
    m_services.EndDeviceOperation();
    m_flags->ScanRunning = false;
    m_flags->StopRequested = false;
    m_flags->ScanSucceeded = false;
    m_flags->ScanFinished = false;
    showProgress();
    answerStopWaiter(true);
}

void TForm_ControlScan::Timer_CheckScanTimer()
{
    Timer_CheckScan->stop();
    if (m_flags->PanelClosing)
        return;
    // A scan ends only between steps. While a step's move awaits the instrument's answer the
    // end waits for a later tick: the busy flag stays taken, and a reported end (and so a remote
    // stop's success) means the instrument confirmed the last move.
    if (m_flags->ScanRunning && !(m_thread && m_thread->IsMoving())) {
        // A stop wins over a finish that has not been reported yet.
        if (m_flags->StopRequested) {
            reportScanEnd(scantext::kReplyScanAbort, devicetext::kNoErrorCode, scantext::kScanAborted,
                          scantext::kScanAborted, statuscolor::kProgress);
        } else if (m_flags->ScanFinished && m_flags->ScanSucceeded) {
            reportScanEnd(scantext::kReplyScanSuccess, devicetext::kNoErrorCode, scantext::kScanSuccessful,
                          scantext::kScanSuccessful, statuscolor::kSuccess);
        } else if (m_flags->ScanFinished) {
            reportScanEnd(scantext::kReplyScanFail, scantext::kScanFailureCode, scantext::kScanFailure,
                          CodedFailure{scantext::kScanFailureCode, scantext::kScanFailure}.message(),
                          statuscolor::kError);
        }
    }
    if (!m_flags->PanelClosing) {
        showProgress();
        Timer_CheckScan->start();
    }
}

void TForm_ControlScan::reportScanEnd(const char *reply, const char *code, const char *text,
                                      const Text &message, QRgb colour)
{
    m_scanEndTold = true;
    showProgress();
    m_services.SetRemoteReply(reply, code, text);
    recordScanEnd(reply, code, text);
    showMessage(message, colour);
    EndScanState();
}

void TForm_ControlScan::Action_RemoteControl_Stop(RemoteDone done)
{
    if (!m_services.IsDeviceOpen()) {
        m_services.SetRemoteReply(scantext::kReplyStopFail, devicetext::kNoErrorCode, devicetext::kDeviceNotReady);
        showMessage(devicetext::kDeviceNotReady, statuscolor::kProgress);
        done();
        return;
    }
    if (!m_flags->ScanRunning) {
        m_services.SetRemoteReply(scantext::kReplyStopFail, devicetext::kNoErrorCode, scantext::kNoScan);
        done();
        return;
    }
    m_flags->StopRequested = true;
    // One stop waits at a time: a stop asked for while another waits joins it.
    RemoteDone earlier = std::exchange(m_stopWaiter, nullptr);
    m_stopWaiter = [earlier = std::move(earlier), done = std::move(done)] {
        if (earlier)
            earlier();
        done();
    };
    if (!Timer_StopDeadline->isActive())
        Timer_StopDeadline->start();
}

// The stop's reply replaces the abort reply the supervision stored as the scan ended. A stop
// past its deadline leaves StopRequested set: the scan is still reported aborted later.
void TForm_ControlScan::answerStopWaiter(bool ended)
{
    if (!m_stopWaiter)
        return;
    Timer_StopDeadline->stop();
    if (ended)
        m_services.SetRemoteReply(scantext::kReplyStopOk, Text(), Text());
    else
        m_services.SetRemoteReply(scantext::kReplyStopFail, devicetext::kNoErrorCode, scantext::kCantStop);
    std::exchange(m_stopWaiter, nullptr)();
}

void TForm_ControlScan::FormClose()
{
    if (!m_thread)
        return;
    m_flags->PanelClosing = true;
    Timer_CheckScan->stop();
    Timer_StopDeadline->stop();
    m_stopWaiter = nullptr;
    delete std::exchange(m_thread, nullptr);
}

// The scan flow's supervision: starting a scan, reporting its end, stopping it, and ending the
// scan thread for good.
#include "scan/ScanFlow.h"

#include "common/CodedFailure.h"
#include "common/MainServices.h"
#include "common/NumberText.h"
#include "common/StatusColors.h"
#include "scan/ScanConstants.h"
#include "scan/ScanProgress.h"
#include "scan/Unit_ThreadAutoScan.h"

#include <string_view>
#include <utility>

using narrowtext::Text;

void ScanFlow::BeginScan(MoveSource source)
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
    emit progressChanged();
}

void ScanFlow::recordScanStart()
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
void ScanFlow::recordScanEnd(const char *reply, const char *code, const char *text)
{
    MoveRecordEntry entry = MoveRecordEntry::asked(m_scanSource, MoveAction::ScanEnd);
    if (std::string_view(reply) != scantext::kReplyScanSuccess)
        entry.errorCode = code;
    entry.message = text;
    m_services.RecordMove(entry);
}

ScanProgress ScanFlow::Progress() const
{
    // Once its end is told the scan has no step left to report, though it counts as running
    // until the message bar has shown that end.
    if (!m_flags->ScanRunning || m_scanEndTold || !m_thread)
        return {};
    return m_thread->Progress();
}

void ScanFlow::EndScanState()
{
    showGo(false);
    m_services.EndDeviceOperation();
    m_flags->ScanRunning = false;
    m_flags->StopRequested = false;
    m_flags->ScanSucceeded = false;
    m_flags->ScanFinished = false;
    emit progressChanged();
    answerStopWaiter(true);
}

void ScanFlow::Timer_CheckScanTimer()
{
    Timer_CheckScan.stop();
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
        emit progressChanged();
        Timer_CheckScan.start();
    }
}

void ScanFlow::reportScanEnd(const char *reply, const char *code, const char *text, const Text &message,
                             QRgb colour)
{
    m_scanEndTold = true;
    emit progressChanged();
    if (m_endSink)
        m_endSink(RemoteReply{reply, code, text});
    recordScanEnd(reply, code, text);
    m_services.ShowStatusMessage(message, colour);
    EndScanState();
}

// Told now rather than at the supervision's next tick: the scan is over either way.
void ScanFlow::InstrumentLost()
{
    if (!m_flags->ScanRunning || (m_thread && m_thread->IsMoving()))
        return;
    if (!m_flags->ScanFinished) {
        m_flags->ScanSucceeded = false;
        m_flags->ScanFinished = true;
    }
    Timer_CheckScanTimer();
}

void ScanFlow::Action_RemoteControl_Stop(RemoteTold told)
{
    if (!m_services.IsDeviceOpen()) {
        m_services.ShowStatusMessage(devicetext::kDeviceNotReady, statuscolor::kProgress);
        told(RemoteReply{scantext::kReplyStopFail, devicetext::kNoErrorCode, devicetext::kDeviceNotReady});
        return;
    }
    if (!m_flags->ScanRunning) {
        told(RemoteReply{scantext::kReplyStopFail, devicetext::kNoErrorCode, scantext::kNoScan});
        return;
    }
    m_flags->StopRequested = true;
    // A stop asked for while another waits is answered with it.
    m_stopWaiters.append(std::move(told));
    if (!Timer_StopDeadline.isActive())
        Timer_StopDeadline.start();
}

// The stop's reply replaces the abort reply stored as the scan ended. A stop past its deadline
// leaves StopRequested set: the scan is still reported aborted later.
void ScanFlow::answerStopWaiter(bool ended)
{
    if (m_stopWaiters.isEmpty())
        return;
    Timer_StopDeadline.stop();
    const RemoteReply reply = ended
        ? RemoteReply{scantext::kReplyStopOk, {}, {}}
        : RemoteReply{scantext::kReplyStopFail, devicetext::kNoErrorCode, scantext::kCantStop};
    for (const RemoteTold &waiter : std::exchange(m_stopWaiters, {}))
        waiter(reply);
}

void ScanFlow::FormClose()
{
    if (!m_thread)
        return;
    m_flags->PanelClosing = true;
    Timer_CheckScan.stop();
    Timer_StopDeadline.stop();
    m_stopWaiters.clear();
    delete std::exchange(m_thread, nullptr);
}

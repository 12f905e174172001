// The scan flow's face on the sequence engine: starting a scan, its flags, the supervision that
// reports its end, and ending its steps for good.
#include "scan/ScanFlow.h"

#include "common/MainServices.h"
#include "common/NumberText.h"
#include "scan/ScanConstants.h"
#include "scan/ScanProgress.h"
#include "scan/SequenceEngine.h"

namespace {

const sequence::EndWords kScanEndWords{scantext::kReplyScanSuccess, scantext::kScanSuccessful,
                                       scantext::kReplyScanAbort,   scantext::kScanAborted,
                                       scantext::kReplyScanFail,    false};

}

bool ScanFlow::ScanRunning() const
{
    return m_sequence.isRunning(SequenceProgress::Kind::Scan);
}

ScanFlags ScanFlow::scanFlags() const
{
    ScanFlags flags;
    flags.PanelClosing = m_PanelClosing;
    if (!ScanRunning())
        return flags;
    const std::optional<sequence::End> finished = m_sequence.finishedAs();
    flags.ScanRunning = true;
    flags.StopRequested = m_sequence.stopRequested();
    flags.ScanFinished = finished.has_value();
    flags.ScanSucceeded = finished == sequence::End::Succeeded;
    return flags;
}

SequenceProgress ScanFlow::Progress() const
{
    return ScanRunning() ? m_sequence.Progress() : SequenceProgress{};
}

// The dwell is counted from each step's beginning, with the settle time the instrument is left
// after every move added to it; the end is reported by the supervision.
void ScanFlow::BeginScan(MoveSource source)
{
    const int settleMs = m_services.SettleMs();
    sequence::Sequence scan;
    scan.kind = SequenceProgress::Kind::Scan;
    scan.source = source;
    scan.steps = scan::stepsOf(m_ScanParameters, settleMs);
    scan.holdFrom = sequence::HoldFrom::StepBeginning;
    scan.settleMs = settleMs;
    scan.stepAction = MoveAction::ScanStep;
    scan.endAction = MoveAction::ScanEnd;
    scan.words = kScanEndWords;
    scan.report = sequence::Report::BySupervision;
    m_sequence.start(std::move(scan));
    recordScanStart(source);
    emit progressChanged();
}

void ScanFlow::recordScanStart(MoveSource source)
{
    const double start = numbertext::roundToTenth(m_ScanParameters.start);
    const double fwhm = numbertext::roundToTenth(m_ScanParameters.fwhm);
    MoveRecordEntry entry = MoveRecordEntry::asked(source, MoveAction::ScanStart,
                                                   BandValues{start, fwhm, numbertext::roundToHundredth(start - fwhm * 0.5),
                                                              numbertext::roundToHundredth(start + fwhm * 0.5)});
    entry.message = scantext::kScanning;
    m_services.RecordMove(entry);
}

void ScanFlow::EndScanState()
{
    showGo(false);
    m_services.EndDeviceOperation();
    emit progressChanged();
}

void ScanFlow::scanEnded()
{
    showGo(false);
    emit progressChanged();
}

void ScanFlow::Timer_CheckScanTimer()
{
    Timer_CheckScan.stop();
    if (m_PanelClosing)
        return;
    // A scan ends only between steps. While a step's move awaits the instrument's answer the
    // end waits for a later tick: the busy flag stays taken, and a reported end (and so a remote
    // stop's success) means the instrument confirmed the last move. A stop wins over a finish
    // that has not been reported yet.
    if (ScanRunning() && !m_sequence.isMoving() && m_sequence.pendingEnd())
        m_sequence.reportEnd();
    if (!m_PanelClosing) {
        emit progressChanged();
        Timer_CheckScan.start();
    }
}

void ScanFlow::FormClose()
{
    if (m_PanelClosing)
        return;
    m_PanelClosing = true;
    Timer_CheckScan.stop();
    if (ScanRunning())
        m_sequence.abandon();
}

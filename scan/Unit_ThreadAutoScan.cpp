#include "scan/Unit_ThreadAutoScan.h"

#include "common/MainServices.h"
#include "common/NumberText.h"
#include "scan/ScanConstants.h"
#include "scan/ScanProgress.h"
#include "wavelength/ui/Unit_FormControlView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <cstdlib>

namespace {

// A wall clock may jump (daylight saving, time sync) in the middle of a dwell; the dwell is
// measured on a clock that cannot.
qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void letEventsRun()
{
    QCoreApplication::processEvents();
}

class StepDepthGuard {
public:
    explicit StepDepthGuard(int &depth) : m_depth(depth) { ++m_depth; }
    ~StepDepthGuard() { --m_depth; }
    StepDepthGuard(const StepDepthGuard &) = delete;
    StepDepthGuard &operator=(const StepDepthGuard &) = delete;

private:
    int &m_depth;
};

}

TThread_AutoScan::TThread_AutoScan(bool createSuspended, std::shared_ptr<ScanFlags> flags,
                                   MainServices &services, TForm_ControlView &view, QObject *parent)
    : QThread(parent), m_flags(std::move(flags)), m_services(services), m_view(view)
{
    if (!createSuspended)
        start();
}

TThread_AutoScan::~TThread_AutoScan()
{
    requestInterruption();
    // Each pass serves a step the worker may be waiting on; the worker then sees the request
    // at its next loop test, at most one tick later.
    while (!wait(QDeadlineTimer(10)))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TThread_AutoScan::run()
{
    try {
        m_LastStepTime = nowMs();
        while (!isInterruptionRequested()) {
            QMetaObject::invokeMethod(this, [this] { ScanStep(); }, Qt::BlockingQueuedConnection);
            msleep(scan::kTickMs);
        }
    } catch (...) {
        // Nothing can be reported from the worker; the panel's next scan simply makes no step.
    }
}

void TThread_AutoScan::LoadScan(const ScanParameters &parameters, MoveSource source)
{
    m_parameters = parameters;
    m_source = source;
    m_StepCount = 0;
    m_moving = false;
    ++m_scanSerial;
}

ScanProgress TThread_AutoScan::Progress() const
{
    return scan::progressOf(m_parameters, m_StepCount + (m_moving ? 1 : 0), nowMs() - m_LastStepTime);
}

void TThread_AutoScan::ScanStep()
{
    // A closing panel may already have freed what a step draws on; not even events run then.
    if (m_flags->PanelClosing)
        return;
    if (!m_flags->ScanRunning || m_flags->StopRequested || m_flags->ScanFinished) {
        letEventsRun();
        return;
    }
    const StepDepthGuard guard(m_stepDepth);
    const quint64 scanSerial = m_scanSerial;
    try {
        makeStep(scanSerial);
    } catch (...) {
        if (isStillCurrent(scanSerial))
            endAsFailed();
    }
}

void TThread_AutoScan::makeStep(quint64 scanSerial)
{
    m_TickTime = nowMs();
    m_DelayMs = static_cast<qint32>(m_parameters.timeDelay * 1000.0);
    m_ElapsedMs = std::abs(m_TickTime - m_LastStepTime);
    if (m_StepCount != 0 && m_ElapsedMs < m_DelayMs) {
        letEventsRun();
        return;
    }
    m_LastStepTime = m_TickTime;

    m_CurrentCwl = nextCwl();
    if (isPastEnd()) {
        m_flags->ScanSucceeded = true;
        m_flags->ScanFinished = true;
        return;
    }
    m_StepFwhm = numbertext::roundToTenth(m_parameters.fwhm);
    m_StepSw = numbertext::roundToHundredth(m_CurrentCwl - m_StepFwhm * 0.5);
    m_StepLw = numbertext::roundToHundredth(m_CurrentCwl + m_StepFwhm * 0.5);

    // The move and the drawing let events run: a stop, the end report, a new scan or the
    // panel's closing may all have happened by the time they return.
    m_moving = true;
    emit stepBegun();
    const bool moved = m_services.MoveToSetting(m_CurrentCwl, m_StepFwhm);
    if (!isStillCurrent(scanSerial))
        return;
    recordStep(moved);
    m_moving = false;
    if (!moved) {
        endAsFailed();
        return;
    }
    m_view.ShowSetting(m_parameters.MinCwlForFwhm - scan::kViewMarginNm,
                       m_parameters.MaxCwlForFwhm + scan::kViewMarginNm, m_CurrentCwl, m_StepFwhm,
                       m_StepSw, m_StepLw);
    if (!isStillCurrent(scanSerial))
        return;
    ++m_StepCount;
    letEventsRun();
}

// Rounded at every step, so that a step of 0.1 nm never drifts off the table's CWLs.
double TThread_AutoScan::nextCwl() const
{
    if (m_StepCount == 0)
        return numbertext::roundToTenth(m_parameters.start);
    if (m_parameters.start > m_parameters.end)
        return numbertext::roundToTenth(m_CurrentCwl - m_parameters.step);
    return numbertext::roundToTenth(m_CurrentCwl + m_parameters.step);
}

bool TThread_AutoScan::isPastEnd() const
{
    if (m_parameters.start > m_parameters.end)
        return m_CurrentCwl < m_parameters.end;
    return m_CurrentCwl > m_parameters.end;
}

// A step whose scan was reported ended, or replaced by a new one, while its move ran draws
// nothing and decides nothing: the view and the flags belong to what came after it.
bool TThread_AutoScan::isStillCurrent(quint64 scanSerial) const
{
    return !m_flags->PanelClosing && m_flags->ScanRunning && scanSerial == m_scanSerial;
}

void TThread_AutoScan::recordStep(bool moved)
{
    MoveRecordEntry entry = MoveRecordEntry::asked(m_source, MoveAction::ScanStep,
                                                   BandValues{m_CurrentCwl, m_StepFwhm, m_StepSw, m_StepLw}, true);
    if (!moved) {
        entry.errorCode = scantext::kScanFailureCode;
        entry.message = scantext::kScanFailure;
    }
    m_services.RecordMove(entry);
}

void TThread_AutoScan::endAsFailed()
{
    m_moving = false;
    m_flags->ScanSucceeded = false;
    m_flags->ScanFinished = true;
    letEventsRun();
}

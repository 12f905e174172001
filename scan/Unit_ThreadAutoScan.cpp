#include "scan/Unit_ThreadAutoScan.h"

#include "common/MainServices.h"
#include "common/NumberText.h"
#include "scan/ScanConstants.h"
#include "scan/ScanProgress.h"

#include <QPointer>

#include <algorithm>
#include <chrono>

namespace {

// A wall clock may jump (daylight saving, time sync) in the middle of a dwell; the dwell is
// measured on a clock that cannot.
qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}

TThread_AutoScan::TThread_AutoScan(std::shared_ptr<ScanFlags> flags, MainServices &services, QObject *parent)
    : QObject(parent), m_flags(std::move(flags)), m_services(services)
{
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_stepTimer, &QTimer::timeout, this, &TThread_AutoScan::ScanStep);
}

void TThread_AutoScan::LoadScan(const ScanParameters &parameters, MoveSource source)
{
    m_parameters = parameters;
    m_source = source;
    m_StepCount = 0;
    m_moving = false;
    m_LastStepTime = nowMs();
    m_stepTimer.start(0);
}

ScanProgress TThread_AutoScan::Progress() const
{
    return scan::progressOf(m_parameters, m_StepCount + (m_moving ? 1 : 0), nowMs() - m_LastStepTime);
}

void TThread_AutoScan::ScanStep()
{
    if (m_flags->PanelClosing || !m_flags->ScanRunning || m_flags->StopRequested || m_flags->ScanFinished)
        return;
    try {
        makeStep();
    } catch (...) {
        endAsFailed();
    }
}

// The end test comes before the step's time is taken: once the last step's dwell has passed
// the time left stays at nothing until the end is reported.
void TThread_AutoScan::makeStep()
{
    m_TickTime = nowMs();
    m_DelayMs = static_cast<qint32>(m_parameters.timeDelay * 1000.0);
    m_CurrentCwl = nextCwl();
    if (isPastEnd()) {
        m_flags->ScanSucceeded = true;
        m_flags->ScanFinished = true;
        return;
    }
    m_LastStepTime = m_TickTime;
    m_StepFwhm = numbertext::roundToTenth(m_parameters.fwhm);
    m_StepSw = numbertext::roundToHundredth(m_CurrentCwl - m_StepFwhm * 0.5);
    m_StepLw = numbertext::roundToHundredth(m_CurrentCwl + m_StepFwhm * 0.5);

    m_moving = true;
    emit stepBegun();
    const QPointer<TThread_AutoScan> self(this);
    m_services.MoveToSetting(m_CurrentCwl, m_StepFwhm, [self](const MoveResult &result) {
        if (self)
            self->finishStep(result);
    });
}

// A scan ends only between steps, so a step's answer always belongs to the running scan; only a
// closing panel leaves it undecided.
void TThread_AutoScan::finishStep(const MoveResult &result)
{
    if (m_flags->PanelClosing || !m_flags->ScanRunning)
        return;
    m_moving = false;
    recordStep(result);
    if (!result.confirmed) {
        endAsFailed();
        return;
    }
    ++m_StepCount;
    scheduleNextStep();
}

// The dwell runs from the beginning of the step, its move included; a move longer than the
// dwell has the next step follow at once.
void TThread_AutoScan::scheduleNextStep()
{
    const qint64 dueIn = m_LastStepTime + m_DelayMs - nowMs();
    m_stepTimer.start(static_cast<int>(std::max<qint64>(0, dueIn)));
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

void TThread_AutoScan::recordStep(const MoveResult &result)
{
    MoveRecordEntry entry =
        MoveRecordEntry::asked(m_source, MoveAction::ScanStep, BandValues{m_CurrentCwl, m_StepFwhm, m_StepSw, m_StepLw});
    entry.takeMove(result);
    entry.index = m_StepCount + 1;
    if (!result.confirmed) {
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
}

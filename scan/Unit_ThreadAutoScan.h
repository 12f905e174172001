#pragma once

#include "common/InstrumentReadings.h"
#include "common/MoveRecordEntry.h"
#include "scan/ScanFlags.h"
#include "scan/ScanParameters.h"

#include <QThread>

#include <memory>

class MainServices;
class TForm_ControlView;

// The scan's metronome. The worker thread only ticks every 100 ms and has ScanStep run on the
// GUI thread, waiting until it is done; every flag, field, instrument call and drawing thus
// happens on the GUI thread and no lock is needed.
//
// Freeing the object asks the worker to end and waits for it while still serving a step the
// worker has handed over, so neither side waits for the other for ever.
class TThread_AutoScan final : public QThread {
    Q_OBJECT
public:
    TThread_AutoScan(bool createSuspended, std::shared_ptr<ScanFlags> flags, MainServices &services,
                     TForm_ControlView &view, QObject *parent = nullptr);
    ~TThread_AutoScan() override;

    // A new scan of these parameters starts at its first step; a step still running for an
    // earlier scan leaves the new one alone.
    void LoadScan(const ScanParameters &parameters, MoveSource source);

    // One tick, on the GUI thread.
    void ScanStep();

    // True while ScanStep runs, including the events it lets through. The thread cannot be
    // waited for then: its worker is blocked on that very step.
    bool IsInsideStep() const { return m_stepDepth > 0; }

    // How far the loaded scan has come; a step whose move is under way counts as made.
    ScanProgress Progress() const;

signals:
    // A step's move is about to go to the instrument; its progress counts it from now on.
    void stepBegun();

protected:
    void run() override;

private:
    void makeStep(quint64 scanSerial);
    double nextCwl() const;
    bool isPastEnd() const;
    bool isStillCurrent(quint64 scanSerial) const;
    void endAsFailed();
    void recordStep(bool moved);

    std::shared_ptr<ScanFlags> m_flags;
    MainServices &m_services;
    TForm_ControlView &m_view;

    // Milliseconds of a monotonic clock.
    qint64 m_LastStepTime = 0;
    qint64 m_TickTime = 0;
    qint32 m_DelayMs = 0;
    qint64 m_ElapsedMs = 0;
    double m_CurrentCwl = 0.0;
    double m_StepFwhm = 0.0;
    double m_StepSw = 0.0;
    double m_StepLw = 0.0;
    int m_StepCount = 0;
    ScanParameters m_parameters;
    MoveSource m_source = MoveSource::Operator;

    quint64 m_scanSerial = 0;
    int m_stepDepth = 0;
    bool m_moving = false;
};

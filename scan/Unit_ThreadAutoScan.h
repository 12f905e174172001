#pragma once

#include "common/InstrumentReadings.h"
#include "common/MoveRecordEntry.h"
#include "common/MoveResult.h"
#include "scan/ScanFlags.h"
#include "scan/ScanParameters.h"

#include <QObject>
#include <QTimer>

#include <memory>

class MainServices;

// The scan's metronome, on the GUI thread: one single-shot timer per dwell has ScanStep run
// when the dwell since the last step began has passed, and each step continues once the
// instrument confirmed its move. Every flag, field and instrument call thus happens on the GUI
// thread and no lock is needed. It draws nothing: the position view shows where the
// instrument confirmed it is.
class TThread_AutoScan final : public QObject {
    Q_OBJECT
public:
    TThread_AutoScan(std::shared_ptr<ScanFlags> flags, MainServices &services, QObject *parent = nullptr);

    // A new scan of these parameters makes its first step as soon as events run again.
    void LoadScan(const ScanParameters &parameters, MoveSource source);

    // A step's move has gone to the instrument and its answer is not in yet.
    bool IsMoving() const { return m_moving; }

    // How far the loaded scan has come; a step whose move is under way counts as made.
    ScanProgress Progress() const;

signals:
    // A step's move is about to go to the instrument; its progress counts it from now on.
    void stepBegun();

private:
    void ScanStep();
    void makeStep();
    void finishStep(const MoveResult &result);
    void scheduleNextStep();
    double nextCwl() const;
    bool isPastEnd() const;
    void endAsFailed();
    void recordStep(const MoveResult &result);

    std::shared_ptr<ScanFlags> m_flags;
    MainServices &m_services;
    QTimer m_stepTimer;

    // Milliseconds of a monotonic clock.
    qint64 m_LastStepTime = 0;
    qint64 m_TickTime = 0;
    qint32 m_DelayMs = 0;
    double m_CurrentCwl = 0.0;
    double m_StepFwhm = 0.0;
    double m_StepSw = 0.0;
    double m_StepLw = 0.0;
    int m_StepCount = 0;
    ScanParameters m_parameters;
    MoveSource m_source = MoveSource::Operator;

    bool m_moving = false;
};

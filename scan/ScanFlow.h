#pragma once

#include "common/FlowControls.h"
#include "common/MoveRecordEntry.h"
#include "common/PanelFlow.h"
#include "common/RemoteTargets.h"
#include "scan/ScanFlags.h"
#include "scan/ScanParameters.h"

#include <QObject>
#include <QTimer>

#include <optional>

class CalibrationTable;
class MainServices;
class SequenceEngine;

// The CWL range the position view shows.
struct ViewRange {
    double low = 0.0;
    double high = 0.0;
};

// Scanning, without a widget: the five scan inputs as values, the scan's face on the sequence
// engine that moves through its steps (the scan flags, the start, the supervision that reports a
// scan's end once a second), the Reset and Go flows for the operator's buttons and for the remote
// RESET and SCAN requests, and who has the instrument. The scan panel shows what the flow holds
// and presses through it; a remote request fills the same inputs. The flow reaches the
// instrument only through the main window's services; each remote action tells its reply once
// it is over, and the engine stores each scan's end and answers a remote STOP.
// Go stays pressed while its scan runs.
class ScanFlow final : public FlowControls, public RemoteScanTarget {
    Q_OBJECT
public:
    // START, END, FWHM, STEP (nm) and the dwell TimeDelay (s), in this order.
    static constexpr int kFieldCount = 5;

    ScanFlow(MainServices &services, const CalibrationTable &table, SequenceEngine &sequence,
             QObject *parent = nullptr);
    ~ScanFlow() override;

    ScanFlags scanFlags() const;
    // A scan has been started and its end not yet reported.
    bool ScanRunning() const;
    // How far the running scan has come; not running while no scan runs.
    SequenceProgress Progress() const;
    // While a scan runs, its steps are shown on the range of its FWHM; none otherwise.
    std::optional<ViewRange> scanViewRange() const;

    // The operator's buttons. Go starts a scan; pressed while one runs, it asks that scan to stop.
    void pressReset();
    void pressGo();

    // Stops the supervision and the scan's steps for good; a running scan is not reported.
    // Freeing the flow runs it too.
    void FormClose();

    void SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end, const narrowtext::Text &fwhm,
                       const narrowtext::Text &step, const narrowtext::Text &timeDelay) override;
    void Action_RemoteControl_Reset(RemoteTold told) override;
    void Action_RemoteControl_Scan(RemoteTold told) override;

signals:
    // The progress of the running scan moved on, or the scan ended.
    void progressChanged();

private:
    ScanInputTexts inputTexts() const;

    void runReset(panelflow::Origin origin, panelflow::Finished finished);
    void runScan(panelflow::Origin origin, panelflow::Finished finished);
    void startScan(panelflow::Origin origin, panelflow::Finished finished);
    RemoteOutcome checkAndBeginScan(panelflow::Origin origin);

    void BeginScan(MoveSource source);
    void recordScanStart(MoveSource source);
    // A scan refused before it began: Go released and the instrument given back.
    void EndScanState();
    void scanEnded();
    void Timer_CheckScanTimer();

    MainServices &m_services;
    const CalibrationTable &m_table;
    SequenceEngine &m_sequence;

    ScanParameters m_ScanParameters;
    bool m_PanelClosing = false;
    QTimer Timer_CheckScan;
};

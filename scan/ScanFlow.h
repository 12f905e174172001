#pragma once

#include "common/FlowControls.h"
#include "common/MoveRecordEntry.h"
#include "common/PanelFlow.h"
#include "common/RemoteTargets.h"
#include "scan/ScanFlags.h"
#include "scan/ScanParameters.h"

#include <QList>
#include <QObject>
#include <QRgb>
#include <QTimer>

#include <memory>
#include <optional>

class CalibrationTable;
class MainServices;
class TThread_AutoScan;

// The CWL range the position view shows.
struct ViewRange {
    double low = 0.0;
    double high = 0.0;
};

// Scanning, without a widget: the five scan inputs as values, the scan state, the scan thread and
// the supervision that reports a scan's end, the Reset and Go flows for the operator's buttons and
// for the remote RESET, SCAN and STOP requests, and who has the instrument. The scan panel shows
// what the flow holds and presses through it; a remote request fills the same inputs. The flow
// reaches the instrument only through the main window's services; each remote action tells its
// reply once it is over, and each scan's end goes to the sink the remote server gave.
// Go stays pressed while its scan runs.
class ScanFlow final : public FlowControls, public RemoteScanTarget {
    Q_OBJECT
public:
    // START, END, FWHM, STEP (nm) and the dwell TimeDelay (s), in this order.
    static constexpr int kFieldCount = 5;

    ScanFlow(MainServices &services, const CalibrationTable &table, QObject *parent = nullptr);
    ~ScanFlow() override;

    const ScanFlags &scanFlags() const { return *m_flags; }
    // While a scan runs, its steps are shown on the range of its FWHM; none otherwise.
    std::optional<ViewRange> scanViewRange() const;

    // The operator's buttons. Go starts a scan; pressed while one runs, it asks that scan to stop.
    void pressReset();
    void pressGo();

    // The instrument is gone: a scan between its steps ends now, as failed unless it had
    // already finished; one whose step is under way fails with that step.
    void InstrumentLost();

    // Stops the supervision and the scan thread for good; a running scan is not reported.
    // Freeing the flow runs it too.
    void FormClose();

    void SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end, const narrowtext::Text &fwhm,
                       const narrowtext::Text &step, const narrowtext::Text &timeDelay) override;
    void Action_RemoteControl_Reset(RemoteTold told) override;
    void Action_RemoteControl_Scan(RemoteTold told) override;
    // Told once the scan ended, or after three seconds without an end; the reply says which.
    void Action_RemoteControl_Stop(RemoteTold told) override;
    void TellScanEndsTo(RemoteEndSink sink) override { m_endSink = std::move(sink); }
    bool ScanRunning() const override { return m_flags->ScanRunning; }
    ScanProgress Progress() const override;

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
    void recordScanStart();
    void recordScanEnd(const char *reply, const char *code, const char *text);
    void EndScanState();
    void Timer_CheckScanTimer();
    void reportScanEnd(const char *reply, const char *code, const char *text, const narrowtext::Text &message,
                       QRgb colour);
    void answerStopWaiter(bool ended);

    MainServices &m_services;
    const CalibrationTable &m_table;

    std::shared_ptr<ScanFlags> m_flags = std::make_shared<ScanFlags>();
    ScanParameters m_ScanParameters;
    // Who started the running scan, for the record.
    MoveSource m_scanSource = MoveSource::Operator;
    bool m_scanEndTold = false;
    TThread_AutoScan *m_thread = nullptr;
    QTimer Timer_CheckScan;
    RemoteEndSink m_endSink;
    // Remote stops waiting for the scan's end, and their deadline.
    QList<RemoteTold> m_stopWaiters;
    QTimer Timer_StopDeadline;
};

// The scan flow's inputs and its device flows: operator and remote reset, operator start or stop,
// remote start.
#include "scan/ScanFlow.h"

#include "common/MainServices.h"
#include "common/StatusColors.h"
#include "scan/ScanConstants.h"
#include "scan/ScanParameterRules.h"
#include "scan/SequenceEngine.h"

#include <utility>

using narrowtext::Text;
using panelflow::Origin;

ScanFlow::ScanFlow(MainServices &services, const CalibrationTable &table, SequenceEngine &sequence,
                   QObject *parent)
    : FlowControls(kFieldCount, parent), m_services(services), m_table(table), m_sequence(sequence)
{
    Timer_CheckScan.setInterval(scan::kSupervisionMs);
    connect(&Timer_CheckScan, &QTimer::timeout, this, &ScanFlow::Timer_CheckScanTimer);
    // The engine can run band lists as well as scans, so a begun step counts as scan progress only
    // while a scan is running.
    connect(&m_sequence, &SequenceEngine::stepBegun, this, [this] {
        if (ScanRunning())
            emit progressChanged();
    });
    connect(&m_sequence, &SequenceEngine::ended, this, [this](SequenceProgress::Kind kind) {
        if (kind == SequenceProgress::Kind::Scan)
            scanEnded();
    });
    Timer_CheckScan.start();
}

ScanFlow::~ScanFlow()
{
    FormClose();
}

void ScanFlow::SetScanInputs(const Text &start, const Text &end, const Text &fwhm, const Text &step,
                             const Text &timeDelay)
{
    setInputs({narrowtext::toDisplay(start), narrowtext::toDisplay(end), narrowtext::toDisplay(fwhm),
               narrowtext::toDisplay(step), narrowtext::toDisplay(timeDelay)});
}

// The indexes follow the order in which SetScanInputs stores the texts. All five have the same
// type, so a swap would compile and send a value to the wrong rule.
ScanInputTexts ScanFlow::inputTexts() const
{
    return {inputText(0), inputText(1), inputText(2), inputText(3), inputText(4)};
}

std::optional<ViewRange> ScanFlow::scanViewRange() const
{
    if (!ScanRunning())
        return std::nullopt;
    // An FWHM usable from 400 to 700 nm gives a view from 390 to 710 nm. The bounds come from the
    // last accepted inputs, not from what the fields hold now.
    return ViewRange{m_ScanParameters.MinCwlForFwhm - scan::kViewMarginNm,
                     m_ScanParameters.MaxCwlForFwhm + scan::kViewMarginNm};
}

void ScanFlow::pressReset()
{
    runReset(Origin::Operator, panelflow::toNobody);
}

void ScanFlow::Action_RemoteControl_Reset(RemoteTold told)
{
    runReset(Origin::Remote, std::move(told));
}

void ScanFlow::runReset(Origin origin, panelflow::Finished finished)
{
    panelflow::runReset(m_services, origin, [this] { showReset(true); }, [this] { showReset(false); },
                        std::move(finished));
}

void ScanFlow::pressGo()
{
    runScan(Origin::Operator, panelflow::toNobody);
}

void ScanFlow::Action_RemoteControl_Scan(RemoteTold told)
{
    runScan(Origin::Remote, std::move(told));
}

// Go starts a scan; pressed while one runs, it asks that scan to stop (the supervision then
// reports the abort). A remote SCAN leaves a running scan alone.
void ScanFlow::runScan(Origin origin, panelflow::Finished finished)
{
    // finished is copied into the callback rather than moved, because the same call also takes it
    // as its last argument. ScanRunning is read inside the callback, so the choice between stop
    // and start rests on the state once the instrument has answered, not on the state when Go was
    // pressed.
    panelflow::whenInstrumentAnswers(
        m_services, origin, {devicetext::kDeviceNotReady, scantext::kReplyScanFail},
        [this, origin, finished] {
            if (ScanRunning()) {
                if (origin == Origin::Operator)
                    m_sequence.stop({});
                finished(std::nullopt);
                return;
            }
            startScan(origin, finished);
        },
        finished);
}

// BKEN goes off before the inputs are checked, whatever the instrument answers.
void ScanFlow::startScan(Origin origin, panelflow::Finished finished)
{
    // The hold is taken before Go is shown pressed or BKEN is touched, so a refusal here has
    // nothing to undo.
    if (!m_services.TryBeginDeviceOperation(InstrumentHolder::Scan)) {
        finished(std::nullopt);
        return;
    }
    showGo(true);
    m_services.SetBkenMode(false, [this, origin, finished = std::move(finished)](bool) {
        finished(checkAndBeginScan(origin));
    });
}

RemoteOutcome ScanFlow::checkAndBeginScan(Origin origin)
{
    RemoteOutcome reply;
    const bool accepted = origin == Origin::Remote
        ? CheckRemoteScanParameters(m_services, m_table, inputTexts(), m_ScanParameters, reply)
        : CheckScanParameters(m_services, m_table, inputTexts(), m_ScanParameters);
    if (!accepted) {
        // startScan took the hold and showed Go pressed before this check, so a refusal has to
        // leave the scan state again.
        EndScanState();
        return reply;
    }
    BeginScan(origin);
    if (origin == Origin::Remote)
        reply = RemoteReply{scantext::kReplyScanOk, {}, {}};
    m_services.ShowStatusMessage(scantext::kScanning, statuscolor::kScanning);
    // Starting a running QTimer restarts its interval, so the next supervision check comes a full
    // 1000 ms after the scan began.
    Timer_CheckScan.start();
    return reply;
}

// The scan flow's inputs and its device flows: operator and remote reset, operator start or stop,
// remote start.
#include "scan/ScanFlow.h"

#include "common/MainServices.h"
#include "common/StatusColors.h"
#include "common/TypingLimit.h"
#include "scan/ScanConstants.h"
#include "scan/ScanParameterRules.h"
#include "scan/Unit_ThreadAutoScan.h"

#include <utility>

using narrowtext::Text;
using panelflow::Origin;

namespace {

void nothingMore(const RemoteOutcome &)
{
}

}

ScanFlow::ScanFlow(MainServices &services, const CalibrationTable &table, QObject *parent)
    : QObject(parent), m_services(services), m_table(table)
{
    Timer_CheckScan.setInterval(scan::kSupervisionMs);
    connect(&Timer_CheckScan, &QTimer::timeout, this, &ScanFlow::Timer_CheckScanTimer);
    Timer_StopDeadline.setSingleShot(true);
    Timer_StopDeadline.setInterval(scan::kStopWaitPasses * scan::kStopWaitPassMs);
    connect(&Timer_StopDeadline, &QTimer::timeout, this, [this] { answerStopWaiter(false); });
    m_thread = new TThread_AutoScan(m_flags, m_services, this);
    m_thread->setObjectName(QStringLiteral("TThread_AutoScan"));
    connect(m_thread, &TThread_AutoScan::stepBegun, this, &ScanFlow::progressChanged);
    Timer_CheckScan.start();
}

ScanFlow::~ScanFlow()
{
    FormClose();
}

int ScanFlow::fieldLength(int field) const
{
    return typinglimit::fieldLength(inputText(field));
}

void ScanFlow::emptyInput(int field)
{
    m_texts.at(std::size_t(field)).clear();
    emit inputsChanged();
}

bool ScanFlow::typeInput(int field, const QString &text)
{
    QString &held = m_texts.at(std::size_t(field));
    if (text == held)
        return true;
    const bool kept = typinglimit::keepsToLimit(held, text);
    if (kept)
        held = text;
    emit inputsChanged();
    return kept;
}

void ScanFlow::SetScanInputs(const Text &start, const Text &end, const Text &fwhm, const Text &step,
                             const Text &timeDelay)
{
    m_texts = {narrowtext::toDisplay(start), narrowtext::toDisplay(end), narrowtext::toDisplay(fwhm),
               narrowtext::toDisplay(step), narrowtext::toDisplay(timeDelay)};
    emit inputsChanged();
}

ScanInputTexts ScanFlow::inputTexts() const
{
    return {m_texts[0], m_texts[1], m_texts[2], m_texts[3], m_texts[4]};
}

std::optional<ViewRange> ScanFlow::scanViewRange() const
{
    if (!m_flags->ScanRunning)
        return std::nullopt;
    return ViewRange{m_ScanParameters.MinCwlForFwhm - scan::kViewMarginNm,
                     m_ScanParameters.MaxCwlForFwhm + scan::kViewMarginNm};
}

void ScanFlow::showReset(bool pressed)
{
    m_resetPressed = pressed;
    emit buttonsChanged();
}

void ScanFlow::showGo(bool pressed)
{
    m_goPressed = pressed;
    emit buttonsChanged();
}

void ScanFlow::Action_RemoteControl_Enable()
{
    setRemoteMode(RemoteMode::Serving);
}

void ScanFlow::Action_RemoteControl_Disable()
{
    setRemoteMode(RemoteMode::Operator);
}

void ScanFlow::Action_RemoteControl_Refuse()
{
    setRemoteMode(RemoteMode::Refusing);
}

void ScanFlow::setRemoteMode(RemoteMode mode)
{
    m_remoteMode = mode;
    emit remoteModeChanged();
}

void ScanFlow::pressReset()
{
    runReset(Origin::Operator, nothingMore);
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
    runScan(Origin::Operator, nothingMore);
}

void ScanFlow::Action_RemoteControl_Scan(RemoteTold told)
{
    runScan(Origin::Remote, std::move(told));
}

// Go starts a scan; pressed while one runs, it asks that scan to stop (the supervision then
// reports the abort). A remote SCAN leaves a running scan alone.
void ScanFlow::runScan(Origin origin, panelflow::Finished finished)
{
    panelflow::whenInstrumentAnswers(
        m_services, origin, {devicetext::kDeviceNotReady, scantext::kReplyScanFail},
        [this, origin, finished] {
            if (m_flags->ScanRunning) {
                if (origin == Origin::Operator)
                    m_flags->StopRequested = true;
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
    if (!m_services.TryBeginDeviceOperation()) {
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
        EndScanState();
        return reply;
    }
    BeginScan(origin);
    if (origin == Origin::Remote)
        reply = RemoteReply{scantext::kReplyScanOk, {}, {}};
    m_services.ShowStatusMessage(scantext::kScanning, statuscolor::kScanning);
    Timer_CheckScan.start();
    return reply;
}

/*
 * Runs Reset and Go for the operator's buttons and for remote requests through the same private
 * methods, told apart by an origin. Go first waits for the instrument, then checks the inputs,
 * then moves to the accepted band; the outcome travels back through the callback handed in at the
 * start.
 */
#include "wavelength/SetFlow.h"

#include "common/MainServices.h"
#include "wavelength/SetTexts.h"

#include <utility>

using panelflow::Origin;

SetFlow::SetFlow(MainServices &services, const CalibrationTable &table, QObject *parent)
    : FlowControls(kFieldCount, parent), m_services(services), m_rules(services, table)
{
}

void SetFlow::chooseMode(InputMode mode)
{
    m_inputMode = mode;
    setInputs({});
}

// Only stores the request; nothing is checked until Go runs. The texts become display text, so
// both origins are checked from the same fields.
void SetFlow::SetRemoteInputs(InputMode mode, const narrowtext::Text &text1, const narrowtext::Text &text2)
{
    m_inputMode = mode;
    setInputs({narrowtext::toDisplay(text1), narrowtext::toDisplay(text2)});
}

void SetFlow::pressReset()
{
    // A button press has no caller waiting for a reply, so the outcome goes to nobody.
    runReset(Origin::Operator, panelflow::toNobody);
}

void SetFlow::pressGo()
{
    runGo(Origin::Operator, panelflow::toNobody);
}

void SetFlow::Action_RemoteControl_Reset(RemoteTold told)
{
    runReset(Origin::Remote, std::move(told));
}

void SetFlow::Action_RemoteControl_Go(RemoteTold told)
{
    runGo(Origin::Remote, std::move(told));
}

void SetFlow::runReset(Origin origin, panelflow::Finished finished)
{
    panelflow::runReset(m_services, origin, [this] { showReset(true); }, [this] { showReset(false); },
                        std::move(finished));
}

void SetFlow::runGo(Origin origin, panelflow::Finished finished)
{
    panelflow::runDeviceFlow(m_services,
                             {origin,
                              {devicetext::kDeviceNotReady, wavelength::setFailReply(m_inputMode)},
                              wavelength::kGoWait,
                              [this] { showGo(true); },
                              [this] { showGo(false); },
                              [this, origin](panelflow::Finished workDone) { goWork(origin, std::move(workDone)); }},
                             std::move(finished));
}

// The mode and the fields are read now, once the instrument answered: whatever the operator
// chose meanwhile is what is checked.
void SetFlow::goWork(Origin origin, panelflow::Finished workDone)
{
    using namespace wavelength;
    // A local copy, because the mode may be changed while the move runs and the final reply must
    // match the mode that was checked.
    const InputMode mode = m_inputMode;
    RemoteOutcome refusal;
    if (!checkInputs(origin, mode, refusal)) {
        // The flow has to be finished on this path too. For the operator the refusal is still
        // empty here.
        workDone(refusal);
        return;
    }
    // Copied, since targetBand() refers to the stored band, which the next passing check replaces.
    const TargetBand band = m_rules.targetBand();
    MoveRecordEntry move = MoveRecordEntry::asked(origin, MoveAction::Set, band);
    move.message = kGoDone;
    const CodedFailure failure{devicetext::kMoveFailedCode, devicetext::kMoveFailedText};
    panelflow::moveToBand(
        m_services, this, std::move(move), m_services.SettleMs(), failure,
        [this, origin, mode, failure, workDone = std::move(workDone)](const MoveResult &result) {
            workDone(result.confirmed ? panelflow::tellSuccess(m_services, origin, setOkReply(mode), kGoDone)
                                      : panelflow::tellFailure(m_services, origin, setFailReply(mode), failure));
        });
}

// The operator's check takes no reply, so the caller's stays as it was.
bool SetFlow::checkInputs(Origin origin, InputMode mode, RemoteOutcome &reply)
{
    if (origin == Origin::Remote)
        return m_rules.CheckRemoteSetParameters(mode, inputText(0), inputText(1), reply);
    return m_rules.CheckSetParameters(mode, inputText(0), inputText(1));
}

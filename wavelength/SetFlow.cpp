#include "wavelength/SetFlow.h"

#include "common/MainServices.h"
#include "common/TypingLimit.h"
#include "wavelength/SetTexts.h"

#include <utility>

using panelflow::Origin;

namespace {

void nothingMore(const RemoteOutcome &)
{
}

}

SetFlow::SetFlow(MainServices &services, const CalibrationTable &table, QObject *parent)
    : QObject(parent), m_services(services), m_rules(services, table)
{
}

int SetFlow::fieldLength(int field) const
{
    return typinglimit::fieldLength(inputText(field));
}

void SetFlow::chooseMode(InputMode mode)
{
    m_inputMode = mode;
    m_texts = {};
    emit inputsChanged();
}

void SetFlow::emptyInput(int field)
{
    m_texts.at(std::size_t(field)).clear();
    emit inputsChanged();
}

bool SetFlow::typeInput(int field, const QString &text)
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

void SetFlow::SetRemoteInputs(InputMode mode, const narrowtext::Text &text1, const narrowtext::Text &text2)
{
    m_inputMode = mode;
    m_texts = {narrowtext::toDisplay(text1), narrowtext::toDisplay(text2)};
    emit inputsChanged();
}

void SetFlow::pressReset()
{
    runReset(Origin::Operator, nothingMore);
}

void SetFlow::pressGo()
{
    runGo(Origin::Operator, nothingMore);
}

void SetFlow::Action_RemoteControl_Reset(RemoteTold told)
{
    runReset(Origin::Remote, std::move(told));
}

void SetFlow::Action_RemoteControl_Go(RemoteTold told)
{
    runGo(Origin::Remote, std::move(told));
}

void SetFlow::Action_RemoteControl_Enable()
{
    setRemoteMode(RemoteMode::Serving);
}

void SetFlow::Action_RemoteControl_Disable()
{
    setRemoteMode(RemoteMode::Operator);
}

void SetFlow::Action_RemoteControl_Refuse()
{
    setRemoteMode(RemoteMode::Refusing);
}

void SetFlow::setRemoteMode(RemoteMode mode)
{
    m_remoteMode = mode;
    emit remoteModeChanged();
}

void SetFlow::showReset(bool pressed)
{
    m_resetPressed = pressed;
    emit buttonsChanged();
}

void SetFlow::showGo(bool pressed)
{
    m_goPressed = pressed;
    emit buttonsChanged();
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
    const InputMode mode = m_inputMode;
    RemoteOutcome refusal;
    if (!checkInputs(origin, mode, refusal)) {
        workDone(refusal);
        return;
    }
    const TargetBand band = m_rules.targetBand();
    m_services.MoveToSetting(band.cwl, band.fwhm, [this, origin, mode, band, workDone = std::move(workDone)](const MoveResult &result) {
        MoveRecordEntry move = MoveRecordEntry::asked(origin, MoveAction::Set, band);
        move.takeMove(result);
        workDone(result.confirmed
                     ? panelflow::reportSuccess(m_services, move, setOkReply(mode), kGoDone)
                     : panelflow::reportFailure(m_services, move, setFailReply(mode), {kGoFailedCode, kGoFailedText}));
    });
}

bool SetFlow::checkInputs(Origin origin, InputMode mode, RemoteOutcome &reply)
{
    if (origin == Origin::Remote)
        return m_rules.CheckRemoteSetParameters(mode, m_texts[0], m_texts[1], reply);
    return m_rules.CheckSetParameters(mode, m_texts[0], m_texts[1]);
}

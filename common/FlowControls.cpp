/*
 * Holds a panel's field texts, pressed buttons and remote mode as values, and signals after a
 * change so that a listener can read them back. Only typed text is checked against the typing
 * limit.
 */
#include "common/FlowControls.h"

#include "common/TypingLimit.h"

FlowControls::FlowControls(int fieldCount, QObject *parent) : QObject(parent)
{
    m_texts.resize(fieldCount);
}

int FlowControls::fieldLength(int field) const
{
    return typinglimit::fieldLength(inputText(field));
}

void FlowControls::emptyInput(int field)
{
    m_texts[field].clear();
    emit inputsChanged();
}

bool FlowControls::typeInput(int field, const QString &text)
{
    QString &held = m_texts[field];
    if (text == held)
        return true;
    const bool kept = typinglimit::keepsToLimit(held, text);
    if (kept)
        held = text;
    // Emitted after a refusal too, because the view then shows text that differs from the held
    // one.
    emit inputsChanged();
    return kept;
}

void FlowControls::setInputs(const QStringList &texts)
{
    // value() gives an empty string past the end, so a short list clears the remaining fields and
    // surplus texts are ignored.
    for (qsizetype i = 0; i < m_texts.size(); ++i)
        m_texts[i] = texts.value(i);
    emit inputsChanged();
}

void FlowControls::showReset(bool pressed)
{
    m_resetPressed = pressed;
    emit buttonsChanged();
}

void FlowControls::showGo(bool pressed)
{
    m_goPressed = pressed;
    emit buttonsChanged();
}

void FlowControls::Action_RemoteControl_Enable()
{
    setRemoteMode(RemoteMode::Serving);
}

void FlowControls::Action_RemoteControl_Disable()
{
    setRemoteMode(RemoteMode::Operator);
}

void FlowControls::Action_RemoteControl_Refuse()
{
    setRemoteMode(RemoteMode::Refusing);
}

void FlowControls::setRemoteMode(RemoteMode mode)
{
    m_remoteMode = mode;
    emit remoteModeChanged();
}

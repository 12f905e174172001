#pragma once

#include "common/RemoteTargets.h"

#include <QObject>
#include <QString>
#include <QStringList>

// What a panel shows of its flow: the field texts, whether Reset and Go are pressed, and who has
// the instrument. The flow holds them as values; its panel shows them and tells the operator's
// typing back. A field texts keeps to the typing limit for the operator, not for remote requests.
class FlowControls : public QObject, public virtual RemoteModeTarget {
    Q_OBJECT
public:
    FlowControls(int fieldCount, QObject *parent = nullptr);

    const QString &inputText(int field) const { return m_texts.at(field); }
    // How many characters the operator may type into the field now.
    int fieldLength(int field) const;
    // A click into a field starts a fresh entry.
    void emptyInput(int field);
    // What the operator typed; false, with the field's text kept, when it breaks the typing limit.
    bool typeInput(int field, const QString &text);

    bool resetPressed() const { return m_resetPressed; }
    bool goPressed() const { return m_goPressed; }
    RemoteMode remoteMode() const { return m_remoteMode; }

    void Action_RemoteControl_Enable() override;
    void Action_RemoteControl_Disable() override;
    void Action_RemoteControl_Refuse() override;

signals:
    void inputsChanged();
    void buttonsChanged();
    void remoteModeChanged();

protected:
    // Every text at once, as a mode change or a remote request sets them.
    void setInputs(const QStringList &texts);
    void showReset(bool pressed);
    void showGo(bool pressed);

private:
    void setRemoteMode(RemoteMode mode);

    QStringList m_texts;
    bool m_resetPressed = false;
    bool m_goPressed = false;
    RemoteMode m_remoteMode = RemoteMode::Operator;
};

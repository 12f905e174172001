#pragma once

#include "common/PanelFlow.h"
#include "common/RemoteTargets.h"
#include "wavelength/SetParameterRules.h"

#include <QObject>
#include <QString>

#include <array>

class CalibrationTable;
class MainServices;

// Setting one band, without a widget: the input mode and the two field texts as values, the Reset
// and Go flows for the operator's buttons and for the remote RESET, SETC and SETR requests, and
// who has the instrument. The set panel shows what the flow holds and presses through it; a
// remote request fills the same inputs and runs the same flows, so its texts appear in the fields.
// Whatever a flow finds is told through the main window's services; a remote action tells its
// reply to the caller once it is over.
class SetFlow final : public QObject, public RemoteSetTarget {
    Q_OBJECT
public:
    static constexpr int kFieldCount = 2;

    SetFlow(MainServices &services, const CalibrationTable &table, QObject *parent = nullptr);

    InputMode inputMode() const { return m_inputMode; }
    // Field 0 holds the CWL or SW, field 1 the FWHM or LW.
    const QString &inputText(int field) const { return m_texts.at(std::size_t(field)); }
    // How many characters the operator may type into the field now.
    int fieldLength(int field) const;
    const wavelength::TargetBand &targetBand() const { return m_rules.targetBand(); }
    bool resetPressed() const { return m_resetPressed; }
    bool goPressed() const { return m_goPressed; }
    RemoteMode remoteMode() const { return m_remoteMode; }

    // A mode button: the mode is chosen and both fields start empty, even when it is unchanged.
    void chooseMode(InputMode mode);
    // A click into a field starts a fresh entry.
    void emptyInput(int field);
    // What the operator typed; false, with the field's text kept, when it breaks the typing limit.
    bool typeInput(int field, const QString &text);

    // The operator's buttons.
    void pressReset();
    void pressGo();

    void SetRemoteInputs(InputMode mode, const narrowtext::Text &text1, const narrowtext::Text &text2) override;
    void Action_RemoteControl_Reset(RemoteTold told) override;
    void Action_RemoteControl_Go(RemoteTold told) override;
    void Action_RemoteControl_Enable() override;
    void Action_RemoteControl_Disable() override;
    void Action_RemoteControl_Refuse() override;

signals:
    void inputsChanged();
    void buttonsChanged();
    void remoteModeChanged();

private:
    void runReset(panelflow::Origin origin, panelflow::Finished finished);
    void runGo(panelflow::Origin origin, panelflow::Finished finished);
    void goWork(panelflow::Origin origin, panelflow::Finished workDone);
    bool checkInputs(panelflow::Origin origin, InputMode mode, RemoteOutcome &reply);
    void showReset(bool pressed);
    void showGo(bool pressed);
    void setRemoteMode(RemoteMode mode);

    MainServices &m_services;
    wavelength::SetParameterRules m_rules;
    InputMode m_inputMode = InputMode::CwlFwhm;
    std::array<QString, kFieldCount> m_texts;
    bool m_resetPressed = false;
    bool m_goPressed = false;
    RemoteMode m_remoteMode = RemoteMode::Operator;
};

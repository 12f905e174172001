#pragma once

#include "common/MainServices.h"
#include "common/RemoteTargets.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace testsupport {

// The main window's services as the flows and their rules see them: answers as the test sets
// them, keeps the busy flag the way the main window does, and records every call in order. It
// also takes the replies of remote actions, as the remote server does.
// The instrument's answers come before the call returns, or, while `holdAnswers` is set, wait
// until the test lets them go, as answers from a slow instrument would.
class FakeMainServices : public MainServices {
public:
    struct StatusMessage {
        narrowtext::Text text;
        QRgb colour = 0;
    };
    struct Move {
        double cwl = 0.0;
        double fwhm = 0.0;
        qint64 atMs = 0;
    };

    FakeMainServices();

    bool deviceOpen = true;
    bool remoteActive = false;
    bool refreshSucceeds = true;
    bool homeSucceeds = true;
    bool busy = false;
    // Who took the instrument last.
    InstrumentHolder lastHolder = InstrumentHolder::Nobody;
    bool holdAnswers = false;
    int settleMs = 0;
    QString productLabel = QStringLiteral("TF-1000 [500.0 - 600.5 nm]");
    // Whether the instrument confirms a move; asked only while it is open.
    std::function<bool(double cwl, double fwhm)> moveAnswer = [](double, double) { return true; };
    // The positions a move sends; none means no GO line went out.
    std::function<std::optional<MotorPositionTriple>(double cwl, double fwhm)> movePositions =
        [](double cwl, double fwhm) {
            return std::optional<MotorPositionTriple>(MotorPositionTriple{int(cwl * 10), int(fwhm * 10), 0});
        };
    // Where the instrument reports being after it confirmed a move that sent these positions.
    std::function<MotorPositionTriple(const MotorPositionTriple &sent)> reachedPositions =
        [](const MotorPositionTriple &sent) { return sent; };
    // Runs inside ShowStatusMessage.
    std::function<void(const narrowtext::Text &)> onStatusMessage;

    QStringList calls;
    QList<StatusMessage> messages;
    // The replies the flows told, in order, as the remote server would store them: those of the
    // remote actions given replyTaker() and the ends given endTaker().
    QList<RemoteReply> replies;
    // Remote actions given replyTaker() that are over, with a reply or without.
    int actionsOver = 0;
    QList<Move> moves;
    QList<bool> bkenCalls;
    QList<MoveRecordEntry> records;
    int homeCount = 0;
    int refreshCount = 0;
    int deviceCloseCount = 0;

    StatusMessage lastMessage() const;
    RemoteReply lastReply() const;
    RemoteTold replyTaker();
    RemoteEndSink endTaker();
    // Answers held while `holdAnswers` was set; lets the oldest go. False when none is held.
    bool answerNext();
    int heldAnswerCount() const { return int(m_heldAnswers.size()); }

    void ShowStatusMessage(const narrowtext::Text &text, QRgb colour) override;
    bool IsDeviceOpen() const override;
    bool IsDeviceBusy() const override;
    bool TryBeginDeviceOperation(InstrumentHolder holder = InstrumentHolder::Flow) override;
    bool EndDeviceOperation() override;
    void RefreshDevicePosition(CommandDone done) override;
    bool IsRemoteControlActive() const override;
    QString ProductLabelText() const override;
    void HomeDevice(CommandDone done) override;
    void MoveToSetting(double cwl, double fwhm, MoveDone done) override;
    void SetBkenMode(bool on, CommandDone done) override;
    int SettleMs() const override { return settleMs; }
    void SetSettleMs(int milliseconds) override { settleMs = milliseconds; }
    void RecordMove(const MoveRecordEntry &entry) override;
    void Action_DeviceClose() override;
    void Action_UpdateUI() override;

private:
    void answer(std::function<void()> reply);
    void takeReply(const RemoteReply &reply);

    QElapsedTimer m_clock;
    QList<std::function<void()>> m_heldAnswers;
};

}

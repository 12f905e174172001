#pragma once

#include "device/CommunicationLog.h"
#include "device/DeviceProtocol.h"
#include "device/PortLocator.h"
#include "device/ReceiveBuffer.h"
#include "device/ReplyFields.h"
#include "device/SerialLink.h"

#include <QByteArrayView>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The one object through which the program talks to the instrument: the serial link, the
// framing of command lines and replies, the reply time-out, the communication log, and the
// instrument's command set on top of them.
//
// It lives on the GUI thread and is used from there only. The line carries one command at a
// time: a command asked for while another one is on the line waits its turn, in order, and
// is told its outcome once its reply was judged, its time ran out or the port was closed.
// Nothing here waits on the stack.
class TDevice_VudaDoruzada {
public:
    // Runs once per command, after the reply was stored; false when it failed.
    using Completion = std::function<void(bool succeeded)>;
    // Told when a wait for a late reply begins (true) and when it ends (false).
    using LateWaitTold = std::function<void(bool waiting)>;

    explicit TDevice_VudaDoruzada(PortLocator locator = PortLocator());
    TDevice_VudaDoruzada(const TDevice_VudaDoruzada &) = delete;
    TDevice_VudaDoruzada &operator=(const TDevice_VudaDoruzada &) = delete;
    virtual ~TDevice_VudaDoruzada();

    // Where port names lead (the serial directory of the command line, or the system's ports).
    void SetPortLocator(PortLocator locator) { m_locator = std::move(locator); }
    PortLocator &Locator() { return m_locator; }
    // Told once, after every command on the line or waiting for it has failed, when the port's
    // device went away (an unplugged adapter). The object stays open until Close.
    void SetLineLostHandler(std::function<void()> told) { m_lineLost = std::move(told); }
    void SetLateWaitHandler(LateWaitTold told) { m_lateWaitTold = std::move(told); }

    // The serial link and its framing.
    bool Open(const QString &portName, const QString &baudText = QString::fromLatin1(device::kDefaultBaudText));
    void Close();
    bool ClearBuffer();
    bool ShiftBuffer();
    bool SendCommand(const QString &word);
    bool SendCommand(const QString &word, int n);
    bool SendCommand(const QString &word, int a, int b, int c);
    bool SendCommand(const QString &word, bool on);
    void SetTimeOut(int timeOutMs);
    bool StartLog(const QString &folder);
    bool WriteLog(const QString &text);
    bool WriteLog(const QString &text, QByteArrayView bytes);

    // The instrument's commands. A command that cannot be sent at all (no open port, an
    // argument out of range) is told so before the call returns.
    void QueryDevice(Completion done);
    void Home(Completion done);
    void ReadPosition(Completion done);
    // `sent` runs when the GO line has gone out to the instrument, told when it was written. A GO
    // whose time ran out has failed; should the instrument confirm it before the late wait ends,
    // the reported positions are stored and `late` is told true, otherwise false, once the wait
    // is over. `late` is told nothing when the GO was answered in time or never went out.
    void Go(int p1, int p2, int p3, Completion done, std::function<void(std::int64_t writtenAtUs)> sent = {},
            Completion late = {});
    void ReadInfo(int n, Completion done);
    void SetBken(bool on, Completion done);
    QString InfoField(int n) const;

    // The object's state, as the commands left it.
    bool IsOpen() const { return m_open; }
    // Opened, but its device has gone since (unplugged): every command fails now.
    bool IsLineLost() const { return m_open && !PortReady(); }
    int TimeOut() const { return m_timeOutMs; }
    const QString &Identity() const { return m_identity; }
    const device::MotorPositions &Positions() const { return m_positions; }
    bool BkenState() const { return m_bkenState; }
    const QString &ReplyText() const { return m_replyText; }
    const QString &LastCommandWord() const { return m_lastCommandWord; }
    const QString &LastCommandLine() const { return m_lastCommandLine; }
    int ReceiveCount() const { return m_receiveBuffer.count(); }
    QByteArrayView ReceivedBytes() const { return m_receiveBuffer.bytes(); }
    bool ReplyArrived() const { return m_replyArrived; }
    bool ReplyValid() const { return m_replyValid; }
    // A command line has been sent and its reply is neither judged nor given up yet, or a
    // command whose time ran out may still be answered late.
    bool IsAwaitingReply() const { return m_inFlight.has_value() || m_lateWait.has_value(); }
    // A command's time ran out and the line is kept for its late reply, at most LateWaitMs.
    bool IsAwaitingLateReply() const { return m_lateWait.has_value(); }
    int LateWaitMs() const { return m_lateWait ? m_lateWait->boundMs : 0; }
    // Commands waiting for the line.
    int QueuedCount() const { return static_cast<int>(m_queue.size()); }
    // When the last command's outcome was judged (its reply, its time-out or the port's
    // closing), in microseconds of the wall clock (common/WallClock.h); a completion reads it.
    std::int64_t JudgedAtUs() const { return m_judgedAtUs; }
    bool LogEnabled() const { return m_log.isEnabled(); }
    QString LogFilePath() const { return m_log.filePath(); }

private:
    enum class ReplyUse { Stored, Discarded, Failed };

    // One command on its way: how to send it, how long its reply may take, what to do with
    // the reply once it was judged valid, and whom to tell.
    struct Operation {
        const char *logName = nullptr;
        int timeOutMs = 0;
        // How long a reply that missed its time-out may still come before the line is free.
        int lateWaitMs = 0;
        std::function<bool()> send;
        std::function<ReplyUse()> useReply;
        Completion done;
        std::function<void(std::int64_t writtenAtUs)> sent;
        Completion late;
    };

    // What is left of a command whose time ran out, while its late reply may still come.
    struct LateWait {
        int boundMs = 0;
        std::function<ReplyUse()> useReply;
        Completion late;
    };

    bool PortReady() const;
    bool OpenLink(const QString &portName, int baudRate);
    bool SendLine(const QString &word, const QString &line);
    void Submit(Operation operation);
    void StartNext();
    void Settle();
    void OnReplyTimeOut();
    void BeginLateWait(Operation &timedOut);
    void EndLateWait();
    void FailQueued();
    void OnLineLost();
    void OnRxChar(qint64 waiting);
    void ReadWaitingBytes();
    void OnError(device::LineErrors errors);
    bool CheckReply();

    void LogSuccess(const char *logName, const QString &detail);
    void LogFailure(const char *logName);
    ReplyUse StorePositions(const char *logName);

    PortLocator m_locator;
    std::unique_ptr<device::SerialLink> m_link;
    device::CommunicationLog m_log;
    QString m_lastCommandWord;
    QString m_lastCommandLine;
    int m_timeOutMs = device::kDefaultTimeOutMs;
    device::ReceiveBuffer m_receiveBuffer;
    QString m_replyText;
    bool m_open = false;
    bool m_replyArrived = false;
    bool m_replyValid = false;
    bool m_bkenState = true;
    QString m_identity;
    std::array<QString, device::kInfoSlots> m_info;
    device::MotorPositions m_positions{};

    std::deque<Operation> m_queue;
    std::optional<Operation> m_inFlight;
    // A command's time ran out: the line stays its own until its late reply came or the
    // wait's bound passed, so that reply is never taken for the next command's.
    std::optional<LateWait> m_lateWait;
    QTimer m_replyTimer;
    QTimer m_lateTimer;
    std::function<void()> m_lineLost;
    LateWaitTold m_lateWaitTold;
    std::int64_t m_judgedAtUs = 0;
};

#pragma once

#include "device/CommunicationLog.h"
#include "device/DeviceProtocol.h"
#include "device/PortLocator.h"
#include "device/ReceiveBuffer.h"
#include "device/ReplyFields.h"
#include "device/SerialLink.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QEventLoop;

// The one object through which the program talks to the instrument: the serial link, the
// framing of command lines and replies, the wait for a reply, the communication log, and the
// instrument's command set on top of them.
//
// It lives on the GUI thread and is used from there only. A wait processes pending events, so
// a handler can run inside it. The line carries one command at a time: a command that would
// start while another one awaits its reply is refused here, sends nothing and logs why.
class TDevice_VudaDoruzada {
public:
    explicit TDevice_VudaDoruzada(PortLocator locator = PortLocator());
    TDevice_VudaDoruzada(const TDevice_VudaDoruzada &) = delete;
    TDevice_VudaDoruzada &operator=(const TDevice_VudaDoruzada &) = delete;
    virtual ~TDevice_VudaDoruzada();

    // Where port names lead (the serial directory of the command line, or the system's ports).
    void SetPortLocator(PortLocator locator) { m_locator = std::move(locator); }
    PortLocator &Locator() { return m_locator; }

    // The serial link and its framing.
    bool Open(const QString &portName, const QString &baudText = QString::fromLatin1(device::kDefaultBaudText));
    void Close();
    bool ClearBuffer();
    bool ShiftBuffer();
    bool SendCommand(const QString &word);
    bool SendCommand(const QString &word, int n);
    bool SendCommand(const QString &word, int a, int b, int c);
    bool SendCommand(const QString &word, bool on);
    bool WaitResponse(int timeOutMs);
    void SetTimeOut(int timeOutMs);
    bool StartLog(const QString &folder);
    bool WriteLog(const QString &text);
    bool WriteLog(const QString &text, QByteArrayView bytes);

    // The instrument's commands.
    bool QueryDevice();
    bool Home();
    bool ReadPosition();
    bool Go(int p1, int p2, int p3);
    bool ReadInfo(int n);
    bool SetBken(bool on);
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
    // A command line has been sent and its reply is neither judged nor given up yet.
    bool IsAwaitingReply() const { return m_awaited != nullptr; }
    bool LogEnabled() const { return m_log.isEnabled(); }
    QString LogFilePath() const { return m_log.filePath(); }

private:
    enum class ReplyUse { Stored, Discarded, Failed };

    // One wait for a reply. A command's reply is used the moment it is judged, not when the
    // waiting code returns: handlers that ran inside the wait may still be on the stack above
    // it, and a command they start then must not have its reply taken for this one.
    struct AwaitedReply {
        const char *logName = nullptr;         // none for a bare WaitResponse
        std::function<ReplyUse()> useReply;    // none for a bare WaitResponse
        QEventLoop *loop = nullptr;
        bool settled = false;
        bool succeeded = false;
    };

    bool PortReady() const;
    bool OpenLink(const QString &portName, int baudRate);
    bool SendLine(const QString &word, const QString &line);
    bool AwaitReply(int timeOutMs, AwaitedReply &awaited);
    void WaitForReplyEvent(int remainingMs, AwaitedReply &awaited);
    void Settle(AwaitedReply &awaited);
    void OnRxChar(qint64 waiting);
    void ReadWaitingBytes();
    void OnError(device::LineErrors errors);
    bool CheckReply();

    // The common course of a command: clear, send, wait, then let `useReply` take the reply.
    template <typename Send, typename UseReply>
    bool RunCommand(const char *logName, int timeOutMs, Send send, UseReply useReply);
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

    AwaitedReply *m_awaited = nullptr;
};

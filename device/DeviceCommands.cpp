// The instrument's command set on top of the link: one request, one reply, on the GUI thread.
#include "device/Unit_devicewaveselector.h"

#include <exception>

using namespace device;

namespace {

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

}

template <typename Send, typename UseReply>
bool TDevice_VudaDoruzada::RunCommand(const char *logName, int timeOutMs, Send send, UseReply useReply)
{
    // Clearing the buffer or sending now would cost the waiting command its reply.
    if (m_awaited) {
        WriteLog(text(logtext::kRefusedWhileAwaiting).arg(text(logName), m_lastCommandLine));
        return false;
    }
    try {
        ClearBuffer();
        if (!send()) {
            LogFailure(logName);
            return false;
        }
        AwaitedReply awaited{logName, [&useReply] { return useReply(); }};
        return AwaitReply(timeOutMs, awaited);
    } catch (const std::exception &) {
        LogFailure(logName);
        return false;
    }
}

void TDevice_VudaDoruzada::LogSuccess(const char *logName, const QString &detail)
{
    WriteLog(QStringLiteral("Command <%1> Success : %2").arg(text(logName), detail));
}

void TDevice_VudaDoruzada::LogFailure(const char *logName)
{
    WriteLog(QStringLiteral("Command <%1> Fail").arg(text(logName)));
}

TDevice_VudaDoruzada::ReplyUse TDevice_VudaDoruzada::StorePositions(const char *logName)
{
    const auto positions = positionsFromReply(m_replyText.toLatin1());
    if (!positions)
        return ReplyUse::Discarded;
    m_positions = *positions;
    LogSuccess(logName, QStringLiteral("%1/%2/%3").arg(m_positions[0]).arg(m_positions[1]).arg(m_positions[2]));
    return ReplyUse::Stored;
}

bool TDevice_VudaDoruzada::QueryDevice()
{
    if (!m_open)
        return false;
    return RunCommand(
        kLogNameIdentity, m_timeOutMs, [this] { return SendCommand(text(kWordIdentity)); },
        [this] {
            m_identity = m_replyText;
            LogSuccess(kLogNameIdentity, m_identity);
            return ReplyUse::Stored;
        });
}

// Homing takes the motors to their ends, which can take far longer than any other reply.
bool TDevice_VudaDoruzada::Home()
{
    if (!m_open)
        return false;
    return RunCommand(
        kLogNameHome, kHomeTimeOutMs, [this] { return SendCommand(text(kWordHome), kAllMotors); },
        [this] {
            m_positions = {0, 0, 0};
            LogSuccess(kLogNameHome, text(logtext::kHomeAll));
            return ReplyUse::Stored;
        });
}

bool TDevice_VudaDoruzada::ReadPosition()
{
    if (!m_open)
        return false;
    return RunCommand(
        kLogNamePosition, m_timeOutMs, [this] { return SendCommand(text(kWordPosition), kAllMotors); },
        [this] { return StorePositions(kLogNamePosition); });
}

bool TDevice_VudaDoruzada::Go(int p1, int p2, int p3)
{
    const auto inRange = [](int p) { return p >= 0 && p <= kMaxPosition; };
    if (!m_open || !inRange(p1) || !inRange(p2) || !inRange(p3))
        return false;
    return RunCommand(
        kLogNameGo, m_timeOutMs, [&] { return SendCommand(text(kWordGo), p1, p2, p3); },
        [this] { return StorePositions(kLogNameGo); });
}

bool TDevice_VudaDoruzada::ReadInfo(int n)
{
    if (!m_open || n < 0 || n >= kInfoSlots)
        return false;
    return RunCommand(
        kLogNameInfo, m_timeOutMs, [&] { return SendCommand(text(kWordInfo), n); },
        [&] {
            QString &slot = m_info.at(static_cast<std::size_t>(n));
            slot = QString::fromLatin1(infoValueFromReply(m_replyText.toLatin1(), n));
            LogSuccess(kLogNameInfo, QStringLiteral("Read INFO%1=%2").arg(n + 1).arg(slot));
            return ReplyUse::Stored;
        });
}

// The state stored is the one the instrument reports, whatever was asked for.
bool TDevice_VudaDoruzada::SetBken(bool on)
{
    if (!m_open)
        return false;
    return RunCommand(
        kLogNameBken, m_timeOutMs, [&] { return SendCommand(text(kWordBken), on); },
        [this] {
            const QChar reported = m_replyText.size() > kBkenStateIndex ? m_replyText.at(kBkenStateIndex) : QChar();
            if (reported != u'0' && reported != u'1')
                return ReplyUse::Failed;
            m_bkenState = reported == u'1';
            LogSuccess(kLogNameBken, text(m_bkenState ? logtext::kBkenOn : logtext::kBkenOff));
            return ReplyUse::Stored;
        });
}

QString TDevice_VudaDoruzada::InfoField(int n) const
{
    if (n < 0 || n >= kInfoSlots)
        return {};
    return m_info.at(static_cast<std::size_t>(n));
}

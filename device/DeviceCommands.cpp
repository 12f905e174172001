// The instrument's command set on top of the link: one request, one reply, on the GUI thread,
// each command queued behind those before it.
#include "device/Unit_devicewaveselector.h"

using namespace device;

namespace {

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// A refused command still reports to its caller: done runs with false at once, before the command
// returns, and not from the queue. An empty done is allowed.
void refuse(const TDevice_VudaDoruzada::Completion &done)
{
    if (done)
        done(false);
}

}

// Both values go in with one arg call, so a percent sign in detail, which may be text from the
// instrument, is not taken for a place marker.
void TDevice_VudaDoruzada::LogSuccess(const char *logName, const QString &detail)
{
    WriteLog(QStringLiteral("Command <%1> Success : %2").arg(text(logName), detail));
}

void TDevice_VudaDoruzada::LogFailure(const char *logName)
{
    WriteLog(QStringLiteral("Command <%1> Fail").arg(text(logName)));
}

// The reply is parsed completely before m_positions changes, so one that does not fit leaves the
// last stored positions as they were. A reply with the fields GO, 3, 100, 200, 300 is stored and
// logged as 100/200/300.
TDevice_VudaDoruzada::ReplyUse TDevice_VudaDoruzada::StorePositions(const char *logName)
{
    const auto positions = positionsFromReply(m_replyText.toLatin1());
    if (!positions)
        return ReplyUse::Discarded;
    m_positions = *positions;
    LogSuccess(logName, QStringLiteral("%1/%2/%3").arg(m_positions[0]).arg(m_positions[1]).arg(m_positions[2]));
    return ReplyUse::Stored;
}

void TDevice_VudaDoruzada::QueryDevice(Completion done)
{
    if (!m_open) {
        refuse(done);
        return;
    }
    Submit({kLogNameIdentity, m_timeOutMs, m_timeOutMs, [this] { return SendCommand(text(kWordIdentity)); },
            [this] {
                m_identity = m_replyText;
                LogSuccess(kLogNameIdentity, m_identity);
                return ReplyUse::Stored;
            },
            std::move(done), {}, {}});
}

// Homing takes the motors to their ends, which can take far longer than any other reply; a
// move's late reply may come as late as a home's.
void TDevice_VudaDoruzada::Home(Completion done)
{
    if (!m_open) {
        refuse(done);
        return;
    }
    Submit({kLogNameHome, kHomeTimeOutMs, kHomeTimeOutMs, [this] { return SendCommand(text(kWordHome), kAllMotors); },
            [this] {
                m_positions = {0, 0, 0};
                LogSuccess(kLogNameHome, text(logtext::kHomeAll));
                return ReplyUse::Stored;
            },
            std::move(done), {}, {}});
}

void TDevice_VudaDoruzada::ReadPosition(Completion done)
{
    if (!m_open) {
        refuse(done);
        return;
    }
    Submit({kLogNamePosition, m_timeOutMs, m_timeOutMs,
            [this] { return SendCommand(text(kWordPosition), kAllMotors); },
            [this] { return StorePositions(kLogNamePosition); }, std::move(done), {}, {}});
}

void TDevice_VudaDoruzada::Go(int p1, int p2, int p3, Completion done, std::function<void(std::int64_t)> sent,
                              Completion late)
{
    const auto inRange = [](int p) { return p >= 0 && p <= kMaxPosition; };
    if (!m_open || !inRange(p1) || !inRange(p2) || !inRange(p3)) {
        refuse(done);
        return;
    }
    Submit({kLogNameGo, m_timeOutMs, kHomeTimeOutMs,
            [this, p1, p2, p3] { return SendCommand(text(kWordGo), p1, p2, p3); },
            [this] { return StorePositions(kLogNameGo); }, std::move(done), std::move(sent), std::move(late)});
}

void TDevice_VudaDoruzada::ReadInfo(int n, Completion done)
{
    if (!m_open || n < 0 || n >= kInfoSlots) {
        refuse(done);
        return;
    }
    Submit({kLogNameInfo, m_timeOutMs, m_timeOutMs, [this, n] { return SendCommand(text(kWordInfo), n); },
            [this, n] {
                QString &slot = m_info.at(static_cast<std::size_t>(n));
                slot = QString::fromLatin1(infoValueFromReply(m_replyText.toLatin1(), n));
                LogSuccess(kLogNameInfo, QStringLiteral("Read INFO%1=%2").arg(n + 1).arg(slot));
                return ReplyUse::Stored;
            },
            std::move(done), {}, {}});
}

// The state stored is the one the instrument reports, whatever was asked for.
void TDevice_VudaDoruzada::SetBken(bool on, Completion done)
{
    if (!m_open) {
        refuse(done);
        return;
    }
    Submit({kLogNameBken, m_timeOutMs, m_timeOutMs, [this, on] { return SendCommand(text(kWordBken), on); },
            [this] {
                const QChar reported =
                    m_replyText.size() > kBkenStateIndex ? m_replyText.at(kBkenStateIndex) : QChar();
                if (reported != u'0' && reported != u'1')
                    return ReplyUse::Failed;
                m_bkenState = reported == u'1';
                LogSuccess(kLogNameBken, text(m_bkenState ? logtext::kBkenOn : logtext::kBkenOff));
                return ReplyUse::Stored;
            },
            std::move(done), {}, {}});
}

// An n outside 0 to 4 gives an empty string, just like a slot whose text is empty, so the caller
// cannot tell the two apart.
QString TDevice_VudaDoruzada::InfoField(int n) const
{
    if (n < 0 || n >= kInfoSlots)
        return {};
    return m_info.at(static_cast<std::size_t>(n));
}

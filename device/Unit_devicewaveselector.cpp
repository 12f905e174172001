#include "device/Unit_devicewaveselector.h"

#include "common/NumberText.h"
#include "common/WallClock.h"
#include "device/ReplyRules.h"

#include <algorithm>
#include <exception>
#include <utility>

using namespace device;

namespace {

QString text(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

constexpr std::pair<LineError, const char *> kErrorLines[] = {
    {FrameError, logtext::kFrameError}, {RxParityError, logtext::kRxParityError},
    {OverrunError, logtext::kOverrunError}, {BreakError, logtext::kBreakError},
    {IoError, logtext::kIoError}, {ModeError, logtext::kModeError},
    {RxOverError, logtext::kRxOverError}, {TxFullError, logtext::kTxFullError},
};

}

TDevice_VudaDoruzada::TDevice_VudaDoruzada(PortLocator locator)
    : m_locator(std::move(locator))
{
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_replyTimer, &QTimer::timeout, &m_replyTimer, [this] { OnReplyTimeOut(); });
    m_lateTimer.setSingleShot(true);
    m_lateTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_lateTimer, &QTimer::timeout, &m_lateTimer, [this] { EndLateWait(); });
}

// Whoever asked is going away with this object: nobody is told any more.
TDevice_VudaDoruzada::~TDevice_VudaDoruzada()
{
    m_queue.clear();
    if (m_inFlight)
        m_inFlight->done = nullptr;
    if (m_lateWait)
        m_lateWait->late = nullptr;
    m_lineLost = nullptr;
    m_lateWaitTold = nullptr;
    if (m_open)
        Close();
}

bool TDevice_VudaDoruzada::Open(const QString &portName, const QString &baudText)
{
    const int baudRate = numbertext::parseInteger(baudText, 0);
    if (m_open || !PortLocator::portNumber(portName) || baudRate < kMinBaudRate)
        return false;
    try {
        if (OpenLink(portName, baudRate)) {
            m_open = true;
            m_replyArrived = false;
            m_replyValid = false;
            m_bkenState = true;
            m_identity.clear();
            std::fill(m_info.begin(), m_info.end(), QString());
            m_positions = {0, 0, 0};
            WriteLog(QStringLiteral("Open <%1,%2> Success").arg(portName, baudText));
            return true;
        }
    } catch (const std::exception &) {
        // Reported below like any other failure to open.
    }
    Close();
    WriteLog(text(logtext::kOpenFail));
    return false;
}

bool TDevice_VudaDoruzada::OpenLink(const QString &portName, int baudRate)
{
    m_link = std::make_unique<SerialLink>();
    QObject::connect(m_link.get(), &SerialLink::bytesArrived, m_link.get(), [this](qint64) { ReadWaitingBytes(); });
    QObject::connect(m_link.get(), &SerialLink::errorsOccurred, m_link.get(),
                     [this](LineErrors errors) { OnError(errors); });
    const auto path = m_locator.devicePath(portName);
    if (!path)
        return false;
    if (m_link->open(*path, baudRate))
        return true;
    m_locator.explainOpenFailure(*path);
    return false;
}

void TDevice_VudaDoruzada::Close()
{
    m_link.reset();
    m_open = false;
    m_replyArrived = false;
    m_replyValid = false;
    m_bkenState = false;
    WriteLog(text(logtext::kClose));
    if (m_lateWait)
        EndLateWait();
    if (m_inFlight)
        Settle();
    FailQueued();
}

// Each waiting command is told once; one told may already ask for the next, which then fails
// at once on the closed port.
void TDevice_VudaDoruzada::FailQueued()
{
    std::deque<Operation> waiting;
    waiting.swap(m_queue);
    for (Operation &operation : waiting)
        if (operation.done)
            operation.done(false);
}

bool TDevice_VudaDoruzada::PortReady() const
{
    return m_open && m_link && m_link->isConnected();
}

bool TDevice_VudaDoruzada::ClearBuffer()
{
    if (!PortReady())
        return false;
    if (!m_link->purge()) {
        WriteLog(text(logtext::kClearBufferFail));
        return false;
    }
    m_receiveBuffer.clear();
    WriteLog(text(logtext::kClearBufferSuccess));
    return true;
}

bool TDevice_VudaDoruzada::ShiftBuffer()
{
    if (!PortReady())
        return false;
    m_receiveBuffer.dropFirst();
    WriteLog(text(logtext::kShiftBufferSuccess));
    return true;
}

bool TDevice_VudaDoruzada::SendCommand(const QString &word)
{
    return SendLine(word, word);
}

bool TDevice_VudaDoruzada::SendCommand(const QString &word, int n)
{
    if (n < 0 || n > kMaxSmallArgument)
        return false;
    return SendLine(word, word + u' ' + QString::number(n));
}

bool TDevice_VudaDoruzada::SendCommand(const QString &word, int a, int b, int c)
{
    if (a < 0 || b < 0 || c < 0)
        return false;
    const QChar blank = u' ';
    return SendLine(word, word + blank + QString::number(kAllMotors) + blank + QString::number(a) + blank +
                              QString::number(b) + blank + QString::number(c));
}

bool TDevice_VudaDoruzada::SendCommand(const QString &word, bool on)
{
    return SendLine(word, word + (on ? QStringLiteral(" 1") : QStringLiteral(" 0")));
}

bool TDevice_VudaDoruzada::SendLine(const QString &word, const QString &line)
{
    if (!PortReady() || word.isEmpty())
        return false;
    m_lastCommandWord = word;
    m_lastCommandLine = line;
    if (!m_link->write(line.toLatin1() + kTerminator)) {
        WriteLog(text(logtext::kSendCommandFail));
        return false;
    }
    WriteLog(QStringLiteral("Send Command <%1>").arg(line));
    return true;
}

void TDevice_VudaDoruzada::Submit(Operation operation)
{
    m_queue.push_back(std::move(operation));
    StartNext();
}

// Clearing the buffer or sending while a command is on the line would cost that command its
// reply, so the next one starts only once the line is free. The reply flags are cleared
// before anything received is judged.
void TDevice_VudaDoruzada::StartNext()
{
    if (m_inFlight || m_lateWait || m_queue.empty())
        return;
    m_inFlight = std::move(m_queue.front());
    m_queue.pop_front();
    bool sent = false;
    // Taken before the write: the instrument may have the line before the write returns.
    std::int64_t writtenAtUs = 0;
    try {
        ClearBuffer();
        writtenAtUs = wallclock::nowUs();
        sent = m_inFlight->send();
    } catch (const std::exception &) {
        sent = false;
    }
    if (!sent) {
        Operation failed = std::move(*m_inFlight);
        m_inFlight.reset();
        LogFailure(failed.logName);
        if (failed.done)
            failed.done(false);
        StartNext();
        return;
    }
    if (m_inFlight->sent)
        m_inFlight->sent(writtenAtUs);
    m_replyArrived = false;
    m_replyValid = false;
    WriteLog(text(logtext::kWaitResponseStart));
    m_replyTimer.start(m_inFlight->timeOutMs);
}

// Runs once per command, when its outcome is known: the reply judged, the port closed or the
// time given up. The reply is used before anyone is told, and the next command starts once the
// one told has had its say, so a command it asks for queues behind those already waiting.
void TDevice_VudaDoruzada::Settle()
{
    m_judgedAtUs = wallclock::nowUs();
    m_replyTimer.stop();
    Operation settled = std::move(*m_inFlight);
    m_inFlight.reset();
    WriteLog(text(logtext::kWaitResponseEnd));
    const bool answered = m_open && m_replyArrived && m_replyValid;
    ReplyUse use = ReplyUse::Failed;
    if (answered) {
        try {
            use = settled.useReply();
        } catch (const std::exception &) {
            use = ReplyUse::Failed;
        }
    }
    if (use == ReplyUse::Failed)
        LogFailure(settled.logName);
    if (PortReady() && !m_replyArrived)
        BeginLateWait(settled);
    if (settled.done)
        settled.done(use == ReplyUse::Stored);
    StartNext();
}

void TDevice_VudaDoruzada::OnReplyTimeOut()
{
    if (m_inFlight)
        Settle();
}

// Told before the command's own failure, so whoever hears of the failure knows the line is held.
void TDevice_VudaDoruzada::BeginLateWait(Operation &timedOut)
{
    m_lateWait = LateWait{timedOut.lateWaitMs, timedOut.useReply, std::move(timedOut.late)};
    m_lateTimer.start(timedOut.lateWaitMs);
    if (m_lateWaitTold)
        m_lateWaitTold(true);
}

// The late reply is judged by the rule of the command that timed out, which is still the last
// one sent. A valid one is used as its answer would have been where someone waits for it (a
// move's caller); otherwise it only frees the line. Its time is the moment it was judged.
void TDevice_VudaDoruzada::EndLateWait()
{
    m_lateTimer.stop();
    LateWait ended = std::move(*m_lateWait);
    m_lateWait.reset();
    bool stored = false;
    if (ended.late && PortReady() && m_replyArrived && m_replyValid) {
        m_judgedAtUs = wallclock::nowUs();
        try {
            stored = ended.useReply() == ReplyUse::Stored;
        } catch (const std::exception &) {
            stored = false;
        }
    }
    if (ended.late)
        ended.late(stored);
    if (m_lateWaitTold)
        m_lateWaitTold(false);
    StartNext();
}

void TDevice_VudaDoruzada::SetTimeOut(int timeOutMs)
{
    if (timeOutMs < 1)
        timeOutMs = kTimeOutForNonPositiveMs;
    m_timeOutMs = std::min(timeOutMs, kMaxTimeOutMs);
    WriteLog(QStringLiteral("Set TimeOut <%1>").arg(m_timeOutMs));
}

// More than a buffer's worth may wait; it is taken in buffer-sized reads, each one a receive event.
void TDevice_VudaDoruzada::ReadWaitingBytes()
{
    qint64 waiting = m_link ? m_link->bytesWaiting() : 0;
    while (waiting > 0) {
        OnRxChar(waiting);
        const qint64 left = m_link ? m_link->bytesWaiting() : 0;
        if (left >= waiting)
            return;
        waiting = left;
    }
}

void TDevice_VudaDoruzada::OnRxChar(qint64 waiting)
{
    try {
        std::array<char, kReceiveBufferSize> chunk{};
        const qint64 count = m_link->read(chunk.data(), std::min<qint64>(waiting, kReceiveBufferSize));
        if (count <= 0)
            return;
        const QByteArrayView received(chunk.data(), count);
        for (const char byte : received)
            m_receiveBuffer.append(byte);
        if (m_log.isEnabled()) {
            WriteLog(QStringLiteral("OnRxChar (%1)").arg(count), received);
            WriteLog(QStringLiteral("RxBuffer (%1)").arg(m_receiveBuffer.count()), m_receiveBuffer.bytes());
        }
        m_replyArrived = CheckReply();
        if (!m_replyArrived)
            return;
        if (m_inFlight)
            Settle();
        else if (m_lateWait)
            EndLateWait();
    } catch (const std::exception &) {
        // A receive event that goes wrong is dropped; the command runs into its time-out.
    }
}

void TDevice_VudaDoruzada::OnError(LineErrors errors)
{
    WriteLog(text(logtext::kOnError));
    for (const auto &[error, line] : kErrorLines)
        if (errors.testFlag(error))
            WriteLog(text(line));
    // The link gave its port up: nothing on the line can be answered any more. Handled once the
    // port's own notification is over, since whoever is told may close the link at once.
    if (m_link && !m_link->isConnected())
        QTimer::singleShot(0, &m_replyTimer, [this] { OnLineLost(); });
}

// Every command fails now instead of at the end of its time-out or late wait, and only then is
// the owner told, so it finds nothing left to wait for. A link closed or opened anew meanwhile
// is no longer the one lost.
void TDevice_VudaDoruzada::OnLineLost()
{
    if (!m_open || PortReady())
        return;
    if (m_lateWait)
        EndLateWait();
    if (m_inFlight)
        Settle();
    FailQueued();
    if (m_lineLost)
        m_lineLost();
}

// The instrument may send noise, or an earlier line, before its reply: drop one leading byte
// and judge the line again until it matches or is too short to.
bool TDevice_VudaDoruzada::CheckReply()
{
    const ReplyRule *rule = replyRuleFor(m_lastCommandWord.toLatin1());
    while (m_receiveBuffer.count() >= 2 && m_receiveBuffer.last() == kTerminator) {
        const QByteArrayView line = m_receiveBuffer.bytes().chopped(1);
        m_replyText = QString::fromLatin1(line);
        switch (judgeReply(rule, line)) {
        case ReplyVerdict::Valid:
            m_replyValid = true;
            return true;
        case ReplyVerdict::TooShort:
            m_replyValid = false;
            return true;
        case ReplyVerdict::NoMatch:
            if (!ShiftBuffer()) {
                m_replyValid = false;
                return true;
            }
            break;
        }
    }
    return false;
}

bool TDevice_VudaDoruzada::StartLog(const QString &folder)
{
    return m_log.start(folder);
}

bool TDevice_VudaDoruzada::WriteLog(const QString &text)
{
    return m_log.write(text);
}

bool TDevice_VudaDoruzada::WriteLog(const QString &text, QByteArrayView bytes)
{
    return m_log.write(text, bytes);
}

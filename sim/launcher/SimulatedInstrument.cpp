#include "sim/launcher/SimulatedInstrument.h"

#include "sim/SimProtocol.h"

#include <QDeadlineTimer>
#include <QDir>

#include <csignal>
#include <utility>

namespace {

constexpr int kStopTimeoutMs = 5000;

}

SimulatedInstrument::SimulatedInstrument(const QStringList &options, const QString &portName)
    : m_portName(portName)
    , m_options(options)
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { collectOutput(); });
}

SimulatedInstrument::~SimulatedInstrument()
{
    // Stops the process while the lists that collectOutput fills still exist; they are destroyed
    // before m_process, and the temporary directory after it.
    stop();
}

QString SimulatedInstrument::programPath()
{
    return QStringLiteral(ZO_SIM_PROGRAM);
}

QString SimulatedInstrument::writeDeliveredCalibration(const QString &folder)
{
    QProcess writer;
    writer.start(programPath(), {QStringLiteral("--write-calibration"), folder});
    if (!writer.waitForFinished(30000) || writer.exitCode() != 0)
        return {};
    const QStringList written = QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files);
    // Exactly one CSV file must be there, so a folder that already held another gives an empty
    // path.
    return written.size() == 1 ? QDir(folder).filePath(written.first()) : QString();
}

bool SimulatedInstrument::start(int timeoutMs)
{
    if (!m_directory.isValid())
        return false;
    QStringList arguments{QStringLiteral("--serial-dir"), m_directory.path(), QStringLiteral("--port"), m_portName,
                          QStringLiteral("--trace"), QStringLiteral("--trace-times"),
                          QStringLiteral("--hand-on-stdin")};
    arguments += m_options;
    m_process.start(programPath(), arguments);
    const QDeadlineTimer deadline(timeoutMs);
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    while (m_devicePaths.isEmpty() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    return !m_devicePaths.isEmpty();
}

int SimulatedInstrument::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.terminate();
    if (!m_process.waitForFinished(kStopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
        return -1;
    }
    collectOutput();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

bool SimulatedInstrument::moveByHand(int p1, int p2, int p3, int timeoutMs)
{
    const QString move = QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(sim::kWordHand)).arg(p1).arg(p2).arg(p3);
    const qsizetype before = m_exchange.size();
    typeOnStandardInput(move.toLatin1() + '\n');
    const QDeadlineTimer deadline(timeoutMs);
    while (m_exchange.indexOf(move, before) < 0 && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    return m_exchange.indexOf(move, before) >= 0;
}

void SimulatedInstrument::typeOnStandardInput(const QByteArray &bytes)
{
    m_process.write(bytes);
    m_process.waitForBytesWritten(kStopTimeoutMs);
}

void SimulatedInstrument::closeStandardInput()
{
    m_process.closeWriteChannel();
}

QString SimulatedInstrument::linkPath() const
{
    return m_directory.filePath(m_portName);
}

QString SimulatedInstrument::errorOutput()
{
    return QString::fromLocal8Bit(m_process.readAllStandardError());
}

bool SimulatedInstrument::unplug(int timeoutMs)
{
    const qsizetype before = m_unpluggedAtUs.size();
    if (m_process.state() != QProcess::Running || ::kill(static_cast<pid_t>(m_process.processId()), SIGUSR1) != 0)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (m_unpluggedAtUs.size() == before && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    return m_unpluggedAtUs.size() > before;
}

void SimulatedInstrument::collectOutput()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line.startsWith(sim::kTraceTime)) {
            m_nextAtUs = line.mid(qsizetype(sizeof sim::kTraceTime) - 1).toLongLong();
        } else if (line.startsWith(sim::kTraceReceived)) {
            m_commands += QString::fromLatin1(line.mid(qsizetype(sizeof sim::kTraceReceived) - 1));
            m_receivedAtUs += m_nextAtUs;
            m_exchange += QString::fromLatin1(line);
            m_exchangeAtUs += std::exchange(m_nextAtUs, 0);
        } else if (line.startsWith(sim::kTraceSent)) {
            m_exchange += QString::fromLatin1(line);
            m_exchangeAtUs += std::exchange(m_nextAtUs, 0);
        } else if (line.startsWith(sim::kTraceHand)) {
            m_exchange += QString::fromLatin1(line);
            m_exchangeAtUs += std::exchange(m_nextAtUs, 0);
        } else if (line == sim::kTraceUnplug) {
            m_unpluggedAtUs += std::exchange(m_nextAtUs, 0);
        } else if (line.startsWith(sim::kTraceOverlap)) {
            m_overlapCount = line.mid(qsizetype(sizeof sim::kTraceOverlap) - 1).split(' ').first().toInt();
        } else {
            m_devicePaths += QString::fromLocal8Bit(line);
        }
    }
}

void SimulatedInstrument::collectTracedOutput()
{
    // A zero timeout takes what is ready and ends the loop when nothing more is.
    while (m_process.state() == QProcess::Running && m_process.waitForReadyRead(0)) {
    }
    collectOutput();
}

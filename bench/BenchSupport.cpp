/*
 * Provides the waits and small helpers of the benchmark drivers. The waits run the calling
 * thread's event loop in short rounds, so sockets and timers living there keep working; answerTo
 * builds on waitFor.
 */
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace benchsupport {

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        // Tested after the condition, so even a time-out of 0 checks the condition once.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void idleFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

int optionValue(const QStringList &arguments, const QString &name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return fallback;
    // Text that is not a number converts to 0 and so becomes 1, as does a negative count.
    return std::max(1, arguments.at(at + 1).toInt());
}

quint16 freePort()
{
    // The program's server listens on every interface, so the port must be free on all of them.
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, which frees the port for the
    // caller but does not reserve it.
    return probe.listen(QHostAddress::Any, 0) ? probe.serverPort() : 0;
}

QByteArray answerTo(QTcpSocket &client, const QByteArray &request)
{
    QByteArray answer;
    client.write(request + '\r');
    client.flush();
    waitFor([&] {
        answer += client.readAll();
        return answer.endsWith('\r');
    }, kAnswerTimeoutMs);
    return answer.chopped(answer.endsWith('\r') ? 1 : 0);
}

QString sampleCalibrationFile()
{
    return QStringLiteral(ZO_SAMPLE_CALIBRATION);
}

}

// The settle time after a move, through the real main window and the simulated instrument at the
// pace of the real line: the program starts with --settle, and each remote SETC is answered once
// that long has passed after the instrument's confirmation. Measured from the moment the
// instrument's reply to the GO went out (its own trace) to the moment the client has the
// answer, both on the wall clock; what exceeds the settle time is the timer's lateness, the reply's
// way through the line and the answer's through the server. Goal: never less than the settle
// time, at most 2 ms more at p95.
//
//   settle_bench [--requests N] [--settle MS]
#include "app/Unit_FormMain.h"
#include "common/WallClock.h"
#include "sim/launcher/SimulatedInstrument.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kWarmUp = 5;
constexpr int kConnectTimeoutMs = 120000;
constexpr int kAnswerTimeoutMs = 30000;
constexpr double kLateGoalMs = 2.0;
// Two neighbouring cells, visited in turn so every request really moves the motors.
constexpr std::array<const char *, 2> kRequests{"SETC,500.0,10\r", "SETC,501.0,10\r"};

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

double at(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, std::size_t(fraction * double(values.size()))));
}

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// When the client had each answer, on the wall clock; empty on failure.
std::vector<std::int64_t> answerTimes(QTcpSocket &client, int requests)
{
    std::vector<std::int64_t> answeredAtUs;
    for (int i = 0; i < requests; ++i) {
        QByteArray answer;
        client.write(kRequests.at(std::size_t(i) % 2));
        client.flush();
        waitFor([&] {
            answer += client.readAll();
            return answer.endsWith('\r');
        }, kAnswerTimeoutMs);
        answeredAtUs.push_back(wallclock::nowUs());
        if (answer != "SETC OK\r") {
            std::fprintf(stderr, "SETC answered \"%s\"\n", answer.constData());
            return {};
        }
    }
    return answeredAtUs;
}

// Milliseconds from each GO's reply at the instrument to the client's answer; empty on failure.
std::vector<double> measure(SimulatedInstrument &instrument, int settleMs, int requests)
{
    QTemporaryDir data;
    const quint16 port = freePort();
    QFile settings(data.path() + QStringLiteral("/VudaDoruzada.ini"));
    if (port == 0 || !settings.open(QIODevice::WriteOnly))
        return {};
    settings.write("[Info]\r\nType=Zevurer-Oviv v1\r\n[ComPort]\r\nPortName=COM1\r\n[Remote]\r\nPortNum=" +
                   QByteArray::number(port) + "\r\n");
    settings.close();
    AppOptions options;
    options.dataDir = data.path();
    options.serialDir = instrument.serialDirectory();
    options.calibrationFile = QStringLiteral(ZO_SAMPLE_CALIBRATION);
    options.settleMs = settleMs;
    TForm_Main window(options);
    window.show();
    const auto *message = window.findChild<QLabel *>(QStringLiteral("Label_Message"));
    if (!waitFor([&] { return message->text() == QLatin1String("Device ready."); }, kConnectTimeoutMs)) {
        std::fprintf(stderr, "the program never reported the instrument ready\n");
        return {};
    }
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    if (!waitFor([&] { return window.IsRemoteControlActive(); }, kAnswerTimeoutMs))
        return {};
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);

    instrument.collectTracedOutput();
    const qsizetype before = instrument.exchange().size();
    const std::vector<std::int64_t> answeredAtUs = answerTimes(client, requests + kWarmUp);
    client.abort();
    window.close();
    if (answeredAtUs.empty())
        return {};
    instrument.collectTracedOutput();
    const QStringList lines = instrument.exchange().mid(before);
    const QList<qint64> times = instrument.exchangeAtUs().mid(before);
    std::vector<qint64> repliedAtUs;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QLatin1String("TX GO 3 ")))
            repliedAtUs.push_back(times.value(i));
    if (repliedAtUs.size() != answeredAtUs.size()) {
        std::fprintf(stderr, "%zu GO replies traced for %zu requests\n", repliedAtUs.size(), answeredAtUs.size());
        return {};
    }
    std::vector<double> afterReplyMs;
    for (std::size_t i = kWarmUp; i < answeredAtUs.size(); ++i)
        afterReplyMs.push_back(double(answeredAtUs[i] - repliedAtUs[i]) / 1000.0);
    return afterReplyMs;
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"requests", "SETC requests timed.", "n", "100"});
    parser.addOption({"settle", "Settle time in milliseconds.", "ms", "50"});
    parser.process(application);
    const int requests = std::max(1, parser.value("requests").toInt());
    const int settleMs = parser.value("settle").toInt();

    SimulatedInstrument instrument({QStringLiteral("--home-ms"), QStringLiteral("300")}, QStringLiteral("COM1"));
    if (!instrument.start()) {
        std::fprintf(stderr, "the simulated instrument did not start\n");
        return 1;
    }
    const std::vector<double> afterReplyMs = measure(instrument, settleMs, requests);
    if (afterReplyMs.empty())
        return 1;
    const double least = *std::min_element(afterReplyMs.begin(), afterReplyMs.end());
    const double late95 = at(afterReplyMs, 0.95) - settleMs;
    std::printf("SETC with a settle time of %d ms, %d requests against the paced simulator:\n"
                "  from the instrument's reply to the client's answer: min %.2f ms, median %.2f ms, p95 %.2f ms, "
                "max %.2f ms\n"
                "  p95 beyond the settle time: %+.2f ms (goal at most %+.1f ms, never below the settle time: %s)\n",
                settleMs, requests, least, at(afterReplyMs, 0.5), at(afterReplyMs, 0.95),
                *std::max_element(afterReplyMs.begin(), afterReplyMs.end()), late95, kLateGoalMs,
                late95 <= kLateGoalMs && least >= settleMs ? "within" : "MISSED");
    return 0;
}

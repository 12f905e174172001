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
#include "bench/BenchSupport.h"
#include "bench/ConnectedProgram.h"
#include "common/WallClock.h"
#include "sim/launcher/SimulatedInstrument.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace benchsupport;

namespace {

constexpr int kWarmUp = 5;
constexpr double kLateGoalMs = 2.0;
// Two neighbouring cells, visited in turn so every request really moves the motors.
constexpr std::array<const char *, 2> kRequests{"SETC,500.0,10", "SETC,501.0,10"};

// When the client had each answer, on the wall clock; empty on failure.
std::vector<std::int64_t> answerTimes(QTcpSocket &client, int requests)
{
    std::vector<std::int64_t> answeredAtUs;
    for (int i = 0; i < requests; ++i) {
        const QByteArray answer = answerTo(client, kRequests.at(std::size_t(i) % 2));
        answeredAtUs.push_back(wallclock::nowUs());
        if (answer != "SETC OK") {
            std::fprintf(stderr, "SETC answered \"%s\"\n", answer.constData());
            return {};
        }
    }
    return answeredAtUs;
}

// Milliseconds from each GO's reply at the instrument to the client's answer; empty on failure.
std::vector<double> measure(SimulatedInstrument &instrument, int settleMs, int requests)
{
    AppOptions options;
    options.settleMs = settleMs;
    const ConnectedProgram program(instrument, options, ConnectedProgram::Remote::OnFreePort);
    if (!program.ready()) {
        std::fprintf(stderr, "the program never reported the instrument ready\n");
        return {};
    }
    TForm_Main &window = program.window();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, program.remotePort());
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
    const double late95 = percentile(afterReplyMs, 0.95) - settleMs;
    std::printf("SETC with a settle time of %d ms, %d requests against the paced simulator:\n"
                "  from the instrument's reply to the client's answer: min %.2f ms, median %.2f ms, p95 %.2f ms, "
                "max %.2f ms\n"
                "  p95 beyond the settle time: %+.2f ms (goal at most %+.1f ms, never below the settle time: %s)\n",
                settleMs, requests, least, percentile(afterReplyMs, 0.5), percentile(afterReplyMs, 0.95),
                *std::max_element(afterReplyMs.begin(), afterReplyMs.end()), late95, kLateGoalMs,
                late95 <= kLateGoalMs && least >= settleMs ? "within" : "MISSED");
    return 0;
}

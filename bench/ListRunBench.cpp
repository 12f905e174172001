// A camera's step through a list of bands and a timed run's holds, through the real main window
// and the simulated instrument.
//
// Step: a remote STEP, from the client's write to its answer, against one direct GO exchange
// with the same instrument and the same positions, both at the pace of the real line. A STEP is
// exactly one GO exchange, so what the ratio adds beyond 1 is the server, the list and the
// record; goal 1.15 at most (median of the requests).
//
// Hold: a timed run of a list at each dwell, with a settle time, against the paced instrument
// with its motion time, between two bands some 60 ms of motion apart. The hold is measured where
// the instrument stands: from the moment its reply to one GO went out to the arrival of the next
// GO. A hold counted from anything earlier than the confirmation (the GO's sending, the move's
// start) shows as short by the move's time. Goal: never less than dwell + settle, at most 5 ms
// more at p95.
//
//   list_run_bench [--requests N] [--holds N] [--dwells 20,50,200] [--settle MS]
#include "app/Unit_FormMain.h"
#include "bench/BenchSupport.h"
#include "bench/ConnectedProgram.h"
#include "device/Unit_devicewaveselector.h"
#include "scan/BandListRun.h"
#include "sim/launcher/SimulatedInstrument.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLocale>
#include <QTcpSocket>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

using namespace benchsupport;

namespace {

constexpr int kWarmUp = 5;
constexpr double kRatioGoal = 1.15;
constexpr double kLateGoalMs = 5.0;
// Two neighbouring cells, visited in turn so every step really moves the motors.
constexpr std::array<double, 2> kCwls{500.0, 501.0};
// Two cells whose moves take the motors some 60 ms, so a hold begun before the confirmation shows.
constexpr std::array<double, 2> kHoldCwls{500.0, 550.0};
constexpr double kFwhm = 10.0;

struct StepFigures {
    std::vector<double> stepMs;
    std::array<std::array<int, 3>, 2> positions{};
};

// Milliseconds of each STEP, from the client's write to the end of its answer; empty on failure.
StepFigures measureSteps(SimulatedInstrument &instrument, int requests)
{
    StepFigures figures;
    ConnectedProgram program(instrument, {}, ConnectedProgram::Remote::OnFreePort);
    if (!program.ready()) {
        std::fprintf(stderr, "the program never reported the instrument ready\n");
        return figures;
    }
    const CalibrationTable &table = program.window().Session().Calibration();
    for (std::size_t i = 0; i < kCwls.size(); ++i) {
        const CalibrationCell *cell = table.cellAt(kCwls[i], kFwhm);
        if (!cell)
            return figures;
        figures.positions[i] = {cell->position1, cell->position2, cell->position3};
    }
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, program.remotePort());
    if (!waitFor([&] { return program.window().IsRemoteControlActive(); }, kAnswerTimeoutMs))
        return figures;
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    answerTo(client, "LCLR");
    for (int i = 0; i < requests + kWarmUp; ++i)
        if (!answerTo(client, "LADC," + QByteArray::number(kCwls[std::size_t(i) % 2], 'f', 1) + ",10").startsWith("LADC OK"))
            return figures;
    QElapsedTimer clock;
    for (int i = -kWarmUp; i < requests; ++i) {
        clock.start();
        const QByteArray answer = answerTo(client, "STEP");
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!answer.startsWith("STEP OK,")) {
            std::fprintf(stderr, "STEP answered \"%s\"\n", answer.constData());
            figures.stepMs.clear();
            return figures;
        }
        if (i >= 0)
            figures.stepMs.push_back(ms);
    }
    client.abort();
    program.window().close();
    return figures;
}

std::vector<double> measureDirectGo(SimulatedInstrument &instrument, const StepFigures &steps, int exchanges)
{
    std::vector<double> goMs;
    TDevice_VudaDoruzada device{PortLocator(instrument.serialDirectory())};
    if (!device.Open(instrument.portName()))
        return goMs;
    QElapsedTimer clock;
    for (int i = -kWarmUp; i < exchanges; ++i) {
        const std::array<int, 3> &p = steps.positions[std::size_t(i + kWarmUp) % 2];
        std::optional<bool> done;
        clock.start();
        device.Go(p[0], p[1], p[2], [&](bool succeeded) { done = succeeded; });
        waitFor([&] { return done.has_value(); }, kAnswerTimeoutMs);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!done.value_or(false))
            return {};
        if (i >= 0)
            goMs.push_back(ms);
    }
    device.Close();
    return goMs;
}

// The holds of one timed run at the instrument, from its reply to a GO to the next GO, in ms.
std::vector<double> measureHolds(ConnectedProgram &program, SimulatedInstrument &instrument, int dwellMs,
                                 int settleMs, int holds)
{
    BandListRun &run = program.window().ListRun();
    run.clear(MoveSource::Operator);
    for (int i = 0; i <= holds; ++i)
        run.add(MoveSource::Operator, InputMode::CwlFwhm, QString::number(kHoldCwls[std::size_t(i) % 2], 'f', 1),
                QStringLiteral("10"), QString::number(dwellMs / 1000.0, 'f', 3));
    run.setSettle(QString::number(settleMs));
    instrument.collectTracedOutput();
    const qsizetype before = instrument.exchange().size();
    run.run(MoveSource::Operator, [](const ListStepOutcome &) {});
    waitFor([&] { return !run.isRunning(); }, (holds + 2) * (dwellMs + settleMs + 500) + 10000);
    instrument.collectTracedOutput();
    const QStringList lines = instrument.exchange().mid(before);
    const QList<qint64> times = instrument.exchangeAtUs().mid(before);
    std::vector<double> intervals;
    // No moment since 1970 is 0: none while no reply to a GO waits for the next GO.
    qint64 repliedAtUs = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("TX GO 3 "))) {
            repliedAtUs = times.value(i);
        } else if (lines[i].startsWith(QLatin1String("RX GO 3 ")) && repliedAtUs != 0) {
            intervals.push_back(double(times.value(i) - repliedAtUs) / 1000.0);
            repliedAtUs = 0;
        }
    }
    return intervals;
}

std::vector<int> parseDwells(const QString &list)
{
    std::vector<int> dwells;
    for (const QString &item : list.split(u',', Qt::SkipEmptyParts))
        dwells.push_back(item.toInt());
    return dwells;
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale::c());
    QCommandLineParser parser;
    parser.addOption({"requests", "STEP requests timed.", "n", "100"});
    parser.addOption({"holds", "Holds measured per dwell.", "n", "40"});
    parser.addOption({"dwells", "Dwells in milliseconds, comma-separated.", "list", "20,50,200"});
    parser.addOption({"settle", "Settle time in milliseconds.", "ms", "10"});
    parser.process(application);
    const int requests = std::max(1, parser.value("requests").toInt());
    const int holds = std::max(1, parser.value("holds").toInt());
    const int settleMs = parser.value("settle").toInt();

    {
        SimulatedInstrument instrument({QStringLiteral("--home-ms"), QStringLiteral("300")}, QStringLiteral("COM1"));
        if (!instrument.start()) {
            std::fprintf(stderr, "the simulated instrument did not start\n");
            return 1;
        }
        const StepFigures steps = measureSteps(instrument, requests);
        const std::vector<double> goMs = steps.stepMs.empty() ? std::vector<double>{} : measureDirectGo(instrument, steps, requests);
        if (steps.stepMs.empty() || goMs.empty())
            return 1;
        const double ratio = percentile(steps.stepMs, 0.5) / percentile(goMs, 0.5);
        std::printf("STEP round trip through the main window, %d requests against the paced simulator:\n"
                    "  median %.2f ms, p95 %.2f ms\n"
                    "Direct GO exchange to the same positions: median %.2f ms\n"
                    "Ratio STEP / GO: %.3f (goal %.2f: %s)\n",
                    requests, percentile(steps.stepMs, 0.5), percentile(steps.stepMs, 0.95), percentile(goMs, 0.5),
                    ratio, kRatioGoal, ratio <= kRatioGoal ? "within" : "EXCEEDED");
    }

    SimulatedInstrument instrument({QStringLiteral("--home-ms"), QStringLiteral("300")}, QStringLiteral("COM1"));
    if (!instrument.start())
        return 1;
    ConnectedProgram program(instrument, {}, ConnectedProgram::Remote::OnFreePort);
    if (!program.ready())
        return 1;
    std::printf("Timed run, from the instrument's reply to the next GO at the paced instrument, settle %d ms, "
                "%d holds per dwell:\n",
                settleMs, holds);
    std::printf("%-8s %9s %9s %9s %9s %10s  %s\n", "dwell", "wanted", "best", "median", "p95", "late p95",
                "(goal: best >= wanted, p95 <= wanted + 5 ms)");
    for (const int dwellMs : parseDwells(parser.value("dwells"))) {
        const std::vector<double> intervals = measureHolds(program, instrument, dwellMs, settleMs, holds);
        if (int(intervals.size()) != holds) {
            std::fprintf(stderr, "the run of dwell %d ms made %zu holds\n", dwellMs, intervals.size());
            return 1;
        }
        const double wanted = dwellMs + settleMs;
        const double best = percentile(intervals, 0.0);
        const double p95 = percentile(intervals, 0.95);
        std::printf("%5d ms %6.1f ms %6.2f ms %6.2f ms %6.2f ms %7.2f ms  %s\n", dwellMs, wanted, best,
                    percentile(intervals, 0.5), p95, p95 - wanted,
                    best >= wanted && p95 <= wanted + kLateGoalMs ? "within" : "MISSED");
    }
    program.window().close();
    // The figures are for reading (a loaded machine stretches them); a lost step is a failure.
    return 0;
}

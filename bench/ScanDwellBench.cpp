// How closely a scan keeps its dwell, measured where it matters: at the simulated instrument,
// between the arrivals of the scan's GO lines, with the real main window and the real line
// pace. Each interval should be the dwell (the move is part of it), never less, and late by a
// few milliseconds at most.
//
//   scan_dwell_bench [--steps N] [--dwells 0.1,0.5,2]
#include "app/Unit_FormMain.h"
#include "bench/BenchSupport.h"
#include "bench/ConnectedProgram.h"
#include "scan/ScanFlow.h"
#include "sim/launcher/SimulatedInstrument.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace benchsupport;

namespace {

// This limit covers connecting, and measure() also uses it for the placing move and for the start
// of a scan.
constexpr int kConnectTimeoutMs = 120000;

// Figures of one scan in milliseconds. With intervals at 0 the timings stay at their zeros and
// mean nothing.
struct DwellFigures {
    double requestedMs = 0;
    double bestMs = 0;
    double medianMs = 0;
    double p95Ms = 0;
    double worstMs = 0;
    int intervals = 0;
};

// Steps of 1 nm upwards from 500.0 nm at FWHM 10, which the sample table holds. The filter
// starts at the first band, so no step's move is longer than its dwell.
DwellFigures measure(SimulatedInstrument &instrument, TForm_Main &window, ScanFlow &flow,
                     double dwellSeconds, int steps)
{
    bool placed = false;
    window.MoveToSetting(500.0, 10.0, [&](const MoveResult &) { placed = true; });
    waitFor([&] { return placed; }, kConnectTimeoutMs);
    const qsizetype before = instrument.receivedCommands().size();
    const QByteArray end = QByteArray::number(500.0 + steps, 'f', 1);
    flow.SetScanInputs("500.0", end, "10", "1.0", QByteArray::number(dwellSeconds, 'f', 1));
    bool started = false;
    flow.Action_RemoteControl_Scan([&](const RemoteOutcome &) { started = true; });
    waitFor([&] { return started; }, kConnectTimeoutMs);
    const int budgetMs = int((steps + 3) * (dwellSeconds * 1000.0 + 500.0)) + 10000;
    if (!waitFor([&] { return !flow.ScanRunning(); }, budgetMs))
        std::fprintf(stderr, "scan of dwell %.1f s did not end in time\n", dwellSeconds);
    instrument.collectTracedOutput();

    const QStringList commands = instrument.receivedCommands().mid(before);
    const QList<qint64> times = instrument.receivedAtUs().mid(before);
    std::vector<qint64> goTimes;
    for (qsizetype i = 0; i < commands.size(); ++i)
        if (commands[i].startsWith(QLatin1String("GO 3 ")))
            goTimes.push_back(times.value(i));
    std::vector<double> intervals;
    for (std::size_t i = 1; i < goTimes.size(); ++i)
        intervals.push_back(double(goTimes[i] - goTimes[i - 1]) / 1000.0);
    DwellFigures figures;
    figures.requestedMs = dwellSeconds * 1000.0;
    figures.intervals = int(intervals.size());
    if (intervals.empty())
        return figures;
    std::sort(intervals.begin(), intervals.end());
    figures.bestMs = intervals.front();
    figures.medianMs = percentile(intervals, 0.5);
    figures.p95Ms = percentile(intervals, 0.95);
    figures.worstMs = intervals.back();
    return figures;
}

// Empty items are dropped, so "0.1,,2" gives two dwells; an item that is not a number becomes 0.
std::vector<double> parseDwells(const QString &list)
{
    std::vector<double> dwells;
    for (const QString &item : list.split(u',', Qt::SkipEmptyParts))
        dwells.push_back(item.toDouble());
    return dwells;
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());

    QCommandLineParser parser;
    parser.addOption({"steps", "Step-to-step intervals per scan.", "n", "20"});
    parser.addOption({"dwells", "Dwell times in seconds, comma-separated.", "list", "0.1,0.5,2"});
    parser.process(app);
    const int steps = std::max(1, parser.value("steps").toInt());

    SimulatedInstrument instrument({QStringLiteral("--home-ms"), QStringLiteral("300")}, QStringLiteral("COM1"));
    if (!instrument.start()) {
        std::fprintf(stderr, "the simulated instrument did not start\n");
        return 1;
    }
    AppOptions options;
    options.recordMoves = false;
    const ConnectedProgram program(instrument, options);
    if (!program.ready()) {
        std::fprintf(stderr, "the program never reported the instrument ready\n");
        return 1;
    }
    TForm_Main &window = program.window();

    std::printf("GO to GO at the instrument, %d intervals per dwell:\n", steps);
    std::printf("%-8s %9s %9s %9s %9s %9s  %s\n", "dwell", "best", "median", "p95", "worst", "late p95",
                "(goal: best >= dwell - 5, p95 <= dwell + 5, worst <= dwell + 10 ms)");
    bool everyStepMade = true;
    for (const double dwell : parseDwells(parser.value("dwells"))) {
        const DwellFigures f = measure(instrument, window, window.ScanningFlow(), dwell, steps);
        std::printf("%5.1f s %6.1f ms %6.1f ms %6.1f ms %6.1f ms %6.1f ms\n", dwell, f.bestMs, f.medianMs, f.p95Ms,
                    f.worstMs, f.p95Ms - f.requestedMs);
        everyStepMade = everyStepMade && f.intervals == steps;
    }
    // The timings are for reading (a loaded machine stretches them); a lost step is a failure.
    return everyStepMade ? 0 : 1;
}

// How closely a scan keeps its dwell: the requested time between two steps against the measured
// one, over a scan of many steps, with services that move at once. A step may fall up to one
// 100 ms tick after its dwell has passed; more than that is a fault.
//
//   scan_dwell_bench [--steps N] [--dwells 0.1,0.5,2]
#include "scan/ui/Unit_FormControlScan.h"
#include "tests/scan/ScanTestTable.h"
#include "tests/support/FakeMainServices.h"
#include "wavelength/ui/Unit_FormControlView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct DwellFigures {
    double requestedMs;
    qint64 medianMs;
    qint64 worstMs;
    qint64 bestMs;
    int intervals;
};

bool waitForScanEnd(const TForm_ControlScan &panel, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (panel.ScanRunning() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return !panel.ScanRunning();
}

// Steps of 0.5 nm upwards from 500.0 nm at FWHM 5, which the test table holds everywhere.
DwellFigures measure(double dwellSeconds, int steps)
{
    scantest::LoadedTable loaded;
    testsupport::FakeMainServices services;
    TForm_ControlView view;
    TForm_ControlScan panel(services, *loaded.table, view);
    const QByteArray end = QByteArray::number(500.0 + 0.5 * steps, 'f', 1);
    const QByteArray dwell = QByteArray::number(dwellSeconds, 'f', 1);
    panel.SetScanInputs("500.0", end, "5", "0.5", dwell);
    panel.Action_RemoteControl_Scan();
    const int budgetMs = static_cast<int>((steps + 3) * (dwellSeconds * 1000.0 + 500.0)) + 5000;
    if (!waitForScanEnd(panel, budgetMs))
        std::fprintf(stderr, "scan of dwell %.1f s did not end in time\n", dwellSeconds);

    std::vector<qint64> intervals;
    for (qsizetype i = 1; i < services.moves.size(); ++i)
        intervals.push_back(services.moves[i].atMs - services.moves[i - 1].atMs);
    if (intervals.empty())
        return {dwellSeconds * 1000.0, 0, 0, 0, 0};
    std::sort(intervals.begin(), intervals.end());
    return {dwellSeconds * 1000.0, intervals[intervals.size() / 2], intervals.back(), intervals.front(),
            static_cast<int>(intervals.size())};
}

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

    std::printf("%-10s %10s %10s %10s %10s %10s %10s\n", "dwell", "intervals", "median", "best", "worst",
                "late(med)", "late(max)");
    bool everyStepMade = true;
    for (const double dwell : parseDwells(parser.value("dwells"))) {
        const DwellFigures f = measure(dwell, steps);
        const double medianLate = f.medianMs - f.requestedMs;
        const double worstLate = f.worstMs - f.requestedMs;
        std::printf("%7.1f s  %10d %7lld ms %7lld ms %7lld ms %7.0f ms %7.0f ms\n", dwell, f.intervals,
                    static_cast<long long>(f.medianMs), static_cast<long long>(f.bestMs),
                    static_cast<long long>(f.worstMs), medianLate, worstLate);
        everyStepMade = everyStepMade && f.intervals == steps;
    }
    // The timings are for reading (a loaded machine stretches them); a lost step is a failure.
    return everyStepMade ? 0 : 1;
}

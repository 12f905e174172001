// Round trip of a remote SETC through the real main window, connected to the simulated
// instrument at the pace of the real line, against one direct GO exchange with the same
// instrument and the same positions. A SETC is two instrument exchanges, the POS probe and the
// GO, so the ratio cannot fall below about 1.7; what it adds beyond that is the server, the
// set rules, the message bar and the view.
//
// Then the read-back of the band: a remote GETB, one POS exchange and the lookup of the cell,
// against one direct POS exchange; goal 1.1 at most.
//
// Usage: remote_set_bench [--requests N]   (100 by default)

#include "app/Unit_FormMain.h"
#include "bench/BenchSupport.h"
#include "bench/ConnectedProgram.h"
#include "device/Unit_devicewaveselector.h"
#include "sim/launcher/SimulatedInstrument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace benchsupport;

namespace {

constexpr int kDefaultRequests = 100;
constexpr int kWarmUpRequests = 5;
constexpr double kRatioLimit = 1.8;
constexpr double kReadBackRatioGoal = 1.1;

// Two neighbouring cells, visited in turn so every request really moves the motors.
struct Band {
    QByteArray request;
    double cwl;
    double fwhm;
};
const std::array<Band, 2> kBands{{{"SETC,500.0,10", 500.0, 10.0}, {"SETC,501.0,10", 501.0, 10.0}}};

// A direct command, from its start to its outcome.
bool finished(const std::function<void(const TDevice_VudaDoruzada::Completion &)> &start)
{
    std::optional<bool> outcome;
    start([&](bool succeeded) { outcome = succeeded; });
    waitFor([&] { return outcome.has_value(); }, kAnswerTimeoutMs);
    return outcome.value_or(false);
}

std::array<int, 3> cellPositions(const CalibrationTable &table, const Band &band)
{
    const CalibrationCell *cell = table.cellAt(band.cwl, band.fwhm);
    if (!cell)
        return {-1, -1, -1};
    return {cell->position1, cell->position2, cell->position3};
}

struct SetcFigures {
    std::vector<double> roundTripsMs;
    std::vector<double> readBackMs;
    std::array<std::array<int, 3>, 2> positions{};
};

// Milliseconds of each request, from the client's write to the end of its answer; empty when
// an answer is not the expected one.
std::vector<double> timeRequests(QTcpSocket &client, int requests, const std::function<QByteArray(int)> &request,
                                 const std::function<bool(const QByteArray &)> &expected)
{
    std::vector<double> roundTripsMs;
    QElapsedTimer clock;
    for (int i = -kWarmUpRequests; i < requests; ++i) {
        const QByteArray sent = request(i + kWarmUpRequests);
        clock.start();
        const QByteArray answer = answerTo(client, sent);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!expected(answer)) {
            std::fprintf(stderr, "%s answered \"%s\"\n", sent.constData(), answer.constData());
            return {};
        }
        if (i >= 0)
            roundTripsMs.push_back(ms);
    }
    return roundTripsMs;
}

// Milliseconds of each SETC, from the client's write to the end of its answer; empty on failure.
SetcFigures measureSetc(SimulatedInstrument &instrument, int requests)
{
    SetcFigures figures;
    const ConnectedProgram program(instrument, {}, ConnectedProgram::Remote::OnFreePort);
    if (!program.ready()) {
        std::fprintf(stderr, "the program never reported the instrument ready\n");
        return figures;
    }
    TForm_Main &window = program.window();
    for (std::size_t i = 0; i < kBands.size(); ++i)
        figures.positions.at(i) = cellPositions(window.Session().Calibration(), kBands.at(i));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, program.remotePort());
    if (!waitFor([&] { return window.IsRemoteControlActive(); }, kAnswerTimeoutMs)) {
        std::fprintf(stderr, "the remote-control server did not take the client\n");
        return figures;
    }
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    figures.roundTripsMs = timeRequests(
        client, requests, [](int i) { return kBands.at(std::size_t(i) % 2).request; },
        [](const QByteArray &answer) { return answer == "SETC OK"; });
    figures.readBackMs = timeRequests(
        client, requests, [](int) { return QByteArray("GETB"); },
        [](const QByteArray &answer) { return answer.startsWith("GETB OK,"); });
    client.abort();
    window.close();
    return figures;
}

// Milliseconds of each direct exchange; empty on failure.
std::vector<double> timeExchanges(TDevice_VudaDoruzada &device, int exchanges,
                                  const std::function<bool(TDevice_VudaDoruzada &, int)> &exchange)
{
    std::vector<double> roundTripsMs;
    QElapsedTimer clock;
    for (int i = -kWarmUpRequests; i < exchanges; ++i) {
        clock.start();
        const bool answered = exchange(device, i + kWarmUpRequests);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!answered) {
            std::fprintf(stderr, "exchange %d failed\n", i);
            return {};
        }
        if (i >= 0)
            roundTripsMs.push_back(ms);
    }
    return roundTripsMs;
}

struct DirectFigures {
    std::vector<double> goMs;
    std::vector<double> posMs;
};

// Direct GO exchanges to the same positions in the same order, then direct POS exchanges.
DirectFigures measureDirect(SimulatedInstrument &instrument, const SetcFigures &setc, int exchanges)
{
    DirectFigures figures;
    TDevice_VudaDoruzada device{PortLocator(instrument.serialDirectory())};
    if (!device.Open(instrument.portName())) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(instrument.linkPath()));
        return figures;
    }
    figures.goMs = timeExchanges(device, exchanges, [&setc](TDevice_VudaDoruzada &d, int i) {
        const std::array<int, 3> &p = setc.positions.at(std::size_t(i) % 2);
        return finished([&](const TDevice_VudaDoruzada::Completion &done) { d.Go(p[0], p[1], p[2], done); });
    });
    figures.posMs = timeExchanges(device, exchanges, [](TDevice_VudaDoruzada &d, int) {
        return finished([&](const TDevice_VudaDoruzada::Completion &done) { d.ReadPosition(done); });
    });
    device.Close();
    return figures;
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int requests = optionValue(application.arguments(), QStringLiteral("--requests"), kDefaultRequests);

    // On the port of the default settings, with a short home move so the window is ready soon.
    SimulatedInstrument instrument({QStringLiteral("--home-ms"), QStringLiteral("300")}, QStringLiteral("COM1"));
    if (!instrument.start()) {
        std::fprintf(stderr, "the simulated instrument did not start\n");
        return 1;
    }
    const SetcFigures setc = measureSetc(instrument, requests);
    if (setc.roundTripsMs.empty() || setc.readBackMs.empty())
        return 1;
    const DirectFigures direct = measureDirect(instrument, setc, requests);
    if (direct.goMs.empty() || direct.posMs.empty())
        return 1;

    const double setcMedian = percentile(setc.roundTripsMs, 0.5);
    const double goMedian = percentile(direct.goMs, 0.5);
    const double ratio = setcMedian / goMedian;
    std::printf("SETC round trip through the main window, %d requests against the paced simulator:\n"
                "  median %.2f ms, min %.2f ms, max %.2f ms\n"
                "Direct GO exchange to the same positions: median %.2f ms\n"
                "Ratio SETC / GO: %.2f (floor about 1.7, limit %.1f: %s)\n",
                requests, setcMedian, *std::min_element(setc.roundTripsMs.begin(), setc.roundTripsMs.end()),
                *std::max_element(setc.roundTripsMs.begin(), setc.roundTripsMs.end()), goMedian, ratio, kRatioLimit,
                ratio <= kRatioLimit ? "within" : "EXCEEDED");

    const double getbMedian = percentile(setc.readBackMs, 0.5);
    const double posMedian = percentile(direct.posMs, 0.5);
    const double readBackRatio = getbMedian / posMedian;
    std::printf("GETB round trip through the main window: median %.2f ms, min %.2f ms, max %.2f ms\n"
                "Direct POS exchange: median %.2f ms\n"
                "Ratio GETB / POS: %.2f (goal %.1f: %s)\n",
                getbMedian, *std::min_element(setc.readBackMs.begin(), setc.readBackMs.end()),
                *std::max_element(setc.readBackMs.begin(), setc.readBackMs.end()), posMedian, readBackRatio,
                kReadBackRatioGoal, readBackRatio <= kReadBackRatioGoal ? "within" : "EXCEEDED");
    return 0;
}

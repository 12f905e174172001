// Round trip of ReadPosition against the simulated instrument at the pace of the real line.
// The floor is the wire time of "POS 3" and its 21-byte reply at 38400 baud 8N1; a wait that
// ends on the reply stays within a millisecond of it, one that sleeps in fixed steps does not.
//
// Usage: device_roundtrip_bench [--exchanges N]   (300 by default)

#include "device/Unit_devicewaveselector.h"
#include "sim/launcher/SimulatedInstrument.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kDefaultExchanges = 300;
constexpr int kWarmUpExchanges = 10;
// Four-digit positions make the reply "POS 3 1234 2345 3456" and its carriage return: 21 bytes.
constexpr char kPositions[] = "1234,2345,3456";
constexpr double kWireMs = (6 + 21) * 10 * 1000.0 / 38400.0;

int exchangesAsked(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--exchanges"));
    if (at < 0 || at + 1 >= arguments.size())
        return kDefaultExchanges;
    return std::max(1, arguments.at(at + 1).toInt());
}

double percentile(const std::vector<double> &sorted, double fraction)
{
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted.at(index);
}

}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int exchanges = exchangesAsked(application.arguments());

    SimulatedInstrument instrument({QStringLiteral("--positions"), QString::fromLatin1(kPositions)});
    if (!instrument.start()) {
        std::fprintf(stderr, "the simulated instrument did not start\n");
        return 1;
    }
    TDevice_VudaDoruzada device(PortLocator(instrument.serialDirectory()));
    if (!device.Open(instrument.portName())) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(instrument.linkPath()));
        return 1;
    }

    std::vector<double> roundTripsMs;
    roundTripsMs.reserve(static_cast<std::size_t>(exchanges));
    QElapsedTimer clock;
    for (int i = -kWarmUpExchanges; i < exchanges; ++i) {
        clock.start();
        std::optional<bool> outcome;
        device.ReadPosition([&](bool succeeded) { outcome = succeeded; });
        while (!outcome)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const bool answered = *outcome;
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (!answered) {
            std::fprintf(stderr, "exchange %d failed\n", i);
            return 1;
        }
        if (i >= 0)
            roundTripsMs.push_back(ms);
    }
    std::sort(roundTripsMs.begin(), roundTripsMs.end());
    std::printf("ReadPosition round trip, %d exchanges against the paced simulator:\n"
                "  median %.2f ms, p95 %.2f ms, min %.2f ms, max %.2f ms (wire time %.2f ms)\n",
                exchanges, percentile(roundTripsMs, 0.5), percentile(roundTripsMs, 0.95), roundTripsMs.front(),
                roundTripsMs.back(), kWireMs);
    return 0;
}

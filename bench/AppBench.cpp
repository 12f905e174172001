// The application against the simulated instrument at the pace of the real line:
// - the time from the window's creation to "Device ready.", less the five seconds the
//   instrument is given to settle after it was identified (measured in this process);
// - the resident memory and the CPU time of the real program while it idles connected, and
//   after the instrument went away (the pseudo-terminal's far side closed, as an unplugged
//   adapter), read from /proc.
//
// Usage: app_bench [--connections N] [--idle-seconds S]   (3 and 10 by default)

#include "bench/BenchSupport.h"
#include "bench/ConnectedProgram.h"
#include "sim/launcher/SimulatedInstrument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <unistd.h>

#include <cstdio>
#include <vector>

using namespace benchsupport;

namespace {

constexpr int kSettleWaitMs = 5000;
constexpr int kFirstTickMs = 1000;
constexpr int kSimulatorHomeMs = 3000;
constexpr int kConnectTimeoutMs = 120000;

// Milliseconds from the window's creation to "Device ready.", or -1.
qint64 connectOnce()
{
    // On the port of the default settings, so the first timer tick finds it.
    SimulatedInstrument instrument({}, QStringLiteral("COM1"));
    if (!instrument.start())
        return -1;
    QElapsedTimer clock;
    clock.start();
    const ConnectedProgram program(instrument);
    if (!program.ready())
        return -1;
    return clock.elapsed();
}

struct ProcessUse {
    long residentKb = 0;
    double cpuSeconds = 0;
};

ProcessUse processUse(qint64 pid)
{
    ProcessUse use;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                use.residentKb = line.mid(6).trimmed().split(' ').first().toLong();
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The fields after the command name, which is in parentheses and may hold blanks.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            use.cpuSeconds = double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return use;
}

// CPU share of one core over the given time.
double cpuShare(qint64 pid, int seconds)
{
    const double before = processUse(pid).cpuSeconds;
    idleFor(seconds * 1000);
    return 100.0 * (processUse(pid).cpuSeconds - before) / seconds;
}

int measureProgram(const QString &calibrationFile, int idleSeconds)
{
    SimulatedInstrument instrument;
    QTemporaryDir data;
    if (!instrument.start()) {
        std::fprintf(stderr, "the simulated instrument did not start\n");
        return 1;
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZO_APP_PROGRAM), {"--data-dir", data.path(), "--serial-dir", instrument.serialDirectory(),
                                                   "--calibration-file", calibrationFile});
    if (!program.waitForStarted(30000) ||
        !waitFor([&] { return instrument.receivedCommands().contains(QLatin1String("HOME 3")); }, kConnectTimeoutMs)) {
        std::fprintf(stderr, "the program did not connect\n");
        return 1;
    }
    idleFor(kSimulatorHomeMs + 2000);
    const qint64 pid = program.processId();
    const long idleResident = processUse(pid).residentKb;
    const double idleCpu = cpuShare(pid, idleSeconds);

    instrument.stop();
    idleFor(2000);
    const double unpluggedCpu = cpuShare(pid, idleSeconds);

    QElapsedTimer closing;
    closing.start();
    program.terminate();
    program.waitForFinished(30000);
    std::printf("Program idle and connected: resident %ld kB, CPU %.2f %% of one core over %d s\n", idleResident,
                idleCpu, idleSeconds);
    std::printf("After the instrument went away: CPU %.2f %% of one core over %d s\n", unpluggedCpu, idleSeconds);
    std::printf("SIGTERM to exit: %lld ms (the close waits 2 s for pending events)\n",
                static_cast<long long>(closing.elapsed()));
    return 0;
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int connections = optionValue(application.arguments(), QStringLiteral("--connections"), 3);
    const int idleSeconds = optionValue(application.arguments(), QStringLiteral("--idle-seconds"), 10);
    const QString calibrationFile = sampleCalibrationFile();

    std::vector<qint64> readyMs;
    for (int i = 0; i < connections; ++i) {
        const qint64 ms = connectOnce();
        if (ms < 0) {
            std::fprintf(stderr, "connection %d never reported the instrument ready\n", i + 1);
            return 1;
        }
        readyMs.push_back(ms);
    }
    const qint64 median = percentile(readyMs, 0.5);
    std::printf("Start to \"Device ready.\", %d connections: median %lld ms, less the %d ms settle wait %lld ms\n"
                "  (of which the first timer tick %d ms and the simulator's home move %d ms; the rest %lld ms)\n",
                connections, static_cast<long long>(median), kSettleWaitMs,
                static_cast<long long>(median - kSettleWaitMs), kFirstTickMs, kSimulatorHomeMs,
                static_cast<long long>(median - kSettleWaitMs - kFirstTickMs - kSimulatorHomeMs));
    return measureProgram(calibrationFile, idleSeconds);
}

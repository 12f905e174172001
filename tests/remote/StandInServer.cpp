// The remote-control server with stand-in panels, for the Python client's test and the
// round-trip benchmark: a band is accepted when both values are numbers, and a scan runs for
// its steps times its dwell, then reports success.
//
// Usage: remote_standin_server [--port N]   (a free port by default); prints "PORT <n>" once
// it listens.

#include "remote/RemoteServer.h"
#include "tests/remote/RemoteDoubles.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

quint16 portAsked(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--port"));
    return at < 0 || at + 1 >= arguments.size() ? 0 : quint16(arguments.at(at + 1).toUInt());
}

bool isNumber(const QByteArray &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

void acceptNumericBands(RemoteDoubles &doubles)
{
    doubles.setFlow.onGo = [&doubles] {
        FakeSetFlow &panel = doubles.setFlow;
        const bool cwlFwhm = panel.mode == InputMode::CwlFwhm;
        if (!isNumber(panel.text1))
            doubles.setFlow.makes(cwlFwhm ? "SETC FAIL" : "SETR FAIL", cwlFwhm ? "ERRSE01" : "ERRSE11",
                                              cwlFwhm ? "[CWL] value is invalid." : "[SW] value is invalid.");
        else if (!isNumber(panel.text2))
            doubles.setFlow.makes(cwlFwhm ? "SETC FAIL" : "SETR FAIL", cwlFwhm ? "ERRSE02" : "ERRSE12",
                                              cwlFwhm ? "[FWHM] value is invalid." : "[LW] value is invalid.");
        else
            doubles.setFlow.makes(cwlFwhm ? "SETC OK" : "SETR OK", {}, {});
    };
}

void runTimedScans(RemoteDoubles &doubles)
{
    // A stopped scan's timer must not report the end of a later one.
    auto scanNumber = std::make_shared<int>(0);
    doubles.scanFlow.onScan = [&doubles, scanNumber] {
        const QList<QByteArray> &in = doubles.scanFlow.inputs;
        const double step = in.at(3).toDouble();
        if (step <= 0) {
            doubles.scanFlow.makes("SCAN FAIL", "ERRSC13", "[STEP] must be positive.");
            return;
        }
        const double steps = std::floor(std::abs(in.at(1).toDouble() - in.at(0).toDouble()) / step) + 1;
        const int durationMs = int(steps * in.at(4).toDouble() * 1000);
        const int thisScan = ++*scanNumber;
        doubles.scanFlow.running = true;
        doubles.scanFlow.makes("SCAN OK", {}, {});
        QTimer::singleShot(durationMs, [&doubles, scanNumber, thisScan] {
            if (doubles.scanFlow.running && thisScan == *scanNumber)
                doubles.scanFlow.finishScan();
        });
    };
}

}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    RemoteDoubles doubles;
    acceptNumericBands(doubles);
    runTimedScans(doubles);

    RemoteServer server(doubles.mainWindow, doubles.setFlow, doubles.scanFlow, doubles.scanFlow);
    server.setPort(portAsked(application.arguments()));
    server.Action_RemoteServerStart();
    if (server.listeningPort() == 0) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::printf("PORT %u\n", unsigned(server.listeningPort()));
    std::fflush(stdout);
    return application.exec();
}

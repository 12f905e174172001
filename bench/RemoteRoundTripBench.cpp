// Round trip of VER through a real TCP connection to the remote-control server, run as its own
// process with stand-in panels: what the server adds to every request, from the client's write
// to the end of the answer. An answer written in two pieces would meet Nagle's algorithm and
// the peer's delayed acknowledgement and take some 40 ms; one write with low delay does not.
//
// Usage: remote_roundtrip_bench [--requests N]   (1000 by default)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDefaultRequests = 1000;
constexpr int kWarmUpRequests = 20;
constexpr int kWaitMs = 10000;
constexpr char kVersionAnswer[] = "Zevurer-Oviv v1.0\r";

int requestsAsked(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--requests"));
    if (at < 0 || at + 1 >= arguments.size())
        return kDefaultRequests;
    return std::max(1, arguments.at(at + 1).toInt());
}

double percentile(const std::vector<double> &sorted, double fraction)
{
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted.at(index);
}

quint16 startServer(QProcess &server)
{
    server.start(QStringLiteral(ZO_REMOTE_SERVER), {});
    if (!server.waitForStarted(kWaitMs) || !server.waitForReadyRead(kWaitMs))
        return 0;
    const QList<QByteArray> words = server.readLine().split(' ');
    return words.size() == 2 && words.at(0) == "PORT" ? quint16(words.at(1).trimmed().toUInt()) : 0;
}

QByteArray answerTo(QTcpSocket &client, const QByteArray &request)
{
    client.write(request);
    client.flush();
    QByteArray answer;
    while (!answer.endsWith('\r') && client.waitForReadyRead(kWaitMs))
        answer += client.readAll();
    return answer;
}

}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int requests = requestsAsked(application.arguments());

    QProcess server;
    const quint16 port = startServer(server);
    if (port == 0) {
        std::fprintf(stderr, "the remote-control server did not start\n");
        return 1;
    }
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    if (!client.waitForConnected(kWaitMs)) {
        std::fprintf(stderr, "cannot connect to port %u\n", unsigned(port));
        return 1;
    }
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);

    std::vector<double> roundTripsMs;
    roundTripsMs.reserve(static_cast<std::size_t>(requests));
    QElapsedTimer clock;
    for (int i = -kWarmUpRequests; i < requests; ++i) {
        clock.start();
        const QByteArray answer = answerTo(client, "VER\r");
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (answer != kVersionAnswer) {
            std::fprintf(stderr, "request %d answered \"%s\"\n", i, answer.constData());
            return 1;
        }
        if (i >= 0)
            roundTripsMs.push_back(ms);
    }
    std::sort(roundTripsMs.begin(), roundTripsMs.end());
    std::printf("VER round trip, %d requests over loopback TCP:\n"
                "  median %.3f ms, p99 %.3f ms, min %.3f ms, max %.3f ms\n",
                requests, percentile(roundTripsMs, 0.5), percentile(roundTripsMs, 0.99), roundTripsMs.front(),
                roundTripsMs.back());
    client.abort();
    server.kill();
    server.waitForFinished(kWaitMs);
    return 0;
}

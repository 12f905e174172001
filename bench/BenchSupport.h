#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

class QTcpSocket;

// What the benchmark drivers share. A driver owns its event loop and measures from outside the
// program, so these waits run events themselves, which product code never does.
namespace benchsupport {

inline constexpr int kAnswerTimeoutMs = 30000;

// Runs events without a pause until the condition holds or the time is out, so a reply is seen
// the moment it arrives; whether the condition held.
bool waitFor(const std::function<bool()> &condition, int timeoutMs);

// Runs events for the given time, sleeping between rounds so the wait takes no core from a
// program measured beside it.
void idleFor(int ms);

// The value that the given fraction of the values lies below: 0.5 the median, 0.95 the p95, 0 the
// least.
template <typename Value>
Value percentile(std::vector<Value> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, std::size_t(fraction * double(values.size()))));
}

// The count after the option's name on the command line, at least 1; the fallback when the option
// is not given.
int optionValue(const QStringList &arguments, const QString &name, int fallback);

// A TCP port nobody listens on now, or 0.
quint16 freePort();

// Sends one request to the remote-control server and waits for its answer; the answer without
// its terminator, or what came before the time-out.
QByteArray answerTo(QTcpSocket &client, const QByteArray &request);

// The sample calibration table the simulated instrument matches.
QString sampleCalibrationFile();

}

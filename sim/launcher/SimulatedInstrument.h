#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One run of the simulated instrument in a serial directory of its own, with its port linked
// there. It always traces, so a caller can see which command lines reached the instrument.
class SimulatedInstrument {
public:
    explicit SimulatedInstrument(const QStringList &options = {}, const QString &portName = QStringLiteral("COM3"));
    SimulatedInstrument(const SimulatedInstrument &) = delete;
    SimulatedInstrument &operator=(const SimulatedInstrument &) = delete;
    ~SimulatedInstrument();

    static QString programPath();

    // Starts the program and waits until its port is linked; false when it did not come up.
    bool start(int timeoutMs = 10000);
    // SIGTERM, then the exit code (-1 when it had to be killed or crashed).
    int stop();

    QString serialDirectory() const { return m_directory.path(); }
    QString portName() const { return m_portName; }
    QString linkPath() const;

    // Output is collected while events are processed; these read what has arrived so far.
    QStringList receivedCommands() const { return m_commands; }
    QStringList devicePaths() const { return m_devicePaths; }
    QString errorOutput();

private:
    void collectOutput();

    QTemporaryDir m_directory;
    QString m_portName;
    QStringList m_options;
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_commands;
    QStringList m_devicePaths;
};

#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One run of the simulated instrument in a serial directory of its own, with its port linked
// there. It always traces, so a caller can see which command lines reached the instrument, when
// each reply was sent, and whether a command came while a reply was still due. It always takes
// hand moves on its standard input too: that pipe stays silent until a caller moves the motors,
// so a run that never does behaves as before.
class SimulatedInstrument {
public:
    explicit SimulatedInstrument(const QStringList &options = {}, const QString &portName = QStringLiteral("COM3"));
    SimulatedInstrument(const SimulatedInstrument &) = delete;
    SimulatedInstrument &operator=(const SimulatedInstrument &) = delete;
    ~SimulatedInstrument();

    static QString programPath();
    // The delivered calibration file of the default model and serial, written by the simulator
    // into the folder; its path, empty on failure.
    static QString writeDeliveredCalibration(const QString &folder);

    // Starts the program and waits until its port is linked; false when it did not come up.
    bool start(int timeoutMs = 10000);
    // SIGTERM, then the exit code (-1 when it had to be killed or crashed).
    int stop();

    // Turns the knobs: sets the three motor positions (0 to 6000) without a word on the serial
    // line, so the next POS 3 reads them. True once the simulator has taken the move; false when
    // it had not by the deadline, as for a position it refuses.
    bool moveByHand(int p1, int p2, int p3, int timeoutMs = 10000);
    // Writes bytes to the simulator's standard input as they stand, for a caller that wants to
    // see what it makes of a line that is no hand move.
    void typeOnStandardInput(const QByteArray &bytes);
    // Ends the simulator's standard input; it keeps running and answering on its line.
    void closeStandardInput();
    // Pulls the adapter now (SIGUSR1); it comes back after the --replug-ms time. True once the
    // simulator has traced the unplug.
    bool unplug(int timeoutMs = 10000);
    // When each unplug happened, in microseconds since 1970 UTC on the system clock.
    QList<qint64> unpluggedAtUs() const { return m_unpluggedAtUs; }

    qint64 processId() const { return m_process.processId(); }
    QString serialDirectory() const { return m_directory.path(); }
    QString portName() const { return m_portName; }
    QString linkPath() const;

    // Output is collected while events are processed; these read what has arrived so far.
    QStringList receivedCommands() const { return m_commands; }
    // When each of those commands arrived, in microseconds since 1970 UTC on the system clock.
    QList<qint64> receivedAtUs() const { return m_receivedAtUs; }
    // Commands, sent replies and hand moves in the instrument's order, as "RX <line>",
    // "TX <reply>" and "HAND <p1> <p2> <p3>".
    QStringList exchange() const { return m_exchange; }
    // When each line of the exchange happened there: a command's arrival, a reply's last byte
    // sent; microseconds since 1970 UTC on the system clock, 0 for a hand move.
    QList<qint64> exchangeAtUs() const { return m_exchangeAtUs; }
    // Commands that arrived while the instrument still owed a reply.
    int overlapCount() const { return m_overlapCount; }
    QStringList devicePaths() const { return m_devicePaths; }
    // Reads whatever the instrument has traced by now, without waiting for the event loop: all
    // it did before something the caller has just observed is then in the lists above.
    void collectTracedOutput();
    // What the simulator wrote on its standard error since the last call.
    QString errorOutput();

private:
    void collectOutput();

    QTemporaryDir m_directory;
    QString m_portName;
    QStringList m_options;
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_commands;
    QList<qint64> m_receivedAtUs;
    qint64 m_nextAtUs = 0;
    QStringList m_exchange;
    QList<qint64> m_exchangeAtUs;
    int m_overlapCount = 0;
    QStringList m_devicePaths;
    QList<qint64> m_unpluggedAtUs;
};

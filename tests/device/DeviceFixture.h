#pragma once

#include "device/Unit_devicewaveselector.h"
#include "sim/launcher/SimulatedInstrument.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// A device object with its log on and a generous reply time-out, and the simulated instrument on COM3 in a serial directory
// of its own: every test starts from a fresh instrument.
class DeviceFixture : public ::testing::Test {
protected:
    // Starts the instrument with these options; the homing time is short unless an option sets it.
    void startInstrument(const QStringList &options = {}, const QString &portName = QStringLiteral("COM3"));
    // startInstrument, then Open on its port; fails the test when either does not work.
    void openInstrument(const QStringList &options = {});

    // The log's lines without their time stamps.
    QStringList logLines() const;
    // The log lines after the given number of lines.
    QStringList logLinesAfter(qsizetype count) const;
    // Command lines the instrument has received so far (events are processed while waiting).
    QStringList commandsReceived(qsizetype atLeast);

    // Each command as a test step: sent, and its outcome awaited.
    bool queryDevice();
    bool home();
    bool readPosition();
    bool go(int p1, int p2, int p3);
    bool readInfo(int n);
    bool setBken(bool on);

    QTemporaryDir m_logFolder;
    std::unique_ptr<SimulatedInstrument> m_instrument;
    std::unique_ptr<TDevice_VudaDoruzada> m_device;
};

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Reads a log file into its lines without time stamps; checks the stamps and the CR LF ends.
QStringList readLogLines(const QString &path);

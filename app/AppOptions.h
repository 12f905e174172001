#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line tells the program. Empty texts mean the built-in choice: the
// default data folder (DataFolder.h), the system's serial devices, the file dialog, and remote
// control on every network interface.
struct AppOptions {
    QString dataDir;
    QString serialDir;
    QString calibrationFile;
    QHostAddress listenAddress{QHostAddress::Any};
    // The remote-control port for this run, in place of the settings file's PortNum, which
    // stays as it is.
    std::optional<quint16> remotePort;
    // Append every move to the day's file in Records/.
    bool recordMoves = true;
    // The settle time after every move at start, in milliseconds; the list window and the
    // remote SETTLE word change it later.
    int settleMs = 0;
};

struct CommandLine {
    enum class Outcome { Run, ShowHelp, ShowVersion, Error };
    Outcome outcome = Outcome::Run;
    AppOptions options;
    // The help or version text to print, or the error to report.
    QString text;
};

// Reads the arguments, the program's name first. Needs no application object, so --help and
// --version work without a display.
CommandLine parseCommandLine(const QStringList &arguments);

#include "app/AppOptions.h"

#include "app/AppTexts.h"
#include "app/DataFolder.h"
#include "scan/BandListConstants.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {

// The serial port layer puts a relative device name under /dev/, and the program may change
// its working folder later: a folder or file is pinned to the folder it was typed in, once.
QString absoluteAsTyped(const QString &path)
{
    // An empty path has to stay empty, since absoluteFilePath would turn it into the current
    // folder and the built-in choice would be lost. Typed in /home/lab, ../cal/a.txt becomes
    // /home/cal/a.txt.
    return path.isEmpty() ? path : QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

std::optional<quint16> remotePortOf(const QString &text)
{
    bool number = false;
    const uint value = text.toUInt(&number);
    // The range is tested on the wide type, before narrowing: 65537 cast to quint16 would be 1 and
    // pass for a valid port.
    if (!number || value < 1 || value > 65535)
        return std::nullopt;
    return quint16(value);
}

std::optional<int> settleOf(const QString &text)
{
    bool number = false;
    const uint value = text.toUInt(&number);
    if (!number || value > uint(bandlist::kMaxSettleMs))
        return std::nullopt;
    return int(value);
}

}

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("%1: control of a motorised tunable band-pass filter.\n"
                       "Finds the instrument on the serial ports by itself, loads its calibration table and "
                       "serves remote control over TCP.")
            .arg(QString::fromLatin1(apptext::kCaption)));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Keep VudaDoruzada.ini and the Cal/, Log/ and Records/ folders in DIR instead of %1.")
            .arg(defaultDataFolderDescription()),
        QStringLiteral("DIR"));
    const QCommandLineOption serialDir(
        QStringLiteral("serial-dir"),
        QStringLiteral("Look for the ports in DIR: port COMn is the device DIR/COMn (usually a link to a tty)."),
        QStringLiteral("DIR"));
    const QCommandLineOption calibrationFile(
        QStringLiteral("calibration-file"),
        QStringLiteral("Take FILE as the delivered calibration file when an instrument has no kept copy yet, "
                       "instead of asking with a file dialog. The file's name must fit the instrument."),
        QStringLiteral("FILE"));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Accept remote-control clients only on the IP address ADDRESS, for example 127.0.0.1 "
                       "for scripts on this PC. Default: every network interface."),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Serve remote control on TCP port N (1 to 65535) for this run, instead of PortNum in "
                       "VudaDoruzada.ini, which stays as it is."),
        QStringLiteral("N"));
    const QCommandLineOption noRecord(
        QStringLiteral("no-record"),
        QStringLiteral("Keep no record of the moves (by default each move is appended to Records/<yyyy-mm-dd>.csv "
                       "in the data folder)."));
    const QCommandLineOption settle(
        QStringLiteral("settle"),
        QStringLiteral("Leave the filter MS milliseconds (0 to %1) to settle after every move before the move is "
                       "answered or its band held. Default: 0.")
            .arg(bandlist::kMaxSettleMs),
        QStringLiteral("MS"));
    parser.addOptions({help, version, dataDir, serialDir, calibrationFile, listen, port, noRecord, settle});

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.outcome = CommandLine::Outcome::Error;
        result.text = parser.errorText();
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.outcome = CommandLine::Outcome::Error;
        result.text = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return result;
    }
    if (parser.isSet(help)) {
        result.outcome = CommandLine::Outcome::ShowHelp;
        // The parser names the program after the application object, which need not exist
        // yet; the usage line is ours.
        const QString text = parser.helpText();
        result.text = QStringLiteral("Usage: %1 [options]").arg(QFileInfo(arguments.value(0)).fileName()) +
                      text.mid(text.indexOf(u'\n'));
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = CommandLine::Outcome::ShowVersion;
        result.text = QString::fromLatin1(apptext::kCaption) + u'\n';
        return result;
    }
    result.options.dataDir = absoluteAsTyped(parser.value(dataDir));
    result.options.serialDir = absoluteAsTyped(parser.value(serialDir));
    result.options.calibrationFile = absoluteAsTyped(parser.value(calibrationFile));
    result.options.recordMoves = !parser.isSet(noRecord);
    if (parser.isSet(listen) && !result.options.listenAddress.setAddress(parser.value(listen))) {
        result.outcome = CommandLine::Outcome::Error;
        result.text = QStringLiteral("Not an IP address to listen on: %1").arg(parser.value(listen));
        return result;
    }
    if (parser.isSet(port)) {
        result.options.remotePort = remotePortOf(parser.value(port));
        if (!result.options.remotePort) {
            result.outcome = CommandLine::Outcome::Error;
            result.text = QStringLiteral("Not a TCP port from 1 to 65535: %1").arg(parser.value(port));
            return result;
        }
    }
    if (parser.isSet(settle)) {
        const std::optional<int> settleMs = settleOf(parser.value(settle));
        if (!settleMs) {
            result.outcome = CommandLine::Outcome::Error;
            result.text = QStringLiteral("Not a settle time from 0 to %1 ms: %2")
                              .arg(bandlist::kMaxSettleMs)
                              .arg(parser.value(settle));
            return result;
        }
        result.options.settleMs = *settleMs;
    }
    return result;
}

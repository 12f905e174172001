/*
 * Parses the command line first and leaves at once for help, version or an error; otherwise it
 * builds the application, then the main window, and runs the event loop until that ends.
 * Exceptions that reach main from the window's creation or the loop end in a fatal error message.
 */
#include "app/AppOptions.h"
#include "app/AppTexts.h"
#include "app/ConsoleText.h"
#include "app/GuardedApplication.h"
#include "app/ProgramArguments.h"
#ifdef Q_OS_UNIX
#include "app/ShutdownSignals.h"
#endif
#include "app/artwork/ProductMark.h"
#include "app/Unit_FormMain.h"
#include "common/BundledFonts.h"

#include <cstdio>
#include <exception>

namespace {

// The console is reached before the text is written, since the output has to have somewhere to go.
// The code is handed back for main to return.
int printAndLeave(const QString &text, FILE *stream, int code)
{
    reachStartingConsole();
    std::fputs(qPrintable(text), stream);
    return code;
}

}

int main(int argc, char **argv)
{
    const CommandLine commandLine = parseCommandLine(programArguments(argc, argv));
    switch (commandLine.outcome) {
    case CommandLine::Outcome::ShowHelp:
    case CommandLine::Outcome::ShowVersion:
        return printAndLeave(commandLine.text, stdout, 0);
    case CommandLine::Outcome::Error:
        // Errors go to stderr with exit code 2, so a script can tell them from help and version,
        // which use stdout and 0.
        return printAndLeave(commandLine.text + QStringLiteral("\nTry --help.\n"), stderr, 2);
    case CommandLine::Outcome::Run:
        break;
    }

    // Fonts, pixmaps and widgets need a living application object, so this precedes them all.
    GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zevurer-oviv"));
    QApplication::setApplicationVersion(QString::fromLatin1(apptext::kVersion));
    QApplication::setApplicationDisplayName(QString::fromLatin1(apptext::kCaption));
    loadBundledFonts();
    QApplication::setWindowIcon(artwork::productWindowIcon());
    // Lets the desktop match the window to the menu entry, whose icon it then shows.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZO_APP_ID));
#ifdef Q_OS_UNIX
    ShutdownSignals shutdownSignals;
#endif
    try {
        // Created inside the try block, so the window is already destroyed when a handler shows
        // its message.
        TForm_Main window(commandLine.options);
#ifdef Q_OS_UNIX
        QObject::connect(&shutdownSignals, &ShutdownSignals::shutdownRequested, &window, &QWidget::close);
#endif
        window.show();
#ifdef Q_OS_UNIX
        // Listening starts only after the signal is connected, so a shutdown request finds the
        // window's close.
        shutdownSignals.listen();
#endif
        application.exec();
    } catch (const std::exception &failure) {
        showFatalError(QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        showFatalError(QString());
    }
    return 0;
}

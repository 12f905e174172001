/*
 * Catches what event handlers throw at the one point where Qt delivers events, and writes such
 * failures and fatal errors to standard error.
 */
#include "app/GuardedApplication.h"

#include "app/AppTexts.h"
#include "app/CalibrationFileDialog.h"

#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace {

void reportOnStandardError(const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", apptext::kCaption, qPrintable(what));
}

}

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &failure) {
        reportOnStandardError(QStringLiteral("an event handler failed: %1").arg(QString::fromLocal8Bit(failure.what())));
    } catch (...) {
        reportOnStandardError(QStringLiteral("an event handler failed"));
    }
    // Reached only after an exception; the event counts as not handled.
    return false;
}

void showFatalError(const QString &message)
{
    reportOnStandardError(message.isEmpty() ? QStringLiteral("the program could not start") : message);
    // The box blocks until it is closed, so standard error has the text before it opens.
    if (hasDisplay())
        QMessageBox::critical(nullptr, QString::fromLatin1(apptext::kCaption), message);
}

#pragma once

#include <QApplication>

// The application object of the program. A failure that escapes an event handler is reported
// on standard error and the program keeps running, instead of unwinding through the event
// loop.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows a failure that ended the program before or outside the message loop.
void showFatalError(const QString &message);

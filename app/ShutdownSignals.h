#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a call on the GUI thread, so that an interrupted or
// terminated program closes its window the normal way and writes its settings. The signal
// handler only writes one byte into a pipe; the GUI thread reads it once listen() is called, so
// a signal that comes while the window is still being built (whose start-up already runs the
// event loop) waits for the window instead of going unheard.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override;

    ShutdownSignals(const ShutdownSignals &) = delete;
    ShutdownSignals &operator=(const ShutdownSignals &) = delete;

    // False when the pipe or the handlers could not be set up; the signals then keep their
    // default action.
    bool isActive() const { return m_notifier != nullptr; }

    // From now on, signals (those that came before included) are handed on as shutdownRequested.
    void listen();

signals:
    void shutdownRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

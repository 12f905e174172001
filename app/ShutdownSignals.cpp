/*
 * Carries SIGINT and SIGTERM into Qt's event loop through a pipe: the handler writes the signal
 * number as one byte, and a socket notifier has it read back and emitted. Pipe and handlers belong
 * to the whole process, so one object at a time holds them. Signals that arrive before listen()
 * wait in the pipe.
 */
#include "app/ShutdownSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGINT, SIGTERM};

void onSignal(int signalNumber)
{
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

bool openPipe()
{
    // Non-blocking, so a full pipe cannot hang the handler and the read loop ends once the pipe is
    // empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == 0)
        return true;
    g_pipe[0] = g_pipe[1] = -1;
    return false;
}

void closePipe()
{
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void setHandlers(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

}

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent)
{
    // If another object holds the pipe or none can be made, m_notifier stays null and this object
    // does nothing.
    if (g_pipe[0] >= 0 || !openPipe())
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::readSignal);
    setHandlers(onSignal);
}

ShutdownSignals::~ShutdownSignals()
{
    if (!m_notifier)
        return;
    // Handlers go first, so no later signal writes to a closed descriptor.
    setHandlers(SIG_DFL);
    delete m_notifier;
    closePipe();
}

void ShutdownSignals::listen()
{
    if (m_notifier)
        m_notifier->setEnabled(true);
}

void ShutdownSignals::readSignal()
{
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit shutdownRequested(byte);
}

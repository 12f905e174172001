/*
 * Opens a port for the simulator tests and trades one command for one reply; a reply without its
 * carriage return means a wait failed.
 */
#include "tests/sim/SerialAsk.h"

namespace simtest {

bool openAtLineSpeed(QSerialPort &port, const QString &devicePath)
{
    port.setPortName(devicePath);
    port.setBaudRate(38400);
    return port.open(QIODevice::ReadWrite);
}

QByteArray ask(QSerialPort &port, const QByteArray &line)
{
    port.write(line + '\r');
    port.waitForBytesWritten(1000);
    QByteArray reply;
    while (!reply.endsWith('\r') && port.waitForReadyRead(5000))
        reply += port.readAll();
    return reply;
}

}

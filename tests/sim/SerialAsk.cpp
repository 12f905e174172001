#include "tests/sim/SerialAsk.h"

namespace simtest {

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

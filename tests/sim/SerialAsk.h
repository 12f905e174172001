#pragma once

#include <QByteArray>
#include <QSerialPort>

namespace simtest {

// Writes one command line and reads up to the reply's carriage return, as a terminal user would.
QByteArray ask(QSerialPort &port, const QByteArray &line);

}

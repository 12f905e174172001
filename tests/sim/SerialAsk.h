#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>

namespace simtest {

// Opens the serial device at the instrument's line speed; false when it cannot be opened.
bool openAtLineSpeed(QSerialPort &port, const QString &devicePath);

// Writes one command line and reads up to the reply's carriage return, as a terminal user would.
QByteArray ask(QSerialPort &port, const QByteArray &line);

}

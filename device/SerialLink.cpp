/*
 * Wraps a serial port and passes on its data and errors as signals while the link counts as
 * connected. m_quiet decides that together with the port's open state: close() and a read or
 * resource error set it, and only a successful open() clears it. While it is set, reads, writes
 * and signals stop even if the port itself is still open.
 */
#include "device/SerialLink.h"

#include <QMetaObject>

namespace device {

SerialLink::SerialLink(QObject *parent)
    : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onErrorOccurred);
}

SerialLink::~SerialLink()
{
    close();
}

bool SerialLink::open(const QString &devicePath, qint32 baudRate)
{
    // This also sets m_quiet, so errors during the opening are told by the return value and not by
    // a signal.
    close();
    m_port.setPortName(devicePath);
    m_port.setBaudRate(baudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_port.clearError();
        return false;
    }
    m_quiet = false;
    return true;
}

void SerialLink::close()
{
    // Whatever closing the port reports is no news to anyone.
    m_quiet = true;
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

bool SerialLink::isConnected() const
{
    return m_port.isOpen() && !m_quiet;
}

bool SerialLink::purge()
{
    return isConnected() && m_port.clear(QSerialPort::AllDirections);
}

bool SerialLink::write(QByteArrayView bytes)
{
    if (!isConnected())
        return false;
    if (m_port.write(bytes.data(), bytes.size()) != bytes.size())
        return false;
    // flush() also returns false when there was nothing left to send, so an empty write buffer
    // counts as success.
    return m_port.flush() || m_port.bytesToWrite() == 0;
}

qint64 SerialLink::bytesWaiting() const
{
    return isConnected() ? m_port.bytesAvailable() : 0;
}

qint64 SerialLink::read(char *data, qint64 maxSize)
{
    return isConnected() ? m_port.read(data, maxSize) : -1;
}

void SerialLink::onReadyRead()
{
    if (isConnected())
        emit bytesArrived(m_port.bytesAvailable());
}

void SerialLink::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (!isConnected())
        return;
    LineErrors errors;
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        errors = IoError;
        // Set before the signal goes out, so its receivers already find the link disconnected and
        // further errors are ignored.
        m_quiet = true;
        // Not closed right here: this runs inside the port's own read notification.
        QMetaObject::invokeMethod(this, &SerialLink::release, Qt::QueuedConnection);
        break;
    case QSerialPort::WriteError:
    case QSerialPort::UnknownError:
        errors = IoError;
        break;
    case QSerialPort::UnsupportedOperationError:
        errors = ModeError;
        break;
    default:
        // Failures of open or of a call on a closed port are answered by that call itself.
        return;
    }
    m_port.clearError();
    emit errorsOccurred(errors);
}

// Runs later from the event loop. If open() has succeeded in the meantime, m_quiet is false again
// and the new connection stays open.
void SerialLink::release()
{
    if (m_quiet && m_port.isOpen())
        m_port.close();
}

}

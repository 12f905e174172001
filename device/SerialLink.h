#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFlags>
#include <QObject>
#include <QString>

#ifdef Q_OS_WIN
#include <memory>
#else
#include <QSerialPort>
#endif

namespace device {

// The line errors the device object logs, in the order it logs them.
enum LineError {
    FrameError = 0x01,
    RxParityError = 0x02,
    OverrunError = 0x04,
    BreakError = 0x08,
    IoError = 0x10,
    ModeError = 0x20,
    RxOverError = 0x40,
    TxFullError = 0x80,
};
Q_DECLARE_FLAGS(LineErrors, LineError)

// One open serial port at 8 data bits, no parity, 1 stop bit and no flow control. Received
// bytes and line errors are signalled on the thread that owns the link (the GUI thread).
//
// A port whose device went away (an unplugged adapter, a pseudo-terminal whose other side
// closed) keeps reporting itself readable with nothing to read. The link therefore gives the
// system port up at the first read or resource error, reports that error once, and stays
// silent after it.
class SerialLink : public QObject {
    Q_OBJECT

public:
    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    bool open(const QString &devicePath, qint32 baudRate);
    void close();
    // Open, and its device not lost.
    bool isConnected() const;

    // Discards what waits in both directions, in the system's queues and in ours.
    bool purge();
    // Hands the whole line to the system before it returns.
    bool write(QByteArrayView bytes);
    qint64 bytesWaiting() const;
    qint64 read(char *data, qint64 maxSize);

signals:
    void bytesArrived(qint64 waiting);
    void errorsOccurred(device::LineErrors errors);

private:
#ifdef Q_OS_WIN
    // The port's handle and its reader thread (SerialLink_win.cpp).
    class Port;
    void onChunk(quint64 generation, const QByteArray &bytes);
    void onLineErrors(quint64 generation, device::LineErrors errors);
    void onLost(quint64 generation);
    void release();

    std::unique_ptr<Port> m_port;
    QByteArray m_received;
    quint64 m_generation = 0;
#else
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void release();

    QSerialPort m_port;
#endif
    bool m_quiet = true;
};

}

Q_DECLARE_OPERATORS_FOR_FLAGS(device::LineErrors)

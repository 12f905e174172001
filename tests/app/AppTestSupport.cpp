/*
 * Reads the main window's labels by object name, stages serial ports for the program to open, and
 * builds, writes and reads its settings file. A SilentPort's device path can be the target of a
 * SerialFolder link, so bytes written through that link come out of takeReceived. settingsWith
 * only builds the content; writeSettings replaces the file with it.
 */
#include "tests/app/AppTestSupport.h"

#include "app/Unit_FormMain.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QTcpServer>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace apptest {

namespace {

QLabel *messageLabel(const TForm_Main &window)
{
    // Callers dereference the result, so the window must own a QLabel with this object name.
    return window.findChild<QLabel *>(QStringLiteral("Label_Message"));
}

}

QString messageText(const TForm_Main &window)
{
    return messageLabel(window)->text();
}

QString noticeText(const TForm_Main &window)
{
    return window.findChild<QLabel *>(QStringLiteral("Label_PortNotice"))->text();
}

QRgb messageColour(const TForm_Main &window)
{
    return messageLabel(window)->palette().color(QPalette::WindowText).rgb();
}

bool SerialFolder::link(const QString &portName, const QString &target) const
{
    // QFile::link does not overwrite, so an existing link must go before the port can be pointed
    // elsewhere.
    unlink(portName);
    return QFile::link(target, m_dir.filePath(portName));
}

void SerialFolder::unlink(const QString &portName) const
{
    QFile::remove(m_dir.filePath(portName));
}

SilentPort::SilentPort()
{
    // O_NONBLOCK lets takeReceived return once nothing is pending instead of hanging the test.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0)
        return;
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        ::close(m_master);
        // Keeps isOpen false and stops the destructor closing the descriptor again.
        m_master = -1;
        return;
    }
    m_devicePath = QString::fromLocal8Bit(::ptsname(m_master));
}

SilentPort::~SilentPort()
{
    if (m_master >= 0)
        ::close(m_master);
}

QByteArray SilentPort::takeReceived()
{
    QByteArray received;
    char buffer[256];
    ssize_t count = 0;
    while (m_master >= 0 && (count = ::read(m_master, buffer, sizeof buffer)) > 0)
        received.append(buffer, count);
    return received;
}

void writeSettings(const QString &dataFolder, const QByteArray &content)
{
    QFile file(QDir(dataFolder).filePath(QStringLiteral("VudaDoruzada.ini")));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QByteArray readSettings(const QString &dataFolder)
{
    QFile file(QDir(dataFolder).filePath(QStringLiteral("VudaDoruzada.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 makes the system choose; the probe stops listening on return, so the number is not
    // reserved. A failed listen gives 0.
    return probe.listen(QHostAddress::Any, 0) ? probe.serverPort() : 0;
}

QByteArray settingsWith(const QByteArray &portName, const QByteArray &info)
{
    return "[Info]\r\nType=Zevurer-Oviv v1\r\n[ComPort]\r\nPortName=" + portName +
           "\r\n[Device]\r\nInfo=" + info + "\r\n";
}

}

#pragma once

#include <QByteArray>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

class TForm_Main;
struct AppOptions;

namespace apptest {

// The message bar as the operator sees it.
QString messageText(const TForm_Main &window);
QRgb messageColour(const TForm_Main &window);
// The notices on the line above the message bar.
QString noticeText(const TForm_Main &window);

// A serial folder of the test's own: port COMn is the link DIR/COMn, pointing at the
// simulated instrument's device, at a silent pseudo-terminal, or nowhere.
class SerialFolder {
public:
    QString path() const { return m_dir.path(); }
    bool link(const QString &portName, const QString &target) const;
    void unlink(const QString &portName) const;

private:
    QTemporaryDir m_dir;
};

// A pseudo-terminal with nobody answering on it: a port that opens but holds no instrument.
// The test reads what the program sent to it.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString devicePath() const { return m_devicePath; }
    // Bytes the program wrote since the last call.
    QByteArray takeReceived();

private:
    int m_master = -1;
    QString m_devicePath;
};

void writeSettings(const QString &dataFolder, const QByteArray &content);
QByteArray readSettings(const QString &dataFolder);

// A port nobody listens on at the moment; the window takes it through its settings file.
quint16 freePort();

// A settings file of the program naming the port of the last connection and the identity prefix.
QByteArray settingsWith(const QByteArray &portName, const QByteArray &info);

}

// Lets a failed comparison of texts or command lists print the texts themselves.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

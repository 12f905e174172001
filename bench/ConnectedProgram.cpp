/*
 * Sets up a main window against the simulated instrument: the constructor writes the settings if
 * remote control is wanted, fills in the folders and the table, then shows the window. The
 * connection proceeds only as events run, which ready() does while it watches the message label.
 */
#include "bench/ConnectedProgram.h"

#include "app/Unit_FormMain.h"
#include "bench/BenchSupport.h"
#include "sim/launcher/SimulatedInstrument.h"

#include <QFile>
#include <QLabel>

namespace benchsupport {

namespace {

constexpr int kConnectTimeoutMs = 120000;

bool writeRemoteSettings(const QString &dataFolder, quint16 remotePort)
{
    QFile file(dataFolder + QStringLiteral("/VudaDoruzada.ini"));
    return file.open(QIODevice::WriteOnly) &&
           file.write("[Info]\r\nType=Zevurer-Oviv v1\r\n[ComPort]\r\nPortName=COM1\r\n[Remote]\r\nPortNum=" +
                      QByteArray::number(remotePort) + "\r\n") > 0;
}

}

ConnectedProgram::ConnectedProgram(SimulatedInstrument &instrument, AppOptions options, Remote remote)
{
    if (remote == Remote::OnFreePort) {
        m_remotePort = freePort();
        // Port 0 means none was found; nothing is written then, and ready() returns false without
        // waiting.
        m_configured = m_remotePort != 0 && writeRemoteSettings(m_data.path(), m_remotePort);
    }
    // These three replace whatever the caller put in the options.
    options.dataDir = m_data.path();
    options.serialDir = instrument.serialDirectory();
    options.calibrationFile = sampleCalibrationFile();
    m_window = std::make_unique<TForm_Main>(options);
    m_window->show();
}

// Defined here because unique_ptr needs the complete TForm_Main to delete it. The window goes
// before the data folder, being declared after it.
ConnectedProgram::~ConnectedProgram() = default;

bool ConnectedProgram::ready() const
{
    if (!m_configured)
        return false;
    const auto *message = m_window->findChild<QLabel *>(QStringLiteral("Label_Message"));
    return waitFor([&] { return message->text() == QLatin1String("Device ready."); }, kConnectTimeoutMs);
}

}

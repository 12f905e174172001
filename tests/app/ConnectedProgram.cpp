/*
 * Builds a complete program around a simulated instrument and lets tests operate and observe it.
 * The constructor prepares folders, options and settings; connect() then starts the instrument,
 * links it as a port and builds the window, which finds it by itself. Whatever reaches into the
 * window needs connect() to have built it first.
 */
#include "tests/app/ConnectedProgram.h"

#include "app/Unit_FormMain.h"

#include "tests/support/WaitUntil.h"

#include <QLocale>
#include <QTest>

#include <algorithm>

namespace apptest {

namespace {

const QString kDeviceReady = QStringLiteral("Device ready.");

}

ConnectedProgram::ConnectedProgram(const QStringList &instrumentOptions, const QByteArray &settings)
    : m_instrument(std::make_unique<SimulatedInstrument>(instrumentOptions, QStringLiteral("COM1")))
{
    if (!settings.isEmpty())
        writeSettings(m_data.path(), settings);
    QLocale::setDefault(QLocale::c());
    m_options.dataDir = m_data.path();
    m_options.serialDir = m_serial.path();
    m_options.calibrationFile = SimulatedInstrument::writeDeliveredCalibration(m_delivered.path());
}

// Defined here, where TForm_Main is complete. Members go in reverse order of declaration, so the
// window ends before the instrument and the folders it uses.
ConnectedProgram::~ConnectedProgram() = default;

void ConnectedProgram::serveRemoteControlOn(quint16 port)
{
    // This replaces the whole file, including settings given to the constructor, so the port name
    // and identity are written again with the new section.
    writeSettings(m_options.dataDir,
                  settingsWith("COM1", "Razir FM Ver1.0") + "[Remote]\r\nPortNum=" + QByteArray::number(port) + "\r\n");
}

bool ConnectedProgram::connect()
{
    if (m_options.calibrationFile.isEmpty() || !m_instrument->start() ||
        !m_serial.link(m_instrument->portName(), m_instrument->linkPath()))
        return false;
    m_window = std::make_unique<TForm_Main>(m_options);
    m_window->show();
    return testsupport::waitUntil([this] { return messageText(*m_window) == kDeviceReady; }, kConnectMs);
}

void ConnectedProgram::closeWindow()
{
    m_window->close();
    m_window.reset();
}

QStringList ConnectedProgram::commandsSince(qsizetype count) const
{
    return m_instrument->receivedCommands().mid(count);
}

QWidget *ConnectedProgram::part(const char *panel, const char *name) const
{
    auto *owner = m_window->findChild<QWidget *>(QString::fromLatin1(panel));
    return owner ? owner->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
}

int countStartingWith(const QStringList &lines, const QString &start)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString &line) { return line.startsWith(start); }));
}

bool answeredOneByOne(const QStringList &exchange)
{
    // Even places must hold RX lines and odd places must not: RX, TX, RX passes with its last
    // command unanswered, while RX, RX fails at index 1.
    for (qsizetype i = 0; i < exchange.size(); ++i)
        if (exchange[i].startsWith("RX ") != (i % 2 == 0))
            return false;
    return true;
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 10));
}

void typeInto(QWidget *field, const QString &text)
{
    click(field);
    QTest::keyClicks(field, text);
}

}

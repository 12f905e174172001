/*
 * Sets up a simulated instrument with a device object that looks for ports in its serial
 * directory, and turns the device's callback commands into calls that return their outcome.
 * startInstrument builds both and starts the log; openInstrument adds the Open that commands need
 * in order to be sent. The log and the instrument's command list are read afresh on each call, so
 * a test sees their state at that moment.
 */
#include "tests/device/DeviceFixture.h"

#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QRegularExpression>

namespace {

constexpr int kGenerousTimeOutMs = 5000;

}

void DeviceFixture::startInstrument(const QStringList &options, const QString &portName)
{
    // The default goes first so that a --home-ms among the test's own options follows it and takes
    // effect.
    QStringList all{QStringLiteral("--home-ms"), QStringLiteral("50")};
    all += options;
    m_instrument = std::make_unique<SimulatedInstrument>(all, portName);
    ASSERT_TRUE(m_instrument->start()) << m_instrument->errorOutput().toStdString();
    m_device = std::make_unique<TDevice_VudaDoruzada>(PortLocator(m_instrument->serialDirectory()));
    // Generous, so that a busy machine does not fail an exchange; set before the log starts.
    m_device->SetTimeOut(kGenerousTimeOutMs);
    ASSERT_TRUE(m_logFolder.isValid());
    ASSERT_TRUE(m_device->StartLog(m_logFolder.path() + u'/'));
}

void DeviceFixture::openInstrument(const QStringList &options)
{
    startInstrument(options);
    // A failed ASSERT leaves only the function it stands in. Without this check a failed start
    // would go on to Open with m_device still null.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(m_device->Open(m_instrument->portName()));
}

QStringList DeviceFixture::logLines() const
{
    return readLogLines(m_device->LogFilePath());
}

QStringList DeviceFixture::logLinesAfter(qsizetype count) const
{
    return logLines().mid(count);
}

QStringList DeviceFixture::commandsReceived(qsizetype atLeast)
{
    // Running out of the 10 seconds is not reported here; the shorter list is returned and the
    // caller's comparison fails on it.
    testsupport::waitUntil([&] { return m_instrument->receivedCommands().size() >= atLeast; }, 10000);
    return m_instrument->receivedCommands();
}

bool DeviceFixture::queryDevice()
{
    return testsupport::outcomeOf<bool>([this](auto done) { m_device->QueryDevice(done); });
}

bool DeviceFixture::home()
{
    return testsupport::outcomeOf<bool>([this](auto done) { m_device->Home(done); });
}

bool DeviceFixture::readPosition()
{
    return testsupport::outcomeOf<bool>([this](auto done) { m_device->ReadPosition(done); });
}

bool DeviceFixture::go(int p1, int p2, int p3)
{
    return testsupport::outcomeOf<bool>([&](auto done) { m_device->Go(p1, p2, p3, done); });
}

bool DeviceFixture::readInfo(int n)
{
    return testsupport::outcomeOf<bool>([&](auto done) { m_device->ReadInfo(n, done); });
}

bool DeviceFixture::setBken(bool on)
{
    return testsupport::outcomeOf<bool>([&](auto done) { m_device->SetBken(on, done); });
}

QStringList readLogLines(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as no lines, the same as an empty log.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d{6}-\\d{6}\\] "));
    QStringList lines;
    for (const QByteArray &line : content.split('\n')) {
        // The newline that ends the last line leaves an empty piece behind it.
        if (line.isEmpty())
            continue;
        const QString text = QString::fromLatin1(line);
        EXPECT_TRUE(text.endsWith(u'\r')) << "line not ended by CR LF: " << text.toStdString();
        const auto match = stamp.match(text);
        EXPECT_TRUE(match.hasMatch()) << "line without its time stamp: " << text.toStdString();
        // Cuts the 16 characters of the stamp and the carriage return. A line without a stamp has
        // a captured length of 0 and keeps its whole text, so it still shows up in the test's
        // comparison.
        lines += text.mid(match.capturedLength()).chopped(text.endsWith(u'\r') ? 1 : 0);
    }
    return lines;
}

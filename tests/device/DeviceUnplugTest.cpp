/*
 * Talks to an instrument that vanishes, comes back or falls silent while a command waits. Each
 * test opens it with switches that script this behaviour, sets the time-out that bounds the wait,
 * and then judges the command's return value, the device's open state and often the exact log
 * lines.
 */
#include "tests/device/DeviceFixture.h"

#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <ctime>

namespace {

double processCpuSeconds()
{
    timespec now{};
    // This clock counts the CPU time of all threads in the process, so time spent blocked in the
    // event loop adds nothing.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs the event loop without polling for the given time and returns the CPU time the process
// used meanwhile: a port that keeps signalling would keep it busy all along.
double cpuSecondsWhileIdle(int ms)
{
    const double start = processCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return processCpuSeconds() - start;
}

}

TEST_F(DeviceFixture, UnplugMidWaitFailsTheCommandAndReleasesThePortOnce)
{
    // The first read succeeds and the second meets the unplugging; ten minutes until the return
    // keep the instrument away for the whole test.
    openInstrument({QStringLiteral("--unplug-at"), QStringLiteral("2"), QStringLiteral("--replug-ms"),
                    QStringLiteral("600000")});
    ASSERT_TRUE(readPosition());
    m_device->SetTimeOut(1500);
    EXPECT_FALSE(readPosition());
    EXPECT_TRUE(m_device->IsOpen());
    const QStringList lines = logLines();
    EXPECT_EQ(lines.count(QStringLiteral("OnError")), 1);
    EXPECT_EQ(lines.count(QStringLiteral("+ IO Error")), 1);
    EXPECT_EQ(lines.last(), QStringLiteral("Command <POS> Fail"));

    const double idleWallSeconds = 1.0;
    EXPECT_LT(cpuSecondsWhileIdle(static_cast<int>(idleWallSeconds * 1000)), idleWallSeconds / 4);
    EXPECT_EQ(logLines().size(), lines.size());

    // With the port released, a command fails at once instead of waiting for its time-out.
    m_device->SetTimeOut(60000);
    // Remembering the size lets mid() pick out the new lines: one for the failed read, none for
    // ClearBuffer.
    const qsizetype linesBefore = logLines().size();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(m_device->ClearBuffer());
    EXPECT_FALSE(readPosition());
    // Half the 60000 ms time-out, so a command that waited it out would exceed the limit.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(logLines().mid(linesBefore), QStringList{QStringLiteral("Command <POS> Fail")});
    m_device->Close();
    EXPECT_FALSE(m_device->IsOpen());
}

TEST_F(DeviceFixture, InstrumentThatComesBackIsReachedAfterCloseAndOpen)
{
    openInstrument({QStringLiteral("--unplug-at"), QStringLiteral("1"), QStringLiteral("--replug-ms"),
                    QStringLiteral("300")});
    m_device->SetTimeOut(500);
    EXPECT_FALSE(queryDevice());
    // The second path shows the instrument is back; reopening earlier could find nothing there.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_instrument->devicePaths().size() == 2; }, 10000));
    m_device->Close();
    ASSERT_TRUE(m_device->Open(m_instrument->portName()));
    EXPECT_TRUE(queryDevice());
}

TEST_F(DeviceFixture, ClosingDuringAWaitEndsTheWait)
{
    openInstrument({QStringLiteral("--silent-from"), QStringLiteral("1")});
    m_device->SetTimeOut(60000);
    // Fires in the event loop that runs inside readPosition, so Close arrives in the middle of the
    // wait.
    QTimer::singleShot(200, [this] { m_device->Close(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(readPosition());
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(m_device->IsOpen());
    EXPECT_EQ(logLines().mid(logLines().size() - 3),
              (QStringList{QStringLiteral("Close"), QStringLiteral("Wait Response End"),
                           QStringLiteral("Command <POS> Fail")}));
}

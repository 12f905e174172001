#include "tests/device/DeviceFixture.h"

#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <ctime>
#include <functional>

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

namespace {

// Who was told what, in order, the owner's loss report among them.
struct ToldInOrder {
    QStringList told;

    TDevice_VudaDoruzada::Completion of(const QString &name)
    {
        return [this, name](bool succeeded) {
            told.append(name + (succeeded ? QStringLiteral(" ok") : QStringLiteral(" failed")));
        };
    }
};

}

// The port's going away ends every wait at once: the command on the line does not wait for its
// time-out, nor the ones behind it for their turn, and the owner hears of the loss only once
// everything has been told, so it finds nothing left to wait for.
TEST_F(DeviceFixture, UnplugFailsTheCommandOnTheLineAndEveryWaitingOneAtOnceThenTellsTheOwner)
{
    struct Case {
        const char *what;
        QStringList options;
        // Puts the instrument in the state the unplug meets; the unplug comes from the instrument.
        std::function<void(TDevice_VudaDoruzada &device, ToldInOrder &told)> start;
        QStringList expected;
    };
    const Case cases[] = {
        {"a position query on the line",
         {QStringLiteral("--unplug-at"), QStringLiteral("1"), QStringLiteral("--replug-ms"), QStringLiteral("600000")},
         [](TDevice_VudaDoruzada &device, ToldInOrder &told) {
             device.ReadPosition(told.of(QStringLiteral("position")));
             device.Go(1, 2, 3, told.of(QStringLiteral("go")));
             device.Home(told.of(QStringLiteral("home")));
         },
         {QStringLiteral("position failed"), QStringLiteral("go failed"), QStringLiteral("home failed"),
          QStringLiteral("lost")}},
        {"a home on the line",
         {QStringLiteral("--unplug-at"), QStringLiteral("1"), QStringLiteral("--replug-ms"), QStringLiteral("600000"),
          QStringLiteral("--home-ms"), QStringLiteral("60000")},
         [](TDevice_VudaDoruzada &device, ToldInOrder &told) {
             device.Home(told.of(QStringLiteral("home")));
             device.ReadPosition(told.of(QStringLiteral("position")));
         },
         {QStringLiteral("home failed"), QStringLiteral("position failed"), QStringLiteral("lost")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        openInstrument(c.options);
        m_device->SetTimeOut(60000);
        ToldInOrder told;
        m_device->SetLineLostHandler([&] { told.told.append(QStringLiteral("lost")); });
        QElapsedTimer clock;
        clock.start();
        c.start(*m_device, told);
        ASSERT_TRUE(testsupport::waitUntil([&] { return told.told.size() == c.expected.size(); }, 30000));
        EXPECT_LT(clock.elapsed(), 1500) << "a command waited on for its time-out";
        EXPECT_EQ(told.told, c.expected);
        EXPECT_TRUE(m_device->IsOpen()) << "the owner closes it";
        EXPECT_TRUE(m_device->IsLineLost());
        EXPECT_FALSE(m_device->IsAwaitingReply());
        testsupport::processEventsFor(200);
        EXPECT_EQ(told.told.count(QStringLiteral("lost")), 1);
        m_device.reset();
        m_instrument.reset();
    }
}

// A move whose time ran out keeps the line for its late reply; the port's going away meanwhile
// ends that wait at once, unconfirmed, and the command waiting behind it fails too.
TEST_F(DeviceFixture, UnplugDuringTheWaitForALateReplyEndsItAtOnce)
{
    openInstrument({QStringLiteral("--step-us"), QStringLiteral("5000"), QStringLiteral("--replug-ms"),
                    QStringLiteral("600000")});
    m_device->SetTimeOut(200);
    ToldInOrder told;
    QList<bool> lateWaits;
    m_device->SetLateWaitHandler([&](bool waiting) { lateWaits.append(waiting); });
    m_device->SetLineLostHandler([&] { told.told.append(QStringLiteral("lost")); });
    m_device->Go(3000, 3000, 3000, told.of(QStringLiteral("go")), {}, told.of(QStringLiteral("go late")));
    m_device->ReadPosition(told.of(QStringLiteral("position")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_device->IsAwaitingLateReply(); }, 10000));
    EXPECT_EQ(m_device->LateWaitMs(), 15000);
    EXPECT_EQ(told.told, QStringList{QStringLiteral("go failed")});

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(m_instrument->unplug());
    ASSERT_TRUE(testsupport::waitUntil([&] { return told.told.size() == 4; }, 30000));
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_EQ(told.told, (QStringList{QStringLiteral("go failed"), QStringLiteral("go late failed"),
                                      QStringLiteral("position failed"), QStringLiteral("lost")}));
    EXPECT_EQ(lateWaits, (QList<bool>{true, false}));
    EXPECT_FALSE(m_device->IsAwaitingLateReply());
}

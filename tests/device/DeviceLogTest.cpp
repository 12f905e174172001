/*
 * Checks what the device writes to its log, under which file name, and what happens when the log
 * is off or cannot be written. Most tests read the file back while the device still has its log
 * on, which works because each line is in the file when WriteLog returns. The DeviceLog tests do
 * without the fixture, since they need control over the folder handed to StartLog.
 */
#include "tests/device/DeviceFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

TEST_F(DeviceFixture, ExchangeIsLoggedLineByLine)
{
    openInstrument({QStringLiteral("--no-pacing"), QStringLiteral("--positions"), QStringLiteral("120,245,330")});
    ASSERT_TRUE(readPosition());
    QStringList lines = logLines();
    // However the reply was cut into receive events, its last buffer line shows all of it.
    const QString lastBuffer = QStringLiteral(
        "RxBuffer (18) #{50}{4F}{53}{20}{33}{20}{31}{32}{30}{20}{32}{34}{35}{20}{33}{33}{30}{0D}#");
    // 18 bytes are the 17 characters of POS 3 120 245 330 and the carriage return.
    EXPECT_EQ(lines.filter(QStringLiteral("RxBuffer")).last(), lastBuffer);
    // How many receive lines there are depends on how the bytes happened to arrive. With them
    // removed, the rest can be compared exactly and in order.
    lines.removeIf([](const QString &line) { return line.startsWith(u"OnRxChar") || line.startsWith(u"RxBuffer"); });
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("Open <COM3,38400> Success"),
                         QStringLiteral("Clear Buffer Success"),
                         QStringLiteral("Send Command <POS 3>"),
                         QStringLiteral("Wait Response Start"),
                         QStringLiteral("Wait Response End"),
                         QStringLiteral("Command <POS> Success : 120/245/330"),
                     }));
}

TEST_F(DeviceFixture, OneLogFilePerRunNamedAfterItsStart)
{
    startInstrument();
    m_device->WriteLog(QStringLiteral("first"));
    const QStringList files = QDir(m_logFolder.path()).entryList(QDir::Files);
    // Must stop the test on failure, because first() below needs an entry to refer to.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Log \\d{8}-\\d{6}\\.ini$")).match(files.first()).hasMatch())
        << files.first().toStdString();
    EXPECT_EQ(QDir(m_logFolder.path()).filePath(files.first()), m_device->LogFilePath());
}

TEST_F(DeviceFixture, EachLineIsInTheFileWhenWriteLogReturns)
{
    startInstrument();
    ASSERT_TRUE(m_device->WriteLog(QStringLiteral("first")));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("first")});
    // Bytes are written as hexadecimal pairs in braces, so a carriage return among them appears as
    // {0D} and cannot be confused with the end of the log line.
    ASSERT_TRUE(m_device->WriteLog(QStringLiteral("OnRxChar (2)"), QByteArrayView("\x47\x0D")));
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("first"), QStringLiteral("OnRxChar (2) #{47}{0D}#")}));
}

TEST(DeviceLog, WithTheLogOffNothingIsWrittenAnywhere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TDevice_VudaDoruzada device(PortLocator(folder.path()));
    EXPECT_FALSE(device.StartLog(QString()));
    EXPECT_FALSE(device.LogEnabled());
    EXPECT_FALSE(device.WriteLog(QStringLiteral("text")));
    // With the log on this call would write a line; here it must work and leave no file behind.
    device.SetTimeOut(10);
    // The ports are looked up in the empty folder, so there is no COM3 to open.
    EXPECT_FALSE(device.Open(QStringLiteral("COM3")));
    device.Close();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(DeviceLog, MissingFolderLeavesTheLogOnButLosesEveryLine)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A plain file stands where a folder is needed, so nothing can be created beneath it, whatever
    // rights the test runs with. Removed write permission would not stop an administrator.
    const QString blocker = folder.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TDevice_VudaDoruzada device;
    // True means that logging is switched on, not that the file can be written. The loss shows
    // only in the result of WriteLog.
    EXPECT_TRUE(device.StartLog(blocker + QStringLiteral("/Log/")));
    EXPECT_TRUE(device.LogEnabled());
    EXPECT_FALSE(device.WriteLog(QStringLiteral("lost")));
}

TEST(DeviceLog, StartLogMakesMissingParentFolders)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TDevice_VudaDoruzada device;
    // None of the three folders exists yet.
    ASSERT_TRUE(device.StartLog(folder.filePath(QStringLiteral("a/b/Log/"))));
    EXPECT_TRUE(device.WriteLog(QStringLiteral("Close")));
    EXPECT_EQ(readLogLines(device.LogFilePath()), QStringList{QStringLiteral("Close")});
}

/*
 * Checks that saving the settings never costs the user the file that was there before. A setup
 * object reads the file when it is made and writes it on Save and again when it is destroyed, so
 * the tests change the file, the disk or the permissions between those moments and then compare
 * the file byte by byte. The last two tests drop privileges, because root could write into a
 * read-only folder anyway.
 */
#include "settings/Unit_setupwaveselector.h"
#include "tests/settings/SettingsFixture.h"

#include "tests/support/RestrictedPlaces.h"

#include <QDir>
#include <QFile>

#include <memory>

using testsupport::FullDisk;
using testsupport::UnprivilegedScope;

namespace {

// The Lab section holds no key of the program, so it stands for lines the user added.
const QByteArray kSavedFile =
    "[Info]\r\nType=Zevurer-Oviv v1\r\n"
    "[ComPort]\r\nPortName=COM3\r\nBaudRate=38400\r\nTimeOut=1000\r\n"
    "[Device]\r\nInfo=Razir FM Ver1.0\r\nZeroToPos=1\r\nDebugMode=0\r\n"
    "[Remote]\r\nPortNum=5050\r\n"
    "[Lab]\r\nOperator=Ann\r\n";

// The marker text keeps a file that cannot be opened apart from an empty one in a failed
// comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

}

class SaveSafetyTest : public SettingsFixture {};

TEST_F(SaveSafetyTest, LinesChangedOrAddedWhileTheProgramRunsAreKept)
{
    writeFile(kSavedFile);
    auto setup = std::make_unique<TSetup_VudaDoruzada>(folder(), "VudaDoruzada.ini");
    setup->PortName = "COM7";
    QByteArray edited = kSavedFile;
    edited.replace("Operator=Ann", "Operator=Bob\r\nBench=2");
    edited.replace("TimeOut=1000", "TimeOut=2500");
    // Written after the setup has read the file, so a save from what it read at the start would
    // lose Bench=2 and bring back Ann.
    writeFile(edited);
    setup.reset();

    QByteArray expected = edited;
    expected.replace("PortName=COM3", "PortName=COM7");
    // The program's own keys carry the program's values, whatever the user typed meanwhile.
    expected.replace("TimeOut=2500", "TimeOut=1000");
    EXPECT_EQ(readFile(), expected);
}

TEST_F(SaveSafetyTest, AFileDeletedWhileTheProgramRunsIsWrittenAfresh)
{
    writeFile(kSavedFile);
    auto setup = std::make_unique<TSetup_VudaDoruzada>(folder(), "VudaDoruzada.ini");
    ASSERT_TRUE(QFile::remove(path()));
    setup.reset();
    QByteArray expected = kSavedFile;
    // The user's section existed only in the deleted file, so a fresh file holds the program's own
    // keys alone.
    expected.replace("[Lab]\r\nOperator=Ann\r\n", "");
    EXPECT_EQ(readFile(), expected);
}

TEST_F(SaveSafetyTest, AFullDiskLeavesTheOldFileWhole)
{
    FullDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    const QString dataFolder = disk.path() + '/';
    const QString settingsPath = dataFolder + "VudaDoruzada.ini";
    writeAll(settingsPath, kSavedFile);

    auto setup = std::make_unique<TSetup_VudaDoruzada>(dataFolder, "VudaDoruzada.ini");
    setup->PortName = "COM12";
    // A longer file than before, so the save needs room the disk no longer has.
    setup->Info = QString(20000, u'i');
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(setup->Save());
    // Destruction tries to save once more on the full disk, and that attempt must leave the old
    // file whole too.
    setup.reset();

    EXPECT_EQ(readAll(settingsPath), kSavedFile);
    QFile::remove(disk.path() + "/filler");
    // Hidden files are listed as well, so a temporary file left by a failed save would show up
    // whatever its name.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"VudaDoruzada.ini"});
}

TEST_F(SaveSafetyTest, AReadOnlyFolderWithAWritableFileIsWrittenInPlace)
{
    const QString folderPath = m_dir.path() + "/program";
    ASSERT_TRUE(QDir().mkpath(folderPath));
    const QString settingsPath = folderPath + "/VudaDoruzada.ini";
    writeAll(settingsPath, kSavedFile);
    ASSERT_TRUE(QFile::setPermissions(settingsPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                        QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    // QTemporaryDir gives access to its owner alone; without the execute right for others the
    // unprivileged user could not reach the folder below.
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::ExeOther));
    // Nobody may write to the folder, so a save cannot put a new file beside the old one and has
    // to write into the old one.
    ASSERT_TRUE(QFile::setPermissions(folderPath, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    {
        UnprivilegedScope user;
        ASSERT_TRUE(user.isActive());
        QFile probe(folderPath + "/probe");
        // Proves that the restriction really holds; otherwise the test could pass by way of a
        // replaced file.
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder takes new files";
        // Declared after the scope object and so destroyed before it, which means the closing save
        // also runs without privileges.
        TSetup_VudaDoruzada setup(folderPath + '/', "VudaDoruzada.ini");
        ASSERT_TRUE(setup.isOpen());
        setup.PortName = "COM5";
        EXPECT_TRUE(setup.Save());
        // A second, shorter save must not leave the tail of the longer one behind.
        setup.Info = "X";
        // Info shrinks from 15 characters to 1, so the file gets 14 bytes shorter and must be cut
        // to its new length.
        EXPECT_TRUE(setup.Save());
    }
    QByteArray expected = kSavedFile;
    expected.replace("PortName=COM3", "PortName=COM5");
    expected.replace("Info=Razir FM Ver1.0", "Info=X");
    EXPECT_EQ(readAll(settingsPath), expected);
    // Gives the owner the write right back, so that the temporary folder can be removed with its
    // content.
    QFile::setPermissions(folderPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SaveSafetyTest, AFullDiskUnderAReadOnlyFolderLeavesTheOldFileWhole)
{
    FullDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    const QString settingsPath = disk.path() + "/VudaDoruzada.ini";
    writeAll(settingsPath, kSavedFile);
    ASSERT_TRUE(QFile::setPermissions(settingsPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                                        QFile::WriteOther));
    ASSERT_TRUE(disk.fill());
    // With no right to create files and no free pages, neither a new file nor a longer old one is
    // possible. The save has to find that out before it damages the old content.
    ASSERT_TRUE(QFile::setPermissions(disk.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                       QFile::ExeOther));
    {
        UnprivilegedScope user;
        ASSERT_TRUE(user.isActive());
        TSetup_VudaDoruzada setup(disk.path() + '/', "VudaDoruzada.ini");
        ASSERT_TRUE(setup.isOpen());
        // Longer than the pages the file holds already, so the save needs pages the disk lacks.
        setup.Info = QString(20000, u'i');
        EXPECT_FALSE(setup.Save());
    }
    EXPECT_EQ(readAll(settingsPath), kSavedFile);
}

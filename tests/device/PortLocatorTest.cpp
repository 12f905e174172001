/*
 * Checks how port names of the form COMn become numbers and device paths, and which ports a search
 * offers. The first tests only map names through tables, with and without a serial directory. The
 * others search real directories that hold a simulated instrument, a file with restricted access
 * or nothing, and follow the warnings and the notice that a search leaves behind.
 */
#include "device/PortLocator.h"
#include "sim/launcher/SimulatedInstrument.h"

#include "tests/support/RestrictedPlaces.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct NameCase {
    const char *name;
    std::optional<int> number;
};

// The prefix is case-sensitive and only digits may follow it. COM65 is a proper name here,
// although it has no system device in the table below.
const NameCase kNames[] = {
    {"COM1", 1}, {"COM12", 12}, {"COM64", 64}, {"COM65", 65}, {"COM0", std::nullopt},
    {"COMX", std::nullopt}, {"COM", std::nullopt}, {"com1", std::nullopt}, {"Com1", std::nullopt},
    {"COM-1", std::nullopt}, {"COM1X", std::nullopt}, {"", std::nullopt}, {"/dev/ttyS0", std::nullopt},
};

struct SystemCase {
    const char *name;
    std::optional<const char *> device;
};

// The numbers fall into blocks: 1 to 16 are ttyUSB, 17 to 32 ttyACM and 33 to 64 ttyS, each
// counted from zero. COM64 is thus 64 - 33 = 31, ttyS31. The rows hold the edges of each block.
const SystemCase kSystemNames[] = {
    {"COM1", "/dev/ttyUSB0"}, {"COM16", "/dev/ttyUSB15"}, {"COM17", "/dev/ttyACM0"},
    {"COM32", "/dev/ttyACM15"}, {"COM33", "/dev/ttyS0"}, {"COM64", "/dev/ttyS31"},
    {"COM65", std::nullopt}, {"COM0", std::nullopt},
};

}

TEST(PortLocator, PortNamesAreComFollowedByANumberAboveZero)
{
    for (const auto &[name, number] : kNames)
        EXPECT_EQ(PortLocator::portNumber(QString::fromLatin1(name)), number) << name;
}

TEST(PortLocator, SerialDirectoryHoldsEveryPortUnderItsName)
{
    const PortLocator locator(QStringLiteral("/tmp/ports"));
    EXPECT_EQ(locator.devicePath(QStringLiteral("COM12")), QStringLiteral("/tmp/ports/COM12"));
    // With a directory the limit of 64 does not apply.
    EXPECT_EQ(locator.devicePath(QStringLiteral("COM65")), QStringLiteral("/tmp/ports/COM65"));
    EXPECT_EQ(locator.devicePath(QStringLiteral("com1")), std::nullopt);
}

TEST(PortLocator, WithoutSerialDirectoryUsbAdaptersComeFirst)
{
    const PortLocator locator;
    for (const auto &[name, device] : kSystemNames) {
        // Converted to the type devicePath returns, so that "no device" compares as an empty
        // optional and not as an empty string.
        const auto expected = device ? std::optional<QString>(QString::fromLatin1(*device)) : std::nullopt;
        EXPECT_EQ(locator.devicePath(QString::fromLatin1(name)), expected) << name;
    }
}

TEST(PortLocator, ListsTheInstrumentsPortButNotOneThatIsHeld)
{
    SimulatedInstrument first({}, QStringLiteral("COM5"));
    ASSERT_TRUE(first.start());
    PortLocator locator(first.serialDirectory());
    EXPECT_EQ(locator.availablePorts(), QStringList{QStringLiteral("COM5")});

    QSerialPort holder;
    holder.setPortName(first.linkPath());
    // While this handle is open the port counts as held and drops out of the list; closing it
    // brings the port back.
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    EXPECT_TRUE(locator.availablePorts().isEmpty());
    holder.close();
    EXPECT_TRUE(locator.isAvailable(QStringLiteral("COM5")));
}

TEST(PortLocator, DeviceThatMayNotBeOpenedIsExplainedOnce)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // Other users must be able to pass through the directory, so that the refusal comes from the
    // file's own mode 0600.
    ASSERT_EQ(chmod(QFile::encodeName(directory.path()).constData(), 0755), 0);
    QFile device(directory.filePath(QStringLiteral("COM7")));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.close();
    ASSERT_EQ(chmod(QFile::encodeName(device.fileName()).constData(), 0600), 0);

    PortLocator locator(directory.path());
    QStringList warnings;
    locator.setWarningSink([&](const QString &text) { warnings += text; });
    {
        // Lasts only for this block, because the chmod calls around it need the rights of the
        // file's owner.
        testsupport::UnprivilegedScope user;
        ASSERT_TRUE(user.isActive());
        // Three questions about the same refused device, two by list and one by name, may add only
        // one warning between them.
        EXPECT_TRUE(locator.availablePorts().isEmpty());
        EXPECT_FALSE(locator.isAvailable(QStringLiteral("COM7")));
        EXPECT_TRUE(locator.availablePorts().isEmpty());
    }
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(device.fileName()));
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("group")));
    // The window's notice stands for every search that meets the device, not only the first.
    EXPECT_EQ(locator.permissionNotice(), warnings.first());

    ASSERT_EQ(chmod(QFile::encodeName(device.fileName()).constData(), 0666), 0);
    // Called for its effect on the notice: a search that no longer meets a refusal clears it.
    locator.availablePorts();
    EXPECT_TRUE(locator.permissionNotice().isEmpty());
}

TEST(PortLocator, MissingDeviceIsNeitherListedNorExplained)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    PortLocator locator(directory.path());
    QStringList warnings;
    locator.setWarningSink([&](const QString &text) { warnings += text; });
    EXPECT_TRUE(locator.availablePorts().isEmpty());
    EXPECT_TRUE(warnings.isEmpty());
}

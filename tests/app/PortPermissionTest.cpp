/*
 * Checks what the main window tells a user who may not open the serial device. Each pass builds a
 * serial folder with one entry, sets its owner, group and mode while the process still may, then
 * gives up its privileges and only then creates the window, so the window's search meets the
 * refusal. The notice must name the device and the remedy that fits its mode, beside the usual
 * not-found message.
 */
#include "app/AppOptions.h"
#include "app/Unit_FormMain.h"
#include "tests/app/AppTestSupport.h"

#include "tests/support/RestrictedPlaces.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace apptest;

namespace {

constexpr int kSearchMs = 30000;
const QString kDeviceNotFound = QStringLiteral("ERRDV01 : Device not found. Please connect Zevurer-Oviv.");

QString portNotice(const TForm_Main &window)
{
    return window.findChild<QLabel *>(QStringLiteral("Label_PortNotice"))->text();
}

}

// The device's owner group and mode decide the remedy: joining a group that may open the
// device, or asking for a device rule where the group may not.
TEST(PortPermissionTest, ADeviceTheUserMayNotOpenIsNamedBesideTheNotFoundMessage)
{
    const group *dialout = getgrnam("dialout");
    if (!dialout)
        GTEST_SKIP() << "this system has no group dialout";
    struct Case {
        mode_t mode;
        QString remedy;
    };
    const Case cases[] = {
        {0660, QStringLiteral("the group \"dialout\" that owns it (sudo usermod -aG dialout $USER), then log in again.")},
        {0600, QStringLiteral("its group \"dialout\" may not open it either. Ask your administrator for a device rule")},
    };
    for (const Case &c : cases) {
        // The trace prints the mode in decimal: 0660 shows as 432 and 0600 as 384.
        SCOPED_TRACE(c.mode);
        QTemporaryDir data;
        SerialFolder serial;
        // The unprivileged user must get through both folders, and write in the data folder, so
        // that the refusal comes from the device's own mode.
        ASSERT_EQ(chmod(QFile::encodeName(serial.path()).constData(), 0755), 0);
        ASSERT_EQ(chmod(QFile::encodeName(data.path()).constData(), 0777), 0);
        const QString device = serial.path() + QStringLiteral("/COM1");
        {
            QFile node(device);
            ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        }
        const QByteArray devicePath = QFile::encodeName(device);
        ASSERT_EQ(chown(devicePath.constData(), geteuid(), dialout->gr_gid), 0);
        ASSERT_EQ(chmod(devicePath.constData(), c.mode), 0);

        AppOptions options;
        options.dataDir = data.path();
        options.serialDir = serial.path();
        // Locals are destroyed in reverse order: the window goes first, still unprivileged, then
        // this scope ends, and only then are the two folders removed.
        testsupport::UnprivilegedScope user;
        ASSERT_TRUE(user.isActive());
        TForm_Main window(options);
        window.show();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !portNotice(window).isEmpty(); }, kSearchMs));
        EXPECT_TRUE(testsupport::waitUntil([&] { return messageText(window) == kDeviceNotFound; }, kSearchMs))
            << messageText(window).toStdString();
        const QString notice = portNotice(window);
        EXPECT_TRUE(notice.startsWith(QStringLiteral("Cannot open %1: permission denied").arg(device)))
            << notice.toStdString();
        EXPECT_TRUE(notice.contains(c.remedy)) << notice.toStdString();
    }
}

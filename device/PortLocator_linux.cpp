#include "device/PortLocator.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace portsystem {
namespace {

struct DeviceFamily {
    int firstPort;
    int lastPort;
    const char *prefix;
};

// USB serial adapters first, so that the usual adapter on an ordinary PC is COM1.
constexpr DeviceFamily kFamilies[] = {
    {1, 16, "/dev/ttyUSB"},
    {17, 32, "/dev/ttyACM"},
    {33, 64, "/dev/ttyS"},
};

struct DeviceOwner {
    QString group;
    // Whether members of that group may read and write the device, so joining it helps.
    bool groupMayOpen = false;
};

std::optional<DeviceOwner> deviceOwner(const QString &devicePath)
{
    struct stat status{};
    if (stat(QFile::encodeName(devicePath).constData(), &status) != 0)
        return std::nullopt;
    const group *owner = getgrgid(status.st_gid);
    constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
    return DeviceOwner{owner ? QString::fromLocal8Bit(owner->gr_name) : QString::number(status.st_gid),
                       status.st_gid != 0 && (status.st_mode & kGroupReadWrite) == kGroupReadWrite};
}

}

std::optional<QString> devicePathForNumber(int number, const QString &)
{
    for (const auto &family : kFamilies)
        if (number >= family.firstPort && number <= family.lastPort)
            return QString::fromLatin1(family.prefix) + QString::number(number - family.firstPort);
    return std::nullopt;
}

bool deviceExists(const QString &devicePath)
{
    return QFileInfo::exists(devicePath);
}

QString permissionProblem(const QString &devicePath)
{
    const QByteArray path = QFile::encodeName(devicePath);
    if (access(path.constData(), F_OK) != 0 ||
        faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) == 0 || errno != EACCES)
        return {};
    const std::optional<DeviceOwner> owner = deviceOwner(devicePath);
    if (!owner)
        return {};
    // Joining the group root, or a group the device does not let in, would not help.
    if (!owner->groupMayOpen)
        return QStringLiteral("Cannot open %1: permission denied, and its group \"%2\" may not open it either. "
                              "Ask your administrator for a device rule that lets you open it.")
            .arg(devicePath, owner->group);
    return QStringLiteral("Cannot open %1: permission denied. Add your user to the group \"%2\" that owns it "
                          "(sudo usermod -aG %2 $USER), then log in again.")
        .arg(devicePath, owner->group);
}

bool canOpen(const QString &devicePath)
{
    QSerialPort probe;
    probe.setPortName(devicePath);
    if (!probe.open(QIODevice::ReadWrite))
        return false;
    probe.close();
    return true;
}

}

#include "device/PortLocator.h"

#include "common/NumberText.h"
#include "device/DeviceProtocol.h"

#include <QDir>

#include <cstdio>

namespace {

void writeToStandardError(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

}

PortLocator::PortLocator(QString serialDirectory)
    : m_serialDirectory(std::move(serialDirectory))
    , m_warn(writeToStandardError)
{
}

std::optional<int> PortLocator::portNumber(const QString &portName)
{
    const QString prefix = QString::fromLatin1(device::kPortPrefix);
    if (portName.size() <= prefix.size() || !portName.startsWith(prefix, Qt::CaseSensitive))
        return std::nullopt;
    // Text that is no number falls back to 0 and is refused with the numbers below 1: "COM12"
    // gives 12, "COMx" nothing.
    const int number = numbertext::parseInteger(QStringView(portName).mid(prefix.size()), 0);
    if (number <= 0)
        return std::nullopt;
    return number;
}

std::optional<QString> PortLocator::devicePath(const QString &portName) const
{
    const auto number = portNumber(portName);
    if (!number)
        return std::nullopt;
    if (!m_serialDirectory.isEmpty())
        return QDir(m_serialDirectory).filePath(portName);
    return portsystem::devicePathForNumber(*number, portName);
}

bool PortLocator::isAvailable(const QString &portName)
{
    const auto path = devicePath(portName);
    if (!path || !portsystem::deviceExists(*path))
        return false;
    if (!portsystem::canOpen(*path)) {
        explainOpenFailure(*path);
        return false;
    }
    return true;
}

QStringList PortLocator::availablePorts()
{
    QStringList ports;
    // The notice belongs to one search, while m_explained lasts as long as the object.
    m_permissionNotice.clear();
    for (int number = kFirstProbedPort; number <= kLastProbedPort; ++number) {
        const QString name = QString::fromLatin1(device::kPortPrefix) + QString::number(number);
        if (isAvailable(name))
            ports += name;
    }
    return ports;
}

void PortLocator::explainOpenFailure(const QString &devicePath)
{
    const QString problem = portsystem::permissionProblem(devicePath);
    if (problem.isEmpty())
        return;
    // Only the first problem of a search is kept. This must come before the check of m_explained,
    // or a second search would leave the notice empty for a device already warned about.
    if (m_permissionNotice.isEmpty())
        m_permissionNotice = problem;
    if (m_explained.contains(devicePath))
        return;
    m_explained.insert(devicePath);
    m_warn(problem);
}

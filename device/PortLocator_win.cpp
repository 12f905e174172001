#include "device/PortLocator.h"

namespace portsystem {

// The system knows its ports by the very names the program uses.
std::optional<QString> devicePathForNumber(int, const QString &portName)
{
    return portName;
}

// A COM port is no file; only opening it tells whether it is there.
bool deviceExists(const QString &)
{
    return true;
}

// Windows grants every user its serial ports; an open fails only when another program holds one.
QString permissionProblem(const QString &)
{
    return {};
}

}

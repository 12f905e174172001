#include "device/PortLocator.h"

#include "device/SerialPortName.h"

#include <windows.h>

#include <string>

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

// Opened as the link opens it, without sharing, so a port that another program holds is busy.
bool canOpen(const QString &devicePath)
{
    const std::wstring name = serialport::systemName(devicePath).toStdWString();
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

}

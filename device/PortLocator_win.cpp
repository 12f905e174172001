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

// Opened as the link opens it, without sharing, so a port that another program holds is busy;
// a device of that name that has no line settings to read is no serial port.
bool canOpen(const QString &devicePath)
{
    const std::wstring name = serialport::systemName(devicePath).toStdWString();
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    const bool serial = GetCommState(handle, &dcb);
    CloseHandle(handle);
    return serial;
}

}

#pragma once

#include <tango.h>

namespace zotango {

// Tango serves one request of a device at a time: every command, write and read, and the
// polling thread, take the device's monitor first. A command that waits for the program's
// answer lets go of it for the wait, so State, Status and the attributes are read meanwhile,
// and takes it back before Tango goes on with the command's reply. While it is let go, the
// waiting command touches nothing of the device but what is its own or locked for itself.
class DeviceMonitorRelease {
public:
    explicit DeviceMonitorRelease(Tango::DeviceImpl &device);
    ~DeviceMonitorRelease();
    DeviceMonitorRelease(const DeviceMonitorRelease &) = delete;
    DeviceMonitorRelease &operator=(const DeviceMonitorRelease &) = delete;

private:
    Tango::TangoMonitor &m_monitor;
    // How often this thread held it: Tango takes it once per layer of a request.
    long m_held = 0;
};

}

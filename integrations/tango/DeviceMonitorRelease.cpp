#include "integrations/tango/DeviceMonitorRelease.h"

namespace zotango {

DeviceMonitorRelease::DeviceMonitorRelease(Tango::DeviceImpl &device) : m_monitor(device.get_dev_monitor())
{
    // Only the thread that holds the monitor may let it go; under a serialisation model that
    // gave it none, there is nothing to let go.
    omni_thread *self = omni_thread::self();
    if (!self || m_monitor.get_locking_thread_id() != self->id())
        return;
    m_held = m_monitor.get_locking_ctr();
    for (long i = 0; i < m_held; ++i)
        m_monitor.rel_monitor();
}

DeviceMonitorRelease::~DeviceMonitorRelease()
{
    // Readers hold the monitor for a moment only; Tango's wait for it gives up after a few
    // seconds, and the command must have it back before Tango touches the device again.
    for (long i = 0; i < m_held; ++i) {
        while (true) {
            try {
                m_monitor.get_monitor();
                break;
            } catch (const Tango::DevFailed &) {
            }
        }
    }
}

}

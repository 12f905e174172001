/*
 * Asks a Tango device for its State and Status and returns them as plain strings, or the first
 * error's description when Tango throws DevFailed.
 */
#include "tests/integrations/tango/DeviceProbe.h"

#include <tango.h>

DeviceView readDevice(const std::string &address)
{
    try {
        Tango::DeviceProxy proxy(address.c_str());
        proxy.set_timeout_millis(30000);
        const Tango::DevState state = proxy.state();
        return {true, Tango::DevStateName[state], proxy.status()};
    } catch (const Tango::DevFailed &failed) {
        // An empty error list has no first entry to read, so the reason stays empty.
        return {false, "", failed.errors.length() ? std::string(failed.errors[0].desc.in()) : std::string()};
    }
}

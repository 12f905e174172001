/*
 * Gives Tango the single class object of the filter device, which adds the commands and attributes
 * and then creates, lists and exports one FilterDevice per name Tango passes in.
 */
#include "integrations/tango/FilterDeviceClass.h"

#include "integrations/tango/FilterAttributes.h"
#include "integrations/tango/FilterCommands.h"
#include "integrations/tango/FilterDevice.h"
#include "integrations/tango/FilterListCommands.h"

namespace zotango {

FilterDeviceClass *FilterDeviceClass::s_instance = nullptr;

FilterDeviceClass::FilterDeviceClass(std::string &name) : Tango::DeviceClass(name)
{
    set_type(kTangoClassName);
}

FilterDeviceClass *FilterDeviceClass::init(const char *name)
{
    // Only the first call creates the object; a later call returns the same one and ignores its
    // name.
    if (!s_instance) {
        std::string className(name);
        s_instance = new FilterDeviceClass(className);
    }
    return s_instance;
}

FilterDeviceClass *FilterDeviceClass::instance()
{
    // Null until init has run.
    return s_instance;
}

void FilterDeviceClass::command_factory()
{
    addFilterCommands(command_list);
    addListCommands(command_list);
}

void FilterDeviceClass::attribute_factory(std::vector<Tango::Attr *> &attributes)
{
    addFilterAttributes(attributes);
}

void FilterDeviceClass::device_factory(const Tango::DevVarStringArray *names)
{
    for (CORBA::ULong i = 0; i < names->length(); ++i) {
        std::string name((*names)[i].in());
        auto *device = new FilterDevice(this, name);
        device_list.push_back(device);
        // With no database, or a file in its place, the device is exported under its own name, so
        // clients can reach it without a database lookup.
        if (Tango::Util::_UseDb && !Tango::Util::_FileDb)
            export_device(device);
        else
            export_device(device, device->get_name().c_str());
        device->startPolling();
    }
}

}

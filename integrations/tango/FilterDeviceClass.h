#pragma once

#include <tango.h>

namespace zotango {

inline constexpr char kTangoClassName[] = "ZevurerOvivFilter";

// Where a DevFailed comes from: the class and the command or attribute ("ZevurerOvivFilter::Stop").
inline std::string origin(const std::string &name)
{
    return std::string(kTangoClassName) + "::" + name;
}

// The Tango class of the filter device: its attributes, commands and device properties.
class FilterDeviceClass : public Tango::DeviceClass {
public:
    static FilterDeviceClass *init(const char *name);
    static FilterDeviceClass *instance();

protected:
    explicit FilterDeviceClass(std::string &name);

    void command_factory() override;
    void attribute_factory(std::vector<Tango::Attr *> &attributes) override;
    void device_factory(const Tango::DevVarStringArray *names) override;

private:
    static FilterDeviceClass *s_instance;
};

}

#include "integrations/tango/FilterCommands.h"

#include "integrations/tango/FilterDevice.h"

namespace zotango {
namespace {

using ValuesAction = void (FilterDevice::*)(const Tango::DevVarDoubleArray *);
using PlainAction = void (FilterDevice::*)();

class ValuesCommand : public Tango::Command {
public:
    ValuesCommand(const char *name, const char *meaning, ValuesAction action)
        : Command(name, Tango::DEVVAR_DOUBLEARRAY, Tango::DEV_VOID, meaning, ""), m_action(action)
    {
    }
    CORBA::Any *execute(Tango::DeviceImpl *device, const CORBA::Any &input) override
    {
        const Tango::DevVarDoubleArray *values = nullptr;
        extract(input, values);
        (static_cast<FilterDevice *>(device)->*m_action)(values);
        return new CORBA::Any();
    }

private:
    ValuesAction m_action;
};

class PlainCommand : public Tango::Command {
public:
    PlainCommand(const char *name, PlainAction action)
        : Command(name, Tango::DEV_VOID, Tango::DEV_VOID), m_action(action)
    {
    }
    CORBA::Any *execute(Tango::DeviceImpl *device, const CORBA::Any &) override
    {
        (static_cast<FilterDevice *>(device)->*m_action)();
        return new CORBA::Any();
    }

private:
    PlainAction m_action;
};

}

void addFilterCommands(std::vector<Tango::Command *> &commands)
{
    commands.push_back(new ValuesCommand("SetBand", "[CWL, FWHM] in nm", &FilterDevice::SetBand));
    commands.push_back(new ValuesCommand("SetEdges", "[SW, LW] in nm", &FilterDevice::SetEdges));
    commands.push_back(new ValuesCommand(
        "Scan", "[start, end, FWHM, step] in nm and the dwell time in s", &FilterDevice::Scan));
    commands.push_back(new PlainCommand("Stop", &FilterDevice::Stop));
    commands.push_back(new PlainCommand("Reset", &FilterDevice::Reset));
}

}

/*
 * Gives a Tango device class three commands that work on the program's list of bands. Each command
 * declares its argument types, asks the device through is_allowed whether it may run now, and in
 * execute passes the work on to FilterDevice. The command objects keep no state of their own. The
 * casts are unchecked static_casts, so these commands must be registered only for a class whose
 * devices are FilterDevice objects.
 */
#include "integrations/tango/FilterListCommands.h"

#include "integrations/tango/FilterDevice.h"

namespace zotango {
namespace {

class LoadListCommand : public Tango::Command {
public:
    LoadListCommand()
        : Command("LoadList", Tango::DEVVAR_DOUBLEARRAY, Tango::DEV_VOID,
                  "CWL (nm), FWHM (nm) and dwell (s) of each band, one band after another", "")
    {
    }
    bool is_allowed(Tango::DeviceImpl *device, const CORBA::Any &) override
    {
        return static_cast<FilterDevice *>(device)->allowsCommand(Request::Move, get_name());
    }
    CORBA::Any *execute(Tango::DeviceImpl *device, const CORBA::Any &input) override
    {
        const Tango::DevVarDoubleArray *values = nullptr;
        // The extracted pointer refers to data held by the Any, so it must not be kept after
        // execute returns.
        extract(input, values);
        static_cast<FilterDevice *>(device)->LoadList(values);
        return new CORBA::Any();
    }
};

class StepListCommand : public Tango::Command {
public:
    StepListCommand()
        : Command("StepList", Tango::DEV_VOID, Tango::DEVVAR_DOUBLEARRAY, "",
                  "entry number, CWL, FWHM, SW, LW of the band reached; empty past the last entry")
    {
    }
    bool is_allowed(Tango::DeviceImpl *device, const CORBA::Any &) override
    {
        // Gated by Request::Step, where LoadList and RunList ask for Request::Move.
        return static_cast<FilterDevice *>(device)->allowsCommand(Request::Step, get_name());
    }
    CORBA::Any *execute(Tango::DeviceImpl *device, const CORBA::Any &) override
    {
        return insert(static_cast<FilterDevice *>(device)->StepList());
    }
};

class RunListCommand : public Tango::Command {
public:
    RunListCommand() : Command("RunList", Tango::DEV_VOID, Tango::DEV_VOID) {}
    bool is_allowed(Tango::DeviceImpl *device, const CORBA::Any &) override
    {
        return static_cast<FilterDevice *>(device)->allowsCommand(Request::Move, get_name());
    }
    CORBA::Any *execute(Tango::DeviceImpl *device, const CORBA::Any &) override
    {
        static_cast<FilterDevice *>(device)->RunList();
        return new CORBA::Any();
    }
};

}

// Appends raw pointers to new objects; nothing here deletes them, so they belong to whoever owns
// the vector.
void addListCommands(std::vector<Tango::Command *> &commands)
{
    commands.push_back(new LoadListCommand());
    commands.push_back(new StepListCommand());
    commands.push_back(new RunListCommand());
}

}

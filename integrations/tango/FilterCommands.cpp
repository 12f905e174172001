/*
 * Defines the Tango commands of the filter device. ValuesCommand takes an array of doubles and
 * PlainCommand takes nothing; both keep a pointer to the FilterDevice method that does the work.
 * is_allowed() asks the device first and lets its exception through on a refusal, then execute()
 * calls the method.
 */
#include "integrations/tango/FilterCommands.h"

#include "integrations/tango/FilterDevice.h"

namespace zotango {
namespace {

using ValuesAction = void (FilterDevice::*)(const Tango::DevVarDoubleArray *);
using PlainAction = void (FilterDevice::*)();

// Tango asks before it executes a command; the device's state decides, and a refusal says why.
class ValuesCommand : public Tango::Command {
public:
    ValuesCommand(const char *name, const char *meaning, ValuesAction action)
        : Command(name, Tango::DEVVAR_DOUBLEARRAY, Tango::DEV_VOID, meaning, ""), m_action(action)
    {
    }
    // Commands with values are judged as moves, since SetBand, SetEdges and Scan all set the
    // filter in motion.
    bool is_allowed(Tango::DeviceImpl *device, const CORBA::Any &) override
    {
        return static_cast<FilterDevice *>(device)->allowsCommand(Request::Move, get_name());
    }
    CORBA::Any *execute(Tango::DeviceImpl *device, const CORBA::Any &input) override
    {
        // extract() points values at data that still belongs to input, so it is not freed here and
        // must not be kept after the call.
        const Tango::DevVarDoubleArray *values = nullptr;
        extract(input, values);
        (static_cast<FilterDevice *>(device)->*m_action)(values);
        // An empty Any stands for the void result; Tango takes ownership of it.
        return new CORBA::Any();
    }

private:
    ValuesAction m_action;
};

class PlainCommand : public Tango::Command {
public:
    // The request kind is separate from the action, so that Stop can be allowed during a scan
    // while moves are refused.
    PlainCommand(const char *name, Request request, PlainAction action)
        : Command(name, Tango::DEV_VOID, Tango::DEV_VOID), m_request(request), m_action(action)
    {
    }
    bool is_allowed(Tango::DeviceImpl *device, const CORBA::Any &) override
    {
        return static_cast<FilterDevice *>(device)->allowsCommand(m_request, get_name());
    }
    CORBA::Any *execute(Tango::DeviceImpl *device, const CORBA::Any &) override
    {
        (static_cast<FilterDevice *>(device)->*m_action)();
        return new CORBA::Any();
    }

private:
    Request m_request;
    PlainAction m_action;
};

}

void addFilterCommands(std::vector<Tango::Command *> &commands)
{
    // The bracketed texts give the order in which the device methods read the values by index, so
    // text and method must change together.
    commands.push_back(new ValuesCommand("SetBand", "[CWL, FWHM] in nm", &FilterDevice::SetBand));
    commands.push_back(new ValuesCommand("SetEdges", "[SW, LW] in nm", &FilterDevice::SetEdges));
    commands.push_back(new ValuesCommand(
        "Scan", "[start, end, FWHM, step] in nm and the dwell time in s", &FilterDevice::Scan));
    commands.push_back(new PlainCommand("Stop", Request::Stop, &FilterDevice::Stop));
    commands.push_back(new PlainCommand("Reset", Request::Move, &FilterDevice::Reset));
    commands.push_back(new PlainCommand("ReadBand", Request::Move, &FilterDevice::ReadBand));
}

}

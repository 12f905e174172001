#pragma once

#include "integrations/tango/FilterCondition.h"
#include "integrations/tango/FilterLink.h"

#include <tango.h>

#include <chrono>
#include <memory>
#include <string>

namespace zotango {

// One filter in the control system: a Tango device in front of one Zevurer-Oviv program,
// reached through its remote-control port. State, Status and the attributes come from what the
// link last read, judged at the moment they are read; a command is checked against that state
// first, then goes through the link and waits a short while for the program's answer, so a
// refusal comes back as DevFailed while a long move or a home continues under State MOVING.
class FilterDevice : public TANGO_BASE_CLASS {
public:
    FilterDevice(Tango::DeviceClass *deviceClass, std::string &name);
    ~FilterDevice() override;

    void init_device() override;
    void delete_device() override;
    Tango::DevState dev_state() override;
    Tango::ConstDevString dev_status() override;
    void read_attr_hardware(std::vector<long> &attributes) override;

    // The per-state checks of commands and attribute writes: true when the state allows the
    // request, otherwise DevFailed with the state and its reason.
    bool allowsCommand(Request request, const std::string &command);
    bool allowsWrite(const std::string &attribute);

    void read_cwl(Tango::Attribute &attribute);
    void write_cwl(Tango::WAttribute &attribute);
    void read_fwhm(Tango::Attribute &attribute);
    void write_fwhm(Tango::WAttribute &attribute);
    void read_sw(Tango::Attribute &attribute);
    void read_lw(Tango::Attribute &attribute);
    void read_positions(Tango::Attribute &attribute);
    void read_scanProgress(Tango::Attribute &attribute);
    void read_cwlStep(Tango::Attribute &attribute);
    void read_grid(Tango::Attribute &attribute);
    void read_identity(Tango::Attribute &attribute);

    void SetBand(const Tango::DevVarDoubleArray *values);
    void SetEdges(const Tango::DevVarDoubleArray *values);
    void Scan(const Tango::DevVarDoubleArray *values);
    void Stop();
    void Reset();
    void ReadBand();

    // The program's list of bands (FilterDeviceList.cpp): loaded from triples of CWL, FWHM (nm)
    // and dwell (s), stepped one move at a time (told the entry's number, CWL, FWHM, SW and LW,
    // nothing past the last entry), run timed, and the run's progress.
    void LoadList(const Tango::DevVarDoubleArray *values);
    Tango::DevVarDoubleArray *StepList();
    void RunList();
    void read_listProgress(Tango::Attribute &attribute);

    // Polling of the attributes that carry change events, unless the database already set it.
    void startPolling();

private:
    void readProperties();
    ConditionReport currentReport() const;
    // Sends a request and waits up to the command wait for its answer; raises DevFailed for a
    // refusal, with the program's error code as reason and its text as description. The answer,
    // when it came in time.
    std::optional<CommandOutcome> runCommand(const std::string &request, const char *command);
    // The band the filter is at, for a write of one of its two values.
    const Band &currentBand(const char *origin) const;
    bool bandKnown() const;
    void readBandValue(Tango::Attribute &attribute, double Band::*value);

    LinkSettings m_settings;
    std::chrono::milliseconds m_commandWait{2500};
    std::unique_ptr<FilterLink> m_link;

    // What the attributes of one read request show, and the state they show it in; Tango reads
    // the values after the readers return.
    FilterSnapshot m_view;
    Condition m_viewCondition = Condition::Unknown;
    Tango::DevLong m_positions[3] = {};
    Tango::DevDouble m_progress[3] = {};
    Tango::DevDouble m_listProgress[3] = {};
    double m_cwlStep = 0;
    std::vector<Tango::DevDouble> m_grid;
    Tango::DevString m_identity = nullptr;
    std::string m_identityText;
};

}

#pragma once

#include "integrations/tango/FilterCondition.h"
#include "integrations/tango/FilterLink.h"

#include <tango.h>

#include <chrono>
#include <memory>
#include <string>

namespace zotango {

// One filter in the control system: a Tango device in front of one Zevurer-Oviv program,
// reached through its remote-control port. State, Status and the attributes of one request come
// from one copy of what the link last read, judged at the moment it was taken; a command is
// checked against the state first, then handed to the link, and waits a short while for the
// program's answer without holding the device, so readers are served meanwhile, a refusal
// comes back as DevFailed, and a long move or a home continues under State MOVING.
class FilterDevice : public TANGO_BASE_CLASS {
public:
    FilterDevice(Tango::DeviceClass *deviceClass, std::string &name);
    ~FilterDevice() override;

    void init_device() override;
    void delete_device() override;
    void always_executed_hook() override;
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

    // Polling of every attribute, unless the database already set it.
    void startPolling();

private:
    void readProperties();
    ConditionReport currentReport() const;
    // The copy of the link's snapshot this request shows, taken at its first use.
    void takeView();
    void showGridLimits();
    void showBandAsSetPoint();
    // Sends a request and waits up to the command wait for its answer; raises DevFailed for a
    // refusal, with the program's error code as reason and its text as description. The answer,
    // when it came in time.
    std::optional<CommandOutcome> runCommand(const std::string &request, const char *command);
    std::optional<CommandOutcome> runCommand(FilterLink::Submission submission, const std::string &request,
                                             const char *command);
    // The band the filter is at, for a write of one of its two values.
    static Band currentBand(const FilterSnapshot &snapshot, const char *origin);
    bool bandKnown() const;
    void readBandValue(Tango::Attribute &attribute, double Band::*value);

    LinkSettings m_settings;
    std::chrono::milliseconds m_commandWait{2500};
    std::unique_ptr<FilterLink> m_link;

    // What State, Status and the attributes of one request show, and the state they show it in;
    // taken once per request (Tango calls always_executed_hook first), and Tango reads the values
    // after the readers return. Only requests holding the device's monitor touch these.
    bool m_viewTaken = false;
    FilterSnapshot m_view;
    ConditionReport m_viewReport;
    Condition m_viewCondition = Condition::Unknown;
    // The limits cwl and fwhm carry, and the band their write values show.
    struct Limits {
        double lowestCwl, highestCwl, lowestFwhm, highestFwhm;
        bool operator==(const Limits &) const = default;
    };
    std::optional<Limits> m_limits;
    std::optional<std::pair<double, double>> m_setPoint;
    Tango::DevLong m_positions[3] = {};
    Tango::DevDouble m_progress[3] = {};
    Tango::DevDouble m_listProgress[3] = {};
    double m_cwlStep = 0;
    std::vector<Tango::DevDouble> m_grid;
    Tango::DevString m_identity = nullptr;
    std::string m_identityText;
};

}

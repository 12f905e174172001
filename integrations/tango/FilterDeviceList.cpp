// The filter device's commands and attribute for the program's list of bands.
#include "integrations/tango/FilterDevice.h"
#include "integrations/tango/FilterDeviceClass.h"

namespace zotango {
namespace {

constexpr CORBA::ULong kValuesPerBand = 3;

}

void FilterDevice::LoadList(const Tango::DevVarDoubleArray *values)
{
    const char *command = "LoadList";
    if (values->length() == 0 || values->length() % kValuesPerBand != 0)
        Tango::Except::throw_exception("WrongArguments",
                                       "Expected CWL, FWHM (nm) and dwell (s) for each band, one after another.",
                                       origin(command));
    // One pending request from the clearing to the last band, so no other command comes between.
    // The bands before a refused one must not run alone: the list is cleared again then.
    std::vector<std::string> requests{kListClear};
    for (CORBA::ULong i = 0; i < values->length(); i += kValuesPerBand)
        requests.push_back(listAddRequest((*values)[i], (*values)[i + 1], (*values)[i + 2], m_settings.separator));
    runCommand(m_link->submitSeries(std::move(requests), kListClear), "the list (LCLR, then LADC per band)", command);
}

// A step is told once the instrument confirmed its move, which the command wait normally spans;
// a move that outlasts it is not reported as a band that may not have been reached.
Tango::DevVarDoubleArray *FilterDevice::StepList()
{
    const char *command = "StepList";
    const std::optional<CommandOutcome> outcome = runCommand(kListStep, command);
    if (!outcome)
        Tango::Except::throw_exception("NotConfirmed",
                                       "The step's move was not confirmed in time; read the band once State is ON.",
                                       origin(command));
    auto *told = new Tango::DevVarDoubleArray();
    const std::optional<ListStep> step = readStepReply(outcome->reply);
    if (!step)
        return told;
    const double values[] = {double(step->index), step->band.cwl, step->band.fwhm, step->band.sw, step->band.lw};
    told->length(std::size(values));
    for (CORBA::ULong i = 0; i < std::size(values); ++i)
        (*told)[i] = values[i];
    return told;
}

void FilterDevice::RunList()
{
    runCommand(kListRun, "RunList");
}

void FilterDevice::read_listProgress(Tango::Attribute &attribute)
{
    const RunProgress &run = m_view.run;
    m_listProgress[0] = run.entry;
    m_listProgress[1] = run.entries;
    m_listProgress[2] = run.secondsLeft;
    attribute.set_value(m_listProgress, 3);
}

}

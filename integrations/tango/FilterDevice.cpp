/*
 * Serves a Tango device by translating between client requests and the link to the program. Reads
 * work on a view: one snapshot and its judgement, taken once per request and shared by State,
 * Status and the attributes, so that their values belong to the same moment. Commands and writes
 * judge a fresh snapshot instead, hand a request text to the link and wait for its outcome with
 * the device's monitor released. Failures reach the client as Tango exceptions with a reason and
 * an origin.
 */
#include "integrations/tango/FilterDevice.h"

#include "integrations/tango/DeviceMonitorRelease.h"
#include "integrations/tango/FilterDeviceClass.h"

#include <algorithm>
#include <cmath>

namespace zotango {
namespace {

constexpr int kPollingPeriodMs = 200;
// Every attribute, at one period: Tango reads the attributes a device polls at the same period in
// one request and files them in the polling buffer together, so a client's read of several
// from the buffer shows one moment, as a read from the device does. A client reading some
// from the buffer and others from the device would mix moments.
constexpr const char *kPolledAttributes[] = {"State",        "Status",       "cwl",     "fwhm", "sw",
                                             "lw",           "positions",    "scanProgress",
                                             "listProgress", "cwlStep",      "grid",    "identity"};

Tango::DevState tangoState(Condition condition)
{
    switch (condition) {
    case Condition::On: return Tango::ON;
    case Condition::Moving: return Tango::MOVING;
    case Condition::Fault: return Tango::FAULT;
    case Condition::Init: return Tango::INIT;
    case Condition::Disable: return Tango::DISABLE;
    case Condition::Unknown: break;
    }
    return Tango::UNKNOWN;
}

// The state's name and the first line of its reason, which says what is under way or missing.
std::string stateAndReason(const ConditionReport &report)
{
    // A status without a second line is kept whole, since find then returns npos and substr takes
    // everything.
    return std::string(Tango::DevStateName[tangoState(report.condition)]) + " state: "
        + report.status.substr(0, report.status.find('\n'));
}

// Covers only the Changing case; the read methods deal with Invalid themselves and return before
// they set a value.
void markChanging(Tango::Attribute &attribute, Quality quality)
{
    if (quality == Quality::Changing)
        attribute.set_quality(Tango::ATTR_CHANGING);
}

// A band reading can exist without the filter being at a cell of the table. Then the motor
// positions are still known, but CWL, FWHM and the edges are not.
bool atCell(const FilterSnapshot &snapshot)
{
    return snapshot.band && snapshot.band->kind == BandReading::Kind::AtCell;
}

// A property that is not set comes back empty and leaves the value as it was, so the caller fills
// in the default beforehand.
template <typename Value>
void readProperty(Tango::DbDatum &datum, Value &value)
{
    if (!datum.is_empty())
        datum >> value;
}

// The count must match exactly, so too many values are refused as well. It has to run before the
// elements are indexed.
void requireValues(const Tango::DevVarDoubleArray *values, CORBA::ULong count, const char *meaning, const char *origin)
{
    if (values->length() != count)
        Tango::Except::throw_exception("WrongArguments",
                                       std::string("Expected ") + std::to_string(count) + " values: " + meaning + ".",
                                       origin);
}

}

FilterDevice::FilterDevice(Tango::DeviceClass *deviceClass, std::string &name) : TANGO_BASE_CLASS(deviceClass, name)
{
    // Inside a constructor this virtual call reaches FilterDevice's own version, as delete_device
    // does in the destructor.
    init_device();
}

FilterDevice::~FilterDevice()
{
    delete_device();
}

// Tango's Init command runs delete_device and then this again, so it must build everything from
// scratch. The properties come first because the link is created from the settings.
void FilterDevice::init_device()
{
    readProperties();
    m_link = std::make_unique<FilterLink>(m_settings);
}

void FilterDevice::delete_device()
{
    // Closing the connection hands the instrument back to the operator.
    m_link.reset();
    // The pointer is cleared after freeing because delete_device can run more than once: for Init
    // and again in the destructor.
    Tango::string_free(m_identity);
    m_identity = nullptr;
}

// Tango calls this before it executes a request, so the first takeView that follows fetches a new
// snapshot and later ones in the request reuse it.
void FilterDevice::always_executed_hook()
{
    m_viewTaken = false;
}

void FilterDevice::readProperties()
{
    m_settings = LinkSettings{};
    bool decimalComma = false;
    Tango::DevLong commandWaitMs = static_cast<Tango::DevLong>(m_commandWait.count());
    Tango::DevDouble idleCheckSeconds = 0;
    Tango::DbData properties;
    // The order of these names fixes the indexes used below: properties[0] is the host,
    // properties[4] the idle check.
    for (const char *name : {"host", "port", "decimalComma", "commandWaitMs", "idleCheckSeconds"})
        properties.push_back(Tango::DbDatum(name));
    // Without a database the entries stay empty and the values set above remain in force.
    if (Tango::Util::instance()->_UseDb)
        get_db_device()->get_property(properties);
    Tango::DevLong port = m_settings.port;
    readProperty(properties[0], m_settings.host);
    readProperty(properties[1], port);
    readProperty(properties[2], decimalComma);
    readProperty(properties[3], commandWaitMs);
    readProperty(properties[4], idleCheckSeconds);
    m_settings.port = port;
    m_settings.separator = decimalComma ? DecimalSeparator::Comma : DecimalSeparator::Point;
    // Seconds become whole milliseconds: 2.5 gives 2500, and a negative number gives 0.
    m_settings.idleCheck = std::chrono::milliseconds(std::llround(std::max(0.0, idleCheckSeconds) * 1000));
    m_commandWait = std::chrono::milliseconds(commandWaitMs);
}

// An attribute that is already polled keeps its period, so a polling setup made elsewhere is not
// overwritten.
void FilterDevice::startPolling()
{
    for (const char *name : kPolledAttributes)
        if (!is_attribute_polled(name))
            poll_attribute(name, kPollingPeriodMs);
}

// Judges a new snapshot and leaves the shared view alone, so a command is decided on the present
// state and not on the one an earlier read saw.
ConditionReport FilterDevice::currentReport() const
{
    return judgeCondition(m_link->snapshot(), m_link->address(), std::chrono::steady_clock::now());
}

void FilterDevice::takeView()
{
    if (m_viewTaken)
        return;
    m_view = m_link->snapshot();
    m_viewReport = judgeCondition(m_view, m_link->address(), std::chrono::steady_clock::now());
    m_viewCondition = m_viewReport.condition;
    // Set before the two calls below, so the view counts as taken even if one of them throws.
    m_viewTaken = true;
    showGridLimits();
    showBandAsSetPoint();
}

// A form built on cwl and fwhm offers the table's range; the program's own checks still judge
// each band, since the CWL range differs from one FWHM column to the next.
void FilterDevice::showGridLimits()
{
    const std::vector<GridColumn> &columns = m_view.grid.columns;
    // Without a loaded table there is no range to offer, and front() below would be undefined;
    // limits set earlier stay.
    if (columns.empty())
        return;
    // Starts from the first column and widens over the rest. Columns of 10 nm with CWL 450 to 650
    // and 20 nm with 460 to 700 give CWL 450 to 700 and FWHM 10 to 20.
    Limits limits{columns.front().lowestCwl, columns.front().highestCwl, columns.front().fwhm, columns.front().fwhm};
    for (const GridColumn &column : columns) {
        limits.lowestCwl = std::min(limits.lowestCwl, column.lowestCwl);
        limits.highestCwl = std::max(limits.highestCwl, column.highestCwl);
        limits.lowestFwhm = std::min(limits.lowestFwhm, column.fwhm);
        limits.highestFwhm = std::max(limits.highestFwhm, column.fwhm);
    }
    // The limits are touched only when the table's range has changed, not on each view.
    if (m_limits == limits)
        return;
    // Tango refuses a minimum at or above the maximum it holds, so the side that makes room goes first.
    auto setRange = [this](const char *name, double lowest, double highest) {
        Tango::WAttribute &attribute = get_device_attr()->get_w_attr_by_name(name);
        double heldMaximum = 0;
        if (attribute.is_max_value())
            attribute.get_max_value(heldMaximum);
        // Going from 400-700 to 750-900, the minimum 750 would meet the held maximum 700, so 900
        // is set first. Going to 300-350, the minimum 300 goes first, or the maximum 350 would
        // fall below the held 400.
        const bool maximumFirst = attribute.is_max_value() && lowest >= heldMaximum;
        if (maximumFirst)
            attribute.set_max_value(highest);
        attribute.set_min_value(lowest);
        if (!maximumFirst)
            attribute.set_max_value(highest);
    };
    setRange("cwl", limits.lowestCwl, limits.highestCwl);
    setRange("fwhm", limits.lowestFwhm, limits.highestFwhm);
    // Remembered only after both ranges are set; if Tango throws before that, the next view tries
    // again.
    m_limits = limits;
}

// The set-point a client's form starts from is where the filter is, once that is known.
void FilterDevice::showBandAsSetPoint()
{
    if (!atCell(m_view))
        return;
    const std::pair<double, double> band{m_view.band->band.cwl, m_view.band->band.fwhm};
    // The set-points are written only when the band differs from the one last shown.
    if (m_setPoint == band)
        return;
    get_device_attr()->get_w_attr_by_name("cwl").set_write_value(band.first);
    get_device_attr()->get_w_attr_by_name("fwhm").set_write_value(band.second);
    m_setPoint = band;
}

// State and status text are set from the same report, so they cannot contradict each other.
Tango::DevState FilterDevice::dev_state()
{
    takeView();
    set_state(tangoState(m_viewReport.condition));
    set_status(m_viewReport.status);
    return get_state();
}

Tango::ConstDevString FilterDevice::dev_status()
{
    // Called for its side effect of refreshing the status text. The returned pointer refers to the
    // device's own string and not to a copy.
    dev_state();
    return get_status().c_str();
}

// Returns true or throws; throwing lets the client see the state and reason along with the
// command's name.
bool FilterDevice::allowsCommand(Request request, const std::string &command)
{
    const ConditionReport report = currentReport();
    if (!report.allows(request))
        Tango::Except::throw_exception(Tango::API_CommandNotAllowed,
                                       "Command " + command + " not allowed when the device is in "
                                           + stateAndReason(report),
                                       origin(command));
    return true;
}

bool FilterDevice::allowsWrite(const std::string &attribute)
{
    const ConditionReport report = currentReport();
    // A write of cwl or fwhm moves the filter, so it needs the same permission as SetBand.
    if (!report.allows(Request::Move))
        Tango::Except::throw_exception(Tango::API_AttrNotAllowed,
                                       "Writing " + attribute + " is not allowed when the device is in "
                                           + stateAndReason(report),
                                       origin("write_" + attribute));
    return true;
}

// Tango calls this before the read methods of a request. They use m_view without taking it
// themselves, so the view must be in place here.
void FilterDevice::read_attr_hardware(std::vector<long> &)
{
    takeView();
}

bool FilterDevice::bandKnown() const
{
    return atCell(m_view);
}

// The member pointer selects which number of the band is read, so the four band attributes share
// one rule: invalid unless the state is ON or MOVING and the filter is at a cell.
void FilterDevice::readBandValue(Tango::Attribute &attribute, double Band::*value)
{
    const Quality quality = readingQuality(m_viewCondition, true);
    if (quality == Quality::Invalid || !bandKnown()) {
        attribute.set_quality(Tango::ATTR_INVALID);
        return;
    }
    // Passes the address of the value inside m_view, which outlives this call.
    attribute.set_value(&(m_view.band->band.*value));
    markChanging(attribute, quality);
}

void FilterDevice::read_cwl(Tango::Attribute &attribute)
{
    readBandValue(attribute, &Band::cwl);
}

void FilterDevice::read_fwhm(Tango::Attribute &attribute)
{
    readBandValue(attribute, &Band::fwhm);
}

void FilterDevice::read_sw(Tango::Attribute &attribute)
{
    readBandValue(attribute, &Band::sw);
}

void FilterDevice::read_lw(Tango::Attribute &attribute)
{
    readBandValue(attribute, &Band::lw);
}

void FilterDevice::read_positions(Tango::Attribute &attribute)
{
    const Quality quality = readingQuality(m_viewCondition, true);
    // Unlike the band values, the positions need only a reading, not a filter at a cell of the
    // table.
    if (quality == Quality::Invalid || !m_view.band) {
        attribute.set_quality(Tango::ATTR_INVALID);
        return;
    }
    // Copied into a member array of Tango's type, because the attribute is given a pointer that
    // must outlive this method.
    std::copy(m_view.band->positions.begin(), m_view.band->positions.end(), m_positions);
    attribute.set_value(m_positions, 3);
    markChanging(attribute, quality);
}

void FilterDevice::read_scanProgress(Tango::Attribute &attribute)
{
    const Quality quality = readingQuality(m_viewCondition, true);
    if (quality == Quality::Invalid) {
        attribute.set_quality(Tango::ATTR_INVALID);
        return;
    }
    const ScanProgress &progress = m_view.progress;
    // The counts become doubles because a spectrum has a single type: step 3 of 10 with 12.5 s
    // left is read as 3, 10, 12.5.
    m_progress[0] = progress.step;
    m_progress[1] = progress.steps;
    m_progress[2] = progress.secondsLeft;
    attribute.set_value(m_progress, 3);
    markChanging(attribute, quality);
}

void FilterDevice::read_cwlStep(Tango::Attribute &attribute)
{
    // Passing false keeps the value plain Valid while the filter moves, since the table does not
    // follow the motion. An empty table has no step to report.
    if (readingQuality(m_viewCondition, false) == Quality::Invalid || m_view.grid.columns.empty()) {
        attribute.set_quality(Tango::ATTR_INVALID);
        return;
    }
    m_cwlStep = m_view.grid.cwlStep;
    attribute.set_value(&m_cwlStep);
}

void FilterDevice::read_grid(Tango::Attribute &attribute)
{
    if (readingQuality(m_viewCondition, false) == Quality::Invalid) {
        attribute.set_quality(Tango::ATTR_INVALID);
        return;
    }
    // The rows are laid one after another: columns of 10 nm (450 to 650) and 20 nm (460 to 640)
    // give 10, 450, 650, 20, 460, 640, read as 3 wide and 2 high.
    m_grid.clear();
    for (const GridColumn &column : m_view.grid.columns)
        m_grid.insert(m_grid.end(), {column.fwhm, column.lowestCwl, column.highestCwl});
    attribute.set_value(m_grid.data(), 3, static_cast<long>(m_view.grid.columns.size()));
}

void FilterDevice::read_identity(Tango::Attribute &attribute)
{
    if (readingQuality(m_viewCondition, false) == Quality::Invalid || !m_view.identity) {
        attribute.set_quality(Tango::ATTR_INVALID);
        return;
    }
    const Identity &identity = *m_view.identity;
    m_identityText = identity.maker + "," + identity.model + "," + identity.serial + "," + identity.version;
    // The previous text is freed before the new one is stored. The device keeps ownership of the
    // string, and the attribute gets only the address of the member.
    Tango::string_free(m_identity);
    m_identity = Tango::string_dup(m_identityText.c_str());
    attribute.set_value(&m_identity);
}

// Throws when the filter is at no cell, because a write of one value then has no partner to
// complete the band with.
Band FilterDevice::currentBand(const FilterSnapshot &snapshot, const char *origin)
{
    if (!atCell(snapshot))
        Tango::Except::throw_exception("NoBand",
                                       "The filter is at no band of the calibration table; set both values with "
                                       "SetBand.",
                                       origin);
    return snapshot.band->band;
}

void FilterDevice::write_cwl(Tango::WAttribute &attribute)
{
    double cwl = 0;
    attribute.get_write_value(cwl);
    // The other half of the band comes from a new snapshot: with the filter at 550 nm and FWHM 20,
    // writing 600 requests 600 and 20.
    const Band band = currentBand(m_link->snapshot(), "ZevurerOvivFilter::write_cwl");
    runCommand(setBandRequest(cwl, band.fwhm, m_settings.separator), "write_cwl");
}

void FilterDevice::write_fwhm(Tango::WAttribute &attribute)
{
    double fwhm = 0;
    attribute.get_write_value(fwhm);
    const Band band = currentBand(m_link->snapshot(), "ZevurerOvivFilter::write_fwhm");
    runCommand(setBandRequest(band.cwl, fwhm, m_settings.separator), "write_fwhm");
}

void FilterDevice::SetBand(const Tango::DevVarDoubleArray *values)
{
    requireValues(values, 2, "CWL and FWHM in nm", "ZevurerOvivFilter::SetBand");
    runCommand(setBandRequest((*values)[0], (*values)[1], m_settings.separator), "SetBand");
}

void FilterDevice::SetEdges(const Tango::DevVarDoubleArray *values)
{
    requireValues(values, 2, "SW and LW in nm", "ZevurerOvivFilter::SetEdges");
    runCommand(setEdgesRequest((*values)[0], (*values)[1], m_settings.separator), "SetEdges");
}

void FilterDevice::Scan(const Tango::DevVarDoubleArray *values)
{
    // The length check makes the five indexes below valid; the values go to the request in the
    // order the message names them.
    requireValues(values, 5, "start, end, FWHM and step in nm, dwell in s", "ZevurerOvivFilter::Scan");
    runCommand(scanRequest((*values)[0], (*values)[1], (*values)[2], (*values)[3], (*values)[4], m_settings.separator),
               "Scan");
}

void FilterDevice::Stop()
{
    runCommand(kStop, "Stop");
}

void FilterDevice::Reset()
{
    runCommand(kReset, "Reset");
}

void FilterDevice::ReadBand()
{
    runCommand(kReadBand, "ReadBand");
}

// Submits the text and leaves waiting and error handling to the overload below, which also takes a
// submission that was made separately.
std::optional<CommandOutcome> FilterDevice::runCommand(const std::string &request, const char *command)
{
    return runCommand(m_link->submit(request), request, command);
}

// Returns the outcome when the request succeeded, and nothing when it was sent but is still
// unanswered. A request that was refused, withdrawn or failed ends in an exception.
std::optional<CommandOutcome> FilterDevice::runCommand(FilterLink::Submission submission, const std::string &request,
                                                       const char *command)
{
    // The state may have changed since allowsCommand or allowsWrite checked it, so the link can
    // still decline; the message uses the state as it is now.
    if (!submission.outcome)
        Tango::Except::throw_exception(Tango::API_CommandNotAllowed,
                                       std::string(command) + " was not taken when the device is in "
                                           + stateAndReason(currentReport()),
                                       origin(command));
    std::future<CommandOutcome> &answer = *submission.outcome;
    bool answered = false;
    {
        // Lives only in this block: the monitor is back in this thread's hands at the closing
        // brace, before an exception is thrown or Tango goes on with the reply.
        DeviceMonitorRelease readersGoOn(*this);
        answered = answer.wait_for(m_commandWait) == std::future_status::ready;
    }
    // A request the link could not send in time is taken back, so nothing moves that the
    // client was not told about.
    if (!answered && m_link->withdraw())
        Tango::Except::throw_exception("NotSent",
                                       "Zevurer-Oviv did not take " + request + " within "
                                           + std::to_string(m_commandWait.count())
                                           + " ms, so it was not sent. " + stateAndReason(currentReport()),
                                       origin(command));
    // Sent but not answered yet: State MOVING shows it until its outcome.
    if (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        return std::nullopt;
    // Also reached when the answer came just after the timed wait had ended, since readiness is
    // tested again above. A future gives its result once, so it is kept in a local.
    const CommandOutcome outcome = answer.get();
    if (outcome.succeeded)
        return outcome;
    // With neither a code nor a text there is no stored error to pass on, so the raw reply is
    // quoted.
    if (outcome.code.empty() && outcome.text.empty())
        Tango::Except::throw_exception("NotConfirmed",
                                       "Zevurer-Oviv answered \"" + outcome.reply + "\" to " + request
                                           + " and stored no error.",
                                       origin(command));
    // A stored code becomes the exception's reason, so clients can tell errors apart by it; a text
    // without a code is reported as a lost connection.
    Tango::Except::throw_exception(outcome.code.empty() ? "ConnectionLost" : outcome.code, outcome.text,
                                   origin(command));
}

}

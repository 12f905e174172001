/*
 * Builds the list of attributes a Tango client sees on the filter device and links each to the
 * FilterDevice method that serves it. An attribute object holds no reading of its own: Tango calls
 * its read or write, which forwards through a stored member pointer to the device named in the
 * call. The add template creates an object, gives it its display properties and appends it to the
 * caller's list. The objects hold no device, so one set can serve several devices of the class.
 */
#include "integrations/tango/FilterAttributes.h"

#include "integrations/tango/FilterDevice.h"

namespace zotango {
namespace {

using Reader = void (FilterDevice::*)(Tango::Attribute &);
using Writer = void (FilterDevice::*)(Tango::WAttribute &);

// The texts a client shows for an attribute. A null absoluteChange means that no change-event
// threshold is set; an entry gets that by leaving out the fifth text, as FWHM does.
struct Look {
    const char *label;
    const char *unit;
    const char *format;
    const char *description;
    const char *absoluteChange = nullptr;
};

// These are defaults for the attribute, so properties configured in the Tango database take
// precedence over them.
void apply(Tango::Attr &attribute, const Look &look)
{
    Tango::UserDefaultAttrProp properties;
    properties.set_label(look.label);
    properties.set_unit(look.unit);
    properties.set_format(look.format);
    properties.set_description(look.description);
    // With "0.05", as for CWL, a move from 550.0 to 550.1 exceeds the threshold, while one from
    // 550.00 to 550.02 does not.
    if (look.absoluteChange)
        properties.set_event_abs_change(look.absoluteChange);
    attribute.set_default_properties(properties);
}

class ScalarAttribute : public Tango::Attr {
public:
    // The writer decides the access type: cwl passes one and becomes READ_WRITE, sw passes none
    // and becomes READ with a null m_writer.
    ScalarAttribute(const char *name, long type, Reader reader, Writer writer = nullptr)
        : Attr(name, type, writer ? Tango::READ_WRITE : Tango::READ), m_reader(reader), m_writer(writer)
    {
    }
    void read(Tango::DeviceImpl *device, Tango::Attribute &attribute) override
    {
        (static_cast<FilterDevice *>(device)->*m_reader)(attribute);
    }
    // Reads are allowed in every state (the quality tells what a value is worth); a write moves
    // the filter, so the device's state decides as for a command.
    bool is_allowed(Tango::DeviceImpl *device, Tango::AttReqType type) override
    {
        // A read never asks the device. For a write, allowsWrite either returns true or throws
        // with the state and its reason, so the client learns why it was refused.
        return type == Tango::READ_REQ || static_cast<FilterDevice *>(device)->allowsWrite(get_name());
    }
    // Runs only for attributes declared READ_WRITE, which are those with a writer, so the null
    // pointer of a read-only one is not called.
    void write(Tango::DeviceImpl *device, Tango::WAttribute &attribute) override
    {
        (static_cast<FilterDevice *>(device)->*m_writer)(attribute);
    }

private:
    Reader m_reader;
    Writer m_writer;
};

// The length is the largest number of values a read may deliver; the reader sets the actual
// number.
class SpectrumAttribute : public Tango::SpectrumAttr {
public:
    SpectrumAttribute(const char *name, long type, long length, Reader reader)
        : SpectrumAttr(name, type, length), m_reader(reader)
    {
    }
    void read(Tango::DeviceImpl *device, Tango::Attribute &attribute) override
    {
        (static_cast<FilterDevice *>(device)->*m_reader)(attribute);
    }

private:
    Reader m_reader;
};

// A calibration table has at most 20 FWHM columns.
constexpr long kGridRows = 20;

class GridAttribute : public Tango::ImageAttr {
public:
    // The image is 3 values wide and at most kGridRows high. A table with 7 FWHM columns gives 7
    // rows, 21 numbers in all.
    GridAttribute() : ImageAttr("grid", Tango::DEV_DOUBLE, 3, kGridRows) {}
    void read(Tango::DeviceImpl *device, Tango::Attribute &attribute) override
    {
        static_cast<FilterDevice *>(device)->read_grid(attribute);
    }
};

template <typename Attribute, typename... Arguments>
void add(std::vector<Tango::Attr *> &attributes, const Look &look, Arguments... arguments)
{
    // The raw pointer goes into the caller's list, which holds it from then on; nothing here
    // deletes it.
    auto *attribute = new Attribute(arguments...);
    apply(*attribute, look);
    attributes.push_back(attribute);
}

}

// Names and types here must match what the FilterDevice readers deliver: a DEV_DOUBLE reader has
// to hand over doubles. The names cwl and fwhm are also looked up by the device when it sets
// limits and set-points.
void addFilterAttributes(std::vector<Tango::Attr *> &attributes)
{
    add<ScalarAttribute>(attributes,
                         {"CWL", "nm", "%.1f",
                          "Centre wavelength of the band the filter is at. Writing sets the band at the current FWHM.",
                          "0.05"},
                         "cwl", Tango::DEV_DOUBLE, &FilterDevice::read_cwl, &FilterDevice::write_cwl);
    add<ScalarAttribute>(attributes,
                         {"FWHM", "nm", "%.1f",
                          "Bandwidth of the band the filter is at. Writing sets the band at the current CWL."},
                         "fwhm", Tango::DEV_DOUBLE, &FilterDevice::read_fwhm, &FilterDevice::write_fwhm);
    add<ScalarAttribute>(attributes, {"SW", "nm", "%.2f", "Short-wavelength edge of the band the filter is at."},
                         "sw", Tango::DEV_DOUBLE, &FilterDevice::read_sw);
    add<ScalarAttribute>(attributes, {"LW", "nm", "%.2f", "Long-wavelength edge of the band the filter is at."},
                         "lw", Tango::DEV_DOUBLE, &FilterDevice::read_lw);
    add<SpectrumAttribute>(attributes,
                           {"Motor positions", "", "%d",
                            "The three motor positions the instrument last confirmed (0 to 6000)."},
                           "positions", Tango::DEV_LONG, 3L, &FilterDevice::read_positions);
    add<SpectrumAttribute>(attributes,
                           {"Scan progress", "", "%.1f",
                            "k, N, seconds left: step k of N (counting the current one); all 0 when no scan runs.",
                            "0.05"},
                           "scanProgress", Tango::DEV_DOUBLE, 3L, &FilterDevice::read_scanProgress);
    add<SpectrumAttribute>(attributes,
                           {"List progress", "", "%.1f",
                            "k, N, seconds left: entry k of N of a timed run of the list; all 0 when none runs.",
                            "0.05"},
                           "listProgress", Tango::DEV_DOUBLE, 3L, &FilterDevice::read_listProgress);
    add<ScalarAttribute>(attributes, {"CWL step", "nm", "%.1f", "The CWL step of the loaded calibration table."},
                         "cwlStep", Tango::DEV_DOUBLE, &FilterDevice::read_cwlStep);
    add<GridAttribute>(attributes,
                       {"Grid", "nm", "%.1f",
                        "One row per FWHM column of the loaded calibration table, in table order: FWHM, lowest CWL, "
                        "highest CWL."});
    add<ScalarAttribute>(attributes,
                         {"Identity", "", "%s", "Maker, model, serial number and program version; model and serial "
                                                "are empty while no instrument is connected."},
                         "identity", Tango::DEV_STRING, &FilterDevice::read_identity);
}

}

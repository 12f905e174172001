#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Readers of the program's query replies. Their numbers always use "." and ASCII digits,
// whatever the program's locale. Each reader returns nothing for a reply of another shape.
namespace zotango {

using MotorPositions = std::array<int, 3>;

struct Band {
    double cwl = 0;
    double fwhm = 0;
    double sw = 0;
    double lw = 0;
};

// GETB (read back from the instrument) and GETL (the positions the instrument confirmed last):
// the band the filter is at, or only its positions when they are no cell of the table, or a
// failure whose code and text the program stores for ECODE and ETEXT.
struct BandReading {
    enum class Kind { AtCell, OffTable, Failed };
    Kind kind = Kind::Failed;
    Band band;
    MotorPositions positions{};
};
std::optional<BandReading> readBandReply(std::string_view reply);
std::optional<BandReading> readConfirmedBandReply(std::string_view reply);

// GETS: what a command sent to the program now would meet.
enum class ProgramCondition {
    NoInstrument, // no instrument connected; the program looks for one by itself
    Connecting,   // its connection steps run: information, calibration table, home
    NoTable,      // connected without a calibration table: no band can be set
    Ready,        // a command sent now moves the filter
    Moving,       // a command of the program is queued or on the instrument's line
    LateReply,    // a command's time ran out; the program waits, boundedly, for the instrument's late answer
    Scanning,
    Other,        // a word this device does not know yet: the program is up to something, so busy
};
std::optional<ProgramCondition> readConditionReply(std::string_view reply);

// GETP: step k of N (counting the current one), its CWL and the seconds left; all zero when idle.
struct ScanProgress {
    bool scanning = false;
    int step = 0;
    int steps = 0;
    double cwl = 0;
    double secondsLeft = 0;
};
std::optional<ScanProgress> readProgressReply(std::string_view reply);

// GETP during a timed run of the program's list: the entry being moved to or held, of how many,
// its band, and the holds left. Any other progress reply is no run.
struct RunProgress {
    bool running = false;
    int entry = 0;
    int entries = 0;
    double cwl = 0;
    double fwhm = 0;
    double secondsLeft = 0;
};
std::optional<RunProgress> readRunProgressReply(std::string_view reply);

// STEP OK,<n>,<CWL>,<FWHM>,<SW>,<LW>,<P1>,<P2>,<P3>: the entry the instrument confirmed.
struct ListStep {
    int index = 0;
    Band band;
};
std::optional<ListStep> readStepReply(std::string_view reply);

// GETG: the CWL step and, per FWHM column in table order, the lowest and highest CWL allowed.
// A failure (no table loaded) gives an empty grid.
struct GridColumn {
    double fwhm = 0;
    double lowestCwl = 0;
    double highestCwl = 0;
};
struct Grid {
    double cwlStep = 0;
    std::vector<GridColumn> columns;
};
std::optional<Grid> readGridReply(std::string_view reply);

// *IDN?: maker, model, serial and program version; model and serial are empty while no
// instrument is connected.
struct Identity {
    std::string maker;
    std::string model;
    std::string serial;
    std::string version;
};
std::optional<Identity> readIdentityReply(std::string_view reply);

}

#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace sim {

// Everything the command line can set. The defaults describe one instrument whose delivered
// calibration file is the sample shipped in samples/.
struct Options {
    std::string serialDir;
    std::string port = "COM1";
    std::string identity = "Razir FM Ver1.0";
    // INFO slots 0 to 4: model, serial number, wavelength range, and two the program never reads.
    std::array<std::string, 5> info = {"F410", "VD2401150007", "400.0-700.0", "FW1.0", "0"};
    std::array<int, 3> positions = {0, 0, 0};
    int homeMs = 3000;
    int stepUs = 100;
    bool pacing = true;
    bool trace = false;
    bool traceTimes = false;
    bool handOnStdin = false;
    int silentFrom = 0;
    std::string noise;
    std::size_t splitAt = 0;
    int splitPauseMs = 50;
    std::map<std::string, std::string> answers;
    std::optional<bool> bkenStuck;
    int unplugAt = 0;
    int replugMs = 1000;
    std::string writeCalibration;
    std::string calibrationDate = "20240115";
};

enum class ParseOutcome { Run, Help, Error };

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::Run;
    Options options;
    std::string error;
};

ParseResult parseOptions(int argc, const char *const *argv);
std::string helpText();

// Turns the escapes \r, \n, \\ and \xHH of a command-line text into bytes, so that NUL, CR and
// high bytes can be asked for; nullopt when an escape is malformed.
std::optional<std::string> unescape(const std::string &text);

}

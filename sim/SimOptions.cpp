#include "sim/SimOptions.h"

#include "sim/SimProtocol.h"

#include <charconv>
#include <functional>
#include <sstream>
#include <vector>

namespace sim {
namespace {

using Setter = std::function<bool(Options &, const std::string &)>;

// One option with its help and its setter. The argument text is shown in the help, and its
// presence also tells parseOptions to consume the next word of the command line.
struct OptionSpec {
    const char *name;
    const char *argument; // nullptr for a flag
    const char *help;
    Setter set;
};

// Accepts a decimal number only if it fills the whole text, so "5ms", " 5", "+5" and the empty
// text are refused, as is a value too large for int. There is no upper limit besides that; a
// caller that needs one tests it itself. On failure out keeps its former value.
bool toInt(const std::string &text, int minimum, int &out)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum)
        return false;
    out = value;
    return true;
}

bool setText(std::string &field, const std::string &text)
{
    // The field is replaced only after the whole text was decoded, so a broken escape leaves it as
    // it was.
    const auto bytes = unescape(text);
    if (!bytes)
        return false;
    field = *bytes;
    return true;
}

bool setPositions(Options &o, const std::string &text)
{
    std::array<int, 3> values{};
    std::istringstream in(text);
    std::string part;
    std::size_t i = 0;
    while (std::getline(in, part, ',')) {
        // The count is tested first, because a fourth part would otherwise be written past the
        // array. An empty part, as in "1,,3", fails in toInt.
        if (i >= values.size() || !toInt(part, 0, values[i]) || values[i] > kMaxPosition)
            return false;
        ++i;
    }
    // Too few parts end the loop without an error, so "10,20" is caught here with i at 2.
    if (i != values.size())
        return false;
    o.positions = values;
    return true;
}

// Bytes 0x00 to 0xFF in turn, leaving out the carriage return so that noise never ends a line.
std::string noisePattern(int length)
{
    std::string noise;
    int value = 0;
    while (static_cast<int>(noise.size()) < length) {
        // The loop counts bytes stored, not values tried, so a skipped value does not shorten the
        // noise: 14 bytes run from 0x00 to 0x0E without 0x0D. After 0xFF the pattern starts again
        // at 0x00.
        if (value != kTerminator)
            noise.push_back(static_cast<char>(value));
        value = (value + 1) % 256;
    }
    return noise;
}

// Splits at the first equals sign, so the reply may hold more of them: "POS=a=b" answers POS with
// "a=b". Nothing after the sign means an empty reply, but an empty word is refused. Escapes are
// decoded in the reply, not in the word.
bool setAnswer(Options &o, const std::string &text)
{
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    std::string reply;
    if (!setText(reply, text.substr(equals + 1)))
        return false;
    // Giving the same word again replaces its earlier reply.
    o.answers[text.substr(0, equals)] = reply;
    return true;
}

const std::vector<OptionSpec> &optionTable()
{
    static const std::vector<OptionSpec> table = {
        {"--serial-dir", "DIR", "link DIR/PORT to the pseudo-terminal's device (otherwise only print its path)",
         [](Options &o, const std::string &v) { o.serialDir = v; return !v.empty(); }},
        {"--port", "COMn", "name of the link in the serial directory (default COM1)",
         [](Options &o, const std::string &v) { o.port = v; return !v.empty() && v.find('/') == std::string::npos; }},
        {"--identity", "TEXT", "reply to \"?\" (default \"Razir FM Ver1.0\")",
         [](Options &o, const std::string &v) { return setText(o.identity, v); }},
        {"--model", "TEXT", "INFO 0, the model code (default F410)",
         [](Options &o, const std::string &v) { return setText(o.info[0], v); }},
        {"--serial", "TEXT", "INFO 1, the serial number (default VD2401150007)",
         [](Options &o, const std::string &v) { return setText(o.info[1], v); }},
        {"--range", "TEXT", "INFO 2, the wavelength range (default 400.0-700.0)",
         [](Options &o, const std::string &v) { return setText(o.info[2], v); }},
        {"--info3", "TEXT", "INFO 3 (default FW1.0)",
         [](Options &o, const std::string &v) { return setText(o.info[3], v); }},
        {"--info4", "TEXT", "INFO 4 (default 0)",
         [](Options &o, const std::string &v) { return setText(o.info[4], v); }},
        {"--positions", "P1,P2,P3", "motor positions at power-up, 0 to 6000 (default 0,0,0)", setPositions},
        {"--home-ms", "MS", "time HOME 3 takes before it answers G (default 3000)",
         [](Options &o, const std::string &v) { return toInt(v, 0, o.homeMs); }},
        {"--step-us", "US", "motion time per step of the longest move of GO 3 (default 100)",
         [](Options &o, const std::string &v) { return toInt(v, 0, o.stepUs); }},
        {"--no-pacing", nullptr, "take and send bytes at once instead of at 38400 baud 8N1 (260 us a byte)",
         [](Options &o, const std::string &) { o.pacing = false; return true; }},
        {"--trace", nullptr,
         "print every command line received as \"RX <line>\", every reply once sent as \"TX <reply>\", "
         "and \"OVERLAP <count> ...\" after a command that came while a reply was still due",
         [](Options &o, const std::string &) { o.trace = true; return true; }},
        {"--trace-times", nullptr,
         "with --trace, print \"AT <microseconds since 1970 UTC>\" on the system clock before each RX line, "
         "the moment its carriage return arrived, and before each TX line, the moment the reply's last byte "
         "was handed to the line",
         [](Options &o, const std::string &) { o.traceTimes = true; return true; }},
        {"--hand-on-stdin", nullptr,
         "also read standard input: each line \"HAND P1 P2 P3\" (0 to 6000 each) sets the three motor "
         "positions at once, as a hand on the knobs would, with no reply on the line and \"HAND P1 P2 P3\" "
         "in the trace; any other line is reported on standard error and ignored",
         [](Options &o, const std::string &) { o.handOnStdin = true; return true; }},
        {"--silent-from", "K", "answer nothing from the K-th command on",
         [](Options &o, const std::string &v) { return toInt(v, 1, o.silentFrom); }},
        {"--noise", "TEXT", "send TEXT before every reply",
         [](Options &o, const std::string &v) { return setText(o.noise, v); }},
        {"--noise-length", "N", "send N noise bytes (NUL to 0xFF, never CR) before every reply",
         [](Options &o, const std::string &v) {
             int length = 0;
             if (!toInt(v, 0, length))
                 return false;
             o.noise = noisePattern(length);
             return true;
         }},
        {"--split-at", "N", "write the first N bytes of every reply, pause, then the rest",
         [](Options &o, const std::string &v) {
             int at = 0;
             if (!toInt(v, 1, at))
                 return false;
             o.splitAt = static_cast<std::size_t>(at);
             return true;
         }},
        {"--split-pause-ms", "MS", "pause between the two pieces of a split reply (default 50)",
         [](Options &o, const std::string &v) { return toInt(v, 0, o.splitPauseMs); }},
        {"--answer", "WORD=TEXT", "answer every command WORD with TEXT instead (repeatable; TEXT may be empty)",
         setAnswer},
        {"--bken-stuck", "0|1", "report this BKEN state whatever BKEN asks for",
         [](Options &o, const std::string &v) {
             if (v != "0" && v != "1")
                 return false;
             o.bkenStuck = v == "1";
             return true;
         }},
        {"--unplug-at", "K", "close its side instead of answering the K-th command, as an unplugged adapter",
         [](Options &o, const std::string &v) { return toInt(v, 1, o.unplugAt); }},
        {"--replug-ms", "MS", "come back on a new device this long after the unplug (default 1000)",
         [](Options &o, const std::string &v) { return toInt(v, 0, o.replugMs); }},
        {"--write-calibration", "FILE-OR-DIR",
         "write the delivered calibration file of this model, serial and range and exit "
         "(into a directory under its delivered name)",
         [](Options &o, const std::string &v) { o.writeCalibration = v; return !v.empty(); }},
        {"--calibration-date", "YYYYMMDD", "calibration date in the delivered file's name (default 20240115)",
         [](Options &o, const std::string &v) {
             int date = 0;
             if (v.size() != 8 || !toInt(v, 0, date))
                 return false;
             o.calibrationDate = v;
             return true;
         }},
        {"--help", nullptr, "show this text and exit", [](Options &, const std::string &) { return true; }},
    };
    return table;
}

// Names must match in full, so "--port=COM2" is not found; the value has to be a separate
// argument.
const OptionSpec *findOption(const std::string &name)
{
    for (const auto &option : optionTable())
        if (name == option.name)
            return &option;
    return nullptr;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

std::optional<std::string> unescape(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        // Moves on to the character after the backslash; a backslash at the very end has none.
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'r': out.push_back('\r'); break;
        case 'n': out.push_back('\n'); break;
        case '\\': out.push_back('\\'); break;
        case 'x': {
            // i stands on the x and both digits must follow. In "\x4" i is 1 and i + 2 equals the
            // length 3, so it is refused.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexDigit(text[i + 1]);
            const int low = hexDigit(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // For "\x41" this is 4 * 16 + 1 = 65, the letter A.
            out.push_back(static_cast<char>(high * 16 + low));
            // Leaves i on the second digit; the loop's own increment then steps past it.
            i += 2;
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

// Works from left to right and stops at the first problem, so a repeated option that sets one
// value keeps the last one given. After an error the options may be half filled and can even hold
// the refused value, since some setters store before they check; the outcome must be looked at
// first.
ParseResult parseOptions(int argc, const char *const *argv)
{
    ParseResult result;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const OptionSpec *option = findOption(name);
        if (!option) {
            result.outcome = ParseOutcome::Error;
            result.error = "unknown option " + name;
            return result;
        }
        // Help ends parsing at once: mistakes after it go unnoticed, while one before it has
        // already been reported as an error.
        if (name == "--help") {
            result.outcome = ParseOutcome::Help;
            return result;
        }
        std::string value;
        if (option->argument) {
            if (i + 1 >= argc) {
                result.outcome = ParseOutcome::Error;
                result.error = name + " needs " + option->argument;
                return result;
            }
            // The next word is taken whatever it looks like, so "--port --trace" names the link
            // "--trace" and does not turn tracing on.
            value = argv[++i];
        }
        if (!option->set(result.options, value)) {
            result.outcome = ParseOutcome::Error;
            result.error = "bad value for " + name + ": " + value;
            return result;
        }
    }
    return result;
}

std::string helpText()
{
    std::ostringstream out;
    out << "Usage: zevurer-oviv-sim [OPTION]...\n"
           "Plays the wave selector on a pseudo-terminal: prints the device path, then answers\n"
           "?, HOME 3, POS 3, GO 3 p1 p2 p3, INFO n and BKEN 0/1, each ended by a carriage return,\n"
           "until SIGINT or SIGTERM, which remove the link and end it. SIGUSR1 pulls the adapter\n"
           "at once, as --unplug-at does at a command, and plugs it in again after --replug-ms.\n"
           "Texts may hold the escapes \\r, \\n, \\\\ and \\xHH.\n\nOptions:\n";
    for (const auto &option : optionTable()) {
        std::string head = std::string("  ") + option.name;
        if (option.argument)
            head += std::string(" ") + option.argument;
        out << head;
        if (head.size() < 32)
            out << std::string(32 - head.size(), ' ');
        else
            out << "\n" << std::string(32, ' ');
        out << option.help << "\n";
    }
    return out.str();
}

}

#pragma once

#include "sim/SimOptions.h"

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// What the instrument does about one command: the reply line (without its carriage return) and
// how long its motors keep it busy before it can answer.
struct Reaction {
    std::string reply;
    std::chrono::microseconds busy{0};
};

// The instrument's command interpreter and its state, apart from the wire.
class Instrument {
public:
    explicit Instrument(const Options &options);

    Reaction handle(std::string_view line);
    // Takes a line "HAND P1 P2 P3" as knobs turned by hand: all three positions at once.
    // False, with nothing changed, for any other line.
    bool moveByHand(std::string_view line);

    const std::array<int, 3> &positions() const { return m_positions; }
    bool bken() const { return m_bken; }

private:
    Reaction interpret(const std::vector<std::string> &words);
    Reaction identify() const;
    Reaction home();
    Reaction position() const;
    Reaction go(const std::vector<std::string> &words);
    Reaction info(const std::vector<std::string> &words) const;
    Reaction bken(const std::vector<std::string> &words);
    std::string positionReply(const char *word) const;

    const Options &m_options;
    std::array<int, 3> m_positions;
    bool m_bken = true;
};

}

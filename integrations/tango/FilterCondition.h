#pragma once

#include "integrations/tango/FilterSnapshot.h"

#include <chrono>
#include <string>

namespace zotango {

// The device's state, in Tango's terms.
enum class Condition { On, Moving, Fault, Init, Disable, Unknown };

// A program that leaves a request of the device unanswered this long is stopped or overloaded:
// a command handed to it now would wait an unknown time before it even goes out.
inline constexpr std::chrono::milliseconds kProgramSilentAfter{2000};

// A program that has just started answers that it has no instrument until its first search
// finds one (about a second, more with several ports to try): over a new connection that
// answer is taken for the search as long as this, and only then for a missing instrument.
inline constexpr std::chrono::milliseconds kInstrumentSearchGrace{5000};

// What a client may ask of the device.
enum class Request {
    Move, // SetBand, SetEdges, Scan, Reset, ReadBand, LoadList, RunList, and writes of cwl or fwhm
    Stop,
    Step, // StepList: a move of its own, or the end of a hold of a timed run
};

// The state, the reason for it, and what it allows.
struct ConditionReport {
    Condition condition = Condition::Unknown;
    std::string status;
    bool allowsMoves = false;
    bool allowsStop = false;
    bool allowsStep = false;

    bool allows(Request request) const
    {
        switch (request) {
        case Request::Move: return allowsMoves;
        case Request::Stop: return allowsStop;
        case Request::Step: return allowsMoves || allowsStep;
        }
        return false;
    }
};

// address: "host:port" of the program, named in the reasons; now: the moment of the judgement.
ConditionReport judgeCondition(const FilterSnapshot &snapshot, const std::string &address,
                               std::chrono::steady_clock::time_point now);

// How far an attribute's value can be trusted in a state. Values that follow the filter's motion
// (the band, the positions, a scan's progress) are changing while it moves; the others (the
// table's grid, the identity) stay valid then. Outside ON and MOVING nothing is valid.
enum class Quality { Valid, Changing, Invalid };
Quality readingQuality(Condition condition, bool followsMotion);

}

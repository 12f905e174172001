#pragma once

#include "common/BandValues.h"
#include "common/MoveResult.h"

#include <optional>

// Where the connected instrument is, by what it confirmed last: its three motor positions and,
// when they are a valid cell of the loaded table, that cell's band.
struct InstrumentPlace {
    MotorPositionTriple positions{};
    std::optional<BandValues> band;
};

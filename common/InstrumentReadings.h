#pragma once

#include "common/NarrowText.h"

#include <QList>

#include <array>
#include <cstdint>

// What a lab script may read back from the program: where the filter is, how far a scan has
// come, which bands the loaded table allows, and which instrument is connected. Plain values,
// filled by the program's owners of that state and turned into replies by the remote server.

// The band the filter is at, judged from three motor positions.
struct BandReading {
    enum class Kind {
        Cell,   // the positions are a valid cell of the loaded table
        NoCell, // the positions are known but are no cell (after a home move, for example)
        Failed, // no positions: errorCode and errorText say why
    };
    Kind kind = Kind::Failed;
    double cwl = 0.0;
    double fwhm = 0.0;
    double sw = 0.0;
    double lw = 0.0;
    std::array<std::int32_t, 3> positions{};
    narrowtext::Text errorCode;
    narrowtext::Text errorText;
};

// How far the running scan or timed run has come, on one clock: `step` counts the step (a scan's
// CWL or a list's entry, from 1) being made or held, 0 before the first; `stepCount` is the whole
// number of steps; `cwl` and `fwhm` are that step's band (the first's before it); the seconds left
// are the rest of the current hold and every later one, a band held until the next step is asked
// for counting nothing.
struct SequenceProgress {
    enum class Kind { Scan, Run };
    bool running = false;
    Kind kind = Kind::Scan;
    int step = 0;
    int stepCount = 0;
    double cwl = 0.0;
    double fwhm = 0.0;
    double secondsLeft = 0.0;
};

// One FWHM column of the loaded table and the lowest and highest CWL it can be set at.
struct GridColumn {
    double fwhm = 0.0;
    double lowestCwl = 0.0;
    double highestCwl = 0.0;
};

// The bands the loaded table allows: its CWL step and, in table order, each column that has
// at least one settable cell.
struct CalibrationGrid {
    double cwlStep = 0.0;
    QList<GridColumn> columns;
};

// The connected instrument's model code and serial number; empty while none is connected.
struct InstrumentIdentity {
    narrowtext::Text model;
    narrowtext::Text serial;
};

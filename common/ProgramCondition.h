#pragma once

// What a command sent to the program now would meet, judged from what the program already knows
// about its instrument, so a client can learn it without a word on the serial line.
enum class ProgramCondition {
    NoInstrument, // no instrument is connected; the program looks for one by itself
    Connecting,   // an instrument was found and its connection steps (information, table, home) still run
    NoTable,      // connected, but without a calibration table no band can be set
    Ready,        // a command sent now would move the filter
    Moving,       // a command waits for its turn or for the instrument's reply
    LateReply,    // a command's time ran out; the line is kept, boundedly, for the instrument's late reply
    Scanning,     // a scan or a timed run of the list holds the instrument
};

// The facts the condition is judged from, each told by the part of the program that owns it.
struct ProgramFacts {
    bool instrumentOpen = false;
    bool connecting = false;
    bool tableLoaded = false;
    // A device operation holds the instrument, or a command awaits its reply.
    bool lineTaken = false;
    // A scan or a timed run of the list holds the instrument.
    bool sequenceHolding = false;
    bool lateReplyAwaited = false;
};

// An instrument that is away or still being connected outranks the work on it; a late reply
// outranks the rest, since every command waits for it first; a scan outranks a single command,
// since the scan's own moves come and go between its steps.
ProgramCondition judgeProgramCondition(const ProgramFacts &facts);

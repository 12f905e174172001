#pragma once

// Who holds the instrument: nobody, the connection's steps after it was identified, one flow
// (a set, a reset, a list's single step), a scan or a timed run of the list. One holder at a
// time; the session keeps the value (session/InstrumentHold.h).
enum class InstrumentHolder { Nobody, ConnectionSteps, Flow, Scan, ListRun };

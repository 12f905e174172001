#pragma once

#include "common/InstrumentHolder.h"

// Who holds the instrument, taken and given back here alone. The panels' busy flag is "someone
// holds it"; whether a scan or a run holds it is read here too, so nobody asks the flows.
class InstrumentHold {
public:
    InstrumentHolder holder() const { return m_holder; }
    bool isHeld() const { return m_holder != InstrumentHolder::Nobody; }
    // A scan or a timed run holds it: its moves come and go between its steps.
    bool isSequence() const { return m_holder == InstrumentHolder::Scan || m_holder == InstrumentHolder::ListRun; }

    // False, and nothing changes, when someone holds it already.
    bool take(InstrumentHolder holder);
    // A flow, a scan or a run gives it back; false when none of them holds it. The connection's
    // steps are given back only by their own end.
    bool giveBack();
    bool endConnectionSteps();
    // The instrument went away: whoever held it holds nothing now.
    void forget() { m_holder = InstrumentHolder::Nobody; }

private:
    InstrumentHolder m_holder = InstrumentHolder::Nobody;
};

/*
 * Guards one holder value: it can be taken only from Nobody, and the connection's steps have an
 * end of their own, so a flow's giveBack cannot cut them short.
 */
#include "session/InstrumentHold.h"

bool InstrumentHold::take(InstrumentHolder holder)
{
    if (isHeld() || holder == InstrumentHolder::Nobody)
        return false;
    m_holder = holder;
    return true;
}

bool InstrumentHold::giveBack()
{
    if (!isHeld() || m_holder == InstrumentHolder::ConnectionSteps)
        return false;
    m_holder = InstrumentHolder::Nobody;
    return true;
}

bool InstrumentHold::endConnectionSteps()
{
    if (m_holder != InstrumentHolder::ConnectionSteps)
        return false;
    m_holder = InstrumentHolder::Nobody;
    return true;
}

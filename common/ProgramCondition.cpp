#include "common/ProgramCondition.h"

ProgramCondition judgeProgramCondition(const ProgramFacts &facts)
{
    if (!facts.instrumentOpen)
        return ProgramCondition::NoInstrument;
    if (facts.connecting)
        return ProgramCondition::Connecting;
    if (facts.lateReplyAwaited)
        return ProgramCondition::LateReply;
    if (facts.sequenceHolding)
        return ProgramCondition::Scanning;
    if (facts.lineTaken)
        return ProgramCondition::Moving;
    if (!facts.tableLoaded)
        return ProgramCondition::NoTable;
    return ProgramCondition::Ready;
}

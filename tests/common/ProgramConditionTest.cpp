/*
 * Feeds judgeProgramCondition a table of fact combinations and checks the one condition it picks
 * for each. Several facts can hold at once, so the rows mostly pin down which of them wins.
 */
#include "common/ProgramCondition.h"

#include <gtest/gtest.h>

TEST(ProgramCondition, AnInstrumentAwayOrBeingConnectedOutranksTheWorkOnIt)
{
    struct Case {
        const char *what;
        // Filled by position. Going by the rows, the values are connected, connection steps
        // running, table present, command on the line, scan running and late reply awaited; rows
        // with five values leave the last at its default.
        ProgramFacts facts;
        ProgramCondition condition;
    };
    // With table, command, scan and late reply all set the answer is LateReply; without the late
    // reply it is Scanning, and without the scan Moving. A missing table yields to a command, so
    // homing without one is Moving, not NoTable.
    const Case cases[] = {
        {"nothing connected", {false, false, false, false, false}, ProgramCondition::NoInstrument},
        {"closed while a stale scan flag stands", {false, false, true, true, true}, ProgramCondition::NoInstrument},
        {"connection steps run", {true, true, false, true, false}, ProgramCondition::Connecting},
        {"connection steps home it", {true, true, true, true, false}, ProgramCondition::Connecting},
        {"connected without a table", {true, false, false, false, false}, ProgramCondition::NoTable},
        {"a home without a table", {true, false, false, true, false}, ProgramCondition::Moving},
        {"idle with its table", {true, false, true, false, false}, ProgramCondition::Ready},
        {"a command on the line", {true, false, true, true, false}, ProgramCondition::Moving},
        {"a scan between its steps", {true, false, true, false, true}, ProgramCondition::Scanning},
        {"a scan's move on the line", {true, false, true, true, true}, ProgramCondition::Scanning},
        {"a move's late reply awaited", {true, false, true, true, false, true}, ProgramCondition::LateReply},
        {"a scan's step awaits its late reply", {true, false, true, true, true, true}, ProgramCondition::LateReply},
        {"closed while a late reply was awaited", {false, false, true, true, false, true},
         ProgramCondition::NoInstrument},
        {"connection steps await a late reply", {true, true, true, true, false, true}, ProgramCondition::Connecting},
    };
    for (const Case &c : cases)
        EXPECT_EQ(judgeProgramCondition(c.facts), c.condition) << c.what;
}

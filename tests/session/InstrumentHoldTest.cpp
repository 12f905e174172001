/*
 * Exercises InstrumentHold by itself, with no session or instrument behind it. A table test takes
 * each kind of holder from a fresh hold through to its release, and a second test covers Nobody as
 * a taker and a hold dropped by forget.
 */
#include "session/InstrumentHold.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What each hand on the instrument may do: one holder at a time, given back by a flow, a scan or
// a run alone, and the connection's steps only by their end.
TEST(InstrumentHoldTest, OneHolderAtATimeGivenBackByWhoMayGiveItBack)
{
    struct Case {
        const char *name;
        InstrumentHolder first;
        bool sequence;
        bool givenBack;
        bool endedAsConnectionSteps;
    };
    const Case cases[] = {
        {"flow", InstrumentHolder::Flow, false, true, false},
        {"scan", InstrumentHolder::Scan, true, true, false},
        {"run", InstrumentHolder::ListRun, true, true, false},
        {"connection steps", InstrumentHolder::ConnectionSteps, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentHold hold;
        EXPECT_FALSE(hold.isHeld());
        EXPECT_FALSE(hold.giveBack()) << "nobody holds it";
        ASSERT_TRUE(hold.take(c.first));
        EXPECT_TRUE(hold.isHeld());
        EXPECT_EQ(hold.isSequence(), c.sequence);
        // The list includes the holder that has it already, so a second take by the same kind is
        // refused too: the hold does not nest.
        for (const InstrumentHolder other : {InstrumentHolder::Flow, InstrumentHolder::Scan, InstrumentHolder::ListRun,
                                             InstrumentHolder::ConnectionSteps})
            EXPECT_FALSE(hold.take(other)) << int(other);
        EXPECT_EQ(hold.holder(), c.first);

        EXPECT_EQ(hold.giveBack(), c.givenBack);
        // A refused giveBack must leave the hold in place, otherwise endConnectionSteps would find
        // nothing to end and return false here.
        if (!c.givenBack)
            EXPECT_EQ(hold.endConnectionSteps(), c.endedAsConnectionSteps);
        EXPECT_FALSE(hold.isHeld());
        EXPECT_FALSE(hold.endConnectionSteps());
    }
}

TEST(InstrumentHoldTest, NobodyCannotTakeItAndAGoneInstrumentIsHeldByNobody)
{
    InstrumentHold hold;
    EXPECT_FALSE(hold.take(InstrumentHolder::Nobody));
    ASSERT_TRUE(hold.take(InstrumentHolder::ConnectionSteps));
    // forget asks for no particular holder: it clears even ConnectionSteps, which giveBack would
    // refuse.
    hold.forget();
    EXPECT_EQ(hold.holder(), InstrumentHolder::Nobody);
    EXPECT_TRUE(hold.take(InstrumentHolder::Scan));
}

}

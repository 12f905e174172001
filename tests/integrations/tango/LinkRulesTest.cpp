/*
 * Checks two sets of rules that need no network: the growing pause between attempts, and the
 * judgement that turns a snapshot of the link, the program and the pending request into a
 * condition, a status text and the requests allowed. The judgement tests start from a connected,
 * ready snapshot, change a few fields and pass the current time as an argument, so long waits are
 * tested without waiting. Expected statuses are mostly compared by their beginning, because more
 * text may follow.
 */
#include "integrations/tango/FilterCondition.h"
#include "integrations/tango/RetryPause.h"

#include <gtest/gtest.h>

using namespace zotango;
using namespace std::chrono_literals;

TEST(RetryPause, DoublesUpToTheCeilingAndStartsOverAfterASession)
{
    // From 500 ms the pause doubles to 1, 2, 4 and 8 s. The next doubling would give 16 s and is
    // held at the ceiling, so 8 s repeats.
    RetryPause pause(500ms, 8s);
    for (const auto expected : {500ms, 1000ms, 2000ms, 4000ms, 8000ms, 8000ms})
        EXPECT_EQ(pause.next(), expected);
    // Without the reset the next pause would still be 8 s.
    pause.reset();
    EXPECT_EQ(pause.next(), 500ms);
}

namespace {

using Clock = std::chrono::steady_clock;

// The baseline for the judgement tests. It leaves the pending request, the held fault and the
// times of asking and connecting at their defaults, so a test sets just those it is about.
FilterSnapshot connectedReady()
{
    FilterSnapshot s;
    s.link = LinkStatus::Connected;
    s.linkError.clear();
    s.program = ProgramCondition::Ready;
    s.identity = Identity{"Zevurer-Oviv", "F410", "VD2401150007", "1.0"};
    BandReading reading;
    reading.kind = BandReading::Kind::AtCell;
    // The last two values are the first minus and plus half of the second: 512.5 - 10 = 502.5 and
    // 512.5 + 10 = 522.5.
    reading.band = {512.5, 20, 502.5, 522.5};
    s.band = reading;
    return s;
}

// The status built from this shows the code and the text, \"ERRDV04 : Failed to change wavelength
// and FWHM.\", and leaves out the reply \"SETC FAIL\".
const CommandOutcome kFailedMove{false, "SETC FAIL", "ERRDV04", "Failed to change wavelength and FWHM."};

}

// Each row: what changed from a connected, ready program; the state and the start of its reason;
// whether moves (SetBand, SetEdges, Scan, Reset, ReadBand, band writes) and Stop are allowed.
TEST(FilterCondition, StateReasonAndAllowedRequestsFollowTheLinkTheProgramAndThePendingRequest)
{
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(FilterSnapshot &);
        Condition condition;
        const char *statusStart;
        bool moves;
        bool stop;
    };
    // The later rows fix the order of precedence when several things hold at once. The link comes
    // before a pending request and a held fault, a pending request before a running scan, and a
    // scan or a missing instrument before a held fault. A held fault on a ready program still
    // leaves moves and Stop allowed, so that a new move can be tried.
    const Case cases[] = {
        {"ready", [](FilterSnapshot &) {}, Condition::On, "Connected to Zevurer-Oviv at 127.0.0.1:5050", true, true},
        {"program away",
         [](FilterSnapshot &s) {
             s.link = LinkStatus::Unreachable;
             s.linkError = "Connection refused";
         },
         Condition::Unknown, "Zevurer-Oviv at 127.0.0.1:5050 cannot be reached (Connection refused)", false, false},
        {"turned away", [](FilterSnapshot &s) { s.link = LinkStatus::TurnedAway; }, Condition::Disable,
         "Zevurer-Oviv at 127.0.0.1:5050 turned the connection away", false, false},
        {"no instrument", [](FilterSnapshot &s) { s.program = ProgramCondition::NoInstrument; }, Condition::Fault,
         "No instrument is connected", false, false},
        {"instrument being connected", [](FilterSnapshot &s) { s.program = ProgramCondition::Connecting; },
         Condition::Init, "Zevurer-Oviv is connecting the instrument", false, false},
        {"no table", [](FilterSnapshot &s) { s.program = ProgramCondition::NoTable; }, Condition::Fault,
         "Zevurer-Oviv has no calibration table", false, false},
        {"program does not tell its condition", [](FilterSnapshot &s) { s.program.reset(); }, Condition::Fault,
         "Zevurer-Oviv at 127.0.0.1:5050 does not tell its condition", false, false},
        {"program busy with the instrument", [](FilterSnapshot &s) { s.program = ProgramCondition::Moving; },
         Condition::Moving, "Zevurer-Oviv is busy with the instrument.", false, false},
        {"a condition of a newer program",
         [](FilterSnapshot &s) {
             // The unknown word is kept beside the condition so that the status can quote it. It
             // counts as busy, not as a fault, and allows no request.
             s.program = ProgramCondition::Other;
             s.programWord = "WAITING";
         },
         Condition::Moving, "Zevurer-Oviv is busy with the instrument (GETS WAITING).", false, false},
        {"a scan running",
         [](FilterSnapshot &s) {
             s.program = ProgramCondition::Scanning;
             // Read as step 3 of 11 at 502.0 with 4.5 s left, the figures the status repeats. A
             // running scan refuses moves but is the one busy state in this table that accepts
             // Stop.
             s.progress = {true, 3, 11, 502.0, 4.5};
         },
         Condition::Moving, "Scanning: step 3 of 11 at CWL 502.0 nm, 4.5 s left.", false, true},
        {"a band queued", [](FilterSnapshot &s) { s.pending = PendingRequest{"SETC,512.5,20", false}; },
         Condition::Moving, "Waiting to send SETC,512.5,20: Zevurer-Oviv has not answered", false, false},
        {"a band sent", [](FilterSnapshot &s) { s.pending = PendingRequest{"SETC,512.5,20", true}; },
         Condition::Moving, "Waiting for the answer to SETC,512.5,20.", false, false},
        {"a stop sent during a scan",
         [](FilterSnapshot &s) {
             s.program = ProgramCondition::Scanning;
             // The flag tells a request already sent from one still queued: true gives \"Waiting
             // for the answer to\", false gives \"Waiting to send\". With a STOP on its way a
             // second Stop is refused, although the scan is still running.
             s.pending = PendingRequest{"STOP", true};
         },
         Condition::Moving, "Waiting for the answer to STOP.", false, false},
        {"a failed move of the instrument connected now", [](FilterSnapshot &s) { s.deviceFault = kFailedMove; },
         Condition::Fault, "ERRDV04 : Failed to change wavelength and FWHM.", true, true},
        {"a scan outranks a held fault",
         [](FilterSnapshot &s) {
             // The fault alone would allow moves, so this row would fail on the allowed requests
             // too if the fault were judged before the scan.
             s.deviceFault = kFailedMove;
             s.program = ProgramCondition::Scanning;
         },
         Condition::Moving, "Scanning", false, true},
        {"no instrument outranks a held fault",
         [](FilterSnapshot &s) {
             s.deviceFault = kFailedMove;
             s.program = ProgramCondition::NoInstrument;
         },
         Condition::Fault, "No instrument", false, false},
        {"the link outranks everything",
         [](FilterSnapshot &s) {
             s.link = LinkStatus::TurnedAway;
             s.deviceFault = kFailedMove;
             // Link, fault and pending request are all set here, and only the link may show in the
             // result.
             s.pending = PendingRequest{"RESET", true};
         },
         Condition::Disable, "Zevurer-Oviv at", false, false},
    };
    const Clock::time_point now = Clock::now();
    for (const Case &c : cases) {
        // A fresh baseline for each row, so that no change carries over into the next.
        FilterSnapshot snapshot = connectedReady();
        c.change(snapshot);
        const ConditionReport report = judgeCondition(snapshot, "127.0.0.1:5050", now);
        EXPECT_EQ(report.condition, c.condition) << c.what;
        EXPECT_TRUE(report.status.starts_with(c.statusStart)) << c.what << ": " << report.status;
        EXPECT_EQ(report.allows(Request::Move), c.moves) << c.what;
        EXPECT_EQ(report.allows(Request::Stop), c.stop) << c.what;
    }
}

// A request of the device that the program leaves unanswered is a stopped or overloaded program:
// nothing may be handed to it, whatever it said before.
TEST(FilterCondition, AProgramSilentLongerThanTheLimitIsMovingAndTakesNothing)
{
    using namespace std::chrono_literals;
    FilterSnapshot snapshot = connectedReady();
    const Clock::time_point asked = Clock::now();
    snapshot.askedAt = asked;

    // Exactly at the limit the program does not yet count as silent; only a longer wait does.
    EXPECT_EQ(judgeCondition(snapshot, "h:1", asked + kProgramSilentAfter).condition, Condition::On);

    // The status gives the whole time since the question, not the time past the limit: a limit of
    // 2 s and 1.5 s more make the 3.5 s expected below.
    const ConditionReport silent = judgeCondition(snapshot, "h:1", asked + kProgramSilentAfter + 1500ms);
    EXPECT_EQ(silent.condition, Condition::Moving);
    EXPECT_TRUE(silent.status.starts_with("Zevurer-Oviv has not answered for 3.5 s")) << silent.status;
    EXPECT_FALSE(silent.allows(Request::Move));
    EXPECT_FALSE(silent.allows(Request::Stop));

    // The device's own command is expected to take long: its wait is no silence.
    snapshot.pending = PendingRequest{"RESET", true};
    // The time of asking is still set and 60 s is far past the limit, so this holds only while a
    // sent request is judged before the silence.
    EXPECT_TRUE(judgeCondition(snapshot, "h:1", asked + 60s).status.starts_with("Waiting for the answer to RESET."));
}

// The silence of the device's idle read-back points at the instrument, not at a stopped program.
TEST(FilterCondition, AnIdleReadBackLeftUnansweredSaysTheInstrumentMayBeSilent)
{
    using namespace std::chrono_literals;
    FilterSnapshot snapshot = connectedReady();
    const Clock::time_point asked = Clock::now();
    snapshot.askedAt = asked;
    // The flag changes the wording only. The limit and the condition are those of any other
    // unanswered question, and 2 s plus 0.5 s give the 2.5 s in the text.
    snapshot.idleCheck = true;
    const ConditionReport report = judgeCondition(snapshot, "h:1", asked + kProgramSilentAfter + 500ms);
    EXPECT_EQ(report.condition, Condition::Moving);
    EXPECT_TRUE(report.status.starts_with("Zevurer-Oviv has not answered the idle read-back of the band (GETB) for 2.5 s: "
                                          "the instrument may be silent."))
        << report.status;
    EXPECT_FALSE(report.allows(Request::Move));
}

// Over a new connection the program's "no instrument" is its first search while it has not
// had one and the search may still run; after that, or once it had one, it is a fault.
TEST(FilterCondition, NoInstrumentIsTheSearchOfAProgramJustStartedAndAFaultOtherwise)
{
    using namespace std::chrono_literals;
    const Clock::time_point connected = Clock::now();
    struct Case {
        const char *what;
        bool instrumentSeen;
        std::chrono::milliseconds sinceConnected;
        Condition condition;
        const char *statusStart;
    };
    // The grace ends exactly at its length: 1 ms before it the search may still run, and at the
    // full length it is over. An instrument seen earlier cancels the grace at once, even 0 ms
    // after connecting.
    const Case cases[] = {
        {"just connected", false, 0ms, Condition::Init, "Zevurer-Oviv is looking for its instrument."},
        {"within the search", false, kInstrumentSearchGrace - 1ms, Condition::Init, "Zevurer-Oviv is looking"},
        {"search over", false, kInstrumentSearchGrace, Condition::Fault, "No instrument is connected"},
        {"instrument gone again", true, 0ms, Condition::Fault, "No instrument is connected"},
    };
    for (const Case &c : cases) {
        FilterSnapshot snapshot = connectedReady();
        snapshot.program = ProgramCondition::NoInstrument;
        snapshot.connectedAt = connected;
        snapshot.instrumentSeen = c.instrumentSeen;
        const ConditionReport report = judgeCondition(snapshot, "h:1", connected + c.sinceConnected);
        EXPECT_EQ(report.condition, c.condition) << c.what;
        EXPECT_TRUE(report.status.starts_with(c.statusStart)) << c.what << ": " << report.status;
        // Moves are refused during the search and after it alike, unlike under a held fault of an
        // instrument that is connected.
        EXPECT_FALSE(report.allows(Request::Move)) << c.what;
    }
}

TEST(FilterCondition, QualityIsInvalidOutsideOnAndMovingAndChangingWhileMovingForValuesThatFollowTheMotion)
{
    // The two expected values differ only while moving: a reading that follows the motion is then
    // in flux, while another one still holds.
    struct Case {
        Condition condition;
        Quality followingMotion;
        Quality other;
    };
    const Case cases[] = {
        {Condition::On, Quality::Valid, Quality::Valid},
        {Condition::Moving, Quality::Changing, Quality::Valid},
        {Condition::Fault, Quality::Invalid, Quality::Invalid},
        {Condition::Init, Quality::Invalid, Quality::Invalid},
        {Condition::Disable, Quality::Invalid, Quality::Invalid},
        {Condition::Unknown, Quality::Invalid, Quality::Invalid},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(readingQuality(c.condition, true), c.followingMotion) << static_cast<int>(c.condition);
        EXPECT_EQ(readingQuality(c.condition, false), c.other) << static_cast<int>(c.condition);
    }
}

TEST(FilterCondition, StatusEndsWithTheLastMessageAsTheProgramShowsIt)
{
    FilterSnapshot snapshot = connectedReady();
    // The message is stored already described, so the judgement only has to append it on a line of
    // its own.
    snapshot.lastMessage = describe({false, "SETC FAIL", "ERRSE07", "The decimal place of [CWL] must be an even integer."});
    EXPECT_TRUE(judgeCondition(snapshot, "h:1", Clock::now())
                    .status.ends_with("\nLast message: ERRSE07 : The decimal place of [CWL] must be an even integer."));

    // The code NONE stands for no code, so the text is shown without the \" : \" prefix. With code
    // and text both empty the reply itself is shown, and a text is shown even when the reply is
    // empty.
    EXPECT_EQ(describe({false, "STOP FAIL", "NONE", "No Scan."}), "No Scan.");
    EXPECT_EQ(describe({true, "SETC OK", "", ""}), "SETC OK");
    EXPECT_EQ(describe({false, "", "NONE", "Scan successful."}), "Scan successful.");
}

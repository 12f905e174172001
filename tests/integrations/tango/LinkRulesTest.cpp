#include "integrations/tango/FilterCondition.h"
#include "integrations/tango/RetryPause.h"

#include <gtest/gtest.h>

using namespace zotango;
using namespace std::chrono_literals;

TEST(RetryPause, DoublesUpToTheCeilingAndStartsOverAfterASession)
{
    RetryPause pause(500ms, 8s);
    for (const auto expected : {500ms, 1000ms, 2000ms, 4000ms, 8000ms, 8000ms})
        EXPECT_EQ(pause.next(), expected);
    pause.reset();
    EXPECT_EQ(pause.next(), 500ms);
}

namespace {

FilterSnapshot connectedIdle()
{
    FilterSnapshot s;
    s.link = LinkStatus::Connected;
    s.linkError.clear();
    s.identity = Identity{"Zevurer-Oviv", "F410", "VD2401150007", "1.0"};
    BandReading reading;
    reading.kind = BandReading::Kind::AtCell;
    reading.band = {512.5, 20, 502.5, 522.5};
    s.band = reading;
    return s;
}

}

TEST(FilterCondition, StateFollowsTheLinkTheInstrumentAndTheWorkInProgress)
{
    struct Case {
        const char *what;
        void (*change)(FilterSnapshot &);
        Condition condition;
        const char *statusStart;
    };
    const Case cases[] = {
        {"connected and idle", [](FilterSnapshot &) {}, Condition::On, "Connected to Zevurer-Oviv at 127.0.0.1:5050"},
        {"program away",
         [](FilterSnapshot &s) {
             s.link = LinkStatus::Unreachable;
             s.linkError = "Connection refused";
         },
         Condition::Unknown, "Zevurer-Oviv at 127.0.0.1:5050 cannot be reached (Connection refused)"},
        {"turned away", [](FilterSnapshot &s) { s.link = LinkStatus::TurnedAway; }, Condition::Disable,
         "Zevurer-Oviv at 127.0.0.1:5050 turned the connection away"},
        {"no instrument", [](FilterSnapshot &s) { s.identity->model.clear(); }, Condition::Fault,
         "No instrument is connected"},
        {"identity unreadable", [](FilterSnapshot &s) { s.identity.reset(); }, Condition::Fault,
         "No instrument is connected"},
        {"instrument silent",
         [](FilterSnapshot &s) {
             s.bandFailure = CommandOutcome{false, "GETB FAIL", "ERRDV02", "Communication error. Connection lost."};
         },
         Condition::Fault, "ERRDV02 : Communication error. Connection lost."},
        {"band read refused without a device error",
         [](FilterSnapshot &s) { s.bandFailure = CommandOutcome{false, "GETB FAIL", "NONE", "Device busy."}; },
         Condition::On, "Connected"},
        {"failed move",
         [](FilterSnapshot &s) {
             s.deviceFault = CommandOutcome{false, "SETC FAIL", "ERRDV04", "Failed to change wavelength and FWHM."};
         },
         Condition::Fault, "ERRDV04 : Failed to change wavelength and FWHM."},
        {"a band being set", [](FilterSnapshot &s) { s.commandInFlight = "SETC,512.5,20"; }, Condition::Moving,
         "Waiting for the answer to SETC,512.5,20."},
        {"a scan running", [](FilterSnapshot &s) { s.progress = {true, 3, 11, 502.0, 4.5}; }, Condition::Moving,
         "Scanning: step 3 of 11 at CWL 502.0 nm, 4.5 s left."},
        {"a fault outranks a scan",
         [](FilterSnapshot &s) {
             s.progress = {true, 3, 11, 502.0, 4.5};
             s.identity->model.clear();
         },
         Condition::Fault, "No instrument"},
        {"the link outranks a fault",
         [](FilterSnapshot &s) {
             s.link = LinkStatus::TurnedAway;
             s.deviceFault = CommandOutcome{false, "RESET FAIL", "ERRDV03", "Reset failure."};
         },
         Condition::Disable, "Zevurer-Oviv at"},
    };
    for (const Case &c : cases) {
        FilterSnapshot snapshot = connectedIdle();
        c.change(snapshot);
        const ConditionReport report = judgeCondition(snapshot, "127.0.0.1:5050");
        EXPECT_EQ(report.condition, c.condition) << c.what;
        EXPECT_TRUE(report.status.starts_with(c.statusStart)) << c.what << ": " << report.status;
    }
}

TEST(FilterCondition, StatusEndsWithTheLastMessageAsTheProgramShowsIt)
{
    FilterSnapshot snapshot = connectedIdle();
    snapshot.lastMessage = describe({false, "SETC FAIL", "ERRSE07", "The decimal place of [CWL] must be an even integer."});
    EXPECT_TRUE(judgeCondition(snapshot, "h:1").status.ends_with(
        "\nLast message: ERRSE07 : The decimal place of [CWL] must be an even integer."));

    EXPECT_EQ(describe({false, "STOP FAIL", "NONE", "No Scan."}), "No Scan.");
    EXPECT_EQ(describe({true, "SETC OK", "", ""}), "SETC OK");
    EXPECT_EQ(describe({false, "", "NONE", "Scan successful."}), "Scan successful.");
}

#include "tests/remote/RemoteServerFixture.h"

#include <QList>

#include <functional>

namespace {

struct Step {
    QByteArray send;
    QList<QByteArray> replies;
    // Runs just before the bytes go out, for a change in mid-conversation such as a scan ending.
    // It is tested before the call because calling an empty std::function throws.
    std::function<void(RemoteDoubles &)> before = {};
};

struct SessionCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char *name;
    // Called without a check, so a case with nothing to prepare passes noArrangement, not an empty
    // function.
    std::function<void(RemoteDoubles &)> arrange;
    QList<Step> steps;
};

class RemoteSession : public RemoteServerFixture, public ::testing::WithParamInterface<SessionCase> {};

// Each step's bytes go out in one write; exactly the listed answers must come back.
TEST_P(RemoteSession, AnswersEachRequestAsTheProtocolSays)
{
    const SessionCase &session = GetParam();
    session.arrange(doubles);
    auto client = servedClient();

    for (const Step &step : session.steps) {
        if (step.before)
            step.before(doubles);
        client->send(step.send);
        // A listed "" still demands an answer, one with nothing before its carriage return:
        // nextReply gives nothing on a timeout, and that equals no expected value.
        for (const QByteArray &expected : step.replies)
            EXPECT_EQ(client->nextReply(), expected) << "after sending " << step.send.toStdString();
        expectSilence(*client);
    }
}

void noArrangement(RemoteDoubles &) {}

void scanRunning(RemoteDoubles &doubles)
{
    doubles.scanFlow.running = true;
}

void setcFailsItsCheck(RemoteDoubles &doubles)
{
    doubles.setFlow.onGo = [&doubles] {
        doubles.setFlow.makes("SETC FAIL", "ERRSE01", "[CWL] value is invalid.");
    };
}

void setcFailsWithSigns(RemoteDoubles &doubles)
{
    doubles.setFlow.onGo = [&doubles] {
        // The space after each pair ends its last escape, since a hex escape takes in every hex
        // digit that follows. ETEXT must bring these bytes back unchanged.
        doubles.setFlow.makes("SETC FAIL", "ERRSE03", "CWL \xA1\xC3 500.0 and \xA1\xC2 600.0");
    };
}

void finishScan(RemoteDoubles &doubles)
{
    doubles.scanFlow.finishScan();
}

// In TwoRequestsInOnePacket the answers fall one behind: VER and STATE sent together bring only
// VER's answer, ECLEAR then brings the IDLE that STATE asked for, and the last VER brings ECLEAR's
// OK.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, RemoteSession,
    ::testing::Values(
        SessionCase{"VersionAndLowerCase",
                    noArrangement,
                    {{"VER\r", {"Zevurer-Oviv v1.0"}}, {"ver\r", {"UNKNOWN COMMAND"}}}},
        SessionCase{"LineFeedAfterEachRequest",
                    noArrangement,
                    {{"VER\r\n", {"Zevurer-Oviv v1.0"}}, {"STATE\r\n", {"IDLE"}}}},
        SessionCase{"TrailingCommaAddsAField", noArrangement, {{"VER,\r", {"UNKNOWN COMMAND"}}}},
        SessionCase{"BareCarriageReturn", noArrangement, {{"\r", {""}}}},
        SessionCase{"LoneLineFeedHasNoFields", noArrangement, {{"\n\r", {"UNKNOWN COMMAND"}}, {" \t\r", {"UNKNOWN COMMAND"}}}},
        SessionCase{"SetcDuringScan",
                    scanRunning,
                    {{"SETC,500.0,10.0\r", {"SETC FAIL"}}, {"ECODE\r", {"NONE"}}, {"ETEXT\r", {"Now Scanning."}}}},
        SessionCase{"StateClearsTheErrorOfAFailedSetc",
                    setcFailsItsCheck,
                    {{"SETC,abc,10.0\r", {"SETC FAIL"}}, {"STATE\r", {"IDLE"}}, {"ECODE\r", {""}}}},
        SessionCase{"ErrorOfAFailedSetcUntilRead",
                    setcFailsItsCheck,
                    {{"SETC,abc,10.0\r", {"SETC FAIL"}},
                     {"ECODE\r", {"ERRSE01"}},
                     {"ETEXT\r", {"[CWL] value is invalid."}},
                     {"ECLEAR\r", {"OK"}},
                     {"ECODE\r", {""}}}},
        SessionCase{"NarrowSignsTravelAsBytes",
                    setcFailsWithSigns,
                    {{"SETC,400.0,10.0\r", {"SETC FAIL"}}, {"ETEXT\r", {"CWL \xA1\xC3 500.0 and \xA1\xC2 600.0"}}}},
        SessionCase{"TwoRequestsInOnePacket",
                    noArrangement,
                    {{"VER\rSTATE\r", {"Zevurer-Oviv v1.0"}}, {"ECLEAR\r", {"IDLE"}}, {"VER\r", {"OK"}}}},
        SessionCase{"SecondScanWhileOneRuns",
                    noArrangement,
                    {{"SCAN,500,510,10,1,0.5\r", {"SCAN OK"}},
                     {"STATE\r", {"SCAN"}},
                     {"SCAN,500,510,10,1,0.5\r", {"SCAN FAIL"}},
                     {"ECODE\r", {"NONE"}},
                     {"ETEXT\r", {"Now Scanning."}}}},
        SessionCase{"StopWithNoScan",
                    noArrangement,
                    {{"STOP\r", {"STOP FAIL"}}, {"ECODE\r", {"NONE"}}, {"ETEXT\r", {"No Scan."}}}},
        SessionCase{"StopDuringScan",
                    noArrangement,
                    {{"SCAN,500,510,10,1,0.5\r", {"SCAN OK"}}, {"STOP\r", {"STOP OK"}}, {"STATE\r", {"IDLE"}}}},
        SessionCase{"EndOfScanAnswersTheNextBareCarriageReturn",
                    noArrangement,
                    {{"SCAN,500,510,10,1,0.5\r", {"SCAN OK"}},
                     {"\r", {"SCAN SUCCESS"}, finishScan},
                     {"\r", {""}},
                     {"ETEXT\r", {"Scan successful."}}}},
        SessionCase{"SetcWhileTheDeviceIsBusy",
                    [](RemoteDoubles &d) { d.setFlow.onGo = [] {}; },
                    {{"SETC,500.0,10.0\r", {"SETC FAIL"}}, {"ETEXT\r", {"Device busy."}}}}),
    [](const auto &info) { return std::string(info.param.name); });

}

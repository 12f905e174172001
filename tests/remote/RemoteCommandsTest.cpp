/*
 * Feeds ready-split command fields to remote::RemoteCommands, with doubles in place of the window
 * and panels, and checks the stored reply, the logged panel calls and the completion callback. The
 * tables of CommandCase rows share one parameterised body, which stores an earlier error, lets the
 * row arrange the doubles and then runs the command. Rows either set the doubles' state beforehand
 * or install hooks that act while the command runs. Separate tests cover state that changes during
 * a band read, values passed on as raw bytes, and an action that finishes after execute has
 * returned.
 */
#include "remote/RemoteCommands.h"
#include "tests/remote/RemoteDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// One table row. The fields go to execute unchanged, and an empty expectedCalls is a check too: it
// demands that the command logs no call on the window or the panels.
struct CommandCase {
    const char *name;
    QList<QByteArray> fields;
    // Called on fresh doubles before the command object exists. It may set state directly or
    // install a hook such as onGo, which acts later, in the middle of the command.
    std::function<void(RemoteDoubles &)> arrange;
    // Because an error is stored before the command runs, an empty code and text here mean that
    // the command cleared it, not that there was none.
    RemoteReply expected;
    QStringList expectedCalls;
};

// The test body calls arrange without checking it, and calling an empty std::function throws, so a
// row with nothing to prepare names this instead.
void noArrangement(RemoteDoubles &) {}

// Sets the flag directly rather than starting a scan, so the log stays empty and the row sees just
// the calls its own command makes.
void scanRunning(RemoteDoubles &doubles)
{
    doubles.scanFlow.running = true;
}

// Writes the index without a SelectTab call, so a SelectTab entry in the log can come from the
// command alone. The rows use 0 for the Set tab, 1 for the Scan tab and 2 for Help.
void onTab(RemoteDoubles &doubles, int tab)
{
    doubles.mainWindow.tabIndex = tab;
}

// Rows put these in front of the panel calls with +. As the lists are compared in order, the tab
// must be switched before the panel is touched.
const QStringList kSelectSetTab{"SelectTab 0"};
const QStringList kSelectScanTab{"SelectTab 1"};

// Holds no state of its own: the body builds new doubles for each row, so rows cannot influence
// one another and may run in any order.
class RemoteCommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(RemoteCommandTable, StoresTheReplyAndDrivesThePanels)
{
    const CommandCase &c = GetParam();
    RemoteDoubles doubles;
    // This must come before arrange and execute. It lets a row tell apart a command that clears
    // the error (STATE leaves both parts empty), one that keeps it (GETP leaves ERRSE01) and one
    // that replaces it (an unknown word leaves NONE).
    doubles.replies.SetRemoteReply("", "ERRSE01", "[CWL] value is invalid.");
    c.arrange(doubles);
    // The scan double fills two constructor parameters, so calls made through either one reach the
    // same flag, hooks and log.
    remote::RemoteCommands commands(doubles.mainWindow, doubles.replies, doubles.setFlow, doubles.scanFlow, doubles.scanFlow);

    // A counter rather than a bool, so that a second call of the callback fails the row as well as
    // a missing one.
    int told = 0;
    // No event loop runs here, so the request has to be over by the time execute returns. That
    // works because the doubles finish their actions at once unless a test sets answer.
    commands.execute(c.fields, [&] { ++told; });

    EXPECT_EQ(told, 1) << "every request is over exactly once";
    EXPECT_EQ(doubles.replies.StoredRemoteReply().reply, c.expected.reply);
    EXPECT_EQ(doubles.replies.StoredRemoteReply().errorCode, c.expected.errorCode);
    EXPECT_EQ(doubles.replies.StoredRemoteReply().errorText, c.expected.errorText);
    EXPECT_EQ(doubles.log.calls, c.expectedCalls);
}

// NONE is a stored code like any other: an unknown command overwrites the earlier error instead of
// leaving it for ECODE.
const RemoteReply kUnknownCommand{"UNKNOWN COMMAND", "NONE", "Unknown Command."};

// Commands of a single field. RESET acts on the panel of the selected tab: with index 0 it logs
// set.Reset, with 1 scan.Reset, and with 2, which has no panel to reset, it first selects tab 0.
// ECODE and ETEXT return one part of the stored error but keep both, so they can be asked one
// after the other.
INSTANTIATE_TEST_SUITE_P(
    Words, RemoteCommandTable,
    ::testing::Values(
        CommandCase{"Version", {"VER"}, noArrangement, {"Zevurer-Oviv v1.0", "", ""}, {}},
        CommandCase{"CommandsAreCaseSensitive", {"ver"}, noArrangement, kUnknownCommand, {}},
        CommandCase{"StateIdle", {"STATE"}, noArrangement, {"IDLE", "", ""}, {}},
        CommandCase{"StateScanning", {"STATE"}, scanRunning, {"SCAN", "", ""}, {}},
        CommandCase{"EcodeKeepsCodeAndText", {"ECODE"}, noArrangement,
                    {"ERRSE01", "ERRSE01", "[CWL] value is invalid."}, {}},
        CommandCase{"EtextKeepsCodeAndText", {"ETEXT"}, noArrangement,
                    {"[CWL] value is invalid.", "ERRSE01", "[CWL] value is invalid."}, {}},
        CommandCase{"Eclear", {"ECLEAR"}, noArrangement, {"OK", "", ""}, {}},
        CommandCase{"UnknownWord", {"HELLO"}, noArrangement, kUnknownCommand, {}},
        CommandCase{"StopWithoutScan", {"STOP"}, noArrangement, {"STOP FAIL", "NONE", "No Scan."}, {}},
        CommandCase{"StopDuringScan", {"STOP"}, scanRunning, {"STOP OK", "", ""}, kSelectScanTab + QStringList{"scan.Stop"}},
        CommandCase{"ResetDuringScan", {"RESET"}, scanRunning, {"RESET FAIL", "NONE", "Now Scanning."}, {}},
        CommandCase{"ResetOnSetTab", {"RESET"}, [](RemoteDoubles &d) { onTab(d, 0); }, {"RESET OK", "", ""},
                    {"set.Reset"}},
        CommandCase{"ResetOnScanTab", {"RESET"}, [](RemoteDoubles &d) { onTab(d, 1); }, {"RESET OK", "", ""},
                    {"scan.Reset"}},
        CommandCase{"ResetOnHelpTabSelectsTheSetTab", {"RESET"}, [](RemoteDoubles &d) { onTab(d, 2); },
                    {"RESET OK", "", ""}, kSelectSetTab + QStringList{"set.Reset"}}),
    [](const auto &info) { return std::string(info.param.name); });

// SETC and SETR share one path and differ in the input mode, logged as 0 and 1. During a scan they
// are refused before the tab or the inputs are touched, hence the empty call lists.
INSTANTIATE_TEST_SUITE_P(
    Bands, RemoteCommandTable,
    ::testing::Values(
        CommandCase{"Setc", {"SETC", "500.0", "10.0"}, noArrangement, {"SETC OK", "", ""},
                    kSelectSetTab + QStringList{"set.SetRemoteInputs 0", "set.Go"}},
        CommandCase{"Setr", {"SETR", "500.0", "520.0"}, noArrangement, {"SETR OK", "", ""},
                    kSelectSetTab + QStringList{"set.SetRemoteInputs 1", "set.Go"}},
        CommandCase{"SetcDuringScan", {"SETC", "500.0", "10.0"}, scanRunning, {"SETC FAIL", "NONE", "Now Scanning."}, {}},
        CommandCase{"SetrDuringScan", {"SETR", "500.0", "520.0"}, scanRunning, {"SETR FAIL", "NONE", "Now Scanning."}, {}},
        CommandCase{"UnknownThreeFields", {"SETX", "1", "2"}, noArrangement, kUnknownCommand, {}},
        CommandCase{"SetcFailureStoredByThePanel", {"SETC", "abc", "10.0"},
                    [](RemoteDoubles &d) {
                        // The hook runs inside execute, long after this arranging lambda has
                        // returned. Capturing d by reference holds because it refers to the body's
                        // doubles, which outlive the command.
                        d.setFlow.onGo = [&d] {
                            // A reply stored by the panel has to stand as it is; the command
                            // supplies a failure of its own only when the panel stored nothing.
                            d.setFlow.makes("SETC FAIL", "ERRSE01", "[CWL] value is invalid.");
                        };
                    },
                    {"SETC FAIL", "ERRSE01", "[CWL] value is invalid."},
                    kSelectSetTab + QStringList{"set.SetRemoteInputs 0", "set.Go"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The five values after the word go to the scan panel without being judged by the command, so a
// refusal on their account still shows scan.SetScanInputs and scan.Scan in the log. A running scan
// is the exception: it is noticed before any call.
INSTANTIATE_TEST_SUITE_P(
    Scans, RemoteCommandTable,
    ::testing::Values(
        CommandCase{"Scan", {"SCAN", "500", "510", "10", "1", "0.5"}, noArrangement, {"SCAN OK", "", ""},
                    kSelectScanTab + QStringList{"scan.SetScanInputs", "scan.Scan"}},
        CommandCase{"ScanDuringScan", {"SCAN", "500", "510", "10", "1", "0.5"}, scanRunning,
                    {"SCAN FAIL", "NONE", "Now Scanning."}, {}},
        CommandCase{"ScanRefusedByTheRules", {"SCAN", "500", "510", "10", "0", "0.5"},
                    [](RemoteDoubles &d) {
                        // The refusal comes from this hook, not from the 0 among the fields, which
                        // the double does not examine. The row proves that the panel's code and
                        // text reach the reply unchanged.
                        d.scanFlow.onScan = [&d] { d.scanFlow.makes("SCAN FAIL", "ERRSC07", "Step."); };
                    },
                    {"SCAN FAIL", "ERRSC07", "Step."},
                    kSelectScanTab + QStringList{"scan.SetScanInputs", "scan.Scan"}},
        CommandCase{"UnknownSixFields", {"SCAM", "500", "510", "10", "1", "0.5"}, noArrangement, kUnknownCommand, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The word counts as a field, so the known commands have one, three or six. Any other count is
// unknown even with a known word in front: VER followed by an empty field is already two, and SCAN
// with four values is five.
INSTANTIATE_TEST_SUITE_P(
    FieldCounts, RemoteCommandTable,
    ::testing::Values(CommandCase{"NoFields", {}, noArrangement, kUnknownCommand, {}},
                      CommandCase{"Two", {"VER", ""}, noArrangement, kUnknownCommand, {}},
                      CommandCase{"Four", {"SETC", "1", "2", "3"}, noArrangement, kUnknownCommand, {}},
                      CommandCase{"Five", {"SCAN", "1", "2", "3", "4"}, noArrangement, kUnknownCommand, {}},
                      CommandCase{"Seven", {"SCAN", "1", "2", "3", "4", "5", "6"}, noArrangement, kUnknownCommand, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Paths where a panel's action ends without storing anything: the client still gets the
// command's failure line, with the cause in ECODE and ETEXT.
INSTANTIATE_TEST_SUITE_P(
    UnansweredPanelPaths, RemoteCommandTable,
    ::testing::Values(
        CommandCase{"SetcWhileDeviceBusy", {"SETC", "500.0", "10.0"},
                    [](RemoteDoubles &d) { d.setFlow.onGo = [] {}; }, {"SETC FAIL", "NONE", "Device busy."},
                    kSelectSetTab + QStringList{"set.SetRemoteInputs 0", "set.Go"}},
        CommandCase{"SetrWhenTheProbeLosesTheDevice", {"SETR", "500.0", "520.0"},
                    [](RemoteDoubles &d) { d.setFlow.onGo = [&d] { d.mainWindow.deviceOpen = false; }; },
                    {"SETR FAIL", "ERRDV02", "Communication error. Connection lost."},
                    kSelectSetTab + QStringList{"set.SetRemoteInputs 1", "set.Go"}},
        CommandCase{"ResetWhileDeviceBusy", {"RESET"}, [](RemoteDoubles &d) { d.setFlow.onReset = [] {}; },
                    {"RESET FAIL", "NONE", "Device busy."}, {"set.Reset"}},
        CommandCase{"ResetOnScanTabWhenTheProbeLosesTheDevice", {"RESET"},
                    [](RemoteDoubles &d) {
                        // Set before the command runs, so that RESET goes to the scan panel
                        // without a SelectTab call.
                        d.mainWindow.tabIndex = 1;
                        // Closing the device from inside Reset puts the loss between the start of
                        // the command and the judging of its result. When nothing was stored, the
                        // state at that point picks the cause: a closed device gives ERRDV02, a
                        // scan now running gives Now Scanning, and neither gives Device busy.
                        d.scanFlow.onReset = [&d] { d.mainWindow.deviceOpen = false; };
                    },
                    {"RESET FAIL", "ERRDV02", "Communication error. Connection lost."}, {"scan.Reset"}},
        CommandCase{"ScanWhileDeviceBusy", {"SCAN", "500", "510", "10", "1", "0.5"},
                    [](RemoteDoubles &d) { d.scanFlow.onScan = [] {}; }, {"SCAN FAIL", "NONE", "Device busy."},
                    kSelectScanTab + QStringList{"scan.SetScanInputs", "scan.Scan"}},
        CommandCase{"ScanWhenAnotherScanStartedMeanwhile", {"SCAN", "500", "510", "10", "1", "0.5"},
                    [](RemoteDoubles &d) { d.scanFlow.onScan = [&d] { d.scanFlow.running = true; }; },
                    {"SCAN FAIL", "NONE", "Now Scanning."},
                    kSelectScanTab + QStringList{"scan.SetScanInputs", "scan.Scan"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The values agree with each other: 512 less and plus half of 20 gives 502 and 522. The three
// positions all differ, so a reply that mixed up their order would fail. In the reply the first
// two values have one decimal and the edges two, as in 512.0,20.0,502.00,522.00.
BandReading bandAt(BandReading::Kind kind)
{
    BandReading band;
    band.kind = kind;
    band.cwl = 512.0;
    band.fwhm = 20.0;
    band.sw = 502.0;
    band.lw = 522.0;
    band.positions = {1200, 3400, 5678};
    return band;
}

// Fills the reading that GETB fetches through ReadBand. GETL answers from confirmedBand, which is
// set separately.
void filterAtCell(RemoteDoubles &d)
{
    d.mainWindow.band = bandAt(BandReading::Kind::Cell);
}

// The centre, width and edges from bandAt stay filled in, yet the expected reply is GETB
// NONE,0,0,0, so the row also proves that a NoCell answer carries the positions alone.
void filterHomed(RemoteDoubles &d)
{
    d.mainWindow.band = bandAt(BandReading::Kind::NoCell);
    d.mainWindow.band.positions = {0, 0, 0};
}

// Leaves the doubles as a failed read would: the error is in the reading and the device is closed.
// The reply takes its code and text from the reading.
void instrumentGoneWhileReading(RemoteDoubles &d)
{
    BandReading band;
    band.errorCode = "ERRDV02";
    band.errorText = "Communication error. Connection lost.";
    d.mainWindow.band = band;
    d.mainWindow.deviceOpen = false;
}

// 4.26 is expected as 4.3, which tells rounding to one decimal from cutting off, which would give
// 4.2. The 5.0 before it does not appear in the reply, GETP SCAN,3,5,502.0,4.3.
void scanAtThirdOfFiveSteps(RemoteDoubles &d)
{
    d.scanFlow.running = true;
    d.scanFlow.progress = {true, SequenceProgress::Kind::Scan, 3, 5, 502.0, 5.0, 4.26};
}

// The reply gives the leading 1.0 first, then one group per column, with colons inside a group and
// commas between groups: 20.0, 405.5 and 694.0 become 20.0:405.5:694.0. Without this arrangement
// the grid is empty and GETG answers ERRDV10.
void tableOfTwoColumns(RemoteDoubles &d)
{
    d.mainWindow.grid = CalibrationGrid{1.0, {{10.0, 400.0, 700.0}, {20.0, 405.5, 694.0}}};
}

// The two texts fill the middle fields of the *IDN? reply. Left empty, they still keep their
// commas, so the reply has four fields with or without an instrument.
void connectedInstrument(RemoteDoubles &d)
{
    d.mainWindow.identity = {"F410", "VD2401150007"};
}

// A successful query keeps the stored error of an earlier command; the fixture stores ERRSE01.
const RemoteReply kEarlierError{"", "ERRSE01", "[CWL] value is invalid."};

// Meant for queries that succeed; a query that fails expects its own code and text instead. The
// error must match the one the test body stores first, so the two have to be changed together.
RemoteReply keepingEarlierError(const char *reply)
{
    return {reply, kEarlierError.errorCode, kEarlierError.errorText};
}

// Queries select no tab, and GETP answers during a scan. GETG without an instrument has no table
// either but reports the device, so the device is checked first. GETB with two arguments has as
// many fields as SETC and still has to be unknown.
INSTANTIATE_TEST_SUITE_P(
    Queries, RemoteCommandTable,
    ::testing::Values(
        CommandCase{"BandAtCell", {"GETB"}, filterAtCell,
                    keepingEarlierError("GETB OK,512.0,20.0,502.00,522.00,1200,3400,5678"), {"ReadBand"}},
        CommandCase{"BandAfterHome", {"GETB"}, filterHomed, keepingEarlierError("GETB NONE,0,0,0"), {"ReadBand"}},
        CommandCase{"BandWithoutInstrument", {"GETB"},
                    [](RemoteDoubles &d) {
                        // The device flag stays open here, so the failure has to be recognised
                        // from the reading itself and not from the flag.
                        d.mainWindow.band.errorCode = "NONE";
                        d.mainWindow.band.errorText = "Device not ready. Please connect Zevurer-Oviv.";
                    },
                    {"GETB FAIL", "NONE", "Device not ready. Please connect Zevurer-Oviv."}, {"ReadBand"}},
        CommandCase{"BandWhenTheInstrumentIsGone", {"GETB"}, instrumentGoneWhileReading,
                    {"GETB FAIL", "ERRDV02", "Communication error. Connection lost."}, {"ReadBand"}},
        CommandCase{"ProgressIdle", {"GETP"}, noArrangement, keepingEarlierError("GETP IDLE"), {}},
        CommandCase{"ProgressDuringScan", {"GETP"}, scanAtThirdOfFiveSteps,
                    keepingEarlierError("GETP SCAN,3,5,502.0,4.3"), {}},
        CommandCase{"Grid", {"GETG"}, tableOfTwoColumns,
                    keepingEarlierError("GETG OK,1.0,10.0:400.0:700.0,20.0:405.5:694.0"), {}},
        CommandCase{"GridWithoutInstrument", {"GETG"}, [](RemoteDoubles &d) { d.mainWindow.deviceOpen = false; },
                    {"GETG FAIL", "NONE", "Device not ready. Please connect Zevurer-Oviv."}, {}},
        CommandCase{"GridWithoutTable", {"GETG"}, noArrangement, {"GETG FAIL", "ERRDV10", "No calibration data file."}, {}},
        CommandCase{"Identity", {"*IDN?"}, connectedInstrument,
                    keepingEarlierError("Zevurer-Oviv,F410,VD2401150007,1.0"), {}},
        CommandCase{"IdentityWithoutInstrument", {"*IDN?"}, noArrangement, keepingEarlierError("Zevurer-Oviv,,,1.0"), {}},
        CommandCase{"QueriesAreCaseSensitive", {"getb"}, filterAtCell, kUnknownCommand, {}},
        CommandCase{"QueriesTakeNoArguments", {"GETB", "1", "2"}, filterAtCell, kUnknownCommand, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// GETS turns this value into its reply word, for example LateReply into LATE. The Scanning row
// leaves the scan double's running flag unset, so the word has to come from the condition and not
// from the flag.
void inCondition(RemoteDoubles &d, ProgramCondition condition)
{
    d.mainWindow.condition = condition;
}

// The condition and the confirmed band come from what the program holds: neither reads the band
// from the instrument (no ReadBand call), and both keep an earlier error like any successful query.
INSTANTIATE_TEST_SUITE_P(
    ProgramReadings, RemoteCommandTable,
    ::testing::Values(
        CommandCase{"NoInstrument", {"GETS"}, [](RemoteDoubles &d) { inCondition(d, ProgramCondition::NoInstrument); },
                    keepingEarlierError("GETS NONE"), {}},
        CommandCase{"Connecting", {"GETS"}, [](RemoteDoubles &d) { inCondition(d, ProgramCondition::Connecting); },
                    keepingEarlierError("GETS CONNECTING"), {}},
        CommandCase{"NoTable", {"GETS"}, [](RemoteDoubles &d) { inCondition(d, ProgramCondition::NoTable); },
                    keepingEarlierError("GETS NOTABLE"), {}},
        CommandCase{"Ready", {"GETS"}, [](RemoteDoubles &d) { inCondition(d, ProgramCondition::Ready); },
                    keepingEarlierError("GETS READY"), {}},
        CommandCase{"Moving", {"GETS"}, [](RemoteDoubles &d) { inCondition(d, ProgramCondition::Moving); },
                    keepingEarlierError("GETS MOVING"), {}},
        CommandCase{"LateReply", {"GETS"}, [](RemoteDoubles &d) { inCondition(d, ProgramCondition::LateReply); },
                    keepingEarlierError("GETS LATE"), {}},
        CommandCase{"Scanning", {"GETS"}, [](RemoteDoubles &d) { inCondition(d, ProgramCondition::Scanning); },
                    keepingEarlierError("GETS SCAN"), {}},
        CommandCase{"ConfirmedBandAtCell", {"GETL"},
                    [](RemoteDoubles &d) { d.mainWindow.confirmedBand = bandAt(BandReading::Kind::Cell); },
                    keepingEarlierError("GETL OK,512.0,20.0,502.00,522.00,1200,3400,5678"), {}},
        CommandCase{"ConfirmedBandAtNoCell", {"GETL"},
                    [](RemoteDoubles &d) { d.mainWindow.confirmedBand = bandAt(BandReading::Kind::NoCell); },
                    keepingEarlierError("GETL NONE,1200,3400,5678"), {}},
        CommandCase{"ConfirmedBandWithoutInstrument", {"GETL"},
                    [](RemoteDoubles &d) {
                        // Only confirmedBand gets the error. An answer taken from the window's
                        // other reading, band, would not carry this text.
                        d.mainWindow.confirmedBand.errorCode = "NONE";
                        d.mainWindow.confirmedBand.errorText = "Device not ready. Please connect Zevurer-Oviv.";
                    },
                    {"GETL FAIL", "NONE", "Device not ready. Please connect Zevurer-Oviv."}, {}},
        CommandCase{"NoRunRecordYet", {"GETR"}, noArrangement, keepingEarlierError("GETR NONE"), {}},
        CommandCase{"RunRecord", {"GETR"},
                    [](RemoteDoubles &d) {
                        // The path comes back unchanged behind GETR OK and a comma. With no path
                        // set, as in the row above, the answer is GETR NONE, which counts as a
                        // success and keeps the earlier error.
                        d.mainWindow.runRecordPath = "/home/lab/Records/runs/20270103-101500-250_F410_VD2401150007.csv";
                    },
                    keepingEarlierError("GETR OK,/home/lab/Records/runs/20270103-101500-250_F410_VD2401150007.csv"), {}},
        // A folder may hold a comma; the path is all that follows the reply word's comma.
        CommandCase{"RunRecordInAFolderWithAComma", {"GETR"},
                    [](RemoteDoubles &d) { d.mainWindow.runRecordPath = "C:\\Lab, room 2\\Records\\runs\\a.csv"; },
                    keepingEarlierError("GETR OK,C:\\Lab, room 2\\Records\\runs\\a.csv"), {}},
        CommandCase{"RunRecordTakesNoArguments", {"GETR", "1", "2"}, noArrangement, kUnknownCommand, {}},
        CommandCase{"ConditionIsCaseSensitive", {"gets"}, noArrangement, kUnknownCommand, {}},
        CommandCase{"ConditionTakesNoArguments", {"GETS", "1", "2"}, noArrangement, kUnknownCommand, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A scan may end while the band is being read; the band's answer keeps that outcome for ECODE
// and ETEXT.
TEST(RemoteCommands, BandReadKeepsAScanOutcomeStoredWhileReading)
{
    // No earlier error is stored in this test, so the code and text expected at the end can have
    // come only from the scan that finishes during the read.
    RemoteDoubles doubles;
    filterAtCell(doubles);
    doubles.scanFlow.running = true;
    // Runs while the command is inside the band read. The outcome is therefore stored after
    // execute began, and a command that copied the error before reading would put back the old one
    // and lose it.
    doubles.mainWindow.whileReadingBand = [&doubles] { doubles.scanFlow.finishScan(); };
    remote::RemoteCommands commands(doubles.mainWindow, doubles.replies, doubles.setFlow, doubles.scanFlow, doubles.scanFlow);

    commands.execute({"GETB"}, [] {});

    EXPECT_EQ(doubles.replies.StoredRemoteReply(),
              (RemoteReply{"GETB OK,512.0,20.0,502.00,522.00,1200,3400,5678", "NONE", "Scan successful."}));
}

// The panel throws after the tab was selected and the inputs were set, so those calls stay in the
// log. The exception must not leave execute, its text does not reach the reply, and the callback
// still has to come once.
INSTANTIATE_TEST_SUITE_P(
    Exceptions, RemoteCommandTable,
    ::testing::Values(CommandCase{"ThrowingPanelAction", {"SETC", "500.0", "10.0"},
                                  [](RemoteDoubles &d) { d.setFlow.onGo = [] { throw std::runtime_error("port"); }; },
                                  {"UNKNOWN ERROR", "NONE", "Unknown Error."},
                                  kSelectSetTab + QStringList{"set.SetRemoteInputs 0", "set.Go"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Checking and converting values is left to the panels, so the command has to hand over the very
// bytes it received.
TEST(RemoteCommands, PassesValuesAsReceivedText)
{
    RemoteDoubles doubles;
    remote::RemoteCommands commands(doubles.mainWindow, doubles.replies, doubles.setFlow, doubles.scanFlow, doubles.scanFlow);

    // The fields are already split, so the comma inside the second one must not split it again.
    // The bytes of the third are not valid UTF-8, and a detour through decoded text would change
    // them.
    commands.execute({"SETR", " 5,00.0x", "\xA1\xC3"}, [] {});
    EXPECT_EQ(doubles.setFlow.mode, InputMode::SwLw);
    EXPECT_EQ(doubles.setFlow.text1, " 5,00.0x");
    EXPECT_EQ(doubles.setFlow.text2, "\xA1\xC3");

    // The values run downwards and include an empty one and a word, and they still have to arrive.
    // The panel gets the five values without the command word.
    commands.execute({"SCAN", "600", "500", "", "abc", "0.1"}, [] {});
    EXPECT_EQ(doubles.scanFlow.inputs, (QList<QByteArray>{"600", "500", "", "abc", "0.1"}));
}

}

// A panel action that waits on the instrument keeps the request open; the reply is judged once
// the action is over, by the state the program is in then.
TEST(RemoteCommands, RequestIsOverOnlyWhenItsActionIsAndJudgesTheStateThen)
{
    RemoteDoubles doubles;
    RemoteDone actionDone;
    // Replaces the double's usual success, so that the panel stores no reply and the command has
    // to work out the result itself.
    doubles.setFlow.onGo = [] {};
    // Keeps the completion instead of calling it, which leaves the action open after execute
    // returns and lets the test choose when it ends.
    doubles.setFlow.answer = [&](const RemoteDone &done) { actionDone = done; };
    remote::RemoteCommands commands(doubles.mainWindow, doubles.replies, doubles.setFlow, doubles.scanFlow, doubles.scanFlow);

    int told = 0;
    commands.execute({"SETC", "500.0", "10.0"}, [&] { ++told; });
    EXPECT_EQ(told, 0);
    // Calling an empty std::function would throw, so the test stops here if the panel's action was
    // never started.
    ASSERT_TRUE(actionDone);

    // The instrument stopped answering while the action waited: the panel closed it and
    // stored nothing, so the client learns the connection was lost.
    doubles.mainWindow.deviceOpen = false;
    // The device was open when execute returned and is closed now. A result judged back then would
    // have been Device busy; the expected ERRDV02 shows that the state is looked at when the
    // action ends.
    actionDone();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(doubles.replies.StoredRemoteReply(), (RemoteReply{"SETC FAIL", "ERRDV02", "Communication error. Connection lost."}));
}

#pragma once

#include "common/DeviceMessages.h"

#include <QtGlobal>

#include <array>
#include <string_view>

// The words, limits and texts of the remote-control protocol.
namespace remote {

inline constexpr int kReceiveBufferSize = 1024;
inline constexpr char kTerminator = '\r';

// Answers a client has not taken yet; a client with more is not reading and is let go, so it
// cannot make the program's memory grow.
inline constexpr qint64 kUnsentReplyLimit = 64 * 1024;

// A client whose link died without a word is probed after this much silence, and let go when
// this many probes, this far apart, stay unanswered: the slot is free again within half a minute.
inline constexpr int kKeepAliveIdleSeconds = 10;
inline constexpr int kKeepAliveIntervalSeconds = 5;
inline constexpr int kKeepAliveProbes = 3;

// Field counts of the three request shapes.
inline constexpr int kWordFields = 1;
inline constexpr int kBandFields = 3;
inline constexpr int kScanFields = 6;

inline constexpr int kSetTab = 0;
inline constexpr int kScanTab = 1;

// Commands, compared exactly.
inline constexpr char kVer[] = "VER";
inline constexpr char kState[] = "STATE";
inline constexpr char kReset[] = "RESET";
inline constexpr char kStop[] = "STOP";
inline constexpr char kEcode[] = "ECODE";
inline constexpr char kEtext[] = "ETEXT";
inline constexpr char kEclear[] = "ECLEAR";
inline constexpr char kSetc[] = "SETC";
inline constexpr char kSetr[] = "SETR";
inline constexpr char kScan[] = "SCAN";
inline constexpr char kGetBand[] = "GETB";
inline constexpr char kGetProgress[] = "GETP";
inline constexpr char kGetGrid[] = "GETG";
inline constexpr char kIdentify[] = "*IDN?";
// The list of bands: clear it, add a band by CWL and FWHM or by its edges (with an optional
// dwell), read it and the entry the instrument confirmed last, step through it one GO at a time,
// run it timed, and the settle time of a run.
inline constexpr char kListClear[] = "LCLR";
inline constexpr char kListAddCwl[] = "LADC";
inline constexpr char kListAddEdges[] = "LADR";
inline constexpr char kListRead[] = "LGET";
inline constexpr char kListCurrent[] = "LCUR";
inline constexpr char kListStep[] = "STEP";
inline constexpr char kListRun[] = "RUN";
inline constexpr char kSettle[] = "SETTLE";
inline constexpr int kListAddFields = 3;
inline constexpr int kListAddWithDwellFields = 4;
inline constexpr int kSettleSetFields = 2;
// Read from what the program knows, never from the instrument: what a command sent now would
// meet, and the band by the positions the instrument confirmed last.
inline constexpr char kGetCondition[] = "GETS";
inline constexpr char kGetConfirmedBand[] = "GETL";
// The record of the run or scan being written, or written last, so that a script pairs its
// camera's frames with it without searching the program's data folder.
inline constexpr char kGetRunRecord[] = "GETR";

// Replies.
inline constexpr char kVersionReply[] = "Zevurer-Oviv v1.0";
inline constexpr char kStateScanning[] = "SCAN";
inline constexpr char kStateIdle[] = "IDLE";
inline constexpr char kClearedReply[] = "OK";
inline constexpr char kStopOk[] = "STOP OK";
inline constexpr char kStopFail[] = "STOP FAIL";
inline constexpr char kSetcFail[] = "SETC FAIL";
inline constexpr char kSetrFail[] = "SETR FAIL";
inline constexpr char kScanFail[] = "SCAN FAIL";
inline constexpr char kUnknownCommand[] = "UNKNOWN COMMAND";
inline constexpr char kUnknownError[] = "UNKNOWN ERROR";

// Replies of the read-back queries. Their numbers always carry "." and ASCII digits, whatever
// the PC's regional settings, so a script parses them the same everywhere.
inline constexpr char kBandAtCell[] = "GETB OK";
inline constexpr char kBandNoCell[] = "GETB NONE";
inline constexpr char kBandFail[] = "GETB FAIL";
inline constexpr char kProgressIdle[] = "GETP IDLE";
inline constexpr char kProgressScanning[] = "GETP SCAN";
inline constexpr char kGridReply[] = "GETG OK";
inline constexpr char kGridFail[] = "GETG FAIL";
inline constexpr char kProgressRunning[] = "GETP RUN";
inline constexpr char kConfirmedBandAtCell[] = "GETL OK";
inline constexpr char kConfirmedBandNoCell[] = "GETL NONE";
inline constexpr char kConfirmedBandFail[] = "GETL FAIL";
inline constexpr char kConditionNoInstrument[] = "GETS NONE";
inline constexpr char kConditionConnecting[] = "GETS CONNECTING";
inline constexpr char kConditionNoTable[] = "GETS NOTABLE";
inline constexpr char kConditionReady[] = "GETS READY";
inline constexpr char kConditionMoving[] = "GETS MOVING";
inline constexpr char kConditionLateReply[] = "GETS LATE";
inline constexpr char kConditionScanning[] = "GETS SCAN";
inline constexpr char kRunRecordReply[] = "GETR OK";
inline constexpr char kNoRunRecord[] = "GETR NONE";
inline constexpr char kReplyFieldSeparator = ',';
inline constexpr char kGridValueSeparator = ':';
// Identification in the IEEE 488.2 order: maker, model, serial number, program version.
inline constexpr char kIdentityMaker[] = "Zevurer-Oviv";
inline constexpr char kProgramVersion[] = "1.0";

// Replies of the list words. A reply about one entry names its number (from 1) after a comma.
inline constexpr char kListClearOk[] = "LCLR OK";
inline constexpr char kListClearFail[] = "LCLR FAIL";
inline constexpr char kListAddCwlOk[] = "LADC OK";
inline constexpr char kListAddCwlFail[] = "LADC FAIL";
inline constexpr char kListAddEdgesOk[] = "LADR OK";
inline constexpr char kListAddEdgesFail[] = "LADR FAIL";
inline constexpr char kListReply[] = "LGET OK";
inline constexpr char kListCurrentReply[] = "LCUR OK";
inline constexpr char kListNoCurrent[] = "LCUR NONE";
inline constexpr char kStepOk[] = "STEP OK";
inline constexpr char kStepEnd[] = "STEP END";
inline constexpr char kStepFail[] = "STEP FAIL";
inline constexpr char kRunOk[] = "RUN OK";
inline constexpr char kRunFail[] = "RUN FAIL";
inline constexpr char kSettleReply[] = "SETTLE OK";
inline constexpr char kSettleFail[] = "SETTLE FAIL";

// Error codes and texts.
inline constexpr char kNowScanningText[] = "Now Scanning.";
inline constexpr char kNoScanText[] = "No Scan.";
inline constexpr char kCantStopText[] = "Can't stop scan process.";
inline constexpr char kUnknownCommandText[] = "Unknown Command.";
inline constexpr char kUnknownErrorText[] = "Unknown Error.";
inline constexpr const char *kDeviceBusyText = devicetext::kDeviceBusy;
// GETG with an instrument connected but no table loaded: the code and text the connection
// shows when the calibration file is missing.
inline constexpr char kNoTableCode[] = "ERRDV10";
inline constexpr char kNoTableText[] = "No calibration data file.";

// No command of the protocol looks like an HTTP request line or a Host header, so a request
// that does is a browser's body or header being replayed into this port, never a client.
inline constexpr std::array<std::string_view, 9> kHttpMethods{
    "GET", "POST", "PUT", "HEAD", "OPTIONS", "DELETE", "CONNECT", "PATCH", "TRACE"};
inline constexpr std::string_view kHostHeader = "Host:";
// A request line of any method ends in the protocol version.
inline constexpr std::array<std::string_view, 2> kHttpVersions{"HTTP/1.0", "HTTP/1.1"};

}

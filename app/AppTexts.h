#pragma once

// The application shell's own words: its name and the messages of the connection workflow.
// The messages are narrow texts, shown through the message bar as they stand.
namespace apptext {

inline constexpr char kProductName[] = "Zevurer-Oviv";
inline constexpr char kVersion[] = "1.0";
inline constexpr char kCaption[] = "Zevurer-Oviv v1.0";
inline constexpr char kLogFolder[] = "Log/";
inline constexpr char kRecordsFolder[] = "Records";
// The record of each run and scan, inside the records folder.
inline constexpr char kRunRecordsFolder[] = "runs";

inline constexpr char kPleaseWait[] = "Please wait...";
inline constexpr char kSearchingDevice[] = "Searching device...";
inline constexpr char kDeviceFound[] = "Device found. Please wait...";
inline constexpr char kReadingInformation[] = "Reading device infomation...";
inline constexpr char kReadingCalibration[] = "Reading calibration data...";
inline constexpr char kDeviceReady[] = "Device ready.";
inline constexpr char kDeviceNotFound[] = "ERRDV01 : Device not found. Please connect Zevurer-Oviv.";
// Beside the message bar while the line is kept for a late reply; %1 is the wait's bound in seconds.
inline constexpr char kAwaitingLateReply[] =
    "Waiting up to %1 s for the instrument's late answer; commands wait meanwhile.";
// Why the close button does nothing while a scan runs.
inline constexpr char kStopScanFirst[] = "Stop the scan first.";
// The same while a list runs.
inline constexpr char kStopRunFirst[] = "Stop the run first.";

inline constexpr char kLabelNoDevice[] = "No Device";
inline constexpr char kLabelWrongInformation[] = "ZEVURER-OVIV (Wrong Infomation)";
inline constexpr char kLabelUnknownModel[] = "ZEVURER-OVIV (Unknown Model)";
inline constexpr char kLabelPrefix[] = "ZEVURER-OVIV-";

// The operator's questions before taking the instrument back from remote control and before
// handing it out again.
inline constexpr char kTakeBackQuestion[] =
    "Take the instrument back from the remote client?\n"
    "The client is disconnected, and later clients are turned away until you click \"Remote off\".";
inline constexpr char kAllowQuestion[] = "Allow remote control again?\nThe next client that connects is served.";
// What the message bar says once the operator answered yes.
inline constexpr char kTakenBack[] = "Remote control taken back. Clients are turned away until you allow them again.";
inline constexpr char kAllowedAgain[] = "Remote control allowed again. The next client that connects is served.";

}
